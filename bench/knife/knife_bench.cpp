// Ten minutes of "1.Game" played by the autoplayer on the simulated clock (36,000 frames at
// 60 fps, restarts included): the frame-time counters of bench/support/frame_times.h (the cost
// stays flat over the run), the objects alive at the end and how far the autoplayer got. The
// wheel with 0 to 30 knives stuck in it (the cost of a frame should grow no more than linearly
// with them: the cost each knife adds is reported).
// Run with the assets built: PLAYBOX_ASSETS=<build>/assets.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/support/frame_times.h"

#include "engine/core/world.h"
#include "engine/testing/sim.h"
#include "knife/autoplayer.h"
#include "knife/game2_manager.h"
#include "knife/knife.h"
#include "knife/scenes/knife_scenes.h"
#include "knife/wheel.h"

namespace {

void BM_TenMinutesOfAutoplay(benchmark::State& state) {
  constexpr int kFrames = 60 * 60 * 10;
  constexpr int kMinute = 60 * 60;
  for (auto _ : state) {
    playbox::registerKnifeScenes();
    engine::Sim sim;
    engine::application::setAutoplay(true);
    sim.loadScene("1.Game");
    playbox::bench::FrameTimes times(kFrames);
    int bestLevel = 0;
    int games = 1;
    int lastScore = 0;
    for (int i = 0; i < kFrames; ++i) {
      times.time([&] { sim.frame(); });
      bestLevel = std::max(bestLevel, knife::Game2Manager::Stage());
      if (knife::Game2Manager::score() < lastScore) ++games;  // a restart
      lastScore = knife::Game2Manager::score();
    }
    engine::application::setAutoplay(false);
    times.report(state, kMinute);
    state.counters["objects_at_end"] = double(sim.world().objectCount());
    state.counters["best_level"] = bestLevel;
    state.counters["games"] = games;
  }
}
BENCHMARK(BM_TenMinutesOfAutoplay)->Iterations(1)->Unit(benchmark::kSecond);

// A wheel turning through its programme with `knives` stuck evenly round it, nobody throwing.
// Returns false when the scene has no wheel.
bool ringOfKnives(engine::Sim& sim, int knives) {
  playbox::registerKnifeScenes();
  sim.loadScene("1.Game");
  sim.runFrames(5);
  knife::Circle* wheel = sim.world().findObjectOfType<knife::Circle>();
  if (!wheel) return false;
  // Every layout the wheel may pick gets the same ring of knives, so it spawns them whichever
  // it chose.
  knife::LevelVariation ring;
  ring.applePosibility = 0;
  for (int i = 0; i < knives; ++i) ring.KnifeAngles.push_back(360.0f * float(i) / float(knives));
  for (knife::LevelVariation& layout : wheel->RandomLevels) layout = ring;
  for (knife::Knife* k : sim.world().findObjectsOfType<knife::Knife>())
    if (k->isHitted) k->object().setActive(false);  // the layout's own stuck knives go
  wheel->SpawnKnife();
  sim.runFrames(30);
  return true;
}

// The median frame with N knives stuck and with none (five rounds of 1,200 frames of each, in
// turn, so a change in the machine's load falls on both), and what each knife adds:
// `per_knife_us` stays the same from 10 to 30 knives when the cost grows linearly with them.
void BM_FrameWithStuckKnives(benchmark::State& state) {
  const int knives = int(state.range(0));
  constexpr int kRounds = 5, kFrames = 1200;
  for (auto _ : state) {
    playbox::bench::FrameTimes empty(kRounds * kFrames), full(kRounds * kFrames);
    int stuck = 0;
    size_t objects = 0;
    for (int round = 0; round < kRounds; ++round) {
      for (bool withKnives : {false, true}) {
        const int n = withKnives ? knives : 0;
        engine::Sim sim;
        if (!ringOfKnives(sim, n)) {
          state.SkipWithError("no wheel in 1.Game");
          return;
        }
        playbox::bench::FrameTimes& times = withKnives ? full : empty;
        for (int i = 0; i < kFrames; ++i) times.time([&] { sim.frame(); });
        if (withKnives && round == 0) {
          for (knife::Knife* k : sim.world().findObjectsOfType<knife::Knife>())
            stuck += k->isHitted;
          objects = sim.world().objectCount();
        }
      }
    }
    const double emptyUs = empty.median() * 1000.0, fullUs = full.median() * 1000.0;
    state.counters["frame_us"] = fullUs;
    state.counters["empty_wheel_us"] = emptyUs;
    if (knives > 0) state.counters["per_knife_us"] = (fullUs - emptyUs) / knives;
    state.counters["stuck_knives"] = stuck;
    state.counters["objects"] = double(objects);
  }
}
BENCHMARK(BM_FrameWithStuckKnives)
    ->Arg(0)
    ->Arg(10)
    ->Arg(20)
    ->Arg(30)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
