/*
 * Keeps each answer in a list entry, oldest first, and finds it by holder through a map of
 * iterators into that list. put() and take() remove entries through erase(), under one lock, so
 * the map never points at a removed entry. An entry ends when it is taken, replaced, found expired
 * by put(), or pushed out for room.
 */
#include "service/accounts/challenge_store.h"

#include <openssl/crypto.h>

namespace service {

std::string normalise_answer(std::string_view typed) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!typed.empty() && space(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && space(typed.back())) typed.remove_suffix(1);
    std::string out(typed);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Call with mu_ held. The list entry goes last, since the other two steps read it.
void ChallengeStore::erase(std::list<Entry>::iterator it) {
    OPENSSL_cleanse(it->answer.data(), it->answer.size());
    by_holder_.erase(it->holder);
    order_.erase(it);
}

bool ChallengeStore::put(const std::string& holder, const std::string& answer, std::int64_t now_ms) {
    std::lock_guard lock(mu_);
    // Done before the capacity check, so that a holder's own renewal pushes nobody else out.
    if (auto it = by_holder_.find(holder); it != by_holder_.end()) erase(it->second);
    while (!order_.empty() && order_.front().expires_ms <= now_ms) erase(order_.begin());
    bool evicted = false;
    while (!order_.empty() && order_.size() >= capacity_) {
        erase(order_.begin());
        evicted = true;
    }
    order_.push_back({holder, normalise_answer(answer), now_ms + ttl_ms_});
    by_holder_[holder] = std::prev(order_.end());
    return evicted;
}

ChallengeStore::Verdict ChallengeStore::take(const std::string& holder, std::string_view typed, std::int64_t now_ms) {
    const std::string given = normalise_answer(typed);
    std::lock_guard lock(mu_);
    const auto found = by_holder_.find(holder);
    if (found == by_holder_.end()) return Verdict::missing;
    const auto it = found->second;
    // With a ttl of 1000, an answer put at 5000 is good until 5999 and gone at 6000.
    const bool expired = it->expires_ms <= now_ms;
    // The lengths are compared first, because CRYPTO_memcmp reads given.size() bytes from both
    // sides.
    const bool same = given.size() == it->answer.size() &&
                      CRYPTO_memcmp(given.data(), it->answer.data(), given.size()) == 0;
    erase(it);
    if (expired) return Verdict::missing;
    return same ? Verdict::right : Verdict::wrong;
}

std::size_t ChallengeStore::size() const {
    std::lock_guard lock(mu_);
    return order_.size();
}

}  // namespace service
