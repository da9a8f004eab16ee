// Frame cost of the core: 10,000 objects, each with a frame step and a routine that waits one
// frame at a time.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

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

void BM_Frame10kObjects(benchmark::State& state) {
  Sim sim;
  for (int i = 0; i < 10000; ++i) {
    Object* o = sim.world().createObject("Spinner");
    o->transform().setPosition({float(i % 100), float(i / 100), 0});
    o->addComponent<Spinner>();
  }
  sim.runFrames(3);
  for (auto _ : state) sim.frame();
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Frame10kObjects)
    ->Unit(benchmark::kMillisecond)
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
