#include <gtest/gtest.h>

#include "core/core_fixture.h"
#include "core/mysocket.h"
#include "demo_table.h"
#include "hokm_main.h"
#include "table_scene.h"

namespace kestrelo {
namespace {

// The demonstration opens the table through the core's scene switch and plays the hand out: every
// card ends on a pile, the counters add up, and the deck gathers before the next dealer.
TEST(DemoTable, PlaysTheHandOutThroughTheRealTable) {
    testing::CoreFixture f;
    install_table_scene(f.scenes);
    f.core().init();
    demo_table::start(f.core());
    hokm__main* t = nullptr;
    int own_plays = 0;
    for (int frame = 0; frame < 30 * 120; ++frame) {
        f.loop.tick(1.0 / 30);
        if (!t && f.core().game_current_class) t = dynamic_cast<hokm__main*>(f.core().game_current_class);
        if (t && t->card_last_use_me_khkh[0] >= 0) ++own_plays;
    }
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->trick_0 + t->trick_1, 13);
    EXPECT_GT(own_plays, 0);
    for (const auto& list : t->dast_Man) EXPECT_TRUE(list.empty());
    EXPECT_EQ(t->dast_02 + t->dast_13, 4);
    for (drag* c : t->card) {
        EXPECT_EQ(c->animation_State, card_Animation_State::none);
        EXPECT_TRUE(c->shown());
    }
}

// The dealing demonstration runs the real choreography: an ace deal, the cut, the deal; the hand
// arrives sorted and fanned with its faces, and the next hand goes round with the next hakem.
TEST(DemoTable, DealsAGameFromTheAceDealToTheFannedHand) {
    testing::CoreFixture f;
    install_table_scene(f.scenes);
    f.core().init();
    demo_table::start_deal(f.core());
    hokm__main* t = nullptr;
    const auto fanned = [&] {
        if (!t) return false;
        for (int o = 0; o < 13; ++o) {
            const drag& c = *t->card[static_cast<std::size_t>(o)];
            if (c.layer() != engine::Layer::hand || c.animation_State != card_Animation_State::none) return false;
        }
        return t->dast_Man[0].size() + t->dast_Man[1].size() + t->dast_Man[2].size() + t->dast_Man[3].size() == 13;
    };
    int hakem_first = -1;
    double first_fan = -1;
    for (int frame = 0; frame < 30 * 120 && first_fan < 0; ++frame) {
        f.loop.tick(1.0 / 30);
        if (!t && f.core().game_current_class) t = dynamic_cast<hokm__main*>(f.core().game_current_class);
        if (t && hakem_first < 0 && t->card[0]->animation_State == card_Animation_State::cardha_Be_Samte_Hamal_PosRot)
            hakem_first = t->hakem();
        if (fanned() && !f.core().game_play_in_use) first_fan = f.loop.clock().time();
    }
    ASSERT_NE(t, nullptr);
    ASSERT_GT(first_fan, 0);
    EXPECT_EQ(hakem_first, 3);  // the eighth card, the ace, reached the seat before the dealer
    EXPECT_EQ(t->hand().size(), 13);
    for (int code : demo_table::deal_deck().hand) EXPECT_TRUE(t->hand().contains(code)) << code;
    // The next hand: the next hakem gets his deal.
    for (int frame = 0; frame < 30 * 40 && t->hakem() == hakem_first; ++frame) f.loop.tick(1.0 / 30);
    EXPECT_EQ(t->hakem(), (hakem_first + 1) % 4);
}

}  // namespace
}  // namespace kestrelo
