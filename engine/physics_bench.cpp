// Cost of one physics step with the whole deck in play: 52 card-sized boxes thrown onto the cloth,
// measured while they fly, collide and settle.
#include <benchmark/benchmark.h>

#include <deque>

#include "physics.h"

namespace {

void BM_DeckFallingOntoCloth(benchmark::State& state) {
    using namespace engine;
    const int steps_per_run = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Physics physics;
        Transform cloth({0, -1, 0});
        physics.add_box(cloth, {.size = {120, 2, 120}, .mass = 0, .layer = Layer::table});
        std::deque<Transform> cards;
        for (int i = 0; i < 52; ++i) {
            cards.emplace_back(QVector3D(-6.0f + (i % 13), 10 + 0.03f * i, -6.0f + 3.0f * (i / 13)),
                               rotation_from_euler(0, 7.0f * i, 0));
            Body& b = physics.add_box(cards.back(), {.size = {4.4f, 0.02f, 6.2f}, .mass = 0.01f, .layer = Layer::cards});
            b.set_velocity({0, -40, 0});
        }
        state.ResumeTiming();
        for (int s = 0; s < steps_per_run; ++s) physics.step();
        benchmark::DoNotOptimize(cards.front().position());
    }
    state.SetItemsProcessed(state.iterations() * steps_per_run);
    // Seconds per step (printed with an SI prefix).
    state.counters["per_step"] = benchmark::Counter(static_cast<double>(state.iterations() * steps_per_run),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeckFallingOntoCloth)->Arg(250)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
