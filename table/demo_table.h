#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrelo {

class mysocket;

// The demonstration table of `--demo-table`: a seated user in the middle of a hand, opened from a
// table snapshot as the server would send it (no service), then played out to the end of the hand.
namespace demo_table {

inline constexpr const char* my_id = "u_me";

// The snapshot: trick 2 of a hand, two cards on the table, the local user to play. `now` is the
// server time of the snapshot in milliseconds.
std::string snapshot(std::int64_t now);

// The whole deal behind the snapshot: each server position's 13 cards (natural codes), and the six
// cards already played, in play order with their server positions.
struct Deal {
    std::array<std::vector<int>, 4> hands;
    std::vector<std::pair<int, int>> played;  // (server position, natural code)
};
Deal deal();

// Opens the table on the core (whose init() has run) and plays it out.
void start(mysocket& core);

// The demonstration user (named `name`, at Hokm level `level`) enters the table of `data` as the
// core enters one: `part` is "sync_tbl_p" for a game in progress, "sync_tbl_w" for a waiting table.
void enter(mysocket& core, const QString& name, int level, const char* part, std::string data);

// The deck of the dealing demonstration: the ace deal's cards (natural codes, in the order they are
// thrown) and the local user's 13 cards in deal order.
struct DealDeck {
    std::vector<int> ace;
    std::vector<int> hand;
};
DealDeck deal_deck();
// `--demo-table deal`: a waiting table where a game starts: the ace deal picks the hakem, the deck
// is gathered, spread and cut, and dealt; then the next hands, each with the next hakem.
void start_deal(mysocket& core);

}  // namespace demo_table
}  // namespace kestrelo
