#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <QLineF>
#include <map>

#include "deal_choreography.h"
#include "deal_geometry.h"
#include "game_flow.h"
#include "geometry.h"
#include "hokm/deal.h"
#include "table_fixture.h"

namespace kestrelo {
namespace {

using testing::TableFixture;
using S = card_Animation_State;

void expect_near(QVector3D a, QVector3D b, float tol = 1e-3f) {
    EXPECT_LT((a - b).length(), tol) << "(" << a.x() << ", " << a.y() << ", " << a.z() << ") vs (" << b.x() << ", "
                                     << b.y() << ", " << b.z() << ")";
}

// A table with four players; the local user at seat 0 unless he watches.
struct Deal : TableFixture {
    std::vector<std::pair<int, bool>> crowns;  // (seat, flies)
    int icon_flights = 0;
    std::vector<double> timer_starts;
    explicit Deal(bool seated = true) {
        core().players_Id = {seated ? "u_me" : "u_host", "u_b", "u_c", "u_d"};
        core().me_state = seated ? user_Me_state::player : user_Me_state::spectator;
        core().game_play_in_use = true;
        table.users = {{"Ava", 5, "u_me"}, {"Bea", 3, "u_b"}, {"Cy", 4, "u_c"}, {"Dan", 6, "u_d"}, {"Hal", 2, "u_host"}};
        table.hooks.crown_init = [this](int seat, bool fly) { crowns.emplace_back(seat, fly); };
        table.hooks.icons_fly = [this] { ++icon_flights; };
        table.hooks.timer_start = [this] { timer_starts.push_back(loop.clock().time()); };
    }
    double now() const { return loop.clock().time(); }
    // Frames until `done` holds (at most `seconds`); false on time-out.
    bool until(const std::function<bool()>& done, double seconds = 60) {
        for (double t = 0; t < seconds; t += 1.0 / 30) {
            if (done()) return true;
            loop.tick(1.0 / 30);
        }
        return done();
    }
    // The start of a game as the game flow runs it, then the ace deal.
    void start_ace_deal(int dealer, bool partners_by_ace, const std::vector<int>& codes) {
        table.hamal = dealer;
        table.userTurn = (dealer + 1) % 4;
        table.cardTurn = table.cardParent = 0;
        table.takShah = !partners_by_ace;
        table.takhakem_Moshakhas_Shodeh = false;
        table.set_hakem(0);
        table.icons_show_seats();
        table.steps.card_Set_Sequn_Pos_Rot_And_Texture_For_Ace(codes);
        table.steps.ace_deal_start();
    }
    // The deck on the dealer's table, gathered and spread for the cut.
    void spread(int hakem) {
        table.set_hakem(hakem);
        table.hamal = (hakem + 3) % 4;
        table.userTurn = (hakem + 2) % 4;
        for (int i = 0; i < 52; ++i) table.cardIndex[static_cast<std::size_t>(i)] = i;
        table.card_Set_Position_Rotation_Hamal_Card_CardIndex();
        table.steps.ace_Ghabl_Cope(true);
        ASSERT_TRUE(until([&] { return !core().game_play_in_use; }, 20));
    }
};

// --- the ace deal ----------------------------------------------------------------------------------

TEST(AceDeal, PicksTheHakemAndSkipsHimUntilThePartnersAce) {
    struct Case {
        const char* what;
        int dealer;
        bool partners_by_ace;
        std::vector<int> codes;
        std::vector<int> seats;  // where each card was thrown
        int hakem;
        std::array<QString, 4> players;  // after the exchange
        int icon_flights;
    };
    const Case cases[] = {
        {"an ace first: the seat after the dealer", 2, false, {14, 2, 3}, {3}, 3, {"u_me", "u_b", "u_c", "u_d"}, 0},
        {"the fourth card", 0, false, {2, 3, 4, 29, 5}, {1, 2, 3, 0}, 0, {"u_me", "u_b", "u_c", "u_d"}, 0},
        {"partners: the hakem's seat skipped, the second ace opposite him, no exchange", 3, true,
         {2, 14, 3, 4, 5, 6, 59}, {0, 1, 2, 3, 0, 2, 3}, 1, {"u_me", "u_b", "u_c", "u_d"}, 0},
        {"partners: next to the hakem, exchanged with the seat opposite", 3, true, {2, 14, 44}, {0, 1, 2}, 1,
         {"u_me", "u_b", "u_d", "u_c"}, 1},
        {"partners: the local user is the partner beside the hakem and moves opposite him", 0, true, {14, 2, 3, 59},
         {1, 2, 3, 0}, 2, {"u_me", "u_d", "u_b", "u_c"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deal f;
        std::vector<int> seats;
        // The receiving seat of each card, read when it is lifted.
        int lifted = -1;
        const auto watch = [&] {
            const int k = f.table.cardTurn;
            if (k > lifted && k < 52 && f.card(k).animation_State == S::ace_Up_1) {
                lifted = k;
                seats.push_back(f.table.userTurn);
            }
            return false;
        };
        f.start_ace_deal(c.dealer, c.partners_by_ace, c.codes);
        // Until the deck gathers before the new dealer.
        ASSERT_TRUE(f.until([&] { return watch() || f.card(0).animation_State == S::cardha_Be_Samte_Hamal_PosRot; }, 30));
        EXPECT_EQ(seats, c.seats);
        EXPECT_EQ(f.table.hakem(), c.hakem);
        EXPECT_EQ(f.table.hamal, (c.hakem + 3) % 4);
        EXPECT_EQ(f.table.userTurn, (c.hakem + 2) % 4);
        EXPECT_EQ(f.core().players_Id, c.players);
        EXPECT_EQ(f.table.hakem_id, c.players[static_cast<std::size_t>(c.hakem)]);
        EXPECT_EQ(f.icon_flights, c.icon_flights);
        ASSERT_FALSE(f.crowns.empty());
        EXPECT_TRUE(f.crowns.front().second);  // the first crown flies
        // Every card gathers on the new dealer's deck.
        f.run(3);
        for (int k = 0; k < 52; ++k)
            expect_near(f.card(k).position(),
                        geometry::hamal_Dast_Position[static_cast<std::size_t>(f.table.hamal)] - QVector3D(0, 0.03f * k, 0), 0.05f);
        // Icons reloaded with the users at their seats.
        for (int seat = 1; seat < 4; ++seat)
            EXPECT_EQ(f.table.player[static_cast<std::size_t>(seat)]->id(), f.core().players_Id[static_cast<std::size_t>(seat)]);
    }
}

// In a wide window the icons' flight to their new seats outlasts the 2 s before they are put back at
// their own places and reloaded; the flight must not carry a reloaded icon on to another seat.
TEST(AceDeal, IconsStayAtTheirSeatsAfterALongExchangeFlight) {
    Deal f;
    f.table.canvas().set_viewport(1280, 720);
    f.table.hooks.icons_fly = [&f] { f.table.flow().hud().icons_fly(); };
    std::array<QPointF, 4> home;
    for (std::size_t seat = 1; seat < 4; ++seat) home[seat] = f.table.player[seat]->position();
    // The local user holds the second ace beside the hakem and moves opposite him.
    f.start_ace_deal(0, true, {14, 2, 3, 59});
    ASSERT_TRUE(f.until([&] { return f.card(0).animation_State == S::cardha_Be_Samte_Hamal_PosRot; }, 30));
    f.run(4);
    ASSERT_EQ(f.core().players_Id, (std::array<QString, 4>{"u_me", "u_d", "u_b", "u_c"}));
    for (std::size_t seat = 1; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        const player_Icon& icon = *f.table.player[seat];
        EXPECT_EQ(icon.id(), f.core().players_Id[seat]);
        EXPECT_FALSE(icon.anim);
        EXPECT_LT(QLineF(icon.position(), home[seat]).length(), 0.5);
    }
}

TEST(AceDeal, ADeckWithoutAnAceStopsWithoutReadingPastIt) {
    Deal f;
    f.start_ace_deal(1, false, {2, 3, 4});
    f.run(8);
    EXPECT_EQ(f.table.cardTurn, 2);
    EXPECT_TRUE(f.crowns.empty());
    for (int k = 3; k < 52; ++k) EXPECT_EQ(f.card(k).animation_State, S::none);
}

// --- gathering and the cut ------------------------------------------------------------------------------

TEST(Cut, SpreadDeckIsTouchableOnlyForTheCutterAndOpensTheGate) {
    for (int hakem = 0; hakem < 4; ++hakem) {
        SCOPED_TRACE(hakem);
        Deal f;
        const double t0 = f.now();
        f.spread(hakem);
        EXPECT_LT(f.now() - t0, 5.0);
        EXPECT_EQ(f.timer_starts.size(), 1u);
        for (int k = 0; k < 52; ++k) {
            const bool cutter = hakem == 2;
            EXPECT_EQ(f.card(k).state, cutter ? card_Status::cope : card_Status::lock_);
            EXPECT_EQ(f.card(k).collider(), cutter);
            if (cutter) { EXPECT_EQ(f.card(k).rank, k); }
        }
        // The spread keeps its fan: each card turned 2 degrees beyond the one above it.
        const float y51 = f.card(51).transform().euler_angles().y();
        const float y0 = f.card(0).transform().euler_angles().y();
        EXPECT_NEAR(engine::delta_angle(y51, y0), 102, 0.2);
        EXPECT_NEAR(y51, geometry::cope_Baz_Turn[static_cast<std::size_t>((hakem + 3) % 4)].y0, 0.1);
    }
}

TEST(Cut, PacketMovesByTheCutPositionAndTheDeckRestacksInDealOrder) {
    struct Case {
        int hakem;
        int cut;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {1, 20, {"5", "6", "7", "8", "9"}},
        {3, 5, {"5", "6", "7", "8", "9"}},
        {2, 45, {"5", "6", "7", "8", "9"}},
        {0, 0, {"5", "8", "9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        Deal f;
        f.spread(c.hakem);
        const int h = f.table.hamal;
        std::array<QVector3D, 52> spread{};
        for (int k = 0; k < 52; ++k) spread[static_cast<std::size_t>(k)] = f.card(k).position();
        std::vector<std::string> called;
        std::map<std::string, std::array<QVector3D, 52>> at_step;
        const auto snap = [&] {
            std::array<QVector3D, 52> p{};
            for (int k = 0; k < 52; ++k) p[static_cast<std::size_t>(k)] = f.card(k).position();
            return p;
        };
        const auto wrap = [&](std::function<void()>& step, const char* name) {
            step = [&, name, original = step] {
                called.emplace_back(name);
                at_step[name] = snap();
                original();
            };
        };
        wrap(f.table.steps.cope_UpLeft_6Of10, "6");
        wrap(f.table.steps.cope_DownLeft_7Of10, "7");
        wrap(f.table.steps.cope_jay_Avalie_8Of10, "8");
        wrap(f.table.steps.cope_9_bazgasht_dast_dealer, "9");
        called.emplace_back("5");
        f.table.steps.cope_RightDown_5Of10(c.cut);
        if (c.cut == 0) {  // at once
            EXPECT_EQ(called, (std::vector<std::string>{"5", "8"}));
        }
        ASSERT_TRUE(f.until([&] { return called.back() == "9"; }, 20));
        EXPECT_EQ(called, c.steps);
        for (int k = 0; k < 52; ++k) {
            EXPECT_EQ(f.card(k).state, card_Status::lock_);
            EXPECT_FALSE(f.card(k).collider());
        }
        const auto range = static_cast<std::size_t>(geometry::cut_range(c.cut));
        if (c.cut > 0) {
            // Down and right: the packet only.
            for (int k = 0; k < 52; ++k) {
                const QVector3D moved = at_step["6"][static_cast<std::size_t>(k)] - spread[static_cast<std::size_t>(k)];
                expect_near(moved, k < c.cut ? QVector3D() : geometry::cope_DownRight_Move[range][static_cast<std::size_t>(h)]);
            }
            for (int k = c.cut; k < 52; ++k)
                expect_near(at_step["8"][static_cast<std::size_t>(k)] - at_step["7"][static_cast<std::size_t>(k)],
                            geometry::cope_DownLeft_Move[range][static_cast<std::size_t>(h)]);
        }
        // Back on the deck: the packet on top.
        const auto& deck = at_step["9"];
        const QVector3D top = geometry::hamal_Dast_Position[static_cast<std::size_t>(h)];
        expect_near(deck[static_cast<std::size_t>(c.cut)], top, 0.01f);
        expect_near(deck[51], top - QVector3D(0, 0.03f * static_cast<float>(51 - c.cut), 0), 0.01f);
        if (c.cut > 0) expect_near(deck[0], top - QVector3D(0, 0.03f * static_cast<float>(52 - c.cut), 0), 0.01f);
        // Then restacked in deal order.
        EXPECT_EQ(f.table.cardIndex, hokm::card_index_order(c.hakem));
        for (int e = 1; e < 52; ++e)  // entry 0 has left already
            expect_near(f.card(f.table.cardIndex[static_cast<std::size_t>(e)]).position(),
                        top - QVector3D(0, 0.03f * static_cast<float>(e), 0));
        EXPECT_EQ(f.table.userTurn, c.hakem);
    }
}

TEST(Cut, APositionOutsideTheDeckIsIgnored) {
    Deal f;
    f.spread(1);
    for (int bad : {-1, 52, 1000}) {
        f.table.steps.cope_RightDown_5Of10(bad);
        f.run(1);
        for (int k = 0; k < 52; ++k) EXPECT_EQ(f.card(k).animation_State, S::none);
    }
}

// --- the deal ---------------------------------------------------------------------------------------------

// Plays the game flow's part of a deal: resumes it after the trump and after the local user's
// faces, each time the gate opens while the deal waits.
struct DealRun {
    struct Group {
        int seat;
        std::vector<int> objects;
        double landed;
    };
    std::vector<Group> groups;
    std::vector<double> gate_opened;
    double trump_resumed = -1;
    bool layout_before_last = false;  // a local dealer's card reached his hand during the deal

    void run(Deal& f, int hakem, const std::vector<int>& hand_faces) {
        f.table.set_hakem(hakem);
        f.table.hamal = (hakem + 3) % 4;
        f.table.card_counter = 1;
        for (auto& list : f.table.dast_Man) list.clear();
        // The local user's faces, as _5ta and get_cards would bring them.
        f.table.card_Texture_Suit_Rank_Set(hand_faces, 0);
        auto& landed = f.table.steps.dast_dadan_2Of10;
        landed = [this, &f, original = landed] {
            Group g{f.table.userTurn, {}, f.now()};
            for (int e = f.table.cardParent; e <= f.table.cardTurn; ++e)
                g.objects.push_back(f.table.cardIndex[static_cast<std::size_t>(e)]);
            groups.push_back(g);
            original();
        };
        f.table.steps.cope_9_bazgasht_dast_dealer();
        for (int frame = 0; frame < 30 * 90; ++frame) {
            f.loop.tick(1.0 / 30);
            if (groups.size() == 12 && f.now() > groups.back().landed + 15) break;
            if (groups.size() < 12 && hakem == 1)
                for (int o = 0; o < 13; ++o)
                    if (f.card(o).layer() == engine::Layer::hand) layout_before_last = true;
            if (f.core().game_play_in_use) continue;
            gate_opened.push_back(f.now());
            f.core().game_play_in_use = true;
            if (groups.size() == 12) {
                // The deal is over: a dealer's get_cards lays his hand out, or the first lead.
                if (f.table.me_playing() && f.table.hamal == 0 && f.timer_starts.size() < 2)
                    f.table.steps.chidan_Dast_Man_Darham();
                continue;
            }
            if (groups.size() == 1) trump_resumed = f.now();
            f.table.steps.pakhsh_Right1(f.table.cardParent);
            // A second resume (a repeated message) deals nothing twice.
            f.table.steps.pakhsh_Right1(f.table.cardParent);
            if (f.table.me_playing()) f.table.steps.chidan_Dast_Man_Darham();
        }
    }
};

TEST(Deal, EachSeatGetsItsThirteenInGroupsOfFiveFourFourAndTheDealWaitsForTheTrump) {
    for (int hakem = 0; hakem < 4; ++hakem) {
        SCOPED_TRACE(hakem);
        Deal f(false);
        DealRun d;
        d.run(f, hakem, {});
        ASSERT_EQ(d.groups.size(), 12u);
        std::array<std::vector<int>, 4> got;
        for (std::size_t g = 0; g < d.groups.size(); ++g) {
            EXPECT_EQ(d.groups[g].seat, (hakem + static_cast<int>(g)) % 4);
            EXPECT_EQ(d.groups[g].objects.size(), g < 4 ? 5u : 4u);
            auto& seat = got[static_cast<std::size_t>(d.groups[g].seat)];
            seat.insert(seat.end(), d.groups[g].objects.begin(), d.groups[g].objects.end());
        }
        const auto order = hokm::card_index_order(hakem);
        for (int s = 0; s < 4; ++s) {
            std::vector<int> want;
            for (int e : hokm::seat_entries(s, hakem)) want.push_back(order[static_cast<std::size_t>(e)]);
            EXPECT_EQ(got[static_cast<std::size_t>(s)], want) << "seat " << s;
        }
        // The first gate opening is the pause for the trump: nothing is dealt until the flow resumes.
        ASSERT_FALSE(d.gate_opened.empty());
        EXPECT_NEAR(d.gate_opened.front() - d.groups[0].landed, 3.2, 0.1);
        EXPECT_GT(d.groups[1].landed, d.trump_resumed);
        // A viewer's cards all leave the table; the last group's wait is the same for every seat.
        EXPECT_NEAR(f.timer_starts.back() - d.groups.back().landed, 8.65, 0.1);
        EXPECT_EQ(f.table.userTurn, hakem);
        EXPECT_EQ(f.table.cardTurn, -1);
        EXPECT_EQ(f.table.card_counter, 1);
        for (int k = 0; k < 52; ++k) {
            const drag& c = f.card(k);
            EXPECT_EQ(c.animation_State, S::none) << k;
            EXPECT_TRUE(c.kinematic()) << k;
            EXPECT_GT(c.position().y(), 40) << k;  // off the table towards its seat
        }
    }
}

TEST(Deal, ASeatedUsersHandArrivesInPausesAndTheFirstLeadComesAfterTheSameWait) {
    // A hand of 13 distinct codes for objects 0..12.
    const std::vector<int> faces{14, 13, 12, 29, 28, 44, 43, 42, 59, 58, 57, 2, 17};
    for (int hakem = 0; hakem < 4; ++hakem) {
        SCOPED_TRACE(hakem);
        Deal f;
        f.table.hokm = 0;
        DealRun d;
        d.run(f, hakem, faces);
        ASSERT_EQ(d.groups.size(), 12u);
        // Gate openings during the deal: the trump, then (unless he deals) the pause for his faces.
        const std::size_t during = static_cast<std::size_t>(
            std::count_if(d.gate_opened.begin(), d.gate_opened.end(), [&](double t) { return t < d.groups.back().landed; }));
        EXPECT_EQ(during, hakem == 1 ? 1u : 2u);
        if (hakem == 1) {
            // The local user deals: his cards lie on his pile until the last group.
            EXPECT_FALSE(d.layout_before_last);
            EXPECT_NEAR(d.gate_opened[1] - d.groups.back().landed, 0.5, 0.05);
        }
        EXPECT_NEAR(f.timer_starts.back() - d.groups.back().landed, 8.65, 0.1);
        EXPECT_EQ(f.table.userTurn, hakem);
        EXPECT_EQ(f.table.cardTurn, 12);
        // The hand sorted and fanned: slots 0 to 12, in the hand layer, trump (suit 0) first.
        std::vector<int> taken;
        for (int o = 0; o < 13; ++o) {
            const drag& c = f.card(o);
            taken.push_back(c.chidan_Position_Index);
            EXPECT_EQ(c.layer(), engine::Layer::hand);
            expect_near(c.position(), geometry::chidan_Position[static_cast<std::size_t>(c.chidan_Position_Index)], 0.01f);
            EXPECT_EQ(c.state, hakem == 0 ? card_Status::play : card_Status::lock_);
            EXPECT_EQ(c.collider(), hakem == 0);
        }
        std::sort(taken.begin(), taken.end());
        for (int k = 0; k < 13; ++k) EXPECT_EQ(taken[static_cast<std::size_t>(k)], k);
        EXPECT_EQ(f.card(0).chidan_Position_Index, 0);  // the ace of the trump suit leads the fan
        // The other seats' cards left the table.
        for (int k = 13; k < 52; ++k) EXPECT_GT(f.card(k).position().y(), 40) << k;
    }
}

TEST(Deal, ThrownGroupsPlayTheirSounds) {
    Deal f(false);
    DealRun d;
    d.run(f, 2, {});
    EXPECT_EQ(f.count(audio_fx::deal), 52);  // each card picked from the deck
    EXPECT_EQ(f.count(audio_fx::ase_2_partap), 12);
}

TEST(Hand, TheGrowingHandTakesSlotsFromTheMiddle) {
    struct Case {
        const char* what;
        int size;
        int dealer;
        std::vector<int> risen;  // list positions that rise first
    };
    const Case cases[] = {
        {"five", 5, 3, {0, 1, 2, 3, 4}},
        {"nine", 9, 3, {5, 6, 7, 8}},
        {"thirteen", 13, 3, {9, 10, 11, 12}},
        {"thirteen, dealt by himself", 13, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deal f;
        f.table.hamal = c.dealer;
        auto& list = f.table.dast_Man[0];
        list.clear();
        for (int k = 0; k < c.size; ++k) list.push_back(c.dealer == 0 ? 12 - k : k);
        // The cards of the smaller hand are in the hand already.
        for (int o : list) {
            f.card(o).set_pose(geometry::chidan_Position[6], geometry::chidan_Rotation(6));
            f.card(o).set_layer(engine::Layer::hand);
        }
        f.table.steps.chidan_Dast_Man_Darham();
        const int b = (13 - c.size) / 2;
        for (int k = 0; k < c.size; ++k) {
            const drag& card = f.card(list[static_cast<std::size_t>(k)]);
            EXPECT_EQ(card.chidan_Position_Index, b + k);
            const bool rises = std::find(c.risen.begin(), c.risen.end(), k) != c.risen.end();
            EXPECT_EQ(card.animation_State, rises ? S::chidan1 : S::chidan2) << k;
        }
        if (c.size == 5)
            expect_near(f.card(2).forward_Pos, geometry::chidan_Position[4] + QVector3D(0, -0.8f, -1.3f));
        if (c.size == 9)
            expect_near(f.card(5).forward_Pos, {geometry::chidan_Position[12].x() + 9, geometry::chidan_Position[6].y() - 5.2f,
                                                geometry::chidan_Position[8].z() + 5.2f});
        f.run(8);
        for (int k = 0; k < c.size; ++k) {
            const drag& card = f.card(list[static_cast<std::size_t>(k)]);
            EXPECT_EQ(card.animation_State, S::none);
            EXPECT_EQ(card.layer(), engine::Layer::hand);
            expect_near(card.position(), geometry::chidan_Position[static_cast<std::size_t>(b + k)]);
        }
    }
}

}  // namespace
}  // namespace kestrelo
