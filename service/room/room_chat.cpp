// The chat of a table room and its moderation: messages, their deletion by their author or by the
// host (with a ban), the host's answers to join requests, and the ban list. Every right is read
// from the room's state; a refusal goes to the requester alone and changes nothing.
#include <algorithm>

#include "service/game/game_table.h"
#include "service/game/table_runner.h"
#include "service/room/room.h"
#include "service/room/room_requests.h"
#include "service/wire/hub.h"

namespace service {
namespace {

using room_requests::body_text;
using room_requests::parse_user;
using room_requests::refusal;

// Counts the bytes that do not continue a character: in UTF-8 a continuation byte has the form
// 10xxxxxx. The letter é is C3 A9, where C3 counts and A9 does not, so it is one character.
std::size_t utf8_chars(const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

// Control characters other than the line feed have no place in a chat line.
bool chat_control(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative, fall below
        // 0x20 and make every non-ASCII message look like control text.
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\n') || u == 0x7f;
    });
}

// Accepts a JSON integer only; a missing member, a text such as "12" or a fraction gives nullopt,
// so callers handle absent and malformed alike.
std::optional<std::int64_t> number_member(const RequestContext& ctx, const char* key) {
    const auto it = ctx.request.body.find(key);
    if (it == ctx.request.body.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

}  // namespace

void Rooms::install_chat() {
    hub_.handle("chat", [this](RequestContext& ctx) { on_chat(ctx); });
    hub_.handle("del_msg", [this](RequestContext& ctx) { on_del_msg(ctx); });
    hub_.handle("hdel", [this](RequestContext& ctx) { on_hdel(ctx); });
    hub_.handle("req_ban", [this](RequestContext& ctx) { on_req_ban(ctx); });
    hub_.handle("unban_t", [this](RequestContext& ctx) { on_unban(ctx); });
    hub_.handle("bans_t_get", [this](RequestContext& ctx) { on_bans_get(ctx); });
    hub_.handle("host_accept_t_r_j", [this](RequestContext& ctx) { on_host_accept(ctx); });
}

bool Rooms::chat_muted(RoomTable& t, UserId user) {
    // The host can always write, so a mute he sets never silences himself.
    if (user == t.host) return false;
    const GameTable* g = game(t);
    // `mute_p` covers those seated in the running game and `mute_s` everybody else; with no game
    // running, `mute_s` applies to all but the host.
    return g && g->position_of(user) >= 0 ? t.mute_p : t.mute_s;
}

// --- messages ------------------------------------------------------------------------------------------

void Rooms::on_chat(RequestContext& ctx) {
    RoomTable* t = requester_table(ctx);
    const std::string id = body_text(ctx, "table_id");
    const std::string me = std::to_string(ctx.session.user);
    // Refusals carry the sender and a result: 3 for a muted writer, 0 for the other cases. An
    // accepted message is broadcast with result 1.
    const auto refuse = [&](int result) {
        net::OrderedJson r = refusal("chat", id);
        r["sender"] = me;
        r["result"] = result;
        ctx.reply(std::move(r));
    };
    if (!t) return refuse(0);
    if (chat_muted(*t, ctx.session.user)) return refuse(3);
    const auto it = ctx.request.body.find("data");
    if (it == ctx.request.body.end() || !it->is_string()) return refuse(0);
    const std::string text = it->get<std::string>();
    // The length is measured in characters and not bytes, so 300 two-byte letters still pass
    // although they fill 600 bytes.
    if (text.empty() || utf8_chars(text) > kMaxChatChars || chat_control(text)) return refuse(0);
    const std::int64_t counter = hub_.broadcast(
        t->id(), net::OrderedJson{{"part", "chat"}, {"table_id", t->id()}, {"sender", me}, {"cc", ctx.request.cc},
                                  {"result", 1}, {"data", text}});
    if (!counter) return refuse(0);
    // The hub's counter is the message's number from here on, and deletion looks its author up
    // under it. This entry outlasts the replay, so a message pushed out of the last 100 events can
    // still be deleted.
    t->chat_authors[counter] = ctx.session.user;
    // Recorded by hand and not through Rooms::broadcast, because the replay names the text `msg`
    // where the live event has `data`.
    t->record(net::OrderedJson{{"part", "chat"}, {"sender", me}, {"msg", text}, {"counter", counter}});
}

void Rooms::on_del_msg(RequestContext& ctx) {
    RoomTable* t = requester_table(ctx);
    const auto number = number_member(ctx, "counter");
    if (!t || !number) return;
    // Only its author deletes a message for everybody, and only once.
    const auto author = t->chat_authors.find(*number);
    // The number alone proves nothing; the author stored when the message was sent decides.
    // Messages already deleted have no entry left and end here as well.
    if (author == t->chat_authors.end() || author->second != ctx.session.user) return;
    // Erased before the broadcast, so a repeated request finds no author.
    t->chat_authors.erase(author);
    const std::string me = std::to_string(ctx.session.user);
    const std::int64_t counter =
        hub_.broadcast(t->id(), net::OrderedJson{{"part", "del_msg"}, {"table_id", t->id()}, {"sender", me},
                                                 {"cc", ctx.request.cc}, {"msg_counter", *number}});
    // The text leaves the replay even if the broadcast got no number; only the note about the
    // deletion depends on one.
    t->forget_chat(*number);
    // Joiners replay the deletion as `del_msg_o`. If message 57 is deleted at counter 60, the
    // event holds `msg_counter` 57 and `counter` 60.
    if (counter)
        t->record(net::OrderedJson{{"part", "del_msg_o"}, {"sender", me}, {"msg_counter", *number}, {"counter", counter}});
}

void Rooms::on_hdel(RequestContext& ctx) {
    RoomTable* t = requester_table(ctx);
    const std::string id = body_text(ctx, "table_id");
    // One request can delete a message, ban a member or do both. Everything is checked before the
    // first change, so a refused request leaves neither half done.
    if (!t || t->host != ctx.session.user) return ctx.reply(refusal("hdel1", id));
    const auto number = number_member(ctx, "counter");
    const bool banning = ctx.request.body.contains("user");
    if (!number && !banning) return ctx.reply(refusal("hdel1", id));
    // Only a message with a known author can be deleted, which rules out invented numbers, numbers
    // of other events and messages already deleted.
    if (number && t->chat_authors.count(*number) == 0) return ctx.reply(refusal("hdel1", id));
    const RoomMember* banned = nullptr;
    if (banning) {
        // A user text that does not parse and a user who is not at the table both leave `banned`
        // null and are refused below.
        const auto user = parse_user(body_text(ctx, "user"));
        banned = user ? t->member(*user) : nullptr;
        // Not the host, nor a player of the game running now.
        const GameTable* g = game(*t);
        if (!banned || banned->user == t->host || (g && g->position_of(banned->user) >= 0))
            return ctx.reply(refusal("hdel1", id));
    }

    std::string del;
    if (banned) {
        // Copied because `banned` points into the member list, and remove_member erases that entry
        // before the session id is needed for the push.
        const RoomMember out = *banned;
        del = std::to_string(out.user);
        // One entry per user is enough; a second would show him twice in the ban list.
        if (!t->is_banned(out.user)) t->bans.push_back({out.user, out.name, out.level});
        t->join_requests.erase(del);
        remove_member(*t, out.user);  // never the host: the table stays
        // He left the stream with the line above and will not get the broadcast below, so he is
        // told on his own session.
        hub_.push(out.sid, refusal("y_del_t", t->id()));
    }
    // Only now, after the checks, does the message lose its author and its text in the replay.
    if (number) {
        t->chat_authors.erase(*number);
        t->forget_chat(*number);
    }
    const std::string host = std::to_string(t->host);
    const std::int64_t cc = ctx.request.cc;
    const UserId host_id = t->host;
    // 0 stands for a ban without a message to delete; the others receive it as `msg_counter`.
    const std::int64_t msg_counter = number.value_or(0);
    // The host hears his answer, the others what became of the message, at the same counter.
    const std::int64_t counter = hub_.broadcast_each(t->id(), [&](UserId user) {
        net::OrderedJson m;
        if (user == host_id) {
            m = net::OrderedJson{{"part", "hdel"}, {"table_id", t->id()}, {"sender", host}, {"cc", cc}};
            // `del` is empty unless somebody was banned. The host's answer names him under both
            // `del` and `ban`, the others' event under `del` alone.
            if (!del.empty()) {
                m["del"] = del;
                m["ban"] = del;
            }
        } else {
            m = net::OrderedJson{{"part", "hdel_o"}, {"table_id", t->id()}, {"sender", host}};
            if (!del.empty()) m["del"] = del;
            m["msg_counter"] = msg_counter;
        }
        return m;
    });
    // The replay gets the others' form, without table id and sender; the host's own answer is
    // never replayed.
    if (counter) {
        net::OrderedJson event{{"part", "hdel_o"}};
        if (!del.empty()) event["del"] = del;
        event["msg_counter"] = msg_counter;
        event["counter"] = counter;
        t->record(std::move(event));
    }
    log_("room table " + t->id() + ": host deleted message " + std::to_string(msg_counter) +
         (del.empty() ? std::string() : " and banned user " + del));
}

// --- bans ------------------------------------------------------------------------------------------------

void Rooms::on_req_ban(RequestContext& ctx) {
    RoomTable* t = requester_table(ctx);
    const std::string id = body_text(ctx, "table_id");
    if (!t || t->host != ctx.session.user) return ctx.reply(refusal("req_ban1", id));
    const std::string who = body_text(ctx, "user");
    const auto user_id = parse_user(who);
    // Somebody already at the table is not banned this way: on_hdel does that, since it also takes
    // him off the member list and the stream.
    if (user_id && t->is_member(*user_id)) return ctx.reply(refusal("req_ban2", id));
    const auto user = user_id ? storage_.find_user(*user_id) : std::nullopt;
    // An id that does not parse or belongs to no user drops the request stored under that same
    // text, so it cannot be answered again.
    if (!user) {
        t->join_requests.erase(who);
        return ctx.reply(refusal("accepted_t_r_j3", id));
    }
    // No open join request is needed for the ban, and banning somebody twice keeps the first
    // entry.
    if (!t->is_banned(user->id)) t->bans.push_back({user->id, user->name, user->level});
    t->join_requests.erase(who);
    // `refusal` builds the accepting answer too; the part tells them apart, "req_ban" here against
    // "req_ban1" and "req_ban2" above.
    ctx.reply(refusal("req_ban", id));
}

void Rooms::on_unban(RequestContext& ctx) {
    // The ban list requests name their table under `t_id`, not the usual `table_id`, so the key is
    // passed along.
    RoomTable* t = requester_table(ctx, "t_id");
    const std::string id = body_text(ctx, "t_id");
    if (!t || t->host != ctx.session.user) return ctx.reply(refusal("unban_t1", id));
    const auto user = parse_user(body_text(ctx, "user"));
    // With an unparsable user the condition matches no entry; the list stays as it was and the
    // answer is the same.
    std::erase_if(t->bans, [&](const RoomBan& b) { return user && b.user == *user; });
    ctx.reply(refusal("unban_t", id));
}

void Rooms::on_bans_get(RequestContext& ctx) {
    RoomTable* t = requester_table(ctx, "t_id");
    if (!t || t->host != ctx.session.user) return;  // anyone else: "none"
    net::OrderedJson r = refusal("bans_t_get", t->id());
    r["bans"] = t->bans_text();
    ctx.reply(std::move(r));
}

// --- join requests ---------------------------------------------------------------------------------------

bool Rooms::ask_host(RoomTable& t, const User& requester, std::int64_t now_ms) {
    // Expired requests are cleared whenever somebody asks, which keeps the map from growing. A
    // request made at 1,000 ms still stands at 301,000 and goes at 301,001.
    std::erase_if(t.join_requests, [&](const auto& r) { return now_ms - r.second > kJoinRequestTtlMs; });
    const RoomMember* host = t.member(t.host);
    if (!host) return false;
    const std::string id = std::to_string(requester.id);
    // Asking again overwrites the old time, so a person has one request per table and its term
    // starts anew.
    t.join_requests[id] = now_ms;
    // On the host's own stream: nobody else at the table hears of it.
    return hub_.push(host->sid, net::OrderedJson{{"part", "table_join_req"}, {"table_id", t.id()}, {"sender", id},
                                                 {"name", requester.name}, {"level", requester.level}});
}

void Rooms::on_host_accept(RequestContext& ctx) {
    RoomTable* t = requester_table(ctx);
    const std::string id = body_text(ctx, "table_id");
    if (!t) return ctx.reply(refusal("accepted_t_r_j2", id));  // he is not at that table (any more)
    if (t->host != ctx.session.user) return ctx.reply(refusal("accepted_t_r_j1", id));
    const std::string who = body_text(ctx, "user");
    const auto asked = t->join_requests.find(who);
    // The age is checked again here because ask_host clears old requests only when somebody new
    // asks; until then an expired one is still in the map.
    if (asked == t->join_requests.end() || ctx.now_ms - asked->second > kJoinRequestTtlMs) {
        if (asked != t->join_requests.end()) t->join_requests.erase(asked);
        return ctx.reply(refusal("accepted_t_r_j1", id));
    }
    const auto user_id = parse_user(who);
    const auto user = user_id ? storage_.find_user(*user_id) : std::nullopt;
    if (!user) {
        t->join_requests.erase(asked);
        return ctx.reply(refusal("accepted_t_r_j3", id));
    }
    // He may have entered or been banned since he asked; the request is then settled and dropped.
    if (t->is_member(user->id) || t->is_banned(user->id)) {
        t->join_requests.erase(asked);
        return ctx.reply(refusal("accepted_t_r_j1", id));
    }
    // Somewhere else now: the host may try again later.
    const RoomTable* other = table_of(user->id);
    // The room index does not cover quick-play games, so the runner is asked as well. A game that
    // has ended does not hold him.
    const GameTable* elsewhere = runner_.table_of(user->id);
    if ((other && other != t) || (elsewhere && elsewhere->ended_ms == 0))
        return ctx.reply(refusal("accepted_t_r_j4", id));
    // Like the refusal before it, this one keeps the request, so the host can accept again once
    // there is room and while the request has not expired.
    if (t->members.size() >= hub_.config().limits.max_table_members) return ctx.reply(refusal("accepted_t_r_j5", id));
    // With several sessions open, the first one listed is the one that enters the table; with none
    // he cannot be brought in, and the request is dropped.
    const auto sids = hub_.sids_of(user->id);
    Session* session = sids.empty() ? nullptr : hub_.session(sids.front());
    if (!session) {
        t->join_requests.erase(asked);
        return ctx.reply(refusal("accepted_t_r_j1", id));
    }
    // Dropped before the broadcast and the join, so a second accept finds nothing to answer.
    // `asked` is invalid from here on.
    t->join_requests.erase(asked);
    // The members hear of him from the host's answer, before he is on the stream.
    const std::int64_t counter = hub_.broadcast(
        t->id(), net::OrderedJson{{"part", "accepted_t_r_j"}, {"table_id", t->id()},
                                  {"sender", std::to_string(ctx.session.user)}, {"cc", ctx.request.cc}, {"user", who},
                                  {"name", user->name}, {"level", user->level}});
    // The replay uses a part of its own and leaves out name and level, which a joiner finds in the
    // snapshot's member list while the person is there.
    if (counter) t->record(net::OrderedJson{{"part", "u_accepted_t_r_j"}, {"user", who}, {"counter", counter}});
    // `true` marks him as announced, so join sends no `u_j` on top of the event above.
    auto entry = join(*t, *session, *user, ctx.now_ms, true);
    if (!entry) return;  // the stream took no more: he hears nothing and may ask again
    (*entry)["part"] = playing(*t) ? "y_accepted_t_r_j_p" : "y_accepted_t_r_j_w";
    (*entry)["_v"] = settings_.hokm_min_version;
    // The entry goes to his session and not to the host, who already has his answer from the
    // broadcast; its part was changed above to tell him that he was accepted.
    hub_.push(session->sid, std::move(*entry));
    log_("room table " + t->id() + ": user " + who + " accepted");
}

}  // namespace service
