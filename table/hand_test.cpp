/*
 * Checks the cards, the local user's hand and the table's messages through one shared fixture. The
 * hand tests follow a common path: deal_hand puts natural codes on card objects from 0 upwards and
 * sorts them, the table lays them in slots, and left_to_right reads the result back. The table
 * tests press buttons or feed messages, then read the core's state, the text shown or the last
 * request. Fixtures are built anew for each test, and for each case where a test loops over hands,
 * so no state carries over.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "geometry.h"
#include "hokm/cards.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "table_fixture.h"

namespace kestrelo {
namespace {

using testing::TableFixture;

// Deals `codes` into hand objects 0.. and sorts them as a finished deal does.
void deal_hand(TableFixture& f, const std::vector<int>& codes) {
    // Object i gets codes[i], so a test can name a card by its place in the list. hokm must be set
    // before this helper runs, because ranks and sorting depend on it.
    f.table.card_Texture_Suit_Rank_Set(codes, 0);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        f.card(static_cast<int>(i)).set_layer(engine::Layer::hand);
        f.card(static_cast<int>(i)).set_active(true);
    }
    f.table.card_Rank_Set_N_A();
    f.table.dast_Man_Tafkik_Sort2();
}

// Pairs sort by slot first, so the codes follow the slots whichever suit list a card sits in.
std::vector<int> left_to_right(TableFixture& f) {
    std::vector<std::pair<int, int>> v;
    for (const auto& list : f.table.dast_Man)
        for (int o : list) v.emplace_back(f.card(o).chidan_Position_Index, f.card(o).natural_code());
    std::sort(v.begin(), v.end());
    std::vector<int> out;
    for (auto& p : v) out.push_back(p.second);
    return out;
}

TEST(Cards, FacePictureByNaturalCode) {
    TableFixture f;
    // A code is suit * 15 + rank with the ace as 14, while pictures count 13 to a suit with the
    // ace first. So 59 is suit 3, rank 14, picture 39, and 47 is suit 3, rank 2, picture 40.
    const std::pair<int, int> cases[] = {{14, 0}, {2, 1}, {13, 12}, {47, 40}, {59, 39}, {29, 13}};
    for (auto [code, picture] : cases) {
        f.card(0).set_face(code);
        EXPECT_EQ(f.card(0).face(), QStringLiteral("qrc:/images/%1.png").arg(picture)) << code;
        EXPECT_EQ(f.card(0).suit, code / 15);
        EXPECT_EQ(f.card(0).rank, code % 15);
    }
}

TEST(Cards, NoTrumpRanksAndTheFaceOfAnOrderingCode) {
    TableFixture f;
    // Under Naras the ordering code 17 is the ace of suit 1.
    f.table.hokm = hokm::kNaras;
    // 17 is 1 * 15 + 2, and ordering rank 2 under Naras is the ace, so the picture is 1 * 13 + 0.
    // Read as a natural code, 17 would be the two and show picture 14.
    f.table.card_game_other(17, 1, 20);
    EXPECT_EQ(f.card(20).face(), "qrc:/images/13.png");
    // Under Taknaras the ace keeps 14 and the king drops to 2.
    f.table.hokm = hokm::kTaknaras;
    deal_hand(f, {14, 13, 2});
    EXPECT_EQ(f.card(0).rank, 14);
    EXPECT_EQ(f.card(1).rank, 2);
    EXPECT_EQ(f.card(2).rank, 13);
}

TEST(Hand, SortedAndLaidOutInSuitOrder) {
    struct Case {
        const char* what;
        int hokm;
        bool khkh;
        std::vector<int> codes;
        std::vector<int> shown;  // left to right
        int first_slot;
        bool khkh_after;
    };
    // In the first case suit 2 is missing, so the suits run 1, 0, 3 and khkh turns true; with
    // trump 2 and every suit held they run 2, 3, 0, 1. The first slot centres the hand: (13 -
    // cards) / 2 rounded down gives 4 for five cards, 3 for six and 0 for thirteen.
    const Case cases[] = {
        {"trump suit held without the next suit: the alternative order", 1, false, {17, 14, 29, 4, 50},
         {29, 17, 14, 4, 50}, 4, true},
        {"the alternative order stays for the hand", 1, true, {29, 32, 14, 50}, {29, 32, 14, 50}, 4, true},
        {"plain order from the trump", 2, false, {14, 29, 44, 59, 32, 47}, {44, 32, 59, 47, 14, 29}, 3, false},
        {"no trump starts from suit 0", hokm::kSaras, false, {59, 29, 14, 44}, {14, 29, 44, 59}, 4, false},
        {"Naras: 2 high, ace low", hokm::kNaras, false, {14, 2, 7}, {2, 7, 14}, 5, true},
        {"a full hand from slot 0", 0, false, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableFixture f;
        f.table.hokm = c.hokm;
        f.table.khkh = c.khkh;
        deal_hand(f, c.codes);
        // No frames run before the checks, so with true the cards must already stand in their
        // slots when this returns.
        f.table.chidan_Dast_Man_Moratab(true);
        EXPECT_EQ(left_to_right(f), c.shown);
        EXPECT_EQ(f.table.khkh, c.khkh_after);
        for (const auto& list : f.table.dast_Man)
            for (int o : list) {
                const int slot = f.card(o).chidan_Position_Index;
                EXPECT_EQ(f.card(o).position(), geometry::chidan_Position[static_cast<std::size_t>(slot)]);
                EXPECT_LT(engine::angle_between(f.card(o).rotation(),
                                                engine::rotation_from_euler(geometry::chidan_Rotation(slot))),
                          0.01f);
            }
        const auto lowest = [&] {
            int lo = 13;
            for (const auto& list : f.table.dast_Man)
                for (int o : list) lo = std::min(lo, f.card(o).chidan_Position_Index);
            return lo;
        }();
        EXPECT_EQ(lowest, c.first_slot);
    }
}

TEST(Hand, StopSignOnlyForAFollowerWhoCouldFollow) {
    struct Case {
        const char* what;
        int card_counter, zamine;
        std::vector<int> codes;
        int suit;
        bool stop;
    };
    // The hand is an ace of suit 0 and a two of suit 2 throughout, and a true result refuses the
    // play. At counter 7 with suit 2 led, suit 0 is refused; at counter 5 the same card leads, so
    // zamine does not bind it.
    const Case cases[] = {
        {"any card leads", 5, 2, {14, 32}, 0, false},
        {"the led suit", 6, 2, {14, 32}, 2, false},
        {"another suit while holding the led one", 7, 2, {14, 32}, 0, true},
        {"void in the led suit", 8, 3, {14, 32}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableFixture f;
        f.table.hokm = 1;
        deal_hand(f, c.codes);
        f.table.card_counter = c.card_counter;
        f.table.zamine = c.zamine;
        EXPECT_EQ(f.table.card_validate(c.suit), c.stop);
        EXPECT_EQ(f.table.canvas().stop_go()->active(), c.stop);
    }
}

TEST(Hand, PlayingSendsTheCardAndLaysTheRestOutAgain) {
    TableFixture f;
    mysocket& core = f.core();
    core.me_state = user_Me_state::player;
    core.table_id = "t9";
    core.play_counter = 3;
    f.table.hokm = hokm::kNaras;
    deal_hand(f, {14, 13, 33, 47, 2});
    f.table.chidan_Dast_Man_Moratab(true);
    f.table.userTurn = 0;
    f.table.set_dast_play();
    const drag& king = f.card(1);
    ASSERT_EQ(king.rank, 3);  // ordering rank of a king under Naras

    // The request carries the ordering code, suit * 15 + ordering rank: 0 * 15 + 3 gives "card":3,
    // though the king's natural code is 13.
    f.table.card_Remove_User0_Partab(1, king.suit, king.rank, 6);
    const std::string cc = std::to_string(f.table.cc);
    // rfind with position 0 can match only at the start, so this checks a prefix and leaves the
    // value of "t" open.
    EXPECT_EQ(f.last_request().rfind(R"({"cc":)" + cc + R"(,"table_id":"t9","play_counter":3,"part":"card","status":6,"card":3,"t":)", 0),
              0u)
        << f.last_request();
    EXPECT_EQ(f.table.card_last_use_me_khkh, (std::array<int, 4>{1, 0, 3, 1}));
    EXPECT_EQ(std::count(f.table.dast_Man[0].begin(), f.table.dast_Man[0].end(), 1), 0);
    for (int o : {0, 2, 3, 4}) {
        EXPECT_EQ(f.card(o).state, card_Status::lock_);
        EXPECT_TRUE(f.card(o).kinematic());
        EXPECT_FALSE(f.card(o).collider());
        EXPECT_EQ(f.card(o).animation_State, card_Animation_State::chidan2);
    }
    // Four cards left: they slide to slots 4 to 7.
    f.run(3);
    // Suit 1 is not held, so the suits run 0, 3, 2. Inside suit 0 the two comes before the ace,
    // which Naras ranks lowest.
    EXPECT_EQ(left_to_right(f), (std::vector<int>{2, 14, 47, 33}));
    for (int o : {0, 2, 3, 4}) {
        EXPECT_EQ(f.card(o).animation_State, card_Animation_State::none);
        EXPECT_GE(f.card(o).chidan_Position_Index, 4);
        EXPECT_LE(f.card(o).chidan_Position_Index, 7);
    }
}

TEST(Table, LeaveAndReadyRequests) {
    TableFixture f;
    f.core().table_id = "t9";
    f.table.leave_table(true);
    EXPECT_EQ(f.last_request().rfind(R"({"cc":)" + std::to_string(f.table.cc) + R"(,"table_id":"t9","part":"left_t","t":)", 0), 0u);
    f.table.send_ready(1);
    EXPECT_EQ(f.last_request().rfind(R"({"cc":)" + std::to_string(f.table.cc) + R"(,"table_id":"t9","part":"ready","val":1,"t":)", 0),
              0u);
}

TEST(Table, LeavingRefusesASeatedPlayerAndAsksEveryoneElse) {
    TableFixture f;
    mysocket& core = f.core();
    core.set_App_Language(App_Language::English);
    core.table_id = "t9";
    core.players_Id = {"u_me", "b", "c", "d"};
    f.table.btn_leave_table_click();
    EXPECT_EQ(core.message->text()->text(), messages::left_table[App_Language::English]);
    // Counted after the refusal, so the comparison below shows that asking the question sends
    // nothing; the request goes out once yes is pressed.
    const std::size_t sent = core.transport->requestList.size();

    core.players_Id = {"a", "b", "c", "d"};
    f.table.btn_leave_table_click();
    EXPECT_EQ(core.message->text()->text(), messages::left_question[App_Language::English]);
    EXPECT_EQ(core.transport->requestList.size(), sent);
    core.message->btn_ok_onclick();  // yes
    EXPECT_NE(f.last_request().find(R"("part":"left_t")"), std::string::npos);
}

TEST(Table, HostEntersHisNewTable) {
    TableFixture f;
    mysocket& core = f.core();
    hokm::hokm_Rules_Info applied;
    f.table.hooks.rules_apply = [&](const hokm::hokm_Rules_Info& r) { applied = r; };
    net::receive_Base m;
    m.part = "table_get";
    m.data = R"({"table_id":"t42","key":"a2VzdHJlbG8tZGVtby10YWJsZS1rZXktMzItYnl0ZXM="})";
    // The last argument marks a real entry. With false the table returns before it reads the
    // rules, and applied would keep its defaults.
    f.table.receive_data(m, R"({"title":"Friday","dast_count":5,"timeg":20})", true);
    EXPECT_EQ(core.table_id, "t42");
    EXPECT_EQ(core.key_table.size(), 32);
    EXPECT_EQ(core.host, core.my_id);
    EXPECT_EQ(core.me_state, user_Me_state::host);
    EXPECT_FALSE(core.is_playing);
    EXPECT_EQ(core.next_animation, animation_list::play);
    EXPECT_TRUE(f.table.player[0]->active());
    EXPECT_EQ(f.table.player[0]->id(), core.my_id);
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(f.table.player[static_cast<std::size_t>(i)]->active());
    EXPECT_EQ(applied.title, "Friday");
    EXPECT_EQ(applied.dast_count, 5);
}

TEST(Table, RouterCallsRegisteredHandlersAndDropsDealsOutsideAGame) {
    TableFixture f;
    std::vector<std::string> seen;
    for (const char* p : {"chat", "_5ta", "card"})
        f.table.on_table_part(p, [&seen](const net::receive_Base& m) { seen.push_back(m.part.value_or("")); });
    const auto deliver = [&](const char* part) {
        net::receive_Base m;
        m.part = part;
        f.core().game_play_in_use = true;
        f.table.recive_data(m);
    };
    deliver("chat");
    deliver("_5ta");  // no game runs
    // The dropped deal has to open the gate on the drop path, because no handler ran that could do
    // it.
    EXPECT_FALSE(f.core().game_play_in_use);
    f.core().is_playing = true;
    deliver("_5ta");
    deliver("card");
    deliver("rules");  // nobody handles it yet
    EXPECT_EQ(seen, (std::vector<std::string>{"chat", "_5ta", "card"}));

    std::vector<std::string> lost;
    f.table.on_table_request_lost("ready", [&](const std::string& part, std::int64_t, std::int64_t) { lost.push_back(part); });
    f.table.req_lose("ready", 1, 2);
    f.table.req_lose("mute_p", 1, 3);
    EXPECT_EQ(lost, std::vector<std::string>{"ready"});
}

}  // namespace
}  // namespace kestrelo
