#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "net/bytes.h"
#include "service/storage/storage.h"
#include "service/wire/endpoint.h"
#include "service/wire/replay_window.h"
#include "service/wire/sent_message.h"
#include "service/wire/stream_history.h"
#include "service/wire/token_bucket.h"

namespace service {

// Replies kept per request counter, so a resent request gets the very same datagrams again: each for
// `keep_ms` after it was sent (a client resends a request only so long before it gives it up; 0
// keeps them while the caps allow), at most `max_entries` and `max_bytes` of them.
class ReplyStore {
public:
    ReplyStore(std::size_t max_entries, std::size_t max_bytes, std::int64_t keep_ms = 0)
        : max_entries_(max_entries), max_bytes_(max_bytes), keep_ms_(keep_ms) {}
    // True when older replies had to go to make room.
    bool put(std::int64_t cc, SentPtr reply);
    // Drops the replies no resend can still ask for at `now_ms`.
    void trim(std::int64_t now_ms);
    const SentMessage* find(std::int64_t cc) const;
    void clear();
    std::size_t bytes() const { return bytes_; }

private:
    void drop_front();
    std::size_t max_entries_, max_bytes_;
    std::int64_t keep_ms_;
    // In the order put, oldest first, with what trimming needs beside each reply. Counters mostly
    // grow, and a resend asks for a recent one: a search from the back finds it in a few steps.
    struct Entry {
        std::int64_t cc;
        std::int64_t sent_ms;
        std::size_t bytes;
        SentPtr reply;
    };
    std::deque<Entry> entries_;
    std::int64_t highest_cc_ = 0;  // no entry has a higher cc
    std::size_t bytes_ = 0;
};

// One UDP session: the key adopted at bootstrap and the session's personal stream.
struct Session {
    Session(const SessionRow& row, std::size_t window, std::size_t reply_bytes, std::int64_t reply_keep_ms,
            HistoryCaps caps, std::uint32_t lost_per_second, std::int64_t now_ms)
        : seq(row.seq), sid(row.sid), key(row.key), user(row.user), device(row.device), window(window),
          replies(window, reply_bytes, reply_keep_ms), history(caps), lost_budget(lost_per_second, now_ms), last_seen_ms(now_ms) {
        this->window.restore(row.cc_high);
        saved_cc_high = row.cc_high;
    }

    std::int64_t seq;
    std::string sid;
    net::Bytes key;
    UserId user;
    DeviceId device;
    std::optional<Endpoint> endpoint;  // where the last fresh request came from; pushes go here

    ReplayWindow window;
    ReplyStore replies;
    StreamHistory history;        // personal-stream messages by counter
    std::int64_t next_counter = 1;  // restarts at 1 after every sync reply
    bool synced = false;            // a sync reply was sent in this session
    // From a time request to the sync that follows it the client is renumbering its stream: its
    // other requests wait (untaken) for the new stream, so none is answered on the old one.
    bool handshaking = false;
    SentPtr handshake_reply;        // the last time or sync reply, for "lost" requests of its pieces
    TokenBucket lost_budget;

    std::int64_t last_seen_ms;
    std::int64_t saved_cc_high = 0;  // what storage holds
    std::int64_t saved_seen_ms = 0;
    bool trimmed = false;             // resend stores dropped while idle
    std::set<std::string> tables;     // table streams this session is a member of
    std::list<Session*>::iterator lru;  // its place in the session table's order of activity
};

}  // namespace service
