// Renderer benchmarks in a real window (run under Xvfb: llvmpipe draws on the CPU, so the
// figures include the rasterising).
//
//   BM_BusyFrame   2,000 moving sprites, 200 world texts (20 changing each frame) and 50 lit
//                  turning meshes at 540 x 960: process CPU time per frame, heap allocations
//                  per steady frame, draw calls.
//   BM_Gallery10s  the gallery scene for 10 s of real time at 60 frames per second: CPU seconds
//                  used and the share of one core.
// The argument is the multisampling: 4 (the default of the window) and 0 for comparison.
//
//   DISPLAY=:55 SDL_AUDIODRIVER=dummy ./render_bench
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/gallery/gallery.h"
#include "engine/platform/sdl/window.h"
#include "engine/render/render.h"

// Every heap allocation of the process, to show what steady frames allocate.
namespace {
// Atomic because threads may allocate at the same moment. The total runs from process start, so
// only the difference between two readings means anything.
std::atomic<long> allocations{0};
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // new and delete both use malloc
// Replaces the global operator for the whole program. Plain new[] is counted too, because the
// library's default array form calls this one; direct calls to malloc are not.
void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
// The size is not needed: free finds the block by its pointer alone. Both forms must stay paired
// with the malloc in operator new.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace engine;

// User plus system time summed over all the threads of the process, so it can grow faster than the
// wall clock: two threads busy for one second add two seconds.
double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// This thread alone: the engine's own work plus what the GL driver does on the caller's
// thread, without the software rasteriser's worker threads.
double threadCpuSeconds() {
  timespec t{};
  // The clock belongs to the calling thread, so the two readings of a difference must be taken on
  // the same thread.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A DISPLAY that is set but empty counts as none.
bool haveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

// Moves every sprite a little each frame and rewrites some of the texts.
class BusyDriver : public Component {
 public:
  std::vector<Ref<Object>> sprites;
  std::vector<Ref<TextMesh>> counters;
  int frame = 0;
  void update() override {
    ++frame;
    const float t = time().time();
    for (size_t i = 0; i < sprites.size(); ++i)
      if (Object* o = sprites[i].get()) {
        Vec3 p = o->transform().position();
        // The index shifts the phase, so sprites move by different amounts in the same frame, each
        // by at most 0.01 units.
        p.x += 0.01f * std::sin(t + float(i));
        o->transform().setPosition(p);
      }
    // The number grows by one every frame, so no counter can keep its previous text: at frame 100
    // the counter at index 3 shows 121.
    for (size_t i = 0; i < counters.size(); ++i)
      if (TextMesh* c = counters[i].get()) c->setText(std::to_string(frame + int(i) * 7));
  }
};

class Turner : public Component {
 public:
  void update() override {
    transform().rotate({0, 45 * time().deltaTime(), 20 * time().deltaTime()});
  }
};

// Builds into the current world(), so setWorld must have run before the scene is loaded.
void buildBusyScene() {
  World& w = world();
  Object* cam = w.createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 0, -10});
  auto* camera = cam->addComponent<Camera>();
  camera->setOrthographic(true);
  camera->setOrthographicSize(9.6f);
  Object* sun = w.createObject("Light");
  sun->transform().setEulerAngles({42, 28, 0});
  sun->addComponent<Light>();

  auto* driver = w.createObject("Driver")->addComponent<BusyDriver>();
  // The fixed seed gives every run the same scene, which keeps figures comparable. One more or one
  // fewer draw shifts all the values after it. The braced lists below draw from left to right by
  // the rules of the language; plain function arguments would not promise that order.
  Random rng(7);
  const char* pictures[] = {"gallery_star", "gallery_gem", "circle", "gallery_spark"};
  for (int i = 0; i < 2000; ++i) {
    Object* o = w.createObject("Sprite");
    o->transform().setPosition({rng.range(-5.0f, 5.0f), rng.range(-9.0f, 9.0f), 0});
    const float s = rng.range(0.2f, 0.6f);
    o->transform().setLocalScale({s, s, 1});
    auto* sr = o->addComponent<SpriteRenderer>();
    sr->setPicture(picture(pictures[i % 4]));
    // Random orders mix the four pictures in the drawing sequence. The texts use 5, above this
    // whole range.
    sr->setSortingOrder(rng.range(0, 4));
    sr->setColor({rng.range(0.5f, 1.0f), rng.range(0.5f, 1.0f), 1, 1});
    driver->sprites.push_back(o);
  }
  for (int i = 0; i < 200; ++i) {
    Object* o = w.createObject("Text");
    o->transform().setPosition({rng.range(-4.5f, 4.5f), rng.range(-9.0f, 9.0f), -1});
    auto* t = o->addComponent<TextMesh>();
    t->setText(i % 2 ? "得分 " + std::to_string(i) : "关卡 " + std::to_string(i));
    t->setSize(0.3f);
    t->setAnchor(engine::text::Anchor::MiddleCenter);
    t->setSortingOrder(5);
    // The other 180 texts keep what they were given here, so a frame holds both changing and
    // unchanging text.
    if (i < 20) driver->counters.push_back(t);
  }
  const Mesh::Primitive shapes[] = {Mesh::Primitive::Cube, Mesh::Primitive::Sphere,
                                    Mesh::Primitive::Cylinder, Mesh::Primitive::Capsule};
  for (int i = 0; i < 50; ++i) {
    Object* o = w.createObject("Mesh");
    // Ten columns by five rows, the row coming from integer division: i = 37 is column 7, row 3,
    // at x = 2.5, y = 2.5.
    o->transform().setPosition({-4.5f + float(i % 10), -8 + 3.5f * float(i / 10), 2});
    o->transform().setLocalScale({0.6f, 0.6f, 0.6f});
    o->addComponent<MeshFilter>()->setSharedMesh(Mesh::primitive(shapes[i % 4]));
    o->addComponent<MeshRenderer>()->setSharedMaterial(
        Material::make({rng.range(0.3f, 1.0f), rng.range(0.3f, 1.0f), rng.range(0.3f, 1.0f), 1}));
    o->addComponent<Turner>();
  }
}

