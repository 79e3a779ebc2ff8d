/*
 * Keeps the lobby's tables with their members, chooses the players of a new game and builds the
 * snapshot a person gets on entering. `tables_` owns the tables and `table_by_user_` leads from a
 * user to his table's id, so entering and leaving must change both that index and the member list,
 * along with the hub's stream. A join lists the member, puts his session on the stream and then
 * takes the snapshot. Events go out through the hub, which numbers them, and the recorded ones
 * return to later joiners in the snapshot's `msgs`. Leaving passes the hosting on or removes the
 * emptied table.
 */
#include "service/room/room.h"

#include <algorithm>
#include <set>

#include "net/base64.h"
#include "net/json_helper.h"
#include "service/game/game_table.h"
#include "service/game/table_runner.h"
#include "service/secure_random.h"
#include "service/wire/hub.h"

namespace service {
namespace {

// The zero check keeps the modulo from dividing by zero; for n = 4 the result lies in 0..3.
std::size_t random_below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random_u64() % n); }

// The snapshot's member and ban records.
struct users_class {
    std::string name;
    int level = 0;
    std::string id;
};
NET_RECORD(users_class, name, level, id)

struct bans_list {
    std::string id;
    std::string name;
    int level = 0;
};
NET_RECORD(bans_list, id, name, level)

}  // namespace

// --- the table's state ---------------------------------------------------------------------------------

RoomTable::RoomTable(std::string id, net::Bytes key, hokm::hokm_Rules_Info r, std::int64_t created_ms)
    : rules(std::move(r)), id_(std::move(id)), key_(std::move(key)), created_ms_(created_ms) {}

// The pointer leads into the `members` vector, so it must not be used after a member is added or
// erased.
RoomMember* RoomTable::member(UserId user) {
    auto it = std::find_if(members.begin(), members.end(), [&](const RoomMember& m) { return m.user == user; });
    return it == members.end() ? nullptr : &*it;
}

// Shares the search of the other overload, which changes nothing, so casting the const away has no
// effect on the table.
const RoomMember* RoomTable::member(UserId user) const { return const_cast<RoomTable*>(this)->member(user); }

bool RoomTable::is_ready(UserId user) const { return std::find(ready.begin(), ready.end(), user) != ready.end(); }

bool RoomTable::unready(UserId user) {
    auto it = std::find(ready.begin(), ready.end(), user);
    if (it == ready.end()) return false;
    ready.erase(it);
    return true;
}

// Appends first and trims after: with 100 events stored, the 101st pushes out the oldest.
void RoomTable::record(net::OrderedJson event) {
    events_.push_back(std::move(event));
    while (events_.size() > kMaxEvents) events_.pop_front();
}

void RoomTable::forget_chat(std::int64_t counter) {
    // The part is compared too, because other recorded events carry a `counter` of their own and
    // must stay in the replay.
    std::erase_if(events_, [&](const net::OrderedJson& e) {
        return e.value("part", "") == "chat" && e.value("counter", std::int64_t{0}) == counter;
    });
}

bool RoomTable::is_banned(UserId user) const {
    return std::any_of(bans.begin(), bans.end(), [&](const RoomBan& b) { return b.user == user; });
}

std::string RoomTable::users_text() const {
    std::vector<users_class> out;
    for (const auto& m : members) out.push_back({m.name, m.level, std::to_string(m.user)});
    return net::jsonHelper::ToJson(out);
}

std::string RoomTable::bans_text() const {
    std::vector<bans_list> out;
    for (const auto& b : bans) out.push_back({std::to_string(b.user), b.name, b.level});
    return net::jsonHelper::ToJson(out);
}

// Keeps the order of the ready list; the ids become decimal text, as they do in the member and ban
// records.
net::OrderedJson RoomTable::ready_ids() const {
    net::OrderedJson ids = net::OrderedJson::array();
    for (UserId u : ready) ids.push_back(std::to_string(u));
    return ids;
}

