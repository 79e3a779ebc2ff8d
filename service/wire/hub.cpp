/*
 * Runs the datagram side of the service: it finds the session a datagram belongs to, opens and
 * parses it, and sends back a numbered, sealed reply. on_datagram drops bad input step by step
 * before process hands a request to the handshake or to the handler registered for its part.
 * Messages in a session's stream take their number from next_counter and stay in its history, from
 * which answer_lost serves requests for missing ones. Replies are also stored by cc, so a repeated
 * request gets the same bytes without being handled twice.
 */
#include "service/wire/hub.h"

#include <algorithm>

#include "net/base64.h"
#include "net/chunk_header.h"
#include "net/core_replies.h"
#include "net/envelope.h"
#include "service/wire/seal.h"

namespace service {
namespace {

// Part names come from clients, so the set of names already logged, and the log itself, need a
// bound.
constexpr std::size_t kMaxUnknownPartsLogged = 64;

net::OrderedJson none_reply() { return net::OrderedJson{{"part", "none"}}; }

// A client gives a request up four resend intervals after its first sending (checked once a
// second); its "lost" requests are first sent up to a second late. Clients start at 3 s.
std::int64_t resend_keep_ms(const Config& c) {
    // Worked in milliseconds with at least 3 s per interval. A setting of 5 gives 4 * 5000 + 2000
    // = 22000 ms plus the slack; a setting of 1 counts as 3 and gives 14000.
    const std::int64_t r = std::max(3, c.game.udp_resend_time_s) * 1000LL;
    return 4 * r + 2000 + c.limits.resend_slack_ms;
}

HistoryCaps caps_of(const Limits& l, std::size_t keep_last, std::int64_t keep_ms) {
    // With keep_last 0 the keeping time is 0 as well, so one setting turns both off.
    return HistoryCaps{l.history_messages, l.history_bytes, l.pending_pieces, keep_last, keep_last ? keep_ms : 0};
}

// Client text in a log line: printable ASCII only, so it cannot forge lines.
std::string printable(std::string_view s) {
    std::string out;
    for (char c : s) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return out;
}

}  // namespace

void RequestContext::reply(net::OrderedJson fields) {
    // The first reply counts and later ones are ignored, so one cc never gets two answers from a
    // handler.
    if (replied) return;
    replied = true;
    hub.reply(session, request.cc, std::move(fields), std::nullopt);
}

Hub::Hub(const Config& config, const Clock& clock, Storage& storage, LimitLog& limits, LogFn log, DatagramSink& sink)
    : config_(config),
      clock_(clock),
      storage_(storage),
      limits_(limits),
      log_(std::move(log)),
      sink_(sink),
      resend_keep_ms_(resend_keep_ms(config)),
      caps_(caps_of(config.limits, config.limits.keep_last_messages, resend_keep_ms_)),
      table_caps_(caps_of(config.limits, config.limits.keep_last_table_messages, resend_keep_ms_)),
      sources_(config.limits.datagrams_per_second, config.limits.max_sources),
      sessions_(config.limits.max_sessions),
      unknown_tags_(config.limits.unknown_tags, config.limits.unknown_tag_ms),
      tables_(config.limits.max_tables, table_caps_) {
    const std::int64_t now = clock_.now_ms();
    next_save_ms_ = now + kSaveEveryMs;
    // Expiry is due at once, while the first save and the first drop log come a full period later.
    next_expiry_ms_ = now;
    next_drop_log_ms_ = now + kDropLogEveryMs;
}

Hub::~Hub() = default;

// Registering the same part again replaces the earlier handler.
void Hub::handle(std::string part, RequestHandler handler) { handlers_[std::move(part)] = std::move(handler); }

void Hub::add_ticker(std::function<void(std::int64_t)> ticker) { tickers_.push_back(std::move(ticker)); }

void Hub::add_sync_hook(std::function<void(Session&, net::OrderedJson&)> hook) { sync_hooks_.push_back(std::move(hook)); }

// Checks go from cheap to costly: rate, size, session tag, decryption, parsing, then the replay
// window. The session is changed only after the envelope has opened with its key, and the sender's
// address is taken over only for a fresh request.
void Hub::on_datagram(std::string_view datagram, const Endpoint& from) {
    const std::int64_t now = clock_.now_ms();
    ++stats_.received;
    switch (sources_.admit(from, now)) {
        case SourceLimiter::Verdict::limited:
            ++stats_.dropped_rate;
            limits_.hit(Limit::source_rate, config_.limits.datagrams_per_second);
            return;
        // The datagram still passes; only the full source table is reported.
        case SourceLimiter::Verdict::pass_evicted:
            limits_.hit(Limit::sources, config_.limits.max_sources);
            break;
        case SourceLimiter::Verdict::pass: break;
    }
    // A datagram of exactly the header size carries nothing and is dropped as well. This test also
    // makes the cut of the stream tag below stay inside the data.
    if (datagram.size() <= net::kEnvelopeHeaderSize || datagram.size() > config_.limits.max_datagram_bytes) {
        ++stats_.dropped_size;
        if (datagram.size() > config_.limits.max_datagram_bytes)
            limits_.hit(Limit::datagram_size, config_.limits.max_datagram_bytes);
        return;
    }
    Session* s = find_or_load(datagram.substr(0, net::kStreamTagSize));
    if (!s) {
        ++stats_.dropped_stream;
        return;
    }
    auto opened = net::open_with_key(datagram, s->key);
    if (!opened) {
        ++stats_.dropped_envelope;
        return;
    }
    auto request = parse_request(opened.opened->text);
    if (!request) {
        ++stats_.dropped_request;
        return;
    }
    s->last_seen_ms = now;
    s->trimmed = false;
    sessions_.touch(*s);

    // These requests ask for messages again and do not go through the replay window; answer_lost
    // limits them by a budget instead.
    if (request->kind == Request::Kind::lost_message || request->kind == Request::Kind::lost_table ||
        request->kind == Request::Kind::lost_piece) {
        answer_lost(*s, *request);
        return;
    }
    // A time request sets the flag and a sync clears it. Dropping before the window takes the cc
    // keeps the client's later resend fresh.
    if (s->handshaking && request->kind == Request::Kind::ordinary && request->part != "sync") {
        ++stats_.dropped_handshaking;
        return;  // not taken: the client sends it again once its stream is renumbered
    }
    switch (s->window.check(request->cc)) {
        case ReplayWindow::Verdict::stale: ++stats_.dropped_replay; return;
        case ReplayWindow::Verdict::seen:
            // Resent request: the same bytes again, to where the session's traffic goes (never to an
            // address only a replay claims).
            if (const SentMessage* m = s->replies.find(request->cc); m && s->endpoint) {
                ++stats_.resent_replies;
                resend(*s, *m, std::nullopt);
            } else {
                ++stats_.dropped_replay;
            }
            return;
        case ReplayWindow::Verdict::fresh: break;
    }
    // Taken before the request is processed, so a copy that arrives later is answered from the
    // stored replies and has no second effect.
    s->window.take(request->cc);
    s->endpoint = from;
    process(*s, *request, from);
}

Session* Hub::find_or_load(std::string_view sid) {
    // Memory first, storage only for a plausible tag that has not lately been found missing.
    if (Session* s = sessions_.find(sid)) return s;
    // Only a tag that can be a sid is worth a look in storage.
    const auto raw = net::base64_decode(sid);
    // 18 bytes are 24 base64 characters; a tag that does not decode to that length cannot name a
    // session.
    if (!raw || raw->size() != 18) return nullptr;
    const std::int64_t now = clock_.now_ms();
    if (unknown_tags_.known_unknown(sid, now)) return nullptr;
    ++stats_.stream_lookups;
    auto row = storage_.find_session(std::string(sid));
    if (!row) {
        // Remembering the miss spares storage a query for each further datagram with the same tag.
        unknown_tags_.remember(sid, now);
        return nullptr;
    }
    return install(new_session(*row));
}

std::unique_ptr<Session> Hub::new_session(const SessionRow& row) {
    const auto& l = config_.limits;
    return std::make_unique<Session>(row, l.replay_window, l.reply_bytes, l.keep_last_messages ? resend_keep_ms_ : 0,
                                     caps_, l.lost_per_second, clock_.now_ms());
}

// Puts the session in the table and takes ownership of those it pushed out. A session replaced by
// one of the same device is dropped without saving; the others have their state written first. The
// returned pointer stays owned by the table.
Session* Hub::install(std::unique_ptr<Session> s) {
    auto installed = sessions_.install(std::move(s));
    if (installed.evicted_for_room) limits_.hit(Limit::sessions, config_.limits.max_sessions);
    for (auto& old : installed.removed) {
        // A session evicted for room comes back from storage; its counters must be there.
        const bool same_device_replaced = installed.session && old->device == installed.session->device;
        forget(std::move(old), !same_device_replaced);
    }
    return installed.session;
}

// Owns the session, which is destroyed on return. Its sid is taken out of its tables first, so
// they keep no member that is gone.
void Hub::forget(std::unique_ptr<Session> s, bool save) {
    for (const auto& t : s->tables)
        if (TableStream* ts = tables_.find(t)) ts->members.erase(s->sid);
    if (save) storage_.save_session_states({SessionState{s->sid, s->window.high(), s->last_seen_ms}});
}

void Hub::adopt(const SessionRow& row, const std::vector<std::string>& replaced) {
    // The replaced sessions are removed without saving their state.
    for (const auto& sid : replaced)
        if (auto old = sessions_.remove(sid)) forget(std::move(old), false);
    // Otherwise a tag remembered as missing before its row existed would be turned away without a
    // storage lookup if the session later left memory.
    unknown_tags_.forget(row.sid);
    install(new_session(row));
}

void Hub::process(Session& s, const Request& r, const Endpoint&) {
    ++stats_.processed;
    if (r.kind == Request::Kind::time || r.part == "sync") {
        handshake_reply(s, r);
        return;
    }
    RequestContext ctx{*this, s, r, clock_.now_ms()};
    if (auto it = handlers_.find(r.part); it != handlers_.end()) {
        // Each unknown part is logged once, as inserting a name already in the set yields false,
        // and after 64 names none are.
        it->second(ctx);
    } else if (unknown_parts_logged_.size() < kMaxUnknownPartsLogged && unknown_parts_logged_.insert(r.part).second) {
        log_("request part '" + printable(r.part) + "' has no handler; answered with part \"none\"");
    }
    // A handler that returns without replying still leaves an answer, which a resend of the same
    // cc can then be given.
    if (!ctx.replied) ctx.reply(none_reply());
}

// Handles the two steps that renumber a stream: time marks the session as handshaking, and sync
// fills the client's start data and resets the counter. Both replies use the request's cc as their
// counter, so they take no number from the stream.
void Hub::handshake_reply(Session& s, const Request& r) {
    if (r.kind == Request::Kind::time) {
        net::OrderedJson fields = net::record_json(net::Time_{clock_.now_ms()});
        fields["part"] = "time";
        s.handshaking = true;
        s.handshake_reply = reply(s, r.cc, std::move(fields), r.cc);
        return;
    }
    const auto user = storage_.find_user(s.user);
    // Without a user the session is not synced: the plain reply takes a stream number and the
    // handshaking flag stays as it was.
    if (!user) {
        reply(s, r.cc, none_reply(), std::nullopt);
        return;
    }
    const GameSettings& g = config_.game;
    net::Sync sync;
    sync.app_min_version = g.app_min_version;
    sync.name = user->name;
    sync.hokm_min_version = g.hokm_min_version;
    sync.hokm_level = user->level;
    sync.hokm_score = user->score;
    sync.coin = user->chips;
    sync.udp_resend_time = g.udp_resend_time_s;
    sync.udp_client_send_rate = g.udp_client_send_rate;
    sync.qplay = 0;
    sync.theme_h = user->theme.empty() ? g.default_theme : user->theme;
    // The theme of the table the user sits at; a feature that puts him back at a table sets it.
    sync.theme_h_tbl.clear();
    net::OrderedJson fields{{"part", "sync"}};
    const net::OrderedJson record = net::record_json(sync);
    for (const auto& [k, v] : record.items()) fields[k] = v;
    // Run after the standard fields are in place, in order of registration, so a hook can add to
    // them or overwrite them.
    for (const auto& hook : sync_hooks_) hook(s, fields);
    // Replies stored so far carry counters of the stream the sync ends: sent again for a late
    // resend they would pass for messages of the new one (and the real ones be dropped as repeats).
    s.replies.clear();
    // Must follow the clearing: the sync reply is stored by cc inside reply, and a resent sync is
    // answered from there.
    s.handshake_reply = reply(s, r.cc, std::move(fields), r.cc);
    // The client restarts the personal stream at 1 once it has applied the sync.
    s.history.clear();
    // Reset together with the history: an old message numbered 3 left there could be sent when the
    // client asks for the new 3.
    s.next_counter = 1;
    s.synced = true;
    s.handshaking = false;
}

// Adds the counter and, unless it is 0, the cc, then seals the message in one or more datagrams.
// The number was chosen by the caller, so a message too big to send is replaced under that same
// number. Null comes back only if the replacement cannot be sealed either.
SentPtr Hub::seal_personal(Session& s, std::int64_t counter, std::int64_t cc, const net::OrderedJson& fields) {
    net::OrderedJson msg = fields;
    msg["counter"] = counter;
    if (cc != 0) msg["cc"] = cc;
    auto datagrams = seal_message(net::dump_compact(msg), counter, cc, s.key, s.sid,
                                  config_.limits.chunk_datagram_bytes, /*may_split=*/true);
    if (!datagrams) {
        limits_.hit(Limit::message_size, config_.limits.chunk_datagram_bytes * net::kMaxChunkCount);
        // The counter is spent: something must carry it, or the client waits for it forever.
        net::OrderedJson stand_in{{"part", cc != 0 ? "none" : "server_msg"}, {"counter", counter}};
        // A request still gets an answer under its cc; a push turns into the same status 4 record
        // that resync_substitute sends.
        if (cc != 0)
            stand_in["cc"] = cc;
        else
            stand_in["status"] = 4;
        datagrams = seal_message(net::dump_compact(stand_in), counter, cc, s.key, s.sid, kMaxUdpPayload, false);
        if (!datagrams) return nullptr;
    }
    auto m = std::make_shared<SentMessage>();
    m->counter = counter;
    m->sent_ms = clock_.now_ms();
    m->datagrams = std::move(*datagrams);
    return m;
}

// Without a counter the reply takes the next stream number and enters the history; with one it
// stays outside both. Either way it is stored under its cc for resends.
SentPtr Hub::reply(Session& s, std::int64_t cc, net::OrderedJson fields, std::optional<std::int64_t> counter) {
    const bool in_stream = !counter.has_value();
    // With next_counter at 7 the message is number 7 and the next will be 8. The number is used up
    // even if sealing then fails.
    const std::int64_t c = in_stream ? s.next_counter++ : *counter;
    SentPtr m = seal_personal(s, c, cc, fields);
    if (!m) return nullptr;
    if (in_stream) {
        const auto e = s.history.add(m);
        // If both limits were reached, only the one for bytes is reported.
        if (e.by_bytes || e.by_pieces) limits_.hit(e.by_bytes ? Limit::history : Limit::pending_pieces,
                                                   e.by_bytes ? config_.limits.history_bytes : config_.limits.pending_pieces);
    }
    // Stored before sending and even without an endpoint.
    if (s.replies.put(cc, m)) limits_.hit(Limit::reply_store, config_.limits.reply_bytes);
    if (s.endpoint)
        for (const auto& d : m->datagrams) send(*s.endpoint, d);
    return m;
}

bool Hub::push(std::string_view sid, net::OrderedJson fields) {
    Session* s = sessions_.find(sid);
    // Looks in memory only and loads nothing from storage. A session with no address yet gets no
    // message, and returning before next_counter moves leaves no gap in its stream.
    if (!s || !s->endpoint) return false;
    const std::int64_t c = s->next_counter++;
    SentPtr m = seal_personal(*s, c, 0, fields);
    if (!m) return false;
    const auto e = s->history.add(m);
    if (e.by_bytes || e.by_pieces) limits_.hit(e.by_bytes ? Limit::history : Limit::pending_pieces,
                                               e.by_bytes ? config_.limits.history_bytes : config_.limits.pending_pieces);
    for (const auto& d : m->datagrams) send(*s->endpoint, d);
    return true;
}

// Collects the sids first and pushes afterwards; the result counts the sessions that were sent the
// message, not those found.
std::size_t Hub::push_to_user(UserId user, const net::OrderedJson& fields) {
    std::vector<std::string> sids;
    sessions_.for_each([&](Session& s) {
        if (s.user == user) sids.push_back(s.sid);
    });
    std::size_t n = 0;
    for (const auto& sid : sids) n += push(sid, fields) ? 1 : 0;
    return n;
}

// Only sessions with a known address, the one heard from last first.
std::vector<std::string> Hub::sids_of(UserId user) {
    std::vector<std::pair<std::int64_t, std::string>> found;
    sessions_.for_each([&](Session& s) {
        if (s.user == user && s.endpoint) found.emplace_back(s.last_seen_ms, s.sid);
    });
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (auto& [seen, sid] : found) out.push_back(std::move(sid));
    return out;
}

void Hub::resend(Session& s, const SentMessage& m, std::optional<std::size_t> piece) {
    if (!s.endpoint) return;
    // piece counts from 0 here, and the caller must keep it within the message's datagrams.
    if (piece) {
        send(*s.endpoint, m.datagrams[*piece]);
        return;
    }
    for (const auto& d : m.datagrams) send(*s.endpoint, d);
}

void Hub::resync_substitute(const Endpoint& to, std::int64_t counter, net::ByteView key, std::string_view tag) {
    // Stands in for a message the history no longer holds: the client handles it in that message's
    // place and resynchronises, which brings back everything that matters.
    const net::OrderedJson m{{"part", "server_msg"}, {"status", 4}, {"counter", counter}};
    // Sealed without splitting, so on success there is a single datagram, the front one.
    auto d = seal_message(net::dump_compact(m), counter, 0, key, tag, kMaxUdpPayload, false);
    if (d) send(to, d->front());
}

void Hub::answer_lost(Session& s, const Request& r) {
    if (!s.endpoint) return;
    const SentMessage* m = nullptr;
    std::int64_t last = 0;
    net::ByteView key = s.key;
    std::string_view tag = s.sid;
    if (r.kind == Request::Kind::lost_table) {
        TableStream* t = tables_.find(r.table);
        if (!t || t->members.count(s.sid) == 0) return;  // nothing about tables the session is not at
        m = t->history.find(r.counter);
        last = t->last_counter;
        key = t->key;
        tag = t->id;
    } else {
        m = s.history.find(r.counter);
        last = s.next_counter - 1;
        // A handshake reply is numbered by its request, outside the stream; its pieces are asked for too.
        if (!m && r.kind == Request::Kind::lost_piece && s.handshake_reply && s.handshake_reply->counter == r.counter)
            m = s.handshake_reply.get();
    }
    std::size_t first = 0, end = 0;
    if (m) {
        end = m->datagrams_for(s.user).size();
        if (r.kind == Request::Kind::lost_piece) {
            // Pieces count from 1. A message in one datagram has none to ask for; piece 3 of 5
            // gives first 2 and end 3, so a single datagram goes out.
            if (end < 2 || static_cast<std::size_t>(r.piece) > end) return;
            first = static_cast<std::size_t>(r.piece - 1);
            end = first + 1;
        }
    } else if (r.counter > last) {
        return;  // not sent yet
    } else {
        end = 1;  // the stand-in
    }
    // Resends go only to the session's own address, within a budget, so a replayed "lost" request
    // cannot turn the service into an amplifier.
    for (std::size_t i = first; i < end; ++i) {
        // Charged per datagram, not per message: a message of 6 pieces with budget for 4 sends 4
        // and stops.
        if (!s.lost_budget.take(clock_.now_ms())) {
            limits_.hit(Limit::lost_rate, config_.limits.lost_per_second);
            return;
        }
        if (m) {
            // Counted once per request, however many pieces follow.
            if (i == first) ++stats_.lost_answered;
            send(*s.endpoint, m->datagrams_for(s.user)[i]);
        } else {
            ++stats_.lost_resync;
            resync_substitute(*s.endpoint, r.counter, key, tag);
        }
    }
}

void Hub::send(const Endpoint& to, std::string_view datagram) {
    // At least one copy goes out even if the setting is 0 or negative, and each copy is counted in
    // sent.
    for (int i = 0; i < std::max(1, config_.game.send_copies); ++i) {
        ++stats_.sent;
        sink_.send(to, datagram);
    }
}

}  // namespace service
