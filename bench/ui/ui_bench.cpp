// Frame cost of UI pointer events: a screen of buttons under a canvas, with a finger that
// moves (several events a frame, as a drag on a phone sends) and taps.
#include <benchmark/benchmark.h>

#include "engine/testing/sim.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

void BM_PointerEventsOverAButtonGrid(benchmark::State& state) {
  const int eventsPerFrame = int(state.range(0));
  Sim sim;
  Object* canvasObject = sim.world().createObject("Canvas");
  canvasObject->addComponent<ui::Canvas>();
  ui::rectOf(*canvasObject);
  int clicks = 0;
  // 20 x 10 buttons, each with a label: 400 raycast targets.
  for (int row = 0; row < 20; ++row)
    for (int col = 0; col < 10; ++col) {
      Object* b = sim.world().createObject("Button", &canvasObject->transform());
      ui::RectTransform* rt = ui::rectOf(*b);
      rt->setSizeDelta({100, 90});
      rt->setAnchoredPosition({-450.0f + col * 100, -855.0f + row * 90});
      b->addComponent<ui::Image>();
      b->addComponent<ui::Button>()->onClick.add([&clicks] { ++clicks; });
      Object* label = sim.world().createObject("Label", &b->transform());
      ui::rectOf(*label)->setSizeDelta({80, 40});
      label->addComponent<ui::Image>();
    }
  sim.frame();
  int frame = 0;
  for (auto _ : state) {
    for (int i = 0; i < eventsPerFrame; ++i)
      sim.move(sim.point(0.1f + 0.08f * float((frame + i) % 10), 0.5f));
    if (frame % 10 == 0) sim.down(sim.point(0.5f, 0.5f));
    if (frame % 10 == 5) sim.up(sim.point(0.5f, 0.5f));
    sim.frame();
    ++frame;
  }
  benchmark::DoNotOptimize(clicks);
  state.SetItemsProcessed(state.iterations() * eventsPerFrame);
}
BENCHMARK(BM_PointerEventsOverAButtonGrid)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
