#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "service/wire/sent_message.h"

namespace service {

struct HistoryCaps {
    std::size_t messages = 512;
    std::size_t bytes = 1u << 20;
    std::size_t pieces = 2048;  // datagrams of split messages
};

// The last messages sent on one stream, in counter order, bounded by count, bytes and pieces of
// split messages; the oldest go first.
class StreamHistory {
public:
    explicit StreamHistory(HistoryCaps caps) : caps_(caps) {}

    // Counters must grow by one from message to message. Returns which caps made it drop entries.
    struct Evicted {
        bool by_count = false;
        bool by_bytes = false;
        bool by_pieces = false;
    };
    Evicted add(SentPtr message);
    const SentMessage* find(std::int64_t counter) const;
    void clear();

    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    void drop_front();
    HistoryCaps caps_;
    std::deque<SentPtr> entries_;
    std::size_t bytes_ = 0;
    std::size_t pieces_ = 0;
};

}  // namespace service
