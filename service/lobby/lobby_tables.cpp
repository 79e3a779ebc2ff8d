/*
 * Answers the lobby's requests by reading and changing the tables that Rooms owns. Creation, entry
 * and the host's edits run through a row of checks and stop at the first that fails, with a
 * refusal whose `part` ends in a digit for the reason, so the order of the checks decides what the
 * client hears. The list works on a snapshot of ids taken per session at page 1, and the rows are
 * read from the live tables again for each page. An edit that succeeds is broadcast to the table
 * and gets no separate reply here.
 */
#include "service/lobby/lobby_tables.h"

#include <algorithm>

#include "hokm/rules_info.h"
#include "net/base64.h"
#include "net/record.h"
#include "service/room/room.h"
#include "service/wire/hub.h"

namespace service {
namespace {

constexpr std::int64_t kSearchIdleMs = 30 * 60'000;  // a search nobody paged for this long is forgotten
// Pruning runs before a new list is stored and stops below this figure, so the map never holds
// more than 4096 lists.
constexpr std::size_t kMaxSearches = 4096;

std::string body_text(const RequestContext& ctx, const char* key) {
    std::string v;
    net::field(ctx.request.body, key, v);
    return v;
}

net::OrderedJson refusal(const std::string& part, const std::string& table_id) {
    return net::OrderedJson{{"part", part}, {"table_id", table_id}};
}

// Without the cast, bytes of 0x80 and above would be negative where char is signed and compare
// below 0x20, so UTF-8 text outside ASCII would count as control characters.
bool has_control(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// A name or statement the service keeps as it came: within its length, without control characters.
bool fits(const std::string& text, std::size_t max_bytes) { return text.size() <= max_bytes && !has_control(text); }

// The limits count bytes, not characters: a title of 60 two-byte letters already fills its 120.
bool info_fits(const hokm::hokm_Rules_Info& r) {
    return fits(r.title, LobbyTables::kMaxTitleBytes) && fits(r.desc, LobbyTables::kMaxDescBytes);
}

// One row of the list, from the table's state now.
net::OrderedJson row_of(const RoomTable& t, bool playing) {
    const hokm::hokm_Rules_Info& r = t.rules;
    return net::OrderedJson{{"table_id", t.id()},         {"sna", r.sna ? 1 : 0},          {"dast_count", r.dast_count},
                            {"isplaying", playing ? 1 : 0}, {"title", r.title},              {"desc", r.desc},
                            {"min_l", r.min_level},         {"join_s", r.join_state},        {"level", r.level},
                            {"r", r.r ? 1 : 0}};
}

}  // namespace

LobbyTables::LobbyTables(Hub& hub, Storage& storage, Rooms& rooms, const GameSettings& settings, LogFn log)
    : hub_(hub),
      storage_(storage),
      rooms_(rooms),
      settings_(settings),
      log_(std::move(log)),
      created_(settings.tables_created_per_window, settings.tables_created_window_ms, 100'000) {}

// The handlers capture `this`, so the object must stay alive and in place for as long as the hub
// may call them.
void LobbyTables::install() {
    hub_.handle("tables", [this](RequestContext& ctx) { on_tables(ctx); });
    hub_.handle("table_get", [this](RequestContext& ctx) { on_table_get(ctx); });
    hub_.handle("table_join", [this](RequestContext& ctx) { on_table_join(ctx); });
    hub_.handle("rules", [this](RequestContext& ctx) { on_rules(ctx); });
    hub_.handle("t_info", [this](RequestContext& ctx) { on_info(ctx); });
}

// --- the list --------------------------------------------------------------------------------------------

void LobbyTables::prune_searches(std::int64_t now) {
    for (auto it = searches_.begin(); it != searches_.end();)
        it = now - it->second.last_ms > kSearchIdleMs ? searches_.erase(it) : std::next(it);
    // Goes on until one place is free for the caller's insert. Each round scans the whole map for
    // the list unused the longest.
    while (searches_.size() >= kMaxSearches) {
        auto oldest = std::min_element(searches_.begin(), searches_.end(),
                                       [](const auto& a, const auto& b) { return a.second.last_ms < b.second.last_ms; });
        searches_.erase(oldest);
    }
}

void LobbyTables::on_tables(RequestContext& ctx) {
    net::OrderedJson reply{{"part", "tables"}, {"game", "hokm"}};
    // A client too old for the game hears only that.
    if (const auto v = ctx.request.body.find("_v"); v != ctx.request.body.end() && v->is_number_integer() &&
                                                    v->get<std::int64_t>() < settings_.hokm_min_version) {
        // `data` is JSON text inside a string, as in the full reply below, here with an empty
        // list.
        reply["set_number"] = 1;
        reply["data"] = R"({"Items":[]})";
        reply["reset"] = 1;
        reply["_v"] = 1;
        return ctx.reply(std::move(reply));
    }
    std::int64_t page = 1;
    net::field(ctx.request.body, "set_number", page);
    // Another game's name or a page below 1 is no error: it starts a new search.
    if (body_text(ctx, "game") != "hokm" || page < 1) page = 1;

    auto found = searches_.find(ctx.session.sid);
    // A session whose list was forgotten, or that never had one, gets page 1 whatever page it
    // asked for, and `reset` in the reply says so.
    if (page == 1 || found == searches_.end()) {
        // A new search: the tables as they stand now, newest first, frozen for the pages after.
        page = 1;
        // This may erase the entry `found` points to, so `found` must not be read again until
        // insert_or_assign has set it anew.
        prune_searches(ctx.now_ms);
        std::vector<const RoomTable*> all;
        for (const auto& [id, t] : rooms_.tables()) all.push_back(t.get());
        // The sort is stable, so tables created in the same millisecond keep the order they have
        // in the rooms.
        std::stable_sort(all.begin(), all.end(),
                         [](const RoomTable* a, const RoomTable* b) { return a->created_ms() > b->created_ms(); });
        Search s;
        // Ids are kept, not pointers, since a table can be gone by the time a later page is asked
        // for.
        for (std::size_t i = 0; i < all.size() && i < kMaxListed; ++i) s.ids.push_back(all[i]->id());
        found = searches_.insert_or_assign(ctx.session.sid, std::move(s)).first;
    }
    Search& s = found->second;
    s.last_ms = ctx.now_ms;

    net::OrderedJson items = net::OrderedJson::array();
    // The notice comes on top of the page's rows and uses up none of them; it is an item without a
    // `table_id`.
    if (page == 1 && !settings_.lobby_notice_title.empty())
        items.push_back(net::OrderedJson{{"title", settings_.lobby_notice_title}, {"desc", settings_.lobby_notice_text}});
    // At least one row per page, or a setting of 0 would never get through the list. With 20 rows,
    // page 3 starts at index 40 and ends at 59.
    const auto rows = static_cast<std::size_t>(std::max(1, settings_.tables_page_rows));
    const std::size_t first = static_cast<std::size_t>(page - 1) * rows;
    // Tables gone since the search began are left out: a page may be short, never repeat a row.
    for (std::size_t i = first; i < s.ids.size() && i < first + rows; ++i)
        if (const RoomTable* t = rooms_.table(s.ids[i])) items.push_back(row_of(*t, rooms_.playing(*t)));
    // The next page, even past the end: asking for it again brings nothing already shown.
    reply["set_number"] = page + 1;
    reply["data"] = net::dump_compact(net::OrderedJson{{"Items", std::move(items)}});
    reply["reset"] = page == 1 ? 1 : 0;
    reply["_v"] = 0;
    ctx.reply(std::move(reply));
}

// --- creation ---------------------------------------------------------------------------------------------

void LobbyTables::on_table_get(RequestContext& ctx) {
    const auto user = storage_.find_user(ctx.session.user);
    const auto refuse = [&] { ctx.reply(net::OrderedJson{{"part", "table_get5"}}); };
    if (!user || user->bot) return refuse();
    if (user->email.empty()) return ctx.reply(net::OrderedJson{{"part", "table_get9"}});  // once registered
    hokm::hokm_Rules_Info rules;
    hokm::read_rules_json(hokm::RulesForm::table_get, ctx.request.body, rules);
    // What the creator chose is the table's, or there is no table: nothing is trimmed or clamped.
    if (body_text(ctx, "game") != "hokm" || !hokm::in_range(rules, static_cast<int>(settings_.stake_table.size())) ||
        !info_fits(rules))
        return refuse();
    // One table at a time: a member of a table, or a player of a running game, creates none.
    if (rooms_.table_of(user->id) || rooms_.plays_a_game(user->id)) return refuse();
    const std::string who = std::to_string(user->id);
    if (created_.full(who, ctx.now_ms)) return refuse();
    RoomTable* t = rooms_.create(ctx.session, *user, rules, ctx.now_ms);
    if (!t) return refuse();
    // Counted only once the table exists, so refused attempts use up nothing of the user's
    // allowance.
    created_.add(who, ctx.now_ms);
    ctx.reply(net::OrderedJson{{"part", "table_get"}, {"game", "hokm"}, {"table_id", t->id()},
                               {"key", net::base64_encode(t->key())}});
}

// --- entry ------------------------------------------------------------------------------------------------

void LobbyTables::on_table_join(RequestContext& ctx) {
    const std::string id = body_text(ctx, "table_id");
    RoomTable* t = rooms_.table(id);
    const auto user = storage_.find_user(ctx.session.user);
    if (!t || !user || user->bot) return ctx.reply(refusal("table_join1", id));
    // A member coming back skips all the checks in this block, so a raised minimum level, a closed
    // entry or a full table does not turn him away here.
    if (!t->is_member(user->id)) {
        const bool banned =
            std::any_of(t->bans.begin(), t->bans.end(), [&](const RoomBan& b) { return b.user == user->id; });
        if (banned) return ctx.reply(refusal("table_join4", id));
        if (t->rules.join_state != hokm::kJoinAll && t->rules.join_state != hokm::kJoinPrivate)
            return ctx.reply(refusal("table_join2", id));
        if (user->level < t->rules.min_level) return ctx.reply(refusal("table_join3", id));
        if (rooms_.plays_a_game(user->id)) return ctx.reply(refusal("table_join5", id));
        if (t->members.size() >= hub_.config().limits.max_table_members) return ctx.reply(refusal("table_join8", id));
        if (t->rules.join_state == hokm::kJoinPrivate) {
            // The host decides: he hears of the request once per waiting time.
            const std::int64_t ttl = settings_.join_request_ttl_ms;
            // Requests that have reached the waiting time are dropped first, so one found below
            // has more than 0 ms left and its `ttl` is at least 1.
            for (auto it = t->join_requests.begin(); it != t->join_requests.end();)
                it = ctx.now_ms - it->second >= ttl ? t->join_requests.erase(it) : std::next(it);
            const std::string who = std::to_string(user->id);
            if (const auto it = t->join_requests.find(who); it != t->join_requests.end()) {
                const std::int64_t left_ms = it->second + ttl - ctx.now_ms;
                net::OrderedJson again = refusal("table_join7", id);
                // Rounded up to whole seconds: 1500 ms left gives 2, 1000 ms gives 1.
                again["ttl"] = static_cast<int>((left_ms + 999) / 1000);
                return ctx.reply(std::move(again));
            }
            // Without a host in the table nobody could be asked, so the user is refused with the
            // same part as a banned one and no request is stored.
            const RoomMember* host = t->member(t->host);
            if (!host) return ctx.reply(refusal("table_join4", id));
            t->join_requests[who] = ctx.now_ms;
            hub_.push(host->sid, net::OrderedJson{{"part", "table_join_req"}, {"table_id", id}, {"sender", who},
                                                  {"level", user->level}, {"name", user->name}});
            return ctx.reply(refusal("table_join6", id));
        }
        // Only tables open to all get here, as the private branch returns on every path. The old
        // table is left after the checks above, so a refusal there does not cost the user his
        // seat.
        rooms_.leave_listed_table(user->id);
        t = rooms_.table(id);  // leaving another table never removes this one, but read it again
        if (!t) return ctx.reply(refusal("table_join1", id));
    }
    // An entry the rooms turn down is reported like a full table.
    auto entry = rooms_.join(*t, ctx.session, *user, ctx.now_ms);
    if (!entry) return ctx.reply(refusal("table_join8", id));
    ctx.reply(std::move(*entry));
}

// --- the host's edits --------------------------------------------------------------------------------------

void LobbyTables::on_rules(RequestContext& ctx) {
    RoomTable* t = rooms_.requester_table(ctx);
    const std::string id = body_text(ctx, "table_id");
    // Not while a game is played under them, and only by the host.
    if (!t || t->host != ctx.session.user || rooms_.playing(*t)) return ctx.reply(refusal("rules1", id));
    // The request is read into a copy, so values out of range leave the table's rules as they
    // were.
    hokm::hokm_Rules_Info rules = t->rules;
    hokm::read_rules_json(hokm::RulesForm::rules, ctx.request.body, rules);
    if (!hokm::in_range(rules, static_cast<int>(settings_.stake_table.size()))) return ctx.reply(refusal("rules1", id));
    t->rules = rules;
    // Everyone declares readiness again under the new rules.
    t->ready.clear();
    net::OrderedJson event{{"part", "rules"}, {"table_id", id}, {"sender", std::to_string(ctx.session.user)},
                           {"cc", ctx.request.cc}};
    hokm::write_rules_members(rules, event);
    rooms_.broadcast(*t, std::move(event));
}

// Unlike the `rules` edit, this one is allowed while a game is played and leaves the ready list
// alone, but it also checks the title and statement for length and control characters.
void LobbyTables::on_info(RequestContext& ctx) {
    RoomTable* t = rooms_.requester_table(ctx);
    const std::string id = body_text(ctx, "table_id");
    if (!t || t->host != ctx.session.user) return ctx.reply(refusal("t_info1", id));
    hokm::hokm_Rules_Info rules = t->rules;
    hokm::read_rules_json(hokm::RulesForm::t_info, ctx.request.body, rules);
    if (!hokm::in_range(rules, static_cast<int>(settings_.stake_table.size())) || !info_fits(rules))
        return ctx.reply(refusal("t_info1", id));
    t->rules = rules;
    net::OrderedJson event{{"part", "t_info"}, {"table_id", id}, {"sender", std::to_string(ctx.session.user)},
                           {"cc", ctx.request.cc}};
    hokm::write_rules_members(rules, event);
    rooms_.broadcast(*t, std::move(event));
}

}  // namespace service
