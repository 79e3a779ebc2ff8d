// The lobby end to end (tables_scenario.h): real clients and the real service over loopback, in
// virtual time, once directly and once through relays that lose, double and reorder datagrams.
#include <gtest/gtest.h>

#include "room_network.h"
#include "tables_scenario.h"

using namespace e2e;
using namespace e2e::room;

namespace {

// A page of the list holds two tables.
void short_pages(service::Config& c) { c.game.tables_page_rows = 2; }

}  // namespace

TEST(TablesEndToEnd, CreatePrivatePageAskJoinAndChangeRules) {
    RoomNetwork net(false, short_pages);
    lobby_scenario(net);
}

TEST(TablesEndToEnd, TheSameThroughALossyLink) {
    RoomNetwork net(true, short_pages);
    lobby_scenario(net);
    std::printf("relays dropped %zu and doubled %zu datagrams\n", net.dropped(), net.duplicated());
    EXPECT_GT(net.dropped(), 10u);
}
