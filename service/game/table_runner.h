#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "hokm/choreography_times.h"
#include "hokm/shuffle.h"
#include "service/config.h"
#include "service/game/game_table.h"
#include "service/log.h"

namespace service {

class Hub;
struct RequestContext;
struct Session;

// An ended table stays this long for its end panel.
inline constexpr std::int64_t kCloseAfterMs = 60'000;

// Plays the games of the quick-play tables and of the table rooms: validates the seated humans'
// moves, moves for the bots after a short pause, plays for a human whose time ran out, broadcasts
// every move on the table stream (the envelope's `sender` is who moved, absent when the service
// moved for him; a human's own move carries his request's cc), answers `_5ta` and `get_cards` to
// their player only, brings a returning quick-play player back with a snapshot, and at the end
// writes the standings and the result in one transaction. A quick-play table closes a minute later;
// a room's table and stream stay, and the room hears that its game is over. Runs under the hub
// owner's lock.
class TableRunner {
public:
    TableRunner(Hub& hub, Storage& storage, const GameSettings& settings, LogFn log,
                std::function<void(UserId)> release_bot);
    ~TableRunner();

    void install();
    void tick(std::int64_t now_ms);
    // A table whose entry fees are paid; its humans' sessions are to be members already.
    void open(std::unique_ptr<GameTable> table, std::int64_t now_ms);
    // When the first cut can come at a table opened at `now_ms`: its clients have thrown the ace
    // deal, gathered and spread the deck. The cutter's clock counts from then.
    static std::int64_t first_cut_opens(const GameTable& table, std::int64_t now_ms);
    // Turns a seated quick-play player's sync into the table's snapshot (part "sync_tbl_p"); false
    // when the user has no quick-play game running (a room brings its own members back).
    bool resync(Session& session, net::OrderedJson& fields, std::int64_t now_ms);
    // A room's game whose end is written: the runner forgets it, the room takes its table back.
    void on_room_game_over(std::function<void(const GameTable&)> f) { room_game_over_ = std::move(f); }

    // The requests a table room owns, for quick-play tables: a seated person's end request (the
    // game's number must be the table's), and leaving (a player stays until his game is over).
    void end_request(RequestContext& ctx);
    void leave(RequestContext& ctx);
    // A seated person of `t` asks to end its game: the end request is broadcast, and when every
    // person at the table has asked the game ends by agreement.
    void end_request(GameTable& t, UserId user, std::int64_t cc, std::int64_t now_ms);

    GameTable* table_of(UserId user);
    GameTable* table(const std::string& id);
    std::size_t table_count() const { return tables_.size(); }
    void close(const std::string& id);

private:
    // The seated human's table for a request naming `table_id` (empty: any), or null.
    GameTable* requester_table(RequestContext& ctx, const std::string& table_key);
    void on_cut(RequestContext& ctx);
    void on_trump(RequestContext& ctx);
    void on_card(RequestContext& ctx);
    void on_first_five(RequestContext& ctx);
    void on_hand(RequestContext& ctx);
    // Broadcasts an accepted move, schedules the next one, and ends the game when it is over.
    void after(GameTable& t, const hokm::Event& e, std::int64_t now_ms, std::optional<std::int64_t> cc);
    void schedule(GameTable& t, std::int64_t opens_ms);
    void bot_move(GameTable& t, std::int64_t now_ms);
    void finish(GameTable& t, const hokm::GameEnd& end, std::int64_t now_ms);
    void write_standing(GameTable& t);

    Hub& hub_;
    Storage& storage_;
    const GameSettings& settings_;
    LogFn log_;
    std::function<void(UserId)> release_bot_;
    std::function<void(const GameTable&)> room_game_over_;
    std::map<std::string, std::unique_ptr<GameTable>> tables_;
    std::map<UserId, std::string> table_by_user_;
};

// A player's level after his score changed: up while the score is above the level's top.
int level_after(int level, std::int64_t score);

}  // namespace service
