/*
 * Keeps sent replies by request counter in a deque in the order they were first put. put() adds or
 * replaces a reply, then applies the count and byte caps and the age limit from the front, and
 * bytes_ follows every change. find() searches from the back, and highest_cc_ lets both skip the
 * search for a counter above all those held.
 */
#include "service/wire/session.h"

#include <algorithm>

namespace service {

bool ReplyStore::put(std::int64_t cc, SentPtr reply) {
    // Size and time are read before the reply is moved away.
    const std::size_t n = reply->bytes();
    const std::int64_t sent_ms = reply->sent_ms;
    Entry* same = nullptr;
    if (cc <= highest_cc_)
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (it->cc == cc) {
                same = &*it;
                break;
            }
    if (same) {
        // Put again: it keeps its place (and may hold the ones behind it a little).
        bytes_ -= same->bytes;
        same->bytes = n;
        same->sent_ms = sent_ms;
        same->reply = std::move(reply);
    } else {
        entries_.push_back({cc, sent_ms, n, std::move(reply)});
        highest_cc_ = std::max(highest_cc_, cc);
    }
    bytes_ += n;
    bool evicted = false;
    while (entries_.size() > 1 && (entries_.size() > max_entries_ || bytes_ > max_bytes_)) {
        // Only drops made while over the byte cap are reported; those due to the count alone
        // return false.
        evicted = evicted || bytes_ > max_bytes_;
        drop_front();
    }
    trim(sent_ms);
    return evicted;
}

void ReplyStore::drop_front() {
    bytes_ -= entries_.front().bytes;
    entries_.pop_front();
    if (entries_.empty()) highest_cc_ = 0;
}

// With keep_ms_ 500, a reply sent at 1000 is still held at 1500 and goes at 1501.
void ReplyStore::trim(std::int64_t now_ms) {
    if (keep_ms_ <= 0) return;
    while (!entries_.empty() && entries_.front().sent_ms + keep_ms_ < now_ms) drop_front();
}

const SentMessage* ReplyStore::find(std::int64_t cc) const {
    if (cc > highest_cc_) return nullptr;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->cc == cc) return it->reply.get();
    return nullptr;
}

void ReplyStore::clear() {
    entries_.clear();
    highest_cc_ = 0;
    bytes_ = 0;
}

}  // namespace service
