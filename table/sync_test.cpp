/*
 * Feeds whole-table snapshots, as JSON text, to a table built by TableFixture and checks the state
 * that results. Each test starts from demo_table::snapshot, changes fields through with() where it
 * needs another situation, and passes the message to recive_data. Seats, counters and turn can be
 * read straight after that call. Cards of the trick in progress appear over time, so tests that
 * look at them first advance the clock with run().
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "demo_table.h"
#include "geometry.h"
#include "hokm/cards.h"
#include "table_fixture.h"

namespace kestrelo {
namespace {

using testing::TableFixture;

// The default part is a table in play; the waiting-table test passes "sync_tbl_w" instead. The
// table id is the key under which the message order is looked up later.
net::receive_Base snapshot_message(const std::string& data, const char* part = "sync_tbl_p") {
    net::receive_Base m;
    m.part = part;
    m.table_id = "demo";
    m.data = data;
    return m;
}

// Parses the snapshot, lets the caller overwrite some fields and writes it back, so a test spells
// out only what differs from the demo table.
std::string with(const std::string& snapshot, const std::function<void(net::Json&)>& change) {
    net::Json j = net::Json::parse(snapshot);
    change(j);
    return j.dump();
}

QString face_of(int natural) { return QStringLiteral("qrc:/images/%1.png").arg(hokm::face_index(natural)); }

TEST(Snapshot, MidHandGivesHandTableCardsCountersHakemTrumpAndTurn) {
    TableFixture f;
    mysocket& core = f.core();
    core.game_play_in_use = true;  // as the core hands the snapshot over
    f.table.recive_data(snapshot_message(demo_table::snapshot(core.time_get())));

    // Seats: the local user at the bottom, the server's cycle kept.
    EXPECT_EQ(core.players_Id, (std::array<QString, 4>{"u_me", "u_reza", "u_nima", "u_sara"}));
    EXPECT_EQ(core.me_state, user_Me_state::player);
    EXPECT_EQ(core.host, "u_sara");
    EXPECT_EQ(core.table_id, "demo");
    EXPECT_EQ(core.key_table.size(), 32);
    EXPECT_TRUE(core.is_playing);
    EXPECT_EQ(core.next_animation, animation_list::card);

    // Game state: the local user's side is server team B.
    EXPECT_EQ(f.table.hakem(), 2);
    EXPECT_EQ(f.table.hokm, 1);
    EXPECT_EQ(f.table.card_counter, 7);
    EXPECT_EQ(f.table.zamine, 2);
    EXPECT_EQ(f.table.win_player, 2);
    EXPECT_EQ(f.table.win_rank, 12);
    EXPECT_FALSE(f.table.borideh);
    EXPECT_EQ(std::make_tuple(f.table.trick_0, f.table.trick_1), std::make_tuple(1, 0));
    EXPECT_EQ(std::make_tuple(f.table.dast_02, f.table.dast_13), std::make_tuple(2, 1));
    EXPECT_EQ(f.table.canvas().txt_dast_0()->text(), core.num2lang(2));
    EXPECT_EQ(f.table.canvas().txt_dast_1()->text(), core.num2lang(1));

    // The hand: twelve cards in their slots, trump first, then the other suits in turn.
    std::vector<std::pair<int, int>> by_slot;
    // Twelve hand cards take objects 0 to 11. Object 12 already belongs to the won trick, and the
    // layer check skips it.
    for (int i = 0; i < 13; ++i) {
        drag& c = f.card(i);
        if (c.layer() != engine::Layer::hand) continue;
        EXPECT_TRUE(c.shown());
        EXPECT_EQ(c.position(), geometry::chidan_Position[static_cast<std::size_t>(c.chidan_Position_Index)]);
        by_slot.emplace_back(c.chidan_Position_Index, c.natural_code());
    }
    // Pairs sort by slot first, so the codes come out in slot order whichever object holds which
    // card.
    std::sort(by_slot.begin(), by_slot.end());
    std::vector<int> codes;
    for (auto& [slot, code] : by_slot) codes.push_back(code);
    // A code is suit * 15 + rank: 27 is suit 1, rank 12. Trump is suit 1, so 27 to 18 lead,
    // followed by suits 2, 3 and 0, each from high to low.
    EXPECT_EQ(codes, (std::vector<int>{27, 25, 21, 18, 43, 35, 56, 53, 14, 13, 9, 4}));
    EXPECT_EQ(by_slot.front().first, 0);

    // The trick on the table replays a card a second; the gate opens after 2 s, not before.
    f.run(0.5);
    EXPECT_TRUE(f.card(16).shown());
    EXPECT_EQ(f.card(16).face(), face_of(42));
    EXPECT_FALSE(f.card(17).shown());
    // The runs add up to 1.8 s here, just before the gate opens, and to 2.2 s after the next one.
    f.run(1.3);
    EXPECT_TRUE(core.game_play_in_use);
    f.run(0.4);
    EXPECT_FALSE(core.game_play_in_use);
    EXPECT_EQ(f.card(17).face(), face_of(37));
    for (int o : {16, 17}) {
        EXPECT_LT(f.card(o).position().y(), 1.0f);
        EXPECT_LT(std::abs(f.card(o).position().x()), 20.0f);
    }
    // The won trick lies face down on the local side's pile, held still.
    for (int o = 12; o < 16; ++o) {
        EXPECT_NEAR(f.card(o).position().x(), geometry::pile_02(1).x(), 1.0f);
        EXPECT_NEAR(f.card(o).position().z(), geometry::pile_02(1).z(), 1.0f);
        EXPECT_TRUE(f.card(o).kinematic());
    }
    // The local user is to play: his cards are playable, and nobody is highlighted.
    EXPECT_EQ(f.table.userTurn, 0);
    for (const auto& list : f.table.dast_Man)
        for (int o : list) EXPECT_EQ(f.card(o).state, card_Status::play);
    EXPECT_EQ(f.table.player[1]->name(), "Reza");
    EXPECT_EQ(f.table.player[2]->name(), "Nima");
    EXPECT_EQ(f.table.player[3]->name(), "Sara");
    // Icon 4 stands for the bottom seat when a spectator watches, so it is off while the local
    // user plays there.
    EXPECT_FALSE(f.table.player[4]->active());
    for (auto* p : f.table.player) EXPECT_FALSE(p->turn());
    // The snapshot also sets the message order for this table, so live messages carry on from
    // counter 41.
    EXPECT_EQ(core.order->expected("demo"), 41);
}

// "u_guest" holds no seat, so the host u_sara becomes the pivot. Every seat number moves up by one
// against the player's view: the hakem goes from 2 to 3, and the paired counters swap sides.
TEST(Snapshot, SpectatorSeesTheHostAtTheBottomAndNoHand) {
    TableFixture f("u_guest");
    f.table.recive_data(snapshot_message(demo_table::snapshot(f.core().time_get())));
    f.run(2.2);
    EXPECT_EQ(f.core().players_Id, (std::array<QString, 4>{"u_sara", "u_me", "u_reza", "u_nima"}));
    EXPECT_EQ(f.core().me_state, user_Me_state::spectator);
    EXPECT_EQ(f.table.hakem(), 3);
    EXPECT_EQ(f.table.win_player, 3);
    EXPECT_EQ(std::make_tuple(f.table.trick_0, f.table.trick_1), std::make_tuple(0, 1));
    EXPECT_EQ(std::make_tuple(f.table.dast_02, f.table.dast_13), std::make_tuple(1, 2));
    // With no hand to place, object numbers start twelve lower: the won trick takes 0 to 3 instead
    // of 12 to 15, and the trick in progress 4 and 5.
    for (int i = 0; i < 52; ++i) EXPECT_NE(f.card(i).layer(), engine::Layer::hand);
    // The piles start at the first object; the trick's two cards follow them.
    EXPECT_NEAR(f.card(0).position().x(), geometry::pile_13(1).x(), 1.0f);
    EXPECT_TRUE(f.card(4).shown());
    EXPECT_TRUE(f.card(5).shown());
    EXPECT_FALSE(f.card(6).shown());
    EXPECT_EQ(f.table.player[4]->name(), "Sara");
    EXPECT_EQ(f.table.userTurn, 1);
    EXPECT_TRUE(f.table.player[1]->turn());
}

TEST(Snapshot, OwnCardInTheTrickIsReplayedFromTheHandUnderNaras) {
    TableFixture f;
    const std::string data = with(demo_table::snapshot(f.core().time_get()), [](net::Json& j) {
        // Naras: ordering rank = 16 - natural. The local user has played the 5 of clubs (ordering 11).
        j["g_status"] = "7,2,u_nima,4,0,0,1,1,2";
        // Three codes of suit 2, ranks in Naras ordering. 34 is 2 * 15 + 4, and 16 - 4 = 12 makes
        // it natural 42; likewise 39 becomes 37 and 41 becomes 35, the user's own card.
        j["c_zamin"] = "34,39,41";
        j["status"] = 8;
        j["user_turn"] = "u_reza";
        // Ranks 2, 3, 7, 12 turn into 14, 13, 9, 4. The four lists hold the first test's hand
        // without the 5 of clubs, hence eleven cards.
        j["c_0"] = "2,3,7,12";
        j["c_1"] = "4,6,10,13";
        j["c_2"] = "3";
        j["c_3"] = "5,8";
    });
    f.table.recive_data(snapshot_message(data));
    f.run(2.5);
    const int own = f.table.card_last_use_me_khkh[0];
    // The value is used as a card index next, so the test stops here if it is negative.
    ASSERT_GE(own, 0);
    EXPECT_EQ(f.card(own).natural_code(), 35);
    EXPECT_EQ(f.card(own).layer(), engine::Layer::cards);
    EXPECT_EQ(f.card(own).face(), face_of(35));
    EXPECT_EQ(f.table.hand().size(), 11);
    EXPECT_FALSE(f.table.hand().contains(35));
    // The user's own card keeps its hand object, so only the two other trick cards take new
    // objects after the pile, and 18 stays unused.
    for (int o : {16, 17}) EXPECT_TRUE(f.card(o).shown());
    EXPECT_FALSE(f.card(18).shown());
    EXPECT_EQ(f.table.userTurn, 1);
}

TEST(Snapshot, TeamCountersFollowThePivotsServerPosition) {
    // Items 5 to 8 are tricks and hands of server team A, then team B.
    for (int position = 0; position < 4; ++position) {
        SCOPED_TRACE(position);
        TableFixture f;
        const std::string data = with(demo_table::snapshot(f.core().time_get()), [&](net::Json& j) {
            std::vector<std::string> players{"u_sara", "u_reza", "u_nima", "u_anna"};
            // Inserting before dropping the last name keeps four players, with u_me at the wanted
            // index. Position 1 gives u_sara, u_me, u_reza, u_nima; u_nima, named in g_status,
            // stays seated in all four rounds.
            players.insert(players.begin() + position, "u_me");
            players.pop_back();
            j["players"] = players;
            j["g_status"] = "1,2,u_nima,12,0,3,1,2,4";
            j["c_zamin"] = "";
            j["status"] = 17;
        });
        f.table.recive_data(snapshot_message(data));
        // Even server positions belong to team A. At position 1 the local side is B, so 3,1,2,4
        // reads as tricks 1 to 3 and hands 4 to 2.
        const bool a_is_ours = position % 2 == 0;
        EXPECT_EQ(f.table.trick_0, a_is_ours ? 3 : 1);
        EXPECT_EQ(f.table.trick_1, a_is_ours ? 1 : 3);
        EXPECT_EQ(f.table.dast_02, a_is_ours ? 2 : 4);
        EXPECT_EQ(f.table.dast_13, a_is_ours ? 4 : 2);
    }
}

TEST(Snapshot, WaitingTableKeepsNoGameAndExpectsTheNextCounter) {
    TableFixture f;
    std::vector<std::string> told_ready;
    bool me_ready = false;
    // The hooks must be set before the message goes in, because they are called while it is
    // handled.
    f.table.hooks.ready_other = [&](const users_class& u) { told_ready.push_back(u.name); };
    f.table.hooks.ready_me = [&](bool r) { me_ready = r; };
    const std::string data = with(demo_table::snapshot(f.core().time_get()), [](net::Json& j) {
        j["ready"] = {"u_reza", "u_me"};
        j["host_id"] = "u_me";
    });
    f.table.recive_data(snapshot_message(data, "sync_tbl_w"));
    EXPECT_FALSE(f.core().is_playing);
    EXPECT_EQ(f.core().me_state, user_Me_state::host);
    EXPECT_EQ(f.core().next_animation, animation_list::play);
    // Both users are in the ready list, but the local one is reported through ready_me and must
    // not show up here.
    EXPECT_EQ(told_ready, std::vector<std::string>{"Reza"});
    EXPECT_TRUE(me_ready);
    EXPECT_EQ(f.core().order->expected("demo"), 41);
    // The data still carries the demo game's cards, yet a waiting table must show none of them.
    for (int i = 0; i < 52; ++i) EXPECT_FALSE(f.card(i).shown());
}

}  // namespace
}  // namespace kestrelo
