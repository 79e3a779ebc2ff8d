#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace service {

// At most `max_events` per key in a window of `window_ms` that starts with the key's first event,
// for at most `capacity` keys (the one counted least recently is forgotten). Any thread.
class WindowCounter {
public:
    WindowCounter(std::uint32_t max_events, std::int64_t window_ms, std::size_t capacity)
        : max_(max_events), window_ms_(window_ms), capacity_(capacity) {}

    bool full(const std::string& key, std::int64_t now_ms);  // no room left in the key's window
    void add(const std::string& key, std::int64_t now_ms);
    bool take(const std::string& key, std::int64_t now_ms);  // add() unless full(); false when full
    void clear(const std::string& key);
    std::size_t tracked() const;

private:
    struct Entry {
        std::string key;
        std::int64_t start_ms = 0;
        std::uint32_t count = 0;
    };
    bool full_locked(const std::string& key, std::int64_t now_ms);
    void add_locked(const std::string& key, std::int64_t now_ms);

    std::uint32_t max_;
    std::int64_t window_ms_;
    std::size_t capacity_;
    mutable std::mutex mu_;
    std::list<Entry> lru_;  // most recently counted first
    std::unordered_map<std::string, std::list<Entry>::iterator> map_;
};

}  // namespace service
