// Frame cost of many running tweens (transform and value tweens) and of busy particle systems,
// measured as whole simulated frames.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/anim/particles.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/testing/sim.h"
#include "engine/tween/tween.h"

using namespace engine;

namespace {

// One frame of a world with `n` objects, each moved by an endless ping-pong tween.
void BM_FrameWithTransformTweens(benchmark::State& state) {
  Sim sim;
  const int n = int(state.range(0));
  for (int i = 0; i < n; ++i) {
    Object* o = sim.world().createObject("Tweened");
    tween::localMove(o, {float(i % 7), 1, 0}, 1.0f + float(i % 5) * 0.1f)
        .setLoops(-1, LoopType::Yoyo)
        .setEase(Ease::InOutSine);
  }
  sim.frame();
  for (auto _ : state) sim.frame();
  state.counters["tweens"] = tween::activeCount();
}
BENCHMARK(BM_FrameWithTransformTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same through getter/setter callbacks (colours and alphas of sprites and UI).
void BM_FrameWithValueTweens(benchmark::State& state) {
  Sim sim;
  const int n = int(state.range(0));
  std::vector<Color> colours(size_t(n), Color::white());
  Object* owner = sim.world().createObject("Owner");
  for (int i = 0; i < n; ++i) {
    Color* c = &colours[size_t(i)];
    tween::color(
        owner, [c] { return *c; }, [c](Color v) { *c = v; }, Color(1, 0, 0, 0), 0.8f)
        .setLoops(-1, LoopType::Yoyo);
  }
  sim.frame();
  for (auto _ : state) sim.frame();
  state.counters["tweens"] = tween::activeCount();
}
BENCHMARK(BM_FrameWithValueTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Ten looping emitters kept near 1000 live particles each.
void BM_FrameWithParticles(benchmark::State& state) {
  Sim sim;
  std::vector<ParticleSystem*> systems;
  for (int i = 0; i < 10; ++i) {
    auto* ps = sim.world().createObject("Emitter")->addComponent<ParticleSystem>();
    ps->startLifetime = {1.5f, 2.5f};
    ps->emission.rateOverTime = 500;
    ps->gravityModifier = 0.5f;
    ps->colorOverLifetime.keys = {{0, Color::white()}, {1, Color(1, 1, 1, 0)}};
    ps->sizeOverLifetime = Curve::linear(0, 1, 1, 0);
    systems.push_back(ps);
  }
  sim.runSeconds(3);
  for (auto _ : state) sim.frame();
  int alive = 0;
  for (ParticleSystem* ps : systems) alive += ps->particleCount();
  state.counters["particles"] = alive;
}
BENCHMARK(BM_FrameWithParticles)->Unit(benchmark::kMicrosecond);

// The same world with no tweens: what the frame costs without them.
void BM_FrameWithoutTweens(benchmark::State& state) {
  Sim sim;
  for (int i = 0; i < int(state.range(0)); ++i) sim.world().createObject("Still");
  sim.frame();
  for (auto _ : state) sim.frame();
}
BENCHMARK(BM_FrameWithoutTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
