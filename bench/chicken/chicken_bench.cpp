// Ten minutes of "Chicken" on the simulated clock (36,000 frames at 60 fps) with a finger
// tapping twice a second somewhere on the yard: the frame-time counters of
// bench/support/frame_times.h (the cost stays flat: chicks leave once out of view, eggs hatch)
// and the most objects alive at once. Run with the assets built: PLAYBOX_ASSETS=<build>/assets.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/support/frame_times.h"

#include "chicken/scenes/chicken_scenes.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/testing/sim.h"

namespace {

void BM_TenMinutesOfTapping(benchmark::State& state) {
  constexpr int kFrames = 60 * 60 * 10;
  constexpr int kMinute = 60 * 60;
  constexpr int kTapEvery = 30;  // frames
  for (auto _ : state) {
    playbox::registerChickenScenes();
    engine::Sim sim;
    sim.loadScene("Chicken");
    engine::Random where(7);  // the finger's own generator: the scene's stays undisturbed
    playbox::bench::FrameTimes times(kFrames);
    size_t mostObjects = 0;
    engine::Vec2 finger;
    for (int i = 0; i < kFrames; ++i) {
      if (i % kTapEvery == 0) {
        finger = sim.point(where.range(0.05f, 0.95f), where.range(0.2f, 0.95f));
        sim.down(finger);
      } else if (i % kTapEvery == 2) {
        sim.up(finger);
      }
      times.time([&] { sim.frame(); });
      mostObjects = std::max(mostObjects, sim.world().objectCount());
    }
    times.report(state, kMinute);
    state.counters["most_objects"] = double(mostObjects);
    state.counters["objects_at_end"] = double(sim.world().objectCount());
  }
}
BENCHMARK(BM_TenMinutesOfTapping)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
