#pragma once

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

}  // namespace demo_table
}  // namespace kestrelo
