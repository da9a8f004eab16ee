// The headless simulator: a fresh simulated process for each test.
//
//   engine::testing::Sim sim;            // statics reset, temp store, seed 1, 1/60 s frames
//   sim.loadScene("Chicken");
//   sim.tap(sim.point(0.5f, 0.5f));      // fractions of the screen from its top-left corner
//   sim.runSeconds(1.0f);
//   EXPECT_EQ(engine::store().getInt("Coin"), 10);
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace engine::testing {

class Sim {
 public:
  struct Options {
    uint64_t seed = 1;
    double frameSeconds = 1.0 / 60.0;
    int screenWidth = 540;
    int screenHeight = 960;
    /// Use this data folder instead of a fresh temporary one (kept after the Sim ends).
    std::filesystem::path dataDir;
  };
  Sim();
  explicit Sim(Options options);
  ~Sim();
  Sim(const Sim&) = delete;

  World& world() { return *world_; }

  /// Loads a registered scene at once.
  void loadScene(std::string_view name);
  /// Runs frames of the simulated clock.
  void frame() { runFrames(1); }
  void runFrames(int n);
  void runSeconds(float seconds);
  /// Runs frames until `done` holds or `timeoutSeconds` of simulated time pass. True if done.
  bool runUntil(const std::function<bool()>& done, float timeoutSeconds);
  double frameSeconds() const { return options_.frameSeconds; }
  void setFrameSeconds(double s) { options_.frameSeconds = s; }

  /// Screen point (pixels, bottom-left origin) from fractions of the screen from the top-left.
  Vec2 point(float fx, float fy) const;
  void down(Vec2 p, int finger = 0);
  void move(Vec2 p, int finger = 0);
  void up(Vec2 p, int finger = 0);
  /// Down, one frame, up, one frame.
  void tap(Vec2 p);
  /// Press and release (two frames).
  void key(Key k);
  /// Queue a key press or release for the next frame (for held keys).
  void keyDown(Key k);
  void keyUp(Key k);

  Object* find(std::string_view nameOrPath) { return world_->find(nameOrPath); }
  template <class T>
  T* get(std::string_view nameOrPath) {
    Object* o = find(nameOrPath);
    return o ? o->getComponent<T>() : nullptr;
  }

  const std::filesystem::path& dataDir() const { return dataDir_; }
  /// Closes and reopens the store from disk, as a restart would.
  void reopenStore();
  /// Every platform log line since the Sim started.
  const std::vector<std::string>& logLines() const;
  bool logged(std::string_view line) const;

 private:
  Options options_;
  std::filesystem::path dataDir_;
  bool ownsDataDir_ = false;
  std::unique_ptr<World> world_;
};

/// Hooks that other modules (the host, audio) run when a simulated process starts.
void addSimStartHook(std::function<void()> hook);

}  // namespace engine::testing

namespace engine {
/// Short name: tests usually say `using namespace engine;`, which makes `testing` ambiguous.
using Sim = testing::Sim;
}  // namespace engine
