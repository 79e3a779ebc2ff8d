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
    // What a "lost" request can still ask for: a client asks for a message once a later one reaches
    // it, and gives the request up within `keep_ms`. So a message goes once `keep_last` later ones
    // have been out for longer than that: for it to be asked for after all, every one of them must
    // have been lost. The last `keep_last` stay whatever their age (the next message, however late,
    // shows the client what it missed). 0 keeps everything the caps allow.
    std::size_t keep_last = 0;
    std::int64_t keep_ms = 0;
};

// The last messages sent on one stream, in counter order, bounded by count, bytes and pieces of
// split messages, and trimmed to what can still be asked for; the oldest go first.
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
    // Drops what no "lost" request can still ask for at `now_ms` (see HistoryCaps).
    void trim(std::int64_t now_ms);
    const SentMessage* find(std::int64_t counter) const;
    void clear();

    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    void drop_front();
    // What trimming needs, beside the message: it reads no message of a long history to trim it.
    struct Entry {
        SentPtr message;
        std::int64_t counter;
        std::int64_t sent_ms;
        std::size_t bytes;
        std::size_t pieces;  // datagrams of a split message, else 0
    };
    HistoryCaps caps_;
    std::deque<Entry> entries_;
    std::size_t bytes_ = 0;
    std::size_t pieces_ = 0;
};

}  // namespace service
