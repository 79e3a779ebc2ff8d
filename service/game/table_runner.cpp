/*
 * Drives the tables from opening to closing. A move comes from a player's request, from a bot or
 * from an expired turn; the table's engine judges it, and the event it returns goes through
 * after(), which broadcasts it and sets the next deadline. tables_ owns the running tables, while
 * table_by_user_ leads from a seated user to his table's id. tick() acts on tables whose due_ms
 * has come. Once finish() has set ended_ms the table takes no more moves, and tick() keeps trying
 * to store the end and then closes the table.
 */
#include "service/game/table_runner.h"

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "hokm/bot_policy.h"
#include "hokm/rules_info.h"
#include "service/wire/hub.h"

namespace service {
namespace {

using hokm::Phase;
namespace timing = hokm::choreography;

// level_after() stops climbing here: level 98 ends at 98 × 2000 - 6001 = 189999, and a score of
// 190000 or of ten times that gives 99.
constexpr int kTopLevel = 99;

// Top score of each level below 15 (index = level - 1); from 15 on it is level × 2000 - 6001.
constexpr std::array<std::int64_t, 14> kLevelTop = {0,    -1,   249,   699,   1399,  2499,  3799,
                                                    5599, 7999, 10299, 12899, 15599, 18499, 21999};

// Gives the highest score that still belongs to a level. The formula carries on where the array
// ends: level 14 tops out at 21999, level 15 at 15 × 2000 - 6001 = 23999, level 16 at 25999.
std::int64_t level_top(int level) {
    // Without this a level of 0 or less would index before the array's start.
    if (level < 1) return kLevelTop[0];
    if (level < 15) return kLevelTop[static_cast<std::size_t>(level - 1)];
    return static_cast<std::int64_t>(level) * 2000 - 6001;
}

}  // namespace

// Climbs one level at a time, so one change of score can pass several levels, and a falling score
// never lowers a level. From level 1 a score of 250 passes the tops 0, -1 and 249 and stops below
// 699, at level 4. Level 2 ends at -1, so a score of 1 goes from level 1 straight to level 3.
int level_after(int level, std::int64_t score) {
    level = std::max(level, 1);
    while (level < kTopLevel && score > level_top(level)) ++level;
    return level;
}

// release_bot may be an empty function; close() tests it before calling.
TableRunner::TableRunner(Hub& hub, Storage& storage, const GameSettings& settings, LogFn log,
                         std::function<void(UserId)> release_bot)
    : hub_(hub), storage_(storage), settings_(settings), log_(std::move(log)), release_bot_(std::move(release_bot)) {}

TableRunner::~TableRunner() = default;

// The handlers and the ticker hold a bare pointer to this runner, so it has to outlive the hub's
// last call to them. Leaving and end requests are not registered here; their owner calls leave()
// and end_request().
void TableRunner::install() {
    hub_.handle("cope", [this](RequestContext& ctx) { on_cut(ctx); });
    hub_.handle("hokm", [this](RequestContext& ctx) { on_trump(ctx); });
    hub_.handle("card", [this](RequestContext& ctx) { on_card(ctx); });
    hub_.handle("_5ta", [this](RequestContext& ctx) { on_first_five(ctx); });
    hub_.handle("get_cards", [this](RequestContext& ctx) { on_hand(ctx); });
    hub_.add_ticker([this](std::int64_t now) { tick(now); });
}

GameTable* TableRunner::table(const std::string& id) {
    auto it = tables_.find(id);
    return it == tables_.end() ? nullptr : it->second.get();
}

// Goes through the id and not a stored pointer, so an entry whose table is already gone gives
// null.
GameTable* TableRunner::table_of(UserId user) {
    auto it = table_by_user_.find(user);
    return it == table_by_user_.end() ? nullptr : table(it->second);
}

// Takes ownership of the table. A user who still had an entry for an earlier table is pointed at
// this one from now on.
void TableRunner::open(std::unique_ptr<GameTable> table, std::int64_t now) {
    // The reference stays good after the move below, because only the pointer changes hands and
    // the table itself stays where it is.
    GameTable& t = *table;
    for (const auto& s : t.seated()) table_by_user_[s.user] = t.id();
    tables_[t.id()] = std::move(table);
    schedule(t, first_cut_opens(t, now));
}

// The wait grows with the number of cards the ace deal threw, since the clients show them one by
// one.
std::int64_t TableRunner::first_cut_opens(const GameTable& t, std::int64_t now) {
    return now + timing::ace_deal_ms(static_cast<std::int64_t>(t.engine().ace().cards.size()));
}

void TableRunner::close(const std::string& id) {
    auto it = tables_.find(id);
    if (it == tables_.end()) return;
    for (const auto& s : it->second->seated()) {
        // A person may sit at his next table already.
        if (auto u = table_by_user_.find(s.user); u != table_by_user_.end() && u->second == id) table_by_user_.erase(u);
        if (s.bot && release_bot_) release_bot_(s.user);
    }
    // Keeps the table alive until the end of this function but out of tables_, so the room's
    // callback gets a valid reference while table() no longer finds the id. The reference is good
    // only during that call.
    const std::unique_ptr<GameTable> t = std::move(it->second);
    tables_.erase(it);
    if (!t->room()) {
        hub_.remove_table(id);
    } else if (room_game_over_) {
        room_game_over_(*t);
    }
}

// Sets when the next turn opens and when tick() will act if nobody has moved. A bot's due time is
// its moment to move; a person's is the moment the service moves for him.
void TableRunner::schedule(GameTable& t, std::int64_t opens) {
    const hokm::GameEngine& e = t.engine();
    const int mover = e.whose_move();
    // With nobody to move the old times stay as they are.
    if (mover < 0) return;
    t.opens_ms = opens;
    if (t.at(mover).bot) {
        t.due_ms = opens + timing::bot_pause_ms(e.phase());
    } else {
        // The turn lasts the rules' time, as the client's timer counts it (10 to 30 s).
        t.due_ms = opens + static_cast<std::int64_t>(hokm::turn_seconds(t.rules())) * 1000 + timing::kGraceMs;
    }
}

void TableRunner::tick(std::int64_t now) {
    // The ids are copied first because close() erases from tables_, which would break a loop
    // running over the map itself. Each id is then looked up again, as an earlier step may have
    // removed its table.
    std::vector<std::string> ids;
    for (const auto& [id, t] : tables_) ids.push_back(id);
    for (const auto& id : ids) {
        GameTable* t = table(id);
        if (!t) continue;
        // ended_ms is 0 while the game runs. An ended table closes only after its standing is
        // stored: a room's at once, a quick-play table when kCloseAfterMs has also passed, so an
        // end at 100000 closes from 160000 on.
        if (t->ended_ms != 0) {
            if (!t->standing_written) write_standing(*t);
            if (t->standing_written && (t->room() || now >= t->ended_ms + kCloseAfterMs)) close(id);
            continue;
        }
        if (now < t->due_ms) continue;
        if (t->at(t->engine().whose_move()).bot) {
            bot_move(*t, now);
        } else if (auto e = t->engine().time_out()) {
            after(*t, *e, now, std::nullopt);
        }
    }
}

// Picks the bot's move by phase and gives it to the engine through the same calls a person's move
// uses, so the rules are checked for bots too.
void TableRunner::bot_move(GameTable& t, std::int64_t now) {
    hokm::GameEngine& g = t.engine();
    const int p = g.whose_move();
    std::optional<hokm::Event> e;
    switch (g.phase()) {
        case Phase::cut: e = g.cut(p, hokm::bot_cut(t.bot_rng)); break;
        case Phase::trump: e = g.choose_trump(p, hokm::bot_trump(g.first_five(), t.rules().sna)); break;
        case Phase::play: e = g.play(p, hokm::bot_play(g.seat_view(p), t.bots, t.bot_rng)); break;
        case Phase::over: return;
    }
    if (!e) e = g.time_out();  // the policy always has a move; keep the game going whatever happens
    if (e) after(t, *e, now, std::nullopt);
}

// Every accepted move ends up here, as does a game ended by agreement. The message is built first,
// then a finished game is settled, then the message goes out, and only a game still running gets a
// next turn.
void TableRunner::after(GameTable& t, const hokm::Event& e, std::int64_t now, std::optional<std::int64_t> cc) {
    net::OrderedJson m{{"part", hokm::part_name(e.part)}, {"table_id", t.id()}};
    // Counts only the moves made for people; a bot's move that came from time_out() is left out.
    if (e.time_out && e.position >= 0 && !t.at(e.position).bot) ++t.person_time_outs;
    if (!e.time_out && e.position >= 0) m["sender"] = std::to_string(t.at(e.position).user);
    if (cc) m["cc"] = *cc;
    // Time the clients get to show this move before the next turn opens; it is added to now for
    // schedule().
    std::int64_t allowance = 0;
    switch (e.part) {
        case hokm::Part::cope:
            m["num"] = e.num;
            m["time"] = now;
            allowance = e.num == 0 ? timing::kAfterCutAtZeroMs : timing::kAfterCutMs;
            break;
        case hokm::Part::hokm:
            m["suit"] = e.suit;
            m["time"] = now;
            allowance = timing::kAfterTrumpMs;
            break;
        case hokm::Part::card:
            m["card"] = e.card;
            m["time"] = now;
            if (e.trick) t.trick_winners.push_back(e.trick->winner);
            // The end of a hand is tested before the end of a trick, because a card that ends a
            // hand also ends its trick and needs the hand's pause.
            allowance = e.hand_end ? timing::kAfterHandMs : e.trick ? timing::kAfterTrickMs : timing::kAfterCardMs;
            break;
        case hokm::Part::req_end_g:
        case hokm::Part::play: break;
    }
    if (e.game) {
        // Has to run before the levels are put together, since it fills t.standing with each
        // person's new level. Bots have no entry there and keep their seat's level.
        finish(t, *e.game, now);
        if (e.part == hokm::Part::card) {
            std::string levels;
            for (int p = 0; p < 4; ++p) {
                const TableSeat& s = t.at(p);
                int level = s.level;
                for (const auto& c : t.standing)
                    if (c.user == s.user) level = c.level;
                // One flat list of user and level pairs in seat order: users 7 and 9 at levels 3
                // and 4 begin it as "7,3,9,4".
                levels += (levels.empty() ? "" : ",") + std::to_string(s.user) + "," + std::to_string(level);
            }
            m["levels"] = levels;
            m["team_0_kot"] = e.game->kots[0];
            m["team_1_kot"] = e.game->kots[1];
            m["team_0_h_kot"] = e.game->hakem_kots[0];
            m["team_1_h_kot"] = e.game->hakem_kots[1];
            m["players_02"] = e.game->players_02;
        }
    }
    // end_request() broadcasts its own req_end_g with the end flag, so sending it here would
    // double it.
    if (e.part != hokm::Part::req_end_g) hub_.broadcast(t.id(), std::move(m));
    if (!e.game) schedule(t, now + allowance);
}

// Works out what the game changes for each person and keeps it on the table, so that a failed
// write can be repeated without computing it again.
void TableRunner::finish(GameTable& t, const hokm::GameEnd& end, std::int64_t now) {
    t.ended_ms = now;
    // The rules' level is the index of the stake row; at() throws for a level without a row.
    const StakeRow& row = settings_.stake_table.at(static_cast<std::size_t>(t.rules().level));
    net::OrderedJson result{{"winner", end.winner},          {"by_request", end.by_request},
                            {"hands", {end.hands[0], end.hands[1]}}, {"kots", {end.kots[0], end.kots[1]}},
                            {"hakem_kots", {end.hakem_kots[0], end.hakem_kots[1]}}, {"players_02", end.players_02}};
    t.result = net::dump_compact(result);
    t.standing.clear();
    for (int p = 0; p < 4; ++p) {
        const TableSeat& s = t.at(p);
        // Bots have no standing to keep.
        if (s.bot) continue;
        StandingChange c{s.user, 0, 0, s.level};
        if (end.by_request) {
            c.chips_delta = row.entry_fee;  // a game ended by agreement costs nothing
        } else {
            const bool won = hokm::team_of(p) == end.winner;
            // The cast makes the lost score a signed 64-bit number before the minus sign applies.
            // Losers get no chip change here because the entry fee was taken when the table
            // opened.
            c.score_delta = won ? row.win_score : -static_cast<std::int64_t>(row.lose_score);
            c.chips_delta = won ? row.win_chips : 0;
            c.won = won;
        }
        // Both counts are those of the player's own team, not of the whole table.
        c.kots = end.kots[static_cast<std::size_t>(hokm::team_of(p))];
        c.hakem_kots = end.hakem_kots[static_cast<std::size_t>(hokm::team_of(p))];
        const auto u = storage_.find_user(s.user);
        // Starts from the stored score and adds this game's change. A user the storage does not
        // find counts from his seat's level and score 0.
        c.level = level_after(u ? u->level : s.level, (u ? u->score : 0) + c.score_delta);
        t.standing.push_back(c);
    }
    write_standing(t);
}

// A failed write leaves standing_written false, and tick() calls again with the same standing,
// result and ended_ms, so the stored time is when the game ended and not when the write succeeded.
void TableRunner::write_standing(GameTable& t) {
    try {
        storage_.finish_game(t.game_id(), t.standing, t.result, t.ended_ms);
        t.standing_written = true;  // also when it was already written: a game ends once
        log_("quick-play game " + std::to_string(t.game_id()) + " ended: " + t.result +
             " moves made for people: " + std::to_string(t.person_time_outs));
    } catch (const std::exception& e) {
        log_(std::string("game ") + std::to_string(t.game_id()) + " could not be written yet: " + e.what());
    }
}

// The gate for requests from the table. The table is found by the session's user and the id in the
// body must equal its id, so a request cannot reach a table where the user does not sit. Null
// means the caller drops the request without an answer.
GameTable* TableRunner::requester_table(RequestContext& ctx, const std::string& table_key) {
    GameTable* t = table_of(ctx.session.user);
    if (!t || t->ended_ms != 0) return nullptr;
    std::string id;
    net::field(ctx.request.body, table_key, id);
    if (id != t->id() || !hub_.is_member(t->id(), ctx.session.sid)) return nullptr;
    const TableSeat* s = t->find(ctx.session.user);
    if (!s || s->bot) return nullptr;
    return t;
}

// The game number must be the table's current one, so a cut left over from an earlier game at the
// same table is dropped. The engine decides whether the seat may cut and whether num is valid; a
// refused cut gets no reply.
void TableRunner::on_cut(RequestContext& ctx) {
    GameTable* t = requester_table(ctx, "table_id");
    int num = -1, game = 0;
    if (!t || !net::field(ctx.request.body, "num", num) || !net::field(ctx.request.body, "play_counter", game) ||
        game != t->play_counter())
        return;
    if (auto e = t->engine().cut(t->position_of(ctx.session.user), num)) after(*t, *e, ctx.now_ms, ctx.request.cc);
}

void TableRunner::on_trump(RequestContext& ctx) {
    GameTable* t = requester_table(ctx, "table_id");
    int suit = -1, game = 0;
    if (!t || !net::field(ctx.request.body, "suit", suit) || !net::field(ctx.request.body, "play_counter", game) ||
        game != t->play_counter())
        return;
    if (auto e = t->engine().choose_trump(t->position_of(ctx.session.user), suit))
        after(*t, *e, ctx.now_ms, ctx.request.cc);
}

void TableRunner::on_card(RequestContext& ctx) {
    GameTable* t = requester_table(ctx, "table_id");
    int card = -1, status = 0, game = 0;
    if (!t || !net::field(ctx.request.body, "card", card) || !net::field(ctx.request.body, "status", status) ||
        !net::field(ctx.request.body, "play_counter", game) || game != t->play_counter())
        return;
    // The running number names the play the client made it for; a stale one is not this play.
    if (status != t->engine().card_counter()) return;
    if (auto e = t->engine().play_ordering(t->position_of(ctx.session.user), card))
        after(*t, *e, ctx.now_ms, ctx.request.cc);
}

// The five cards go to the hakem alone, as a reply and not a broadcast. This request and get_cards
// name their table in t_id, where the moves use table_id.
void TableRunner::on_first_five(RequestContext& ctx) {
    GameTable* t = requester_table(ctx, "t_id");
    if (!t) return;
    const hokm::GameEngine& g = t->engine();
    // Also once the service has named the trump for him: his table waits for the five before the
    // trump's message, and a request that came late would otherwise leave it waiting.
    if ((g.phase() != Phase::trump && g.phase() != Phase::play) || t->position_of(ctx.session.user) != g.hakem()) return;
    ctx.reply(net::OrderedJson{{"part", "_5ta"}, {"table_id", t->id()}, {"cards", g.first_five()}});
}

void TableRunner::on_hand(RequestContext& ctx) {
    GameTable* t = requester_table(ctx, "t_id");
    if (!t) return;
    const std::vector<int> cards = t->engine().hand_in_deal_order(t->position_of(ctx.session.user));
    if (cards.empty()) return;
    ctx.reply(net::OrderedJson{{"part", "get_cards"}, {"table_id", t->id()}, {"cards", cards}});
}

void TableRunner::end_request(RequestContext& ctx) {
    GameTable* t = requester_table(ctx, "table_id");
    int game = 0;
    if (!t || !net::field(ctx.request.body, "play_counter", game) || game != t->play_counter()) return;
    end_request(*t, ctx.session.user, ctx.request.cc, ctx.now_ms);
}

// end_requests is a set, so asking twice counts once. With two people and two bots the first
// request is broadcast with end 0 and the second with end 1; a lone person among bots ends the
// game with his first.
void TableRunner::end_request(GameTable& t, UserId requester, std::int64_t cc, std::int64_t now) {
    t.end_requests.insert(requester);
    // Bots go along with whatever the people at the table agree on.
    bool all = true;
    for (const auto& s : t.seated())
        if (!s.bot && t.end_requests.count(s.user) == 0) all = false;
    const std::string user = std::to_string(requester);
    net::OrderedJson m{{"part", "req_end_g"}, {"table_id", t.id()}, {"sender", user}, {"cc", cc},
                       {"end", all ? 1 : 0},   {"user", user}};
    const std::string id = t.id();
    // The game is settled before the message goes out, so the result is already on the table when
    // clients read end 1.
    if (all)
        if (auto e = t.engine().end_by_request()) after(t, *e, now, cc);
    hub_.broadcast(id, std::move(m));
}

// Answers left_t1 when the player has to stay and left_t when the client may go.
void TableRunner::leave(RequestContext& ctx) {
    std::string id;
    net::field(ctx.request.body, "table_id", id);
    GameTable* t = table(id);
    if (t && t->ended_ms == 0) {
        const TableSeat* s = t->find(ctx.session.user);
        if (s && !s->bot && hub_.is_member(id, ctx.session.sid)) {
            // A player stays until the game is over (or ended by agreement).
            ctx.reply(net::OrderedJson{{"part", "left_t1"}, {"table_id", id}});
            return;
        }
    }
    // A finished or unknown table: the client leaves it whatever; a member is let go.
    if (t) {
        hub_.remove_member(id, ctx.session.sid);
        // The entry goes only if it still points at this table, since he may already sit at
        // another.
        if (auto u = table_by_user_.find(ctx.session.user); u != table_by_user_.end() && u->second == id)
            table_by_user_.erase(u);
    }
    ctx.reply(net::OrderedJson{{"part", "left_t"}, {"table_id", id}});
}

// fields is written only after the session has joined the table's stream, so false leaves the
// caller's answer untouched.
bool TableRunner::resync(Session& session, net::OrderedJson& fields, std::int64_t now) {
    GameTable* t = table_of(session.user);
    if (!t || t->ended_ms != 0 || t->room()) return false;
    TableSeat* s = t->find(session.user);
    if (!s || s->bot) return false;
    // The seat follows the newest session, as the player may come back on a new connection.
    s->sid = session.sid;
    if (!hub_.add_member(t->id(), session.sid)) return false;
    fields["part"] = "sync_tbl_p";
    fields["theme_h_tbl"] = kQuickPlayTheme;
    t->add_snapshot(fields, session.user, hub_.table_last_counter(t->id()), now);
    return true;
}

}  // namespace service
