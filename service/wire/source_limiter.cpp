/*
 * Gives each source address its own token bucket and charges one take per datagram. A new address
 * may push out the one at the back of lru_, and map_ and lru_ always hold the same keys.
 */
#include "service/wire/source_limiter.h"

namespace service {
namespace {

// Without this, each port of one address would get its own bucket.
Endpoint address_only(const Endpoint& e) {
    Endpoint a = e;
    a.port = 0;
    return a;
}

}  // namespace

SourceLimiter::Verdict SourceLimiter::admit(const Endpoint& from, std::int64_t now_ms) {
    const Endpoint key = address_only(from);
    auto it = map_.find(key);
    bool evicted = false;
    if (it == map_.end()) {
        if (map_.size() >= max_) {
            // The map goes first, since the key is read from the list node.
            map_.erase(lru_.back());
            lru_.pop_back();
            evicted = true;
        }
        lru_.push_front(key);
        it = map_.emplace(key, Entry{TokenBucket(rate_, now_ms), now_ms, lru_.begin()}).first;
    } else if (now_ms - it->second.moved_ms >= kReorderMs && it->second.lru != lru_.begin()) {
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        it->second.moved_ms = now_ms;
    }
    if (!it->second.bucket.take(now_ms)) return Verdict::limited;
    return evicted ? Verdict::pass_evicted : Verdict::pass;
}

}  // namespace service
