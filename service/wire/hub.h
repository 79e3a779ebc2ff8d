#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/record.h"
#include "service/clock.h"
#include "service/config.h"
#include "service/storage/storage.h"
#include "service/wire/endpoint.h"
#include "service/wire/limit_log.h"
#include "service/wire/request.h"
#include "service/wire/session_table.h"
#include "service/wire/source_limiter.h"
#include "service/wire/table_streams.h"
#include "service/wire/unknown_tags.h"

namespace service {

// Where sealed datagrams go: the UDP socket, or a test's recorder.
class DatagramSink {
public:
    virtual ~DatagramSink() = default;
    virtual void send(const Endpoint& to, std::string_view datagram) = 0;
};

struct HubStats {
    std::uint64_t received = 0;
    std::uint64_t dropped_rate = 0;      // over the per-source rate
    std::uint64_t dropped_size = 0;      // too short or too long
    std::uint64_t dropped_stream = 0;    // unknown stream tag
    std::uint64_t stream_lookups = 0;    // stream tags looked up in storage
    std::uint64_t dropped_envelope = 0;  // bad base64 or a tag that does not verify
    std::uint64_t dropped_request = 0;   // decrypted, but not a request
    std::uint64_t dropped_replay = 0;    // a counter too far behind, or seen with its reply gone
    std::uint64_t dropped_handshaking = 0;  // between a session's time request and its sync: left untaken
    std::uint64_t processed = 0;         // requests handled (each counter once)
    std::uint64_t resent_replies = 0;    // stored replies sent again for a resent request
    std::uint64_t lost_answered = 0;     // "lost" requests answered from history
    std::uint64_t lost_resync = 0;       // "lost" requests for messages the history no longer holds
    std::uint64_t sent = 0;              // datagrams handed to the sink
};

class Hub;

// What a request handler sees. Every request gets exactly one personal reply carrying its cc; a
// handler that does not reply gets {"part":"none"} sent for it.
struct RequestContext {
    Hub& hub;
    Session& session;
    const Request& request;
    std::int64_t now_ms;
    bool replied = false;

    void reply(net::OrderedJson fields);
    // The answer comes later, through Hub::reply_later with this request's cc (slow work that
    // must not hold the hub); a resend meanwhile gets nothing, as if it had been lost.
    void defer() { replied = true; }
};

using RequestHandler = std::function<void(RequestContext&)>;

// The UDP side of the service: sessions, personal and table streams, request dedupe, "lost"
// answers, limits. Not thread-safe: the owner serialises every call (Service holds one lock).
class Hub {
public:
    Hub(const Config& config, const Clock& clock, Storage& storage, LimitLog& limits, LogFn log, DatagramSink& sink);
    ~Hub();

    // Before traffic: the handler for requests whose part is `part`.
    void handle(std::string part, RequestHandler handler);
    // Before traffic: timed work of a feature, run on every housekeeping call with the clock's time.
    void add_ticker(std::function<void(std::int64_t now_ms)> ticker);
    // Before traffic: completes a session's sync reply (`fields` holds part "sync" and the Sync
    // record); a feature may set its members, or turn it into a table's resynchronisation. Hooks
    // run in the order they were added, each seeing what the ones before did.
    void add_sync_hook(std::function<void(Session&, net::OrderedJson& fields)> hook);

    // One inbound datagram from `from`. Anything not a valid request of a known session is dropped
    // without a reply.
    void on_datagram(std::string_view datagram, const Endpoint& from);

    // Timed work against the clock: idle trimming, saving session state, expiry, the drop summary.
    void housekeeping();
    // Saves the live sessions' counters and last activity: those that changed since the last save,
    // or (`all`, when stopping: a deferred save may have been dropped) every one.
    void save_sessions(bool all = false);
    // Housekeeping then leaves the periodic saves to the caller, who writes what take_unsaved()
    // gives outside its lock (a slow disk must not hold every datagram up).
    void defer_saves() { defer_saves_ = true; }
    std::vector<SessionState> take_unsaved() {
        std::vector<SessionState> out;
        out.swap(unsaved_);
        return out;
    }

    // A session adopted at bootstrap, replacing the device's earlier ones.
    void adopt(const SessionRow& row, const std::vector<std::string>& replaced);

