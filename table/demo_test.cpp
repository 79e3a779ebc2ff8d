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

}  // namespace
}  // namespace kestrelo
