#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hokm/game_engine.h"
#include "hokm/rules_info.h"
#include "hokm/shuffle.h"
#include "net/bytes.h"
#include "net/record.h"
#include "service/storage/storage.h"

namespace service {

// The theme every quick-play table is shown with.
inline constexpr const char* kQuickPlayTheme = "0091009014";

// A player at a table.
struct TableSeat {
    UserId user = 0;
    std::string name;
    int level = 1;
    bool bot = false;
    std::string sid;  // the human's session; empty for a bot
};

// How a game seats its four before the ace deal.
enum class Seating {
    shuffled,  // the seed seats them (quick play; random players at a room table)
    as_given,  // in the order given (chosen seats, hand-picked players, the ready list)
};

// What a game is beside its players and rules: quick play's one game (the defaults), or one of the
// games of a table room, which keeps its stream, its members and its numbering after the game.
struct GameOptions {
    Seating seating = Seating::shuffled;
    int play_counter = 1;      // the game's number at its table
    std::string type = "cre";  // how the partnerships were formed: c, cr, r, hr or cre
    bool room = false;         // a room's game: its table and stream outlive it
};

// A table's game: the players, the rules, the game engine (all of the game's randomness comes from
// the recorded seed), the table stream's identity, and the clock of the move awaited. Positions are
// the engine's: server positions 0..3, after the ace deal's exchange.
class GameTable {
public:
    // `joined`: the four players in the order they came; the seed seats them unless they are seated
    // as given (a generator of its own, so the engine's decks stay those of the seed), and the
    // engine deals the ace deal.
    GameTable(std::string table_id, net::Bytes key, std::uint64_t seed, const std::array<TableSeat, 4>& joined,
              hokm::hokm_Rules_Info rules, std::int64_t started_ms, GameOptions options = {});

    const std::string& id() const { return table_id_; }
    std::int64_t game_id() const { return game_id_; }
    void set_game_id(std::int64_t id) { game_id_ = id; }
    std::uint64_t seed() const { return seed_; }
    const hokm::hokm_Rules_Info& rules() const { return rules_; }
    int play_counter() const { return options_.play_counter; }
    const std::string& type() const { return options_.type; }
    bool room() const { return options_.room; }
    std::int64_t started_ms() const { return started_ms_; }
    hokm::GameEngine& engine() { return *engine_; }
    const hokm::GameEngine& engine() const { return *engine_; }

    // The players in the ace deal's order (before the exchange), as the entry lists them.
    const std::array<TableSeat, 4>& seated() const { return seated_; }
    // The player at an engine position (after the exchange).
    const TableSeat& at(int position) const;
    TableSeat* find(UserId user);
    // Engine position of a user, or -1.
    int position_of(UserId user) const;
    // Humans' sessions (members of the table stream).
    std::vector<std::string> human_sids() const;

    // --- the move awaited
    // When the awaited move opens: its message's time plus the animation the clients run after it.
    // A person's clock counts from here; a returning player's snapshot dates the phase with it.
    std::int64_t opens_ms = 0;
    std::int64_t due_ms = 0;    // when the mover (bot) moves, or the human's time runs out
    std::set<UserId> end_requests;
    std::int64_t ended_ms = 0;      // 0 while the game runs
    bool standing_written = false;  // the game's end is in storage
    std::vector<StandingChange> standing;
    std::vector<int> trick_winners;  // position of each trick's winner, in play order
    int person_time_outs = 0;        // moves the service made for a person whose time ran out
    std::string result;
    hokm::Shuffler bot_rng{0};  // the bots' own choices, from the seed
    hokm::Strength bots = hokm::Strength::normal;  // how well the bots play

    // The quick-play answer that seats a player: part "qplay", res 7, the table snapshot, and the
    // `play` message's `cards` and `time` (the message's own, `now_ms`) for the ace deal: the
    // clients' clocks stand still through the ace deal and count the cut from its end, as the
    // service does. Holds the table key: never log it.
    net::OrderedJson qplay_entry(std::int64_t counter_t, std::int64_t now_ms) const;
    // The snapshot of a game in progress as the user sees it (his own cards in `c_0`..`c_3`), for
    // a player who comes back (`sync_tbl_p`). Holds the table key.
    void add_snapshot(net::OrderedJson& fields, UserId viewer, std::int64_t counter_t, std::int64_t now_ms) const;
    // The game's part of a snapshot: turn, hakem, phase, trick, players and the viewer's own cards
    // (none for a viewer who does not play).
    void add_game_state(net::OrderedJson& fields, UserId viewer) const;
    // The `play` message that starts the game at its table: the players in the ace deal's order,
    // the deal, how the partnerships were formed, the time and the game's number.
    net::OrderedJson play_message(std::int64_t time) const;
    // The member list: the four players in the ace deal's order, as {"Items":[...]} text.
    std::string users_text() const;

private:
    void add_common(net::OrderedJson& m, std::int64_t counter_t, std::int64_t time) const;

    std::string table_id_;
    net::Bytes key_;
    std::int64_t game_id_ = 0;
    std::uint64_t seed_;
    std::array<TableSeat, 4> seated_;
    hokm::hokm_Rules_Info rules_;
    std::int64_t started_ms_;
    GameOptions options_;
    std::unique_ptr<hokm::GameEngine> engine_;
};

// The rules every quick game is played under: the fixed quick-play rules at stake row 0, with the
// service's hands and turn time.
hokm::hokm_Rules_Info quick_game_rules(int hands, int turn_seconds);

}  // namespace service
