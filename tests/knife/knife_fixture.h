// A knife game under the simulator: "1.Game" or "1.Home" loaded with a scripted host and a
// fresh store, with helpers that play as a player would (taps on the screen and on buttons)
// and test wheels whose programme and layout a case chooses.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <cmath>

#include "engine/core/world.h"
#include "engine/host/host.h"
#include "engine/store/store.h"
#include "engine/testing/sim.h"
#include "engine/ui/events.h"
#include "knife/game2_manager.h"
#include "knife/game_play_manager.h"
#include "knife/knife.h"
#include "knife/scenes/knife_parts.h"
#include "knife/scenes/knife_scenes.h"
#include "knife/tables.h"
#include "knife/wheel.h"

namespace knifetest {

/// A wheel of `totalKnife` with an optional constant turn (degrees per second, 0 = still) and
/// one layout.
inline knife::WheelData testWheel(int totalKnife, float degreesPerSecond = 0,
                                  std::vector<float> knives = {}, std::vector<float> apples = {},
                                  float applePosibility = 2) {
  knife::WheelData w;
  w.totalKnife = totalKnife;
  if (degreesPerSecond != 0)
    w.rotation = {{4, degreesPerSecond * 4, engine::Curve::linear(0, 0, 1, 1)}};
  w.layouts = {{applePosibility, std::move(apples), std::move(knives)}};
  w.picture = "knife_boss_tomato";
  w.name = "测试首领";
  return w;
}

class KnifeGame {
 public:
  engine::Sim sim;

  /// The scene under a simulated process seeded with `seed` (the random draws follow it).
  explicit KnifeGame(const std::string& scene = "1.Game", uint64_t seed = 1) : sim(seeded(seed)) {
    playbox::registerKnifeScenes();
    sim.loadScene(scene);
  }
  static engine::Sim::Options seeded(uint64_t seed) {
    engine::Sim::Options o;
    o.seed = seed;
    return o;
  }
  knife::GamePlayManager& game() { return *knife::GamePlayManager::instance(); }
  engine::host::ScriptedHost& host() { return *engine::host::scripted(); }

  /// Every level uses this wheel (call before the first frame).
  void useWheels(const knife::WheelData& normal) {
    game().circlePrefabs.assign(50, playbox::knife_scenes::wheelTemplate(normal, false));
  }
  void useBoss(const knife::WheelData& boss) {
    game().BossPrefabs = {{boss.name, playbox::knife_scenes::wheelTemplate(boss, true)}};
  }
  void startAt(int level) {
    game().isDebug = true;
    game().cLevel = level;
  }

  knife::Circle* wheel() { return game().currentCircle.get(); }
  knife::Knife* waiting() {
    knife::Knife* k = game().currentKnife.get();
    return k && !k->isFire ? k : nullptr;
  }
  /// Runs until a knife waits at the spawn point, settled.
  bool knifeReady(float timeout = 5) {
    return sim.runUntil(
        [this] {
          knife::Knife* k = waiting();
          knife::Circle* c = wheel();
          if (!k || !c || c->broken()) return false;
          float target = knife::Game2Manager::ScreenWidth() * game().circleWidthByScreen / 6.0f;
          return std::abs(k->transform().localPosition().y) < 1e-3f &&
                 std::abs(c->transform().localScale().x - target) < 1e-3f;
        },
        timeout);
  }
  /// A tap in the middle of the screen, away from every button.
  void tapScreen() { sim.tap(sim.point(0.5f, 0.62f)); }
  /// Taps and runs until the thrown knife has stuck or failed. The knife, or null.
  knife::Knife* throwAndSettle() {
    engine::Ref<knife::Knife> k = waiting();
    tapScreen();
    sim.runUntil([&] { return !k || k->isHitted; }, 2);
    return k.get();
  }
  /// Clicks an active UI object by its path, as a finger would.
  bool click(const std::string& path) {
    engine::Object* o = sim.find(path);
    if (!o) return false;
    std::optional<engine::Vec2> at = engine::ui::screenCentre(*o);
    if (!at) return false;
    sim.tap(*at);
    return true;
  }
  int coins() { return engine::store().getInt("Coin", 0); }
  int apples() { return engine::store().getInt("apple", 0); }
};

}  // namespace knifetest
