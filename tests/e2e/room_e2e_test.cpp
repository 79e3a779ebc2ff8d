// The table room end to end: five real clients and the real service over loopback, in virtual
// time, once directly and once each through a relay that loses, doubles and reorders datagrams. A
// host creates a table, four join, they get ready and start a game in each of the five ways,
// hosting is handed over, players are muted, members leave and a table is removed. Afterwards every
// client's member list, ready list and star are the service's, and no request was given up. Six
// more chat, delete and ban, answer join requests and reconnect: every full chat view shows the
// service's history.
#include <gtest/gtest.h>

#include "room_network.h"

using namespace e2e;
using namespace e2e::room;

TEST(RoomEndToEnd, FiveClientsCreateJoinStartEveryWayHandOverMuteLeaveAndRemove) {
    RoomNetwork net(false);
    scenario(net);
}

TEST(RoomEndToEnd, TheSameThroughALossyLink) {
    RoomNetwork net(true);
    scenario(net);
    std::printf("relays dropped %zu and doubled %zu datagrams\n", net.dropped(), net.duplicated());
    EXPECT_GT(net.dropped(), 50u);
}

TEST(RoomEndToEnd, SixClientsChatDeleteBanAcceptARequestBanARequesterAndRejoin) {
    RoomNetwork net(false);
    chat_scenario(net);
}

TEST(RoomEndToEnd, TheChatThroughALossyLink) {
    RoomNetwork net(true);
    chat_scenario(net);
    std::printf("relays dropped %zu and doubled %zu datagrams\n", net.dropped(), net.duplicated());
    EXPECT_GT(net.dropped(), 20u);
}
