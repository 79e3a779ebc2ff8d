// Themes end to end: three real clients and the real service over loopback at a room table, in
// virtual time, once directly and once each through a relay that loses, doubles and reorders
// datagrams. A member's own theme stays his; the host's dresses the table for everyone who follows
// it; after leaving and joining again, and after a reconnect, every table shows what the service
// holds.
#include <gtest/gtest.h>

#include "room_network.h"
#include "theme_scenario.h"

using e2e::room::RoomNetwork;

TEST(ThemeEndToEnd, TheHostsThemeReachesHisTableAndAMembersOwnStaysHis) {
    RoomNetwork net(false);
    e2e::theme::scenario(net);
}

TEST(ThemeEndToEnd, TheSameThroughALossyLink) {
    RoomNetwork net(true);
    e2e::theme::scenario(net);
    std::printf("relays dropped %zu and doubled %zu datagrams\n", net.dropped(), net.duplicated());
    EXPECT_GT(net.dropped(), 5u);
}
