/*
 * Checks the seat arithmetic of a four-player table against literal expected values, with no table
 * or socket set up. The first test feeds one server order through seating::pivot_position, then
 * passes the pivot found to rotated and team_02_is_a, so the three are checked as a chain. The
 * others cover stepping between seats and parsing the game state string.
 */
#include <gtest/gtest.h>

#include "hokm_main.h"

namespace kestrelo {
namespace {

using Players = std::array<QString, 4>;
const Players server{"a", "b", "c", "d"};

TEST(Seating, PivotTurnsTheServerOrderAndPicksTheTeams) {
    struct Case {
        const char* what;
        QString me, host, hakem;
        int pivot;
        Players seats;
        bool team_02_is_a;
    };
    // The pivot is the first of me, host and hakem found in the server order. With me "z" and host
    // "c", index 2 wins over hakem "b", and the order becomes c, d, a, b. Odd pivots put team B on
    // seats 0 and 2.
    const Case cases[] = {
        {"player at 0", "a", "x", "c", 0, {"a", "b", "c", "d"}, true},
        {"player at 1", "b", "a", "c", 1, {"b", "c", "d", "a"}, false},
        {"player at 2", "c", "a", "b", 2, {"c", "d", "a", "b"}, true},
        {"player at 3, host plays too", "d", "a", "b", 3, {"d", "a", "b", "c"}, false},
        {"spectator, host plays", "z", "c", "b", 2, {"c", "d", "a", "b"}, true},
        {"spectator, host does not play", "z", "y", "b", 1, {"b", "c", "d", "a"}, false},
        {"quick play: host 0 is nobody", "z", "0", "d", 3, {"d", "a", "b", "c"}, false},
        {"nobody known: order stays", "z", "y", "", -1, {"a", "b", "c", "d"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int pivot = seating::pivot_position(server, c.me, c.host, c.hakem);
        EXPECT_EQ(pivot, c.pivot);
        EXPECT_EQ(seating::rotated(server, pivot), c.seats);
        EXPECT_EQ(seating::team_02_is_a(pivot), c.team_02_is_a);
    }
}

// Seats count modulo 4: 3 + 1 gives 0, and 1 - 3 = -2 gives 2.
TEST(Seating, SeatArithmeticWrapsBothWays) {
    EXPECT_EQ(hokm__main::user_Turn_Plass_Plass(3), 0);
    EXPECT_EQ(hokm__main::user_Turn_Plass_Plass(QString("2")), 3);
    EXPECT_EQ(hokm__main::user_Turn_Plass_Plass(1, 2), 3);
    EXPECT_EQ(hokm__main::user_Turn_Minus_Minus(0), 3);
    EXPECT_EQ(hokm__main::user_Turn_Minus_Minus(QString("1")), 0);
    EXPECT_EQ(hokm__main::user_Turn_minus_minus(0, 1), 3);
    EXPECT_EQ(hokm__main::user_Turn_minus_minus(1, 3), 2);
}

TEST(Seating, GameStateItemsParseOrRejectWhole) {
    const auto g = seating::parse_g_status("6,2,u7,13,1,3,1,2,4");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->hokm, 6);
    EXPECT_EQ(g->zamine, 2);
    EXPECT_EQ(g->winner_id, "u7");
    EXPECT_EQ(g->win_rank, 13);
    EXPECT_TRUE(g->borideh);
    EXPECT_EQ(std::make_tuple(g->tricks_a, g->tricks_b, g->hands_a, g->hands_b), std::make_tuple(3, 1, 2, 4));
    // Too few items, or one that is not a number, gives no result at all.
    EXPECT_FALSE(seating::parse_g_status("1,2,u7"));
    EXPECT_FALSE(seating::parse_g_status("1,x,u7,13,0,3,1,2,4"));
}

}  // namespace
}  // namespace kestrelo
