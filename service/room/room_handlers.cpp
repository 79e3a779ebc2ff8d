// The requests of a table room: the ready list, the start of a game in its five ways, the end
// request, removal, leaving, the host's hand-over and the chat's mutes. Every right is read from the
// room's state; a refusal goes to the requester alone and changes nothing.
#include <algorithm>

#include "service/game/game_table.h"
#include "service/game/table_runner.h"
#include "service/room/room.h"
#include "service/room/room_requests.h"
#include "service/secure_random.h"
#include "service/wire/hub.h"

namespace service {
namespace {

using room_requests::body_text;
using room_requests::has_control;
using room_requests::parse_user;
using room_requests::refusal;

constexpr std::size_t kMaxTitleBytes = 120;
constexpr std::size_t kMaxDescBytes = 300;

}  // namespace

// The two mute parts share one handler, and the part name passed along picks the flag and the
// refusal. The runner's callback closes the loop: a game that on_play hands over comes back here
// through game_over.
void Rooms::install() {
    hub_.handle("ready", [this](RequestContext& ctx) { on_ready(ctx); });
    hub_.handle("play", [this](RequestContext& ctx) { on_play(ctx); });
    hub_.handle("req_end_g", [this](RequestContext& ctx) { on_end_request(ctx); });
    hub_.handle("del_t", [this](RequestContext& ctx) { on_remove(ctx); });
    hub_.handle("left_t", [this](RequestContext& ctx) { on_leave(ctx); });
    hub_.handle("h_transfer", [this](RequestContext& ctx) { on_host_transfer(ctx); });
    hub_.handle("mute_p", [this](RequestContext& ctx) { on_mute(ctx, "mute_p"); });
    hub_.handle("mute_s", [this](RequestContext& ctx) { on_mute(ctx, "mute_s"); });
    hub_.add_sync_hook([this](Session& s, net::OrderedJson& fields) { on_sync(s, fields); });
    install_chat();
    runner_.on_room_game_over([this](const GameTable& g) { game_over(g); });
}

// Null covers an unknown table as well as a requester who is no member of it, and callers cannot
// tell the two apart. A call can also change state: when the member's session differs from the
// stored one, the table's stream is moved before the pointer is returned.
RoomTable* Rooms::requester_table(RequestContext& ctx, const char* key) {
    RoomTable* t = table(body_text(ctx, key));
    if (!t) return nullptr;
    RoomMember* m = t->member(ctx.session.user);
    if (!m) return nullptr;
    if (m->sid != ctx.session.sid) {
        // The member came back on a new session: the stream follows him there.
        hub_.remove_member(t->id(), m->sid);
        m->sid = ctx.session.sid;
        hub_.add_member(t->id(), m->sid);
    }
    return t;
}

// --- a member's other table ---------------------------------------------------------------------------------

bool Rooms::plays_a_game(UserId user) {
    // The room's own game counts when he has a seat in it; position_of is negative for a member
    // who only watches. Otherwise the runner is asked, and its table counts until ended_ms is set.
    if (RoomTable* other = table_of(user))
        if (const GameTable* g = game(*other); g && g->position_of(user) >= 0) return true;
    const GameTable* g = runner_.table_of(user);
    return g && g->ended_ms == 0;
}

// Same removal and broadcast as on_leave, but with no request to answer and no check whether he is
// playing; plays_a_game answers that question.
void Rooms::leave_listed_table(UserId user) {
    RoomTable* other = table_of(user);
    if (!other) return;
    // remove_member can take the table away too, so the id is copied out first and the table is
    // looked up afresh afterwards instead of being reached through other.
    const std::string other_id = other->id();
    const auto new_host = remove_member(*other, user);
    RoomTable* still = table(other_id);
    if (!still) return;
    net::OrderedJson left{{"part", "left_t_o"}, {"table_id", other_id}, {"sender", std::to_string(user)}};
    if (new_host) {
        left["host"] = std::to_string(*new_host);
        left["theme_h"] = still->theme;  // the table wears its new host's theme
    }
    broadcast(*still, std::move(left));
}

// --- the ready list and the start of a game ----------------------------------------------------------------------

void Rooms::on_ready(RequestContext& ctx) {
    RoomTable* t = requester_table(ctx);
    const std::string id = body_text(ctx, "table_id");
    // -1 is neither accepted value, so a val that is never filled in is refused like any other
    // wrong number.
    int val = -1;
    net::field(ctx.request.body, "val", val);
    const UserId me = ctx.session.user;
    // A game running, nothing to change, or not his table: not carried out.
    if (!t || playing(*t) || (val != 0 && val != 1) || (val == 1) == t->is_ready(me))
        return ctx.reply(refusal("ready_p", id));
    if (val == 1) {
        const auto user = storage_.find_user(me);
        if (!user) return ctx.reply(refusal("ready_p", id));
        // Beginners play at the beginners' stake only.
        if (user->level < 3 && t->rules.level > 0) return ctx.reply(refusal("ready_l", id));
        // Nothing is charged here. Storage has the last word on the fee in on_play, because chips
        // can be spent between getting ready and the start.
        if (user->chips < entry_fee(*t)) return ctx.reply(refusal("ready_coin", id));
        t->ready.push_back(me);
    } else {
        t->unready(me);
    }
    broadcast(*t, net::OrderedJson{{"part", "ready"}, {"table_id", t->id()}, {"sender", std::to_string(me)},
                                   {"cc", ctx.request.cc}, {"val", val}});
}

// Works in three stages: choose four players, build the game and have storage accept it, then
// change the table and tell everyone. The game is built before storage is asked because the record
// needs its seed and final positions; on a refusal the unique_ptr simply drops it.
void Rooms::on_play(RequestContext& ctx) {
    RoomTable* t = requester_table(ctx);
    const std::string id = body_text(ctx, "table_id");
    if (!t || t->host != ctx.session.user || playing(*t)) return ctx.reply(refusal("play1", id));
    std::vector<UserId> named;
    if (const auto it = ctx.request.body.find("p"); it != ctx.request.body.end() && it->is_array()) {
        for (const auto& v : *it) {
            const auto u = v.is_string() ? parse_user(v.get<std::string>()) : std::nullopt;
            // An entry that is no valid user id becomes 0 rather than being skipped, so the others
            // keep their places: "12", "x", "15" gives 12, 0, 15. parse_user accepts only ids
            // above 0, so 0 cannot stand for a real player.
            named.push_back(u.value_or(0));
        }
    }
    const std::string type = body_text(ctx, "type");
    const StartChoice choice = choose_players(type, named, t->ready, t->host, t->rules.r,
                                              [](std::size_t n) { return static_cast<std::size_t>(random_u64() % n); });
    if (!choice.refusal.empty()) return ctx.reply(refusal(choice.refusal, id));

    std::array<TableSeat, 4> joined;
    for (std::size_t i = 0; i < 4; ++i) {
        // Named players come from the request, so each chosen one must prove to be a member and
        // known to storage. Name and level are read from storage, the session from the member's
        // entry, which requester_table and on_sync keep current.
        const RoomMember* m = t->member(choice.players[i]);
        const auto u = storage_.find_user(choice.players[i]);
        if (!m || !u) return ctx.reply(refusal("play3", id));
        joined[i] = {u->id, u->name, u->level, false, m->sid};
    }
    GameOptions options;
    options.seating = choice.shuffled ? Seating::shuffled : Seating::as_given;
    // The table takes this number over only once storage has accepted the start. With a counter of
    // 4 the game is built as 5, and a refused start leaves the table at 4, so the next try is 5
    // again.
    options.play_counter = t->play_counter + 1;
    options.type = type;
    options.room = true;
    auto g = std::make_unique<GameTable>(t->id(), t->key(), random_u64(), joined, t->rules, ctx.now_ms, options);
    NewGame record{t->id(), g->seed(), {}, {}, t->rules.level, entry_fee(*t), ctx.now_ms};
    // Positions as the game keeps them, after the ace deal's exchange: 0 and 2 are one team.
    for (int p = 0; p < 4; ++p) record.players.push_back(g->at(p).user);
    record.paying = record.players;
    const GameStart started = storage_.start_game(record);
    if (started.game_id == 0) {
        // Somebody spent his chips since he got ready: he is ready no more, and the host tries again.
        for (UserId u : started.short_of_chips)
            if (t->unready(u))
                broadcast(*t, net::OrderedJson{{"part", "ready"}, {"table_id", t->id()}, {"sender", std::to_string(u)},
                                               {"val", 0}});
        return ctx.reply(refusal("play3", id));
    }
    g->set_game_id(started.game_id);
    t->play_counter = options.play_counter;
    t->ready.clear();
    // Built while g is still owned here, since the runner takes it over at the end.
    net::OrderedJson play = g->play_message(TableRunner::first_cut_opens(*g, ctx.now_ms));
    play["sender"] = std::to_string(ctx.session.user);
    play["cc"] = ctx.request.cc;
    // The recorded entry is a short one that points at the full message by its counter; a counter
    // of 0 gives nothing to point at, so nothing is recorded.
    if (const std::int64_t counter = broadcast(*t, std::move(play), false))
        t->record(net::OrderedJson{{"part", "play"}, {"type", type}, {"counter", counter}});
    log_("room game " + std::to_string(started.game_id) + " (" + type + ") started at table " + t->id());
    runner_.open(std::move(g), ctx.now_ms);
}

void Rooms::on_end_request(RequestContext& ctx) {
    const std::string id = body_text(ctx, "table_id");
    // Looked up by id alone first: requester_table would give null for a quick-play table and for
    // a stranger alike, yet the first must go on to the runner while the second is dropped without
    // a reply.
    RoomTable* t = table(id);
    if (!t) return runner_.end_request(ctx);  // a quick-play table, or none
    if (!requester_table(ctx)) return;
    GameTable* g = game(*t);
    // The number ties the request to one game: one sent for game 4 that arrives during game 5 is
    // dropped.
    int number = 0;
    net::field(ctx.request.body, "play_counter", number);
    // Only the seated players of the game running now.
    if (!g || number != g->play_counter() || g->position_of(ctx.session.user) < 0) return;
    runner_.end_request(*g, ctx.session.user, ctx.request.cc, ctx.now_ms);
}

// --- removal, leaving, hosting, mutes ------------------------------------------------------------------------------

void Rooms::on_remove(RequestContext& ctx) {
    RoomTable* t = requester_table(ctx);
    const std::string id = body_text(ctx, "table_id");
    if (!t || t->host != ctx.session.user) return ctx.reply(refusal("del_t1", id));
    if (playing(*t)) return ctx.reply(refusal("del_t2", id));
    // Each member hears it on his own stream: the table's goes with the table.
    for (const auto& m : t->members)
        if (m.user != t->host)
            hub_.push(m.sid, net::OrderedJson{{"part", "del_t_o"}, {"table_id", id}, {"sender", std::to_string(t->host)}});
    // refusal only builds a message of part and table id, so it serves as the positive answer too.
    ctx.reply(refusal("del_t", id));
    // Comes last: the pushes above still read the table's members and host.
    remove_table(id);
}

void Rooms::on_leave(RequestContext& ctx) {
    const std::string id = body_text(ctx, "table_id");
    RoomTable* t = table(id);
    if (!t) return runner_.leave(ctx);  // a quick-play table, or none
    if (!requester_table(ctx)) return ctx.reply(refusal("left_t", id));  // not his table: he goes whatever
    const UserId me = ctx.session.user;
    // A player stays until his game is over.
    if (const GameTable* g = game(*t); g && g->position_of(me) >= 0) return ctx.reply(refusal("left_t1", id));
    const auto new_host = remove_member(*t, me);
    ctx.reply(refusal("left_t", id));
    // The table may have gone with him, so t is not used after the removal.
    RoomTable* still = table(id);
    if (!still) return;
    net::OrderedJson left{{"part", "left_t_o"}, {"table_id", id}, {"sender", std::to_string(me)}};
    if (new_host) {
        left["host"] = std::to_string(*new_host);
        left["theme_h"] = still->theme;
    }
    broadcast(*still, std::move(left));
}

void Rooms::on_host_transfer(RequestContext& ctx) {
    RoomTable* t = requester_table(ctx);
    const std::string id = body_text(ctx, "table_id");
    if (!t || t->host != ctx.session.user) return ctx.reply(refusal("h_transfer1", id));
    const auto to = parse_user(body_text(ctx, "new_host"));
    // An unreadable id and a user who is not at the table both end as a null member, and get the
    // same refusal as naming the present host.
    const RoomMember* m = to ? t->member(*to) : nullptr;
    if (!m || m->user == t->host) return ctx.reply(refusal("h_transfer2", id));
    t->host = m->user;
    t->theme = theme_of(m->user);
    const std::string new_host = std::to_string(m->user);
    const std::int64_t counter = broadcast(
        *t,
        net::OrderedJson{{"part", "h_transfer"}, {"table_id", id}, {"sender", std::to_string(ctx.session.user)},
                         {"cc", ctx.request.cc}, {"new_host", new_host}, {"level", m->level},
                         {"theme_h", t->theme}},
        false);
    if (counter) t->record(net::OrderedJson{{"part", "h_transfer_o"}, {"new_host", new_host}, {"counter", counter}});
}

// Setting the value a mute already has is accepted and broadcast again, unlike on the ready list.
// A refusal is named after its part: mute_p gives mute_p_h_c.
void Rooms::on_mute(RequestContext& ctx, const std::string& part) {
    RoomTable* t = requester_table(ctx);
    const std::string id = body_text(ctx, "table_id");
    int val = -1;
    net::field(ctx.request.body, "val", val);
    if (!t || t->host != ctx.session.user || (val != 0 && val != 1)) return ctx.reply(refusal(part + "_h_c", id));
    (part == "mute_p" ? t->mute_p : t->mute_s) = val == 1;
    broadcast(*t, net::OrderedJson{{"part", part}, {"table_id", id}, {"sender", std::to_string(ctx.session.user)},
                                   {"cc", ctx.request.cc}, {"val", val}});
}

// --- back after a reconnect ------------------------------------------------------------------------------------

void Rooms::on_sync(Session& s, net::OrderedJson& fields) {
    RoomTable* t = table_of(s.user);
    if (!t) return;
    RoomMember* m = t->member(s.user);
    if (!m) return;
    if (m->sid != s.sid) hub_.remove_member(t->id(), m->sid);
    m->sid = s.sid;
    // When the stream does not take him, fields stay as they came and no snapshot is added.
    if (!hub_.add_member(t->id(), s.sid)) return;
    if (const auto u = storage_.find_user(s.user)) {
        m->name = u->name;
        m->level = u->level;
    }
    GameTable* g = game(*t);
    // The game keeps a session id per seat, apart from the member's, so both must follow him to
    // the new session.
    if (g)
        if (TableSeat* seat = g->find(s.user)) seat->sid = s.sid;
    fields["part"] = g ? "sync_tbl_p" : "sync_tbl_w";
    fields["theme_h_tbl"] = t->theme;
    fields["game"] = "hokm";
    add_snapshot(*t, fields, s.user, hub_.clock().now_ms());
}

}  // namespace service