std::string RoomTable::msgs_text() const {
    net::OrderedJson items = net::OrderedJson::array();
    for (const auto& e : events_) items.push_back(e);
    return net::dump_compact(net::OrderedJson{{"Items", std::move(items)}});
}

// --- the start of a game -----------------------------------------------------------------------------------

StartChoice choose_players(const std::string& type, const std::vector<UserId>& named, const std::vector<UserId>& ready,
                           UserId host, bool ace_rule, const std::function<std::size_t(std::size_t)>& pick) {
    // The checks run from the count of ready players to the way of choosing and then to the
    // players themselves; the first that fails sets `refusal` and leaves `players` empty.
    StartChoice c;
    if (ready.size() < 4) {
        c.refusal = "play2";
        return c;
    }
    // An unknown type is refused as "play4", like a mismatch with the ace rule. With `ace_rule`
    // true, "c" is refused and "cr" passes; with it false, "c" passes and "cr" is refused.
    const bool known = type == "c" || type == "cr" || type == "cre" || type == "r" || type == "hr";
    // Chosen partners are the rule without the ace card; every other way deals the ace card.
    if (!known || (type == "c") == ace_rule) {
        c.refusal = "play4";
        return c;
    }
    const auto is_ready = [&](UserId u) { return std::find(ready.begin(), ready.end(), u) != ready.end(); };
    if (type == "c" || type == "cr" || type == "cre") {
        // The set uncovers repeated names: 5, 5, 6, 7 are four entries but only three distinct
        // players, so they are refused with "play3".
        const std::set<UserId> distinct(named.begin(), named.end());
        const bool fits = named.size() == 4 && distinct.size() == 4 &&
                          std::all_of(named.begin(), named.end(), is_ready) &&
                          // The four ready ones, no more: someone else got ready meanwhile.
                          (type != "cre" || ready.size() == 4);
        if (!fits) {
            c.refusal = "play3";
            return c;
        }
        // The request's order is kept, since it is the order in which the four sit.
        c.players = named;
        return c;
    }
    std::vector<UserId> pool;
    if (type == "hr") {
        if (!is_ready(host)) {
            c.refusal = "play3";
            return c;
        }
        // The host takes his place before the draw and is left out of the pool below, so he cannot
        // be drawn a second time.
        c.players.push_back(host);
    }
    for (UserId u : ready)
        if (u != host || type == "r") pool.push_back(u);
    // Each drawn player leaves the pool, so nobody is drawn twice. From 10, 20, 30, 40, 50 a pick
    // of 1 takes 20; the next pick of 1 takes 30 from 10, 30, 40, 50. `pick` must answer below the
    // size it is given, or the access leaves the vector.
    while (c.players.size() < 4) {
        const std::size_t i = pick(pool.size());
        c.players.push_back(pool[i]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
    }
    c.shuffled = true;
    return c;
}

// --- the rooms ---------------------------------------------------------------------------------------------

Rooms::Rooms(Hub& hub, Storage& storage, const GameSettings& settings, LogFn log, TableRunner& runner)
    : hub_(hub), storage_(storage), settings_(settings), log_(std::move(log)), runner_(runner) {}

Rooms::~Rooms() = default;

RoomTable* Rooms::table(const std::string& id) {
    auto it = tables_.find(id);
    return it == tables_.end() ? nullptr : it->second.get();
}

// Goes through the id and not a stored pointer, so an index entry whose table is gone yields null.
RoomTable* Rooms::table_of(UserId user) {
    auto it = table_by_user_.find(user);
    return it == table_by_user_.end() ? nullptr : table(it->second);
}

// A table at the runner counts only while it belongs to a room and has no end time; a finished
// game gives null, as if none existed.
GameTable* Rooms::game(const RoomTable& t) {
    GameTable* g = runner_.table(t.id());
    return g && g->room() && g->ended_ms == 0 ? g : nullptr;
}

std::int64_t Rooms::entry_fee(const RoomTable& t) const {
    // A negative level uses row 0; a level past the end of the stake table costs nothing.
    const auto row = static_cast<std::size_t>(std::max(0, t.rules.level));
    return row < settings_.stake_table.size() ? settings_.stake_table[row].entry_fee : 0;
}

std::string Rooms::theme_of(UserId user) {
    // User 0 means nobody, so storage is not asked and the default theme applies.
    const auto u = user != 0 ? storage_.find_user(user) : std::nullopt;
    return u && !u->theme.empty() ? u->theme : settings_.default_theme;
}

RoomTable* Rooms::create(Session& host, const User& user, const hokm::hokm_Rules_Info& rules, std::int64_t now) {
    auto keys = hub_.create_table();
    if (!keys) return nullptr;
    auto t = std::make_unique<RoomTable>(keys->id, keys->key, rules, now);
    t->host = user.id;
    t->theme = theme_of(user.id);
    t->serial = next_serial_++;
    t->members.push_back({user.id, host.sid, user.name, user.level});
    hub_.add_member(t->id(), host.sid);
    table_by_user_[user.id] = t->id();
    // Taken before the move below empties `t`. The table itself stays at the same address, because
    // the map holds only the owning pointer.
    RoomTable* out = t.get();
    tables_[t->id()] = std::move(t);
    log_("room table " + out->id() + " created by user " + std::to_string(user.id));
    return out;
}

std::vector<const RoomTable*> Rooms::tables_by_serial(std::int64_t from, std::int64_t to, std::size_t limit) const {
    std::vector<const RoomTable*> out;
    for (const auto& [id, t] : tables_)
        if (t->serial >= from && t->serial <= to) out.push_back(t.get());
    // The map is ordered by id, so the serial order has to be made here, and before the cut:
    // serials 5, 2, 9 with a limit of 2 give 2 and 5.
    std::sort(out.begin(), out.end(), [](const RoomTable* a, const RoomTable* b) { return a->serial < b->serial; });
    if (out.size() > limit) out.resize(limit);
    return out;
}

std::optional<net::OrderedJson> Rooms::join(RoomTable& t, Session& session, const User& user, std::int64_t now,
                                            bool announced) {
    if (RoomMember* m = t.member(user.id)) {
        // Back at his own table (his entry was lost, or a second device): the same member.
        if (m->sid != session.sid) hub_.remove_member(t.id(), m->sid);
        // Replaced only after the old session was taken off the stream, since `sid` was the record
        // of which one that was.
        m->sid = session.sid;
        m->name = user.name;
        m->level = user.level;
    } else {
        // The limit is checked for newcomers only; a member coming back to a full table already
        // has his place.
        if (t.members.size() >= hub_.config().limits.max_table_members) return std::nullopt;
        // The others hear of him first, so the joiner's snapshot already counts it.
        if (!announced)
            broadcast(t, net::OrderedJson{{"part", "u_j"}, {"table_id", t.id()}, {"sender", std::to_string(user.id)},
                                      {"name", user.name}, {"level", user.level}});
        t.members.push_back({user.id, session.sid, user.name, user.level});
        table_by_user_[user.id] = t.id();
        // Once he is in, a request he still had open is settled, whichever way he entered.
        t.join_requests.erase(std::to_string(user.id));
    }
    // Without a place on the stream the membership is undone. That can remove the table itself if
    // nobody else is in it, so a caller must not touch `t` after nullopt.
    if (!hub_.add_member(t.id(), session.sid)) {
        remove_member(t, user.id);
        return std::nullopt;
    }
    // The seat in a running game stores a session of its own, which has to follow him to the new
    // one.
    if (GameTable* g = game(t))
        if (TableSeat* s = g->find(user.id)) s->sid = session.sid;
    net::OrderedJson entry{{"part", playing(t) ? "y_j_play" : "y_j_waiting"}, {"game", "hokm"}};
    add_snapshot(t, entry, user.id, now);
    entry["theme_h_tbl"] = t.theme;
    return entry;
}

void Rooms::add_snapshot(const RoomTable& t, net::OrderedJson& m, UserId viewer, std::int64_t now) {
    m["host_id"] = std::to_string(t.host);
    m["time"] = now;
    m["table_id"] = t.id();
    m["key"] = net::base64_encode(t.key());
    m["counter_t"] = hub_.table_last_counter(t.id());
    m["users"] = t.users_text();
    m["ready"] = t.ready_ids();
    m["bans"] = t.bans_text();
    m["mute_p"] = t.mute_p ? 1 : 0;
    m["mute_s"] = t.mute_s ? 1 : 0;
    m["msgs"] = t.msgs_text();
    // A running game writes its own fields as the viewer may see them; otherwise the same names
    // get idle values, with `play_counter` taken from the room.
    if (const GameTable* g = game(t)) {
        g->add_game_state(m, viewer);
    } else {
        m["user_turn"] = "";
        m["hakem"] = "";
        m["status"] = 0;
        m["g_status"] = "";
        m["c_zamin"] = "";
        m["time_ani"] = now;
        m["play_counter"] = t.play_counter;
        m["players"] = net::OrderedJson::array();
        for (const char* k : {"c_0", "c_1", "c_2", "c_3"}) m[k] = "";
    }
    hokm::write_rules_members(t.rules, m);
}

std::int64_t Rooms::broadcast(RoomTable& t, net::OrderedJson event, bool recorded) {
    // The event is passed without a move because the replay's copy is cut from it afterwards. A
    // counter of 0 means it got no number, and it is then not recorded.
    const std::int64_t counter = hub_.broadcast(t.id(), event);
    if (recorded && counter != 0) {
        // The replay keeps what a joiner's chat shows, not the actor's request counter.
        event.erase("cc");
        event.erase("table_id");
        event["counter"] = counter;
        t.record(std::move(event));
    }
    return counter;
}

std::optional<UserId> Rooms::remove_member(RoomTable& t, UserId user) {
    RoomMember* m = t.member(user);
    if (!m) return std::nullopt;
    // The stream needs the session id, so this comes before the erase that invalidates `m`.
    hub_.remove_member(t.id(), m->sid);
    t.members.erase(t.members.begin() + (m - t.members.data()));
    t.unready(user);
    // The index entry goes only if it still names this table; one that already points to another
    // table must survive.
    if (auto it = table_by_user_.find(user); it != table_by_user_.end() && it->second == t.id()) table_by_user_.erase(it);
    if (t.members.empty()) {
        // This destroys `t`, so nothing may read it afterwards.
        remove_table(t.id());
        return std::nullopt;
    }
    // Hosting passes only when the one who left held it; nullopt covers the unchanged host, the
    // unknown user and the removed table alike.
    if (t.host != user) return std::nullopt;
    // The host left: somebody still at the table hosts now, chosen at random.
    const auto& next = t.members[static_cast<std::size_t>(random_below(t.members.size()))];
    t.host = next.user;
    t.theme = theme_of(t.host);  // the table wears its new host's theme
    return t.host;
}

void Rooms::remove_table(std::string id) {
    auto it = tables_.find(id);
    if (it == tables_.end()) return;
    // Members still listed are released first, while their session ids can be read; erasing the
    // table ends those records.
    for (const auto& m : it->second->members) {
        hub_.remove_member(id, m.sid);
        if (auto u = table_by_user_.find(m.user); u != table_by_user_.end() && u->second == id) table_by_user_.erase(u);
    }
    hub_.remove_table(id);
    tables_.erase(it);
    log_("room table " + id + " removed");
}

void Rooms::game_over(const GameTable& g) {
    // The room can be gone by the time its game ends, and a player who left is no longer among the
    // members; both are passed over.
    RoomTable* t = table(g.id());
    if (!t) return;
    // The standing changed: the lists show the players' new levels.
    for (const auto& c : g.standing)
        if (RoomMember* m = t->member(c.user)) m->level = c.level;
}

}  // namespace service
