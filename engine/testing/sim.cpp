/*
 * Runs a World inside the test's own process and resets the process-wide state around it: statics,
 * log capture, store, random generator and current world. The constructor puts store and seed in
 * place before it creates the world, and runs the start hooks last, when that world is already
 * current. Input calls go straight to the world's input, and simulated time moves only when a
 * method steps the world by options_.frameSeconds. Since all this state is shared, a second Sim
 * alive at the same time would replace the first one's store and world.
 */
#include "engine/testing/sim.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/statics.h"
#include "engine/store/store.h"

namespace engine::testing {
namespace {
// A function-local static exists by the time of its first use, so hooks may be added from static
// initialisers in other source files.
std::vector<std::function<void()>>& startHooks() {
  static std::vector<std::function<void()>> h;
  return h;
}
}  // namespace

void addSimStartHook(std::function<void()> hook) {
  startHooks().push_back(std::move(hook));
}

Sim::Sim() : Sim(Options{}) {}

Sim::Sim(Options options) : options_(std::move(options)) {
  // A fresh process: statics, log capture, quit flag, generator, store.
  resetProcessStatics();
  logging::setStderr(std::getenv("PLAYBOX_TEST_LOG") != nullptr);
  logging::clearCaptured();
  if (options_.dataDir.empty()) {
    // mkdtemp rewrites the X's in place, so it needs a writable string. If it fails, dataDir_
    // stays empty and the destructor deletes nothing.
    std::string tmpl = (std::filesystem::temp_directory_path() / "playbox-sim-XXXXXX").string();
    if (char* d = mkdtemp(tmpl.data())) dataDir_ = d;
    ownsDataDir_ = true;
  } else {
    dataDir_ = options_.dataDir;
  }
  setStore(Store::open(dataDir_));
  random().setSeed(options_.seed);
  world_ = std::make_unique<World>();
  setWorld(world_.get());
  world_->screen().width = options_.screenWidth;
  world_->screen().height = options_.screenHeight;
  for (auto& h : startHooks()) h();
}

Sim::~Sim() {
  // The world goes first, while the store is still in place for anything its teardown saves. The
  // in-memory store then replaces the file-backed one before the folder is deleted.
  world_.reset();
  setWorld(nullptr);
  setStore(Store::inMemory());
  resetProcessStatics();
  if (ownsDataDir_ && !dataDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
}

void Sim::loadScene(std::string_view name) {
  world_->loadSceneNow(name);
}

void Sim::runFrames(int n) {
  for (int i = 0; i < n; ++i) world_->step(options_.frameSeconds);
}

void Sim::runSeconds(float seconds) {
  // Rounds to the nearest frame, with at least one: at 1/60 s, 0.99 s is 59.4 frames and runs 59,
  // while 0.001 s still runs 1.
  int frames = int(seconds / options_.frameSeconds + 0.5);
  runFrames(frames < 1 ? 1 : frames);
}

bool Sim::runUntil(const std::function<bool()>& done, float timeoutSeconds) {
  double elapsed = 0;
  // The condition is tested before the first step and again after the last, so a zero timeout can
  // still return true.
  while (!done()) {
    if (elapsed >= timeoutSeconds) return false;
    world_->step(options_.frameSeconds);
    elapsed += options_.frameSeconds;
  }
  return true;
}

Vec2 Sim::point(float fx, float fy) const {
  // On a 540 x 960 screen, (0.5, 0.25) gives (270, 720): y is flipped to the bottom-left origin.
  return {fx * float(world_->screen().width), (1.0f - fy) * float(world_->screen().height)};
}

void Sim::down(Vec2 p, int finger) {
  world_->input().pointerDown(p, finger);
}
void Sim::move(Vec2 p, int finger) {
  world_->input().pointerMove(p, finger);
}
void Sim::up(Vec2 p, int finger) {
  world_->input().pointerUp(p, finger);
}

void Sim::tap(Vec2 p) {
  // The frame between press and release lets the world see them in different frames.
  down(p);
  frame();
  up(p);
  frame();
}

void Sim::key(Key k) {
  world_->input().keyDown(k);
  frame();
  world_->input().keyUp(k);
  frame();
}

void Sim::keyDown(Key k) {
  world_->input().keyDown(k);
}
void Sim::keyUp(Key k) {
  world_->input().keyUp(k);
}

void Sim::reopenStore() {
  // The new store is opened before setStore can drop the old one, so without this step two stores
  // would hold the same file at once.
  setStore(Store::inMemory());
  setStore(Store::open(dataDir_));
}

const std::vector<std::string>& Sim::logLines() const {
  return logging::captured();
}
bool Sim::logged(std::string_view line) const {
  return logging::wasLogged(line);
}

}  // namespace engine::testing
