// Ten minutes of "chiji" played by the autoplayer on the simulated clock (36,000 frames at
// 60 fps, level reloads and restarts included): the frame-time counters of
// bench/support/frame_times.h, the most objects alive at once and at the end, and how far the
// autoplayer got. Run with the assets built: PLAYBOX_ASSETS=<build>/assets.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/support/frame_times.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/testing/sim.h"
#include "scenes/registry.h"

namespace {

void BM_TenMinutesOfAutoplay(benchmark::State& state) {
  constexpr int kFrames = 60 * 60 * 10;
  constexpr int kMinute = 60 * 60;
  for (auto _ : state) {
    playbox::registerAllScenes();
    engine::Sim sim;
    engine::application::setAutoplay(true);
    sim.loadScene("chiji");
    playbox::bench::FrameTimes times(kFrames);
    size_t mostObjects = 0;
    for (int i = 0; i < kFrames; ++i) {
      times.time([&] { sim.frame(); });
      mostObjects = std::max(mostObjects, sim.world().objectCount());
    }
    engine::application::setAutoplay(false);
    times.report(state, kMinute);
    state.counters["objects_at_end"] = double(sim.world().objectCount());
    state.counters["most_objects"] = double(mostObjects);
    state.counters["level_reached"] = engine::store().getInt("CurrentLevel", 1);
    state.counters["games"] = engine::store().getInt("NUMBER_OF_GAMES", 0);
    state.counters["best_score"] = engine::store().getInt("HIGHSCORE", 0);
  }
}
BENCHMARK(BM_TenMinutesOfAutoplay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
