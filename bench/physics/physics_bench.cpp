// One physics step of crowded worlds, as the frame loop runs it (transform sync, solve, write
// back, contact callbacks).
//
// 2D: 500 dynamic circles dropping onto 500 static ledges. 3D: 300 dynamic spheres dropping
// onto a floor. Every 50 steps the bodies are put back at their start (untimed), so the
// measured steps mix falling, landing and resting bodies that are all awake.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics3d/physics3d.h"
#include "engine/testing/sim.h"

namespace {

using namespace engine;

// Counts contacts the way a game component would hear them.
class Listener : public Component {
 public:
  int enters = 0;
  void onCollisionEnter2D(const Collision&) override { ++enters; }
  void onCollisionEnter(const Collision&) override { ++enters; }
};

template <class Body>
void putBack(std::vector<Object*>& objects, std::vector<Vec3>& starts) {
  for (size_t i = 0; i < objects.size(); ++i) {
    objects[i]->transform().setPosition(starts[i]);
    objects[i]->getComponent<Body>()->setVelocity({});
  }
}

void BM_Physics2DStep_500Dynamic_500Static(benchmark::State& state) {
  Sim sim;
  std::vector<Object*> balls;
  std::vector<Vec3> starts;
  for (int i = 0; i < 500; ++i) {
    float x = float(i % 25) * 1.5f, y = float(i / 25) * 3.0f;
    Object* ledge = sim.world().createObject("Ledge");
    ledge->transform().setPosition({x, y, 0});
    ledge->addComponent<BoxCollider2D>()->setSize({1, 0.2f});
    Object* ball = sim.world().createObject("Ball");
    ball->transform().setPosition({x, y + 1.5f, 0});
    ball->addComponent<Rigidbody2D>();
    ball->addComponent<CircleCollider2D>()->setRadius(0.25f);
    ball->addComponent<Listener>();
    balls.push_back(ball);
    starts.push_back(ball->transform().position());
  }
  int steps = 0;
  for (auto _ : state) {
    if (++steps % 50 == 0) {
      state.PauseTiming();
      putBack<Rigidbody2D>(balls, starts);
      state.ResumeTiming();
    }
    sim.world().step(0.02f);  // one frame, one physics step
  }
  state.counters["bodies"] = 1000;
}
BENCHMARK(BM_Physics2DStep_500Dynamic_500Static)->Unit(benchmark::kMicrosecond);

void BM_Physics3DStep_300SpheresOnFloor(benchmark::State& state) {
  Sim sim;
  Object* floor = sim.world().createObject("Floor");
  floor->transform().setPosition({0, -0.5f, 0});
  floor->addComponent<BoxCollider>()->setSize({60, 1, 60});
  std::vector<Object*> spheres;
  std::vector<Vec3> starts;
  for (int i = 0; i < 300; ++i) {
    Object* s = sim.world().createObject("Sphere");
    s->transform().setPosition({float(i % 20) * 1.2f - 12, 1.5f, float(i / 20) * 1.2f - 9});
    s->addComponent<Rigidbody>();
    s->addComponent<SphereCollider>();
    s->addComponent<Listener>();
    spheres.push_back(s);
    starts.push_back(s->transform().position());
  }
  int steps = 0;
  for (auto _ : state) {
    if (++steps % 50 == 0) {
      state.PauseTiming();
      putBack<Rigidbody>(spheres, starts);
      state.ResumeTiming();
    }
    sim.world().step(0.02f);
  }
  state.counters["bodies"] = 301;
}
BENCHMARK(BM_Physics3DStep_300SpheresOnFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
