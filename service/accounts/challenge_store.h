#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace service {

// The answers of the picture challenges handed out, each bound to who asked for it (a device, or
// a password-reset sid): single-use, expiring, at most `capacity` at once (the oldest goes first).
// Safe to use from any thread.
class ChallengeStore {
public:
    ChallengeStore(std::size_t capacity, std::int64_t ttl_ms) : capacity_(capacity), ttl_ms_(ttl_ms) {}

    // Replaces any challenge `holder` had; true when an older one of someone else made room.
    bool put(const std::string& holder, const std::string& answer, std::int64_t now_ms);

    // right / wrong, or missing when there is none: never asked, already used, or expired. Every
    // call uses the challenge up. Case and surrounding spaces do not matter; the comparison takes
    // the same time whatever the contents.
    enum class Verdict { right, wrong, missing };
    Verdict take(const std::string& holder, std::string_view typed, std::int64_t now_ms);

    std::size_t size() const;

private:
    struct Entry {
        std::string holder;
        std::string answer;  // upper case
        std::int64_t expires_ms;
    };
    void erase(std::list<Entry>::iterator it);

    std::size_t capacity_;
    std::int64_t ttl_ms_;
    mutable std::mutex mu_;
    std::list<Entry> order_;  // oldest first; all live equally long, so also soonest to expire first
    std::unordered_map<std::string, std::list<Entry>::iterator> by_holder_;
};

// Upper-case ASCII without surrounding white space: how typed answers are compared.
std::string normalise_answer(std::string_view typed);

}  // namespace service