// Runs 360 frames in one iteration and takes differences over the last 300. The benchmark's own
// time also covers loading and warm-up, so the counters are the figures to read.
void BM_BusyFrame(benchmark::State& state) {
  if (!haveDisplay()) {
    state.SkipWithError("needs DISPLAY (run under Xvfb)");
    return;
  }
  registerScene({"BusyBench", 900, buildBusyScene});
  constexpr int kWarmup = 60, kFrames = 300;
  for (auto _ : state) {
    World w;
    setWorld(&w);
    w.loadSceneNow("BusyBench");
    w.time().setTargetFrameRate(1000);  // as fast as it goes
    platform::WindowedRunOptions o;
    o.fixedStep = true;
    o.maxFrames = kWarmup + kFrames;
    o.multisamples = int(state.range(0));
    int frame = 0;
    double cpuStart = 0, threadStart = 0;
    long allocStart = 0;
    auto wallStart = std::chrono::steady_clock::now();
    render::FrameStats last;
    o.afterFrame = [&](const render::FrameStats& s) {
      // The starting readings are taken once, after the 60th frame, so the costs of loading and of
      // the first frames stay out of the differences.
      if (++frame == kWarmup) {
        cpuStart = processCpuSeconds();
        threadStart = threadCpuSeconds();
        allocStart = allocations.load();
        wallStart = std::chrono::steady_clock::now();
      }
      last = s;
    };
    platform::runWindowed(w, o);
    const double cpu = processCpuSeconds() - cpuStart;
    const double thread = threadCpuSeconds() - threadStart;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // Dividing by kFrames is right only when the run reaches maxFrames.
    state.counters["cpu_ms_per_frame"] = cpu * 1000 / kFrames;
    state.counters["main_thread_ms_per_frame"] = thread * 1000 / kFrames;
    state.counters["wall_ms_per_frame"] = wall * 1000 / kFrames;
    state.counters["allocs_per_frame"] = double(allocations.load() - allocStart) / kFrames;
    // These four describe the last frame alone, not an average.
    state.counters["draw_calls"] = last.drawCalls;
    state.counters["sprites"] = last.sprites;
    state.counters["glyphs"] = last.glyphs;
    state.counters["meshes"] = last.meshes;
    // The world is about to be destroyed at the end of this scope, so the global pointer is
    // cleared first.
    setWorld(nullptr);
  }
}
// One iteration, since the body has its own frame loop; the library would otherwise choose a
// repeat count.
BENCHMARK(BM_BusyFrame)->Arg(4)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// Unlike the busy frame there is no warm-up: the readings enclose the whole of runWindowed, its
// start included.
void BM_Gallery10s(benchmark::State& state) {
  if (!haveDisplay()) {
    state.SkipWithError("needs DISPLAY (run under Xvfb)");
    return;
  }
  registerGalleryScene();
  for (auto _ : state) {
    World w;
    setWorld(&w);
    w.loadSceneNow("Gallery");
    // Started before the first reading and stopped after the last, so audio work during the run
    // counts in the process figures.
    audio::startDevice();
    platform::WindowedRunOptions o;
    o.maxSeconds = 10;
    o.multisamples = int(state.range(0));
    render::FrameStats last;
    int frames = 0;
    o.afterFrame = [&](const render::FrameStats& s) {
      last = s;
      ++frames;
    };
    const double cpuStart = processCpuSeconds(), threadStart = threadCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    platform::runWindowed(w, o);
    const double cpu = processCpuSeconds() - cpuStart;
    state.counters["main_thread_share_of_a_core"] =
        (threadCpuSeconds() - threadStart) /
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    audio::stopDevice();
    state.counters["cpu_seconds"] = cpu;
    state.counters["wall_seconds"] = wall;
    // Can exceed 1, as the CPU seconds of all threads are added: 12 CPU seconds over 10 wall
    // seconds give 1.2.
    state.counters["share_of_a_core"] = cpu / wall;
    state.counters["frames"] = frames;
    state.counters["draw_calls"] = last.drawCalls;
    setWorld(nullptr);
  }
}
BENCHMARK(BM_Gallery10s)->Arg(4)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
