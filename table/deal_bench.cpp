// Cost of one table frame (dispatch, physics, card motion, routines, the poses handed to the view)
// while the deal moves cards, against the same table with every card still.
#include <benchmark/benchmark.h>

#include "geometry.h"
#include "table_fixture.h"

namespace kestrelo {
namespace {

using S = card_Animation_State;
constexpr double frame = 1.0 / 30;

// A seated user's table before a game: the 52 cards lie still.
struct Table : testing::TableFixture {
    Table() {
        core().me_state = user_Me_state::player;
        core().players_Id = {"u_me", "u_b", "u_c", "u_d"};
        table.hamal = 0;
        table.set_hakem(1);
        for (int i = 0; i < 52; ++i) table.cardIndex[static_cast<std::size_t>(i)] = i;
        table.card_Set_Position_Rotation_Hamal_Card_CardIndex();
    }
    // All 52 cards on their way from around the table to the dealer's deck, turning as they go.
    void gather() {
        for (int k = 0; k < 52; ++k) {
            drag& c = card(k);
            c.set_pose({-30.0f + 5.0f * static_cast<float>(k % 13), 1, -10.0f + 12.0f * static_cast<float>(k / 13)},
                       {90, 7.0f * static_cast<float>(k), 0});
            c.forward_Pos = geometry::hamal_Dast_Position[0] - QVector3D(0, 0.03f * static_cast<float>(k), 0);
            c.Animation_state_set(S::cardha_Be_Samte_Hamal_PosRot);
        }
    }
    // The deal from the restacked deck, the game flow's resumes included.
    void deal() {
        table.routines().stop_all();
        table.hamal = 0;
        table.set_hakem(1);
        for (auto& list : table.dast_Man) list.clear();
        table.steps.cope_9_bazgasht_dast_dealer();
        core().game_play_in_use = true;
    }
};

void BM_TableFrame_Still(benchmark::State& state) {
    Table t;
    for (auto _ : state) t.loop.tick(frame);
}
BENCHMARK(BM_TableFrame_Still)->Unit(benchmark::kMicrosecond);

void BM_TableFrame_52CardsGathering(benchmark::State& state) {
    Table t;
    t.gather();
    for (auto _ : state) {
        t.loop.tick(frame);
        if (t.card(0).animation_State == S::none) {
            state.PauseTiming();
            t.gather();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_TableFrame_52CardsGathering)->Unit(benchmark::kMicrosecond);

void BM_TableFrame_Dealing(benchmark::State& state) {
    Table t;
    t.deal();
    int frames = 0;
    for (auto _ : state) {
        t.loop.tick(frame);
        if (!t.core().game_play_in_use && t.table.cardTurn == t.table.cardParent) {
            // The trump is known, or the faces are in: the deal goes on.
            t.core().game_play_in_use = true;
            t.table.steps.pakhsh_Right1(t.table.cardParent);
        }
        if (++frames == 30 * 40) {
            state.PauseTiming();
            t.deal();
            frames = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_TableFrame_Dealing)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrelo

BENCHMARK_MAIN();
