/*
 * Counts events per key in a window that opens with the key's first event. A map finds the key's
 * entry in a list ordered by last count, whose tail is evicted when room is needed. The *_locked
 * helpers expect the mutex held, so take() can check and count under one lock, with no other
 * thread in between.
 */
#include "service/wire/window_counter.h"

namespace service {

bool WindowCounter::full_locked(const std::string& key, std::int64_t now_ms) {
    const auto it = map_.find(key);
    if (it == map_.end()) return max_ == 0;
    const Entry& e = *it->second;
    return now_ms < e.start_ms + window_ms_ && e.count >= max_;
}

void WindowCounter::add_locked(const std::string& key, std::int64_t now_ms) {
    auto it = map_.find(key);
    if (it == map_.end()) {
        while (!lru_.empty() && lru_.size() >= capacity_) {
            map_.erase(lru_.back().key);
            lru_.pop_back();
        }
        lru_.push_front({key, now_ms, 0});
        it = map_.emplace(key, lru_.begin()).first;
    } else {
        // splice() moves the node without invalidating the iterator in the map.
        lru_.splice(lru_.begin(), lru_, it->second);
    }
    Entry& e = *it->second;
    // With a window of 1000 ms begun at 500, 1499 still counts in it and 1500 opens a new one.
    if (now_ms >= e.start_ms + window_ms_) {
        e.start_ms = now_ms;
        e.count = 0;
    }
    ++e.count;
}

bool WindowCounter::full(const std::string& key, std::int64_t now_ms) {
    std::lock_guard lock(mu_);
    return full_locked(key, now_ms);
}

void WindowCounter::add(const std::string& key, std::int64_t now_ms) {
    std::lock_guard lock(mu_);
    add_locked(key, now_ms);
}

bool WindowCounter::take(const std::string& key, std::int64_t now_ms) {
    std::lock_guard lock(mu_);
    if (full_locked(key, now_ms)) return false;
    add_locked(key, now_ms);
    return true;
}

void WindowCounter::clear(const std::string& key) {
    std::lock_guard lock(mu_);
    if (const auto it = map_.find(key); it != map_.end()) {
        lru_.erase(it->second);
        map_.erase(it);
    }
}

std::size_t WindowCounter::tracked() const {
    std::lock_guard lock(mu_);
    return lru_.size();
}

}  // namespace service