    // Pushes on a session's personal stream; false when the session is unknown or has no address yet.
    bool push(std::string_view sid, net::OrderedJson fields);
    std::size_t push_to_user(UserId user, const net::OrderedJson& fields);
    // The live sessions of `user` that have an address, the most recently heard first.
    std::vector<std::string> sids_of(UserId user);
    // The answer to a deferred request: carries its cc and the next personal-stream counter, and
    // is kept for resends like any reply. False when the session is gone.
    bool reply_later(std::string_view sid, std::int64_t cc, net::OrderedJson fields);

    // Table streams.
    struct TableKeys {
        std::string id;
        net::Bytes key;
    };
    std::optional<TableKeys> create_table();
    bool add_member(std::string_view table, std::string_view sid);
    bool remove_member(std::string_view table, std::string_view sid);
    bool remove_table(std::string_view table);
    // Seals the message once with the next counter and sends it to every member; 0 on failure.
    std::int64_t broadcast(std::string_view table, net::OrderedJson fields);
    // One counter, one copy per member: `fields_for(user)` says what that user reads there (0 for
    // the copy anyone else gets, a member who joins later and asks for the gap). The history keeps
    // every copy, so each member's gap request is answered with his own. 0 on failure.
    std::int64_t broadcast_each(std::string_view table, const std::function<net::OrderedJson(UserId user)>& fields_for);
    std::int64_t table_last_counter(std::string_view table);
    bool is_member(std::string_view table, std::string_view sid);

    Session* session(std::string_view sid) { return sessions_.find(sid); }
    std::size_t session_count() const { return sessions_.size(); }
    std::size_t table_count() const { return tables_.size(); }
    const HubStats& stats() const { return stats_; }
    const Config& config() const { return config_; }
    Storage& storage() { return storage_; }
    const Clock& clock() const { return clock_; }

private:
    friend struct RequestContext;
    static constexpr std::int64_t kSaveEveryMs = 10'000;     // live sessions' counters to storage
    static constexpr std::int64_t kExpiryEveryMs = 3'600'000;
    static constexpr std::int64_t kDropLogEveryMs = 60'000;  // the summary of dropped datagrams

    Session* find_or_load(std::string_view sid);
    std::unique_ptr<Session> new_session(const SessionRow& row);
    Session* install(std::unique_ptr<Session> s);
    void forget(std::unique_ptr<Session> s, bool save);
    void process(Session& s, const Request& r, const Endpoint& from);
    void answer_lost(Session& s, const Request& r);
    void handshake_reply(Session& s, const Request& r);
    SentPtr reply(Session& s, std::int64_t cc, net::OrderedJson fields, std::optional<std::int64_t> counter);
    SentPtr seal_personal(Session& s, std::int64_t counter, std::int64_t cc, const net::OrderedJson& fields);
    void resend(Session& s, const SentMessage& m, std::optional<std::size_t> piece);
    void resync_substitute(const Endpoint& to, std::int64_t counter, net::ByteView key, std::string_view tag);
    void send(const Endpoint& to, std::string_view datagram);
    void log_drops();
    std::vector<SessionState> dirty_states(bool all = false);

    const Config& config_;
    const Clock& clock_;
    Storage& storage_;
    LimitLog& limits_;
    LogFn log_;
    DatagramSink& sink_;
    std::int64_t resend_keep_ms_;  // how long a request can be resent or a "lost" request asked
    HistoryCaps caps_;             // personal streams
    HistoryCaps table_caps_;
    SourceLimiter sources_;
    SessionTable sessions_;
    UnknownTags unknown_tags_;
    TableStreams tables_;
    std::unordered_map<std::string, RequestHandler> handlers_;
    std::vector<std::function<void(std::int64_t)>> tickers_;
    std::vector<std::function<void(Session&, net::OrderedJson&)>> sync_hooks_;
    std::set<std::string> unknown_parts_logged_;
    HubStats stats_;
    HubStats stats_logged_;
    bool defer_saves_ = false;
    std::vector<SessionState> unsaved_;
    std::int64_t next_tick_ms_ = 0;
    std::int64_t next_save_ms_ = 0;
    std::int64_t next_expiry_ms_ = 0;
    std::int64_t next_drop_log_ms_ = 0;
};

// The core requests every session speaks: "i_am_be" and "my_t_c" ("time", "sync" and "lost" are
// built into the hub).
void add_core_handlers(Hub& hub);

}  // namespace service
