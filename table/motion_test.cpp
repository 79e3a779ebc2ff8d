/*
 * Drives single cards through the table's motion states by ticking the fixture's frame loop, then
 * checks where they end up and what their arrival sets off. The first test is table-driven: a case
 * poses a card, starts one state, ticks until that state ends and compares the next state, the
 * choreography step called and the card's pose. Recording hooks take the place of the table's
 * choreography steps, so an arrival can be seen without the rest of the deal following from it.
 * The last two tests let the thrown cards fly, land and gather, and look at the settled result
 * instead of a single transition.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/angles.h"
#include "geometry.h"
#include "table_fixture.h"

namespace kestrelo {
namespace {

using testing::TableFixture;
using S = card_Animation_State;
using engine::rotation_from_euler;

// The seat whose entries are read from the geometry tables below. The case loop gives the table
// the same seat before setup runs; if the two differed, cards would head for one seat's points and
// be checked against another's.
constexpr int hamal = 1;

// The tolerance bounds the length of the difference, not each axis on its own, so small errors on
// several axes add up against it.
void expect_near(QVector3D a, QVector3D b, float tol = 1e-4f) {
    EXPECT_LT((a - b).length(), tol) << "(" << a.x() << ", " << a.y() << ", " << a.z() << ") vs (" << b.x() << ", "
                                     << b.y() << ", " << b.z() << ")";
}

// The range is half open: 0 passes and 360 fails, so an angle that wraps has to come back as 0.
void expect_euler_in_range(const drag& c) {
    const QVector3D e = c.transform().euler_angles();
    for (float v : {e.x(), e.y(), e.z()}) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 360.0f);
    }
}

// Records which choreography steps the motion states call.
struct Steps {
    // Names in order of call. The tests compare the whole list, so a step called twice fails just
    // as a missing one does.
    std::vector<std::string> called;
    // The hooks keep a pointer to this object and to the name literals, so it must stay alive and
    // in place while the table can still call them. Assigning them replaces whatever the table had
    // there.
    void watch(hokm__main& t) {
        const auto rec = [this](const char* name) { return [this, name] { called.emplace_back(name); }; };
        t.steps.pakhsh_Right_Residam = rec("pakhsh_Right_Residam");
        t.steps.pakhsh_Left_Residam = rec("pakhsh_Left_Residam");
        t.steps.cope_3_Of_10_Baz_Shavand = rec("cope_3_Of_10_Baz_Shavand");
        t.steps.cope_Forward_4Of10 = rec("cope_Forward_4Of10");
        t.steps.cope_UpLeft_6Of10 = rec("cope_UpLeft_6Of10");
        t.steps.cope_DownLeft_7Of10 = rec("cope_DownLeft_7Of10");
        t.steps.cope_jay_Avalie_8Of10 = rec("cope_jay_Avalie_8Of10");
        t.steps.cope_9_bazgasht_dast_dealer = rec("cope_9_bazgasht_dast_dealer");
        t.steps.user_Increase_Ace = rec("user_Increase_Ace");
        t.steps.dast_dadan_2Of10 = rec("dast_dadan_2Of10");
        t.steps.trick_gathered = rec("trick_gathered");
    }
};

TEST(Motion, EveryStateReachesItsTargetAndFiresItsArrivalAction) {
    using Setup = std::function<void(TableFixture&, drag&)>;
    // A null setup or check is skipped, but a null step is a claim of its own: no recorded step
    // may be called at all.
    struct Case {
        const char* what;
        S start;
        Setup setup;
        S after;
        const char* step;  // the choreography step called on arrival, if any
        Setup check;
        // A limit, not a duration: at 1/30 s a tick, 900 frames are 30 seconds of motion. Rows
        // that leave it out get this value.
        int max_frames = 900;
    };
    const auto deck = [](TableFixture&, drag& c) {
        c.set_pose(geometry::hamal_Dast_Position[hamal], geometry::hamal_Dast_Rotition_Pakhsh[hamal]);
    };
    // The slot is captured by value because the returned setup runs long after this call has
    // ended.
    const auto in_hand = [](int slot) {
        return [slot](TableFixture&, drag& c) {
            c.set_pose(geometry::chidan_Position[static_cast<std::size_t>(slot)], geometry::chidan_Rotation(slot));
        };
    };
    // Runs the first setup, then the second, so the second can build on the pose the first has
    // set. Both are captured as copies.
    const auto then = [](Setup a, Setup b) {
        return [a, b](TableFixture& f, drag& c) {
            a(f, c);
            b(f, c);
        };
    };
    // Sets how many cards have already arrived. With 51, the card under test is the 52nd and last,
    // which is what makes its arrival call the next step.
    const auto counter = [](int value) { return [value](TableFixture& f, drag&) { f.table.cope_Counter = value; }; };
    const Case cases[] = {
        {"ace lifted", S::ace_Up_1, deck, S::ace_Up_2, nullptr,
         [](TableFixture& f, drag& c) {
             expect_near(c.position(), geometry::ace_Up_Position_1[hamal]);
             EXPECT_EQ(f.count(audio_fx::ase_1), 1);
         }},
        {"ace thrown", S::ace_Up_2, deck, S::none, nullptr,
         [](TableFixture&, drag& c) {
             // Read on the very frame the state ends, so the card is still at its release point
             // and has its full launch speed.
             expect_near(c.position(), geometry::ace_Up_Position_2[hamal]);
             EXPECT_EQ(c.collision_State, card_Collision_State::ace_Partab);
             EXPECT_FALSE(c.kinematic());
             EXPECT_TRUE(c.collider());
             EXPECT_FLOAT_EQ(c.body().velocity().y(), geometry::ace_force_y);
         }},
        {"child settles in its group", S::pakhsh_Right_Child2,
         [](TableFixture& f, drag& c) {
             // The parent stands at height 10 so that a mix-up of local and world coordinates
             // shows: the child has to go from 0.06 to 0.04 in the parent's space.
             f.card(1).set_pose({0, 10, 0}, {});
             c.transform().set_parent(&f.card(1).transform());
             c.transform().set_local_position({0, 0, 0.06f});
             c.right_Child_Posation2 = {0, 0, 0.04f};
         },
         S::none, nullptr, [](TableFixture&, drag& c) { expect_near(c.transform().local_position(), {0, 0, 0.04f}); }},
        {"group goes right", S::pakhsh_Right1,
         [deck](TableFixture& f, drag& c) {
             deck(f, c);
             // This link is how the arriving card finds its child: the check expects the child to
             // have been put into its own settling state.
             c.last_Child_card = &f.card(1);
             f.card(1).transform().set_parent(&c.transform(), false);
         },
         S::pakhsh_Right2, nullptr,
         [](TableFixture& f, drag& c) {
             expect_near(c.position(), f.table.get_Pakhsh_Right_Position1());
             EXPECT_EQ(f.card(1).animation_State, S::pakhsh_Right_Child2);
             EXPECT_EQ(f.count(audio_fx::deal), 1);
         }},
        {"group reaches the right point", S::pakhsh_Right2, deck, S::none, "pakhsh_Right_Residam",
         [](TableFixture& f, drag& c) { expect_near(c.position(), f.table.get_Pakhsh_Right_Position2()); }},
        {"group fetches a card", S::pakhsh_Left, deck, S::none, "pakhsh_Left_Residam",
         [](TableFixture& f, drag& c) { expect_near(c.position(), f.table.get_Pakhsh_Left_Position()); }},
        {"group thrown", S::pakhsh_Up, deck, S::none, nullptr,
         [](TableFixture&, drag& c) {
             expect_near(c.position(), geometry::pakhsh_Up_Position[hamal]);
             EXPECT_EQ(c.collision_State, card_Collision_State::pakhsh_Partab);
             EXPECT_FALSE(c.kinematic());
         }},
        {"cards leave for their seat", S::pakhsh_End_Be_Samte_User,
         [](TableFixture&, drag& c) { c.pakhsh_End_User_Target = 2; }, S::none, nullptr,
         [](TableFixture&, drag& c) { expect_near(c.position(), geometry::pakhsh_End_Be_Samte_User_Position[2]); }},
        {"card gathers on the deck", S::cardha_Be_Samte_Hamal_PosRot,
         [](TableFixture&, drag& c) { c.forward_Pos = geometry::hamal_Dast_Position[hamal]; }, S::none, nullptr,
         [](TableFixture&, drag& c) {
             expect_near(c.position(), geometry::hamal_Dast_Position[hamal]);
             EXPECT_LE(engine::angle_between(c.rotation(), rotation_from_euler(geometry::hamal_Dast_Rotition_Pakhsh[hamal])),
                       0.05f);
         }},
        {"52nd card back on the deck", S::cardha_Be_Samte_Hamal_PosRot2,
         then([](TableFixture&, drag& c) { c.forward_Pos = geometry::hamal_Dast_Position[hamal]; }, counter(51)),
         S::none, "cope_9_bazgasht_dast_dealer", [](TableFixture& f, drag&) { EXPECT_EQ(f.table.cope_Counter, 52); }},
        {"fifth card rises, then to its slot", S::chidan1,
         [](TableFixture& f, drag& c) {
             // With five cards in the hand the risen card goes straight on to its slot; with nine,
             // in the next case, it steps aside first.
             f.table.dast_Man[0] = {0, 1, 2, 3, 4};
             c.forward_Pos = {0, 12, -20};
         },
         S::chidan2, nullptr, [](TableFixture&, drag& c) { EXPECT_EQ(c.layer(), engine::Layer::hand); }},
        {"ninth card rises, then steps aside", S::chidan1,
         [](TableFixture& f, drag& c) {
             f.table.dast_Man[0] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
             c.forward_Pos = {24, 6, -17};
         },
         S::chidan1_1, nullptr,
         [](TableFixture&, drag& c) {
             // The target has moved on for the next state: from (24, 6, -17) to (6.5, 11.25,
             // -21.7).
             expect_near(c.forward_Pos, QVector3D(24 - 17.5f, 6 + 5.25f, -17 - 4.7f));
             // Only the rise is done at this point: y and z have reached 11.25 and -21.7, while x
             // is still 24. The sideways part is left to the step-aside state.
             expect_near(c.position(), QVector3D(24, 6 + 5.25f, -17 - 4.7f));
         }},
        {"step aside", S::chidan1_1, [](TableFixture&, drag& c) { c.forward_Pos = {5, 10, -22}; }, S::chidan2, nullptr,
         [](TableFixture&, drag& c) { expect_near(c.position(), {5, 10, -22}); }},
        {"into its slot", S::chidan2,
         [](TableFixture&, drag& c) {
             c.chidan_Position_Index = c.chidan_Rotation_Index = 3;
             c.set_pose({0, 15, -10}, {70, 0, 0});
         },
         S::none, nullptr,
         [](TableFixture&, drag& c) {
             expect_near(c.position(), geometry::chidan_Position[3]);
             EXPECT_LE(engine::angle_between(c.rotation(), rotation_from_euler(geometry::chidan_Rotation(3))), 0.5f);
         }},
        {"back to the hand, fast", S::bargasht_be_dast,
         [](TableFixture&, drag& c) {
             // This row ends with a limit of 30 frames, one second, so a return at a slow pace
             // fails even if it would arrive in the end.
             c.chidan_Position_Index = c.chidan_Rotation_Index = 7;
             c.set_pose({0, 15, -10}, {70, 0, 0});
         },
         S::none, nullptr, [](TableFixture&, drag& c) { expect_near(c.position(), geometry::chidan_Position[7]); }, 30},
        {"fan-out turn, yaw rising", S::cope_Baz,
         then(deck, then(counter(51),
                         [](TableFixture&, drag& c) {
                             // Both values here are worked out from the pose the deck setup gives,
                             // so that setup has to run first.
                             c.point = c.position() + QVector3D(-1, 0, 6);
                             // Wrapped into one turn: a yaw of 350 would give a target of 21, not
                             // 381.
                             c.cope_Y = engine::repeat(c.transform().euler_angles().y() + 31, 360);
                         })),
         S::none, "cope_Forward_4Of10",
         [](TableFixture&, drag& c) {
             // Compared as the shortest way round, so 359.98 against 0.01 counts as 0.03 apart and
             // not as almost a full turn.
             EXPECT_LE(std::abs(engine::delta_angle(c.transform().euler_angles().y(), c.cope_Y)), 0.05f);
         }},
        {"fan-out turn, yaw falling through 0", S::cope_Baz,
         then(deck, [](TableFixture&, drag& c) {
             c.point = c.position() + QVector3D(-1, 0, 6);
             // The counter is not set in this case, so the turn ends without calling a step,
             // unlike the case above where 51 cards were already in.
             c.cope_Y = engine::repeat(c.transform().euler_angles().y() - 95, 360);
         }),
         S::none, nullptr,
         [](TableFixture&, drag& c) {
             EXPECT_LE(std::abs(engine::delta_angle(c.transform().euler_angles().y(), c.cope_Y)), 0.05f);
         }},
        {"spread deck in place for the cutter", S::cope_Forward,
         then(counter(51),
              [](TableFixture& f, drag& c) {
                  f.core().me_state = user_Me_state::player;
                  // Starts true so that the check can show the last card's arrival clearing it.
                  f.core().game_play_in_use = true;
                  f.table.userTurn = 0;
                  f.table.set_hakem(2);
                  c.forward_Pos = {3, 9, 2};
              }),
         S::none, nullptr,
         [](TableFixture& f, drag& c) {
             EXPECT_EQ(c.state, card_Status::cope);
             EXPECT_TRUE(c.collider());
             EXPECT_FALSE(f.core().game_play_in_use);
         }},
        {"deck turned for the cut", S::cope_Left, then(deck, counter(51)), S::none, "cope_3_Of_10_Baz_Shavand",
         [](TableFixture&, drag& c) {
             EXPECT_LE(engine::angle_between(c.rotation(), rotation_from_euler(geometry::cope_Left_Rotation[hamal])), 0.05f);
         }},
        {"packet down and right", S::cope_DownRight,
         [](TableFixture& f, drag& c) {
             // Indices 45 to 51 make seven cards. With six already counted, this arrival completes
             // the packet and the next step is due.
             f.table.cope_Index_Touch = 45;
             f.table.cope_Counter = 6;
             c.forward_Pos = {7, 8, -15};
         },
         S::none, "cope_UpLeft_6Of10", nullptr},
        {"packet up and left", S::cope_UpLeft,
         [](TableFixture& f, drag& c) {
             // A packet of one card, the last index, so this single arrival is enough to call the
             // next step.
             f.table.cope_Index_Touch = 51;
             c.forward_Pos = {7, 14, -12};
         },
         S::none, "cope_DownLeft_7Of10", nullptr},
        {"packet down and left", S::cope_DownLeft,
         [](TableFixture& f, drag& c) {
             f.table.cope_Index_Touch = 51;
             c.forward_Pos = {-7, 13, -3};
         },
         S::none, "cope_jay_Avalie_8Of10", nullptr},
        {"picked up from the left", S::card_Drag_Left_Get,
         then(in_hand(4), [](TableFixture&, drag& c) { c.offset = c.position() + QVector3D(-1, 1, 0); }), S::none,
         nullptr,
         [](TableFixture&, drag& c) {
             EXPECT_EQ(c.drag_State, card_Drag_State::top_Left);
             // The card has been rolled about half a turn; the check allows 10 degrees either side
             // of 180.
             EXPECT_GE(c.transform().euler_angles().z(), 170);
             EXPECT_LE(c.transform().euler_angles().z(), 190);
         }},
        {"picked up from the right", S::card_Drag_Right_Get,
         then(in_hand(9), [](TableFixture&, drag& c) { c.offset = c.position() + QVector3D(1, 1, 0); }), S::none,
         nullptr, [](TableFixture&, drag& c) { EXPECT_EQ(c.drag_State, card_Drag_State::top_Right); }},
        {"own card thrown down", S::card_Dast_Drag_Partab,
         [](TableFixture&, drag& c) {
             // This start gives the velocity checked below: a fall of 15 at 120 takes 0.125 s, and
             // 112 * 0.125 = 14 carries the card from z -13 to z 1.
             c.set_pose({0, 15, -13}, {72, 0, 0});
             c.forward_Rot = rotation_from_euler(90, 0, 4);
             c.state = card_Status::play;
         },
         S::none, nullptr,
         [](TableFixture&, drag& c) {
             EXPECT_FALSE(c.kinematic());
             EXPECT_EQ(c.collision_State, card_Collision_State::partab_Zamin);
             // Down at 120, and along the table so as to land in the trick's place: 14 units in 15/120 s.
             EXPECT_EQ(c.body().velocity(), QVector3D(0, -120, 112));
             EXPECT_EQ(c.state, card_Status::lock_);
         }},
        {"a turn already done completes on the first frame", S::card_Dast_Drag_Partab,
         [](TableFixture&, drag& c) {
             // Start and target rotation are the same, so there is nothing left to turn. The limit
             // of one frame at the end of the row catches a state that waits for movement before
             // it completes.
             c.set_pose({0, 15, -13}, {90, 0, 0});
             c.forward_Rot = c.rotation();
         },
         S::none, nullptr, nullptr, 1},
        {"trick card slides onto the stack", S::card_Zamin_Jame,
         [](TableFixture&, drag& c) {
             c.set_pose({2, 1, 4}, {90, 0, 10});
             c.forward_Pos = {-3, 1.1f, 6};
             c.forward_Rot = rotation_from_euler(90, 0, 40);
         },
         S::none, nullptr, [](TableFixture&, drag& c) { expect_near(c.position(), {-3, 1.1f, 6}); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new fixture for each case, so counters, sounds and card states left by one row cannot
        // help or spoil the next.
        TableFixture f;
        Steps steps;
        steps.watch(f.table);
        f.table.hamal = hamal;
        drag& c = f.card(0);
        c.set_active(true);
        if (k.setup) k.setup(f, c);
        // Comes after setup, so the pose and targets are in place before the state starts.
        c.Animation_state_set(k.start);
        int frames = 0;
        // Stops on the first frame that leaves the starting state, before a following state has
        // had a tick of its own. The checks therefore see the moment of arrival.
        while (c.animation_State == k.start && frames < k.max_frames) {
            f.loop.tick(1.0 / 30);
            ++frames;
        }
        // A case that runs out of frames fails here, because the card is still in its starting
        // state.
        EXPECT_EQ(c.animation_State, k.after) << "after " << frames << " frames";
        if (k.step)
            EXPECT_EQ(steps.called, std::vector<std::string>{k.step});
        else
            EXPECT_TRUE(steps.called.empty());
        if (k.check) k.check(f, c);
        expect_euler_in_range(c);
    }
}

// The face looks along the card's local -z. Its y part above 0.99 after rotation means the card
// lies within about 8 degrees of flat, face up.
TEST(Motion, ThrownCardLandsOnTheClothWithOneLandingSound) {
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        TableFixture f;
        f.table.hokm = 1;
        f.table.card_game_other(44, seat, 30);
        drag& c = f.card(30);
        EXPECT_TRUE(c.shown());
        f.run(3);
        EXPECT_EQ(f.count(audio_fx::partap), 1);
        EXPECT_EQ(c.collision_State, card_Collision_State::none);
        // The position is the card's centre, so a card flat on the cloth at height 0 sits half its
        // thickness above it.
        EXPECT_NEAR(c.position().y(), geometry::card_size.z() / 2, 0.02f);
        // Face up, somewhere in the middle of the table.
        EXPECT_GT(c.rotation().rotatedVector({0, 0, -1}).y(), 0.99f);
        EXPECT_LT(std::abs(c.position().x()), 16.0f);
        EXPECT_GT(c.position().z(), -10.0f);
        EXPECT_LT(c.position().z(), 26.0f);
        EXPECT_LT(c.body().velocity().length(), 0.5f);
        expect_euler_in_range(c);
        // Running on after the card has come to rest shows that lying on the cloth does not count
        // as another landing.
        f.run(3);
        EXPECT_EQ(f.count(audio_fx::partap), 1);
    }
}

// Plays a full trick with the local user's card in it, gathers it and checks the resting pile. The
// pile checks are loose, within 1 unit across the table, because the cards come from thrown
// positions that are not exact.
TEST(Motion, TrickGathersOnTheWinnersPileAndFreezes) {
    TableFixture f;
    Steps steps;
    steps.watch(f.table);
    f.core().me_state = user_Me_state::player;
    f.table.hokm = 1;
    // The local user's card (object 3) and three thrown for the others (objects 20 to 22).
    f.table.card_game_other(44, 0, 3);
    f.table.card_last_use_me_khkh = {3, 2, 14, 0};
    const int seats[3] = {1, 2, 3};
    for (int k = 0; k < 3; ++k) f.table.card_game_other(40 + k, seats[k], 20 + k);
    f.table.cardTurn = 22;
    // Gives the thrown cards time to land before they are gathered.
    f.run(2);
    f.table.trick_1 = 1;
    f.table.card_Zamin_Jame1(1);
    f.run(12);
    EXPECT_EQ(steps.called, std::vector<std::string>{"trick_gathered"});
    // The gathering sound may play more than once for a trick, but the pile sound on the next line
    // must play exactly once.
    EXPECT_GE(f.count(audio_fx::table_jame), 1);
    EXPECT_EQ(f.count(audio_fx::barandeh_jaygah), 1);
    for (int o : {3, 20, 21, 22}) {
        const drag& c = f.card(o);
        EXPECT_NEAR(c.position().x(), geometry::pile_13(1).x(), 1.0f);
        EXPECT_NEAR(c.position().z(), geometry::pile_13(1).z(), 1.0f);
        EXPECT_LT(c.position().y(), 0.5f);
        // Kinematic again, so physics no longer moves the gathered cards and later throws cannot
        // push the pile apart.
        EXPECT_TRUE(c.kinematic());
        EXPECT_EQ(c.animation_State, S::none);
        // Face down.
        EXPECT_LT(c.rotation().rotatedVector({0, 0, -1}).y(), -0.99f);
    }
}

}  // namespace
}  // namespace kestrelo
