// Frame cost of the core: 10,000 to 80,000 objects, each with a component that does nothing
// (the cost of the frame's passes over components alone), a frame step, or a frame step and a
// routine that waits one frame at a time. The cost per object should stay about flat as the
// count grows. Then routines waiting on time: a frame touches only those due in it.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

class Idle : public Component {
 public:
  int value = 0;
};

class Stepper : public Component {
 public:
  void update() override {
    Vec3 p = transform().localPosition();
    p.x += 0.5f * time().deltaTime();
    transform().setLocalPosition(p);
  }
};

class Spinner : public Component {
 public:
  int ticks = 0;
  void start() override { startRoutine(tick()); }
  void update() override {
    Vec3 p = transform().localPosition();
    p.x += 0.5f * time().deltaTime();
    transform().setLocalPosition(p);
  }
  Routine tick() {
    for (;;) {
      ++ticks;
      co_await wait::nextFrame();
    }
  }
};

enum Kind { kIdle, kStep, kStepAndRoutine };

void BM_FrameObjects(benchmark::State& state) {
  const int count = int(state.range(0));
  const Kind kind = Kind(state.range(1));
  Sim sim;
  for (int i = 0; i < count; ++i) {
    Object* o = sim.world().createObject("Spinner");
    o->transform().setPosition({float(i % 100), float(i / 100), 0});
    if (kind == kIdle) o->addComponent<Idle>();
    if (kind == kStep) o->addComponent<Stepper>();
    if (kind == kStepAndRoutine) o->addComponent<Spinner>();
  }
  sim.runFrames(3);
  for (auto _ : state) sim.frame();
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["ns_per_object"] =
      benchmark::Counter(double(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameObjects)
    ->ArgNames({"objects", "kind"})
    ->ArgsProduct({{10000, 20000, 40000, 80000}, {kIdle, kStep, kStepAndRoutine}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// 10,000 routines on one object, each waiting 1 s at a time. Kind 0: all started together and
// measured within the second (none due: the frame's cost of routines that wait); kind 1: their
// starts spread over a second, so about 1/60 of them wake each frame.
class Waiter : public Component {
 public:
  int wakes = 0;
  Routine everySecond(float first) {
    co_await wait::seconds(first);
    for (;;) {
      ++wakes;
      co_await wait::seconds(1);
    }
  }
};

void BM_TimedWaits(benchmark::State& state) {
  const int count = int(state.range(0));
  const bool spread = state.range(1) != 0;
  Sim sim;
  auto* waiter = sim.world().createObject("Waiter")->addComponent<Waiter>();
  for (int i = 0; i < count; ++i)
    waiter->startRoutine(waiter->everySecond(spread ? float(i) / float(count) : 1e6f));
  sim.runFrames(3);
  for (auto _ : state) sim.frame();
  benchmark::DoNotOptimize(waiter->wakes);
}
BENCHMARK(BM_TimedWaits)
    ->ArgNames({"routines", "spread"})
    ->ArgsProduct({{10000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// 1,000 to 10,000 objects moved in physics steps, each with a child; drawn interpolated (1) or
// not (0). The frame draws nothing: what is timed is the world's work for the drawing.
class StepMover : public Component {
 public:
  void fixedUpdate() override {
    transform().translate({0.5f * time().deltaTime(), 0, 0}, Transform::Space::World);
  }
};

void BM_InterpolatedObjects(benchmark::State& state) {
  const int count = int(state.range(0));
  Sim sim;
  for (int i = 0; i < count; ++i) {
    Object* o = sim.world().createObject("Mover");
    o->transform().setPosition({float(i % 100), float(i / 100), 0});
    o->addComponent<StepMover>();
    sim.world().createObject("Child", &o->transform());
    if (state.range(1)) o->transform().setInterpolated(true);
  }
  sim.world().onDraw = [] {};
  sim.runFrames(3);
  for (auto _ : state) sim.frame();
}
BENCHMARK(BM_InterpolatedObjects)
    ->ArgNames({"objects", "interpolated"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_CreateAndDestroy(benchmark::State& state) {
  Sim sim;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) sim.world().createObject("Temp")->addComponent<Spinner>();
    for (Object* o : sim.world().roots()) sim.world().destroy(o);
    sim.frame();
  }
}
BENCHMARK(BM_CreateAndDestroy)->Unit(benchmark::kMicrosecond);

}  // namespace
