#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hokm/ace_deal.h"
#include "hokm/rules_info.h"
#include "hokm/shuffle.h"
#include "net/bytes.h"
#include "net/record.h"
#include "service/storage.h"

namespace service {

// A player in one of the four seats (server positions 0..3; 0 and 2 are partners, and position 0
// deals first).
struct TableSeat {
    UserId user = 0;
    std::string name;
    int level = 1;
    bool bot = false;
    std::string sid;  // the human's session; empty for a bot
};

// A quick-play table and its game. It holds what the game's messages are made from: the seats,
// the fixed rules, the decks of the recorded seed (the ace deal's first, each hand's after it), and
// the table stream's identity. The game runner plays it from the ace deal on.
class GameTable {
public:
    // `joined`: the four players in the order they came; the seed's first draws seat them, its
    // first deck is the ace deal's, so the recorded seed replays the whole game.
    GameTable(std::string table_id, net::Bytes key, std::uint64_t seed, const std::array<TableSeat, 4>& joined,
              hokm::hokm_Rules_Info rules, std::int64_t started_ms);

    // The game's row, once the entry fees are taken.
    void set_game_id(std::int64_t id) { game_id_ = id; }

    const std::string& id() const { return table_id_; }
    std::int64_t game_id() const { return game_id_; }
    std::uint64_t seed() const { return seed_; }
    const std::array<TableSeat, 4>& seats() const { return seats_; }
    const hokm::hokm_Rules_Info& rules() const { return rules_; }
    std::int64_t started_ms() const { return started_ms_; }
    // Server position of a user, or -1.
    int seat_of(UserId user) const;
    // The ace deal the game starts with, over the codes `play.cards` carries.
    const hokm::AceDeal& ace_deal() const { return ace_; }
    const std::vector<int>& ace_cards() const { return ace_cards_; }
    // The next deck of the seed, for the next hand.
    hokm::Deck next_deck() { return shuffler_.deck(); }

    // The quick-play answer that seats a player: part "qplay", res 7, and the table snapshot as the
    // seat at `position` sees it, with the `play` message's `cards` and `time`. `counter_t` is the
    // table stream's last counter. Holds the table key: never log it.
    net::OrderedJson qplay_entry(int position, std::int64_t counter_t) const;
    // The member list of the snapshot: the four players in seat order, as {"Items":[...]} text.
    std::string users_text() const;

private:
    std::string table_id_;
    net::Bytes key_;
    std::int64_t game_id_ = 0;
    std::uint64_t seed_;
    std::array<TableSeat, 4> seats_;
    hokm::hokm_Rules_Info rules_;
    std::int64_t started_ms_;
    hokm::Shuffler shuffler_;
    std::vector<int> ace_cards_;
    hokm::AceDeal ace_;
};

// The rules every quick game is played under: the fixed quick-play rules at stake row 0, with the
// service's hands and turn time.
hokm::hokm_Rules_Info quick_game_rules(int hands, int turn_seconds);

}  // namespace service
