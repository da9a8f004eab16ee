// The gunman game under the simulator: "chiji" loaded with a scripted host and a fresh store,
// with helpers that play as a player would (taps on the screen and on buttons) and look at
// the duel as it stands.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/world.h"
#include "engine/host/host.h"
#include "engine/store/store.h"
#include "engine/testing/sim.h"
#include "engine/ui/events.h"
#include "gunman/characters.h"
#include "gunman/game.h"
#include "gunman/gui.h"
#include "gunman/shooting.h"
#include "gunman/shop.h"
#include "gunman/sound.h"
#include "gunman/stairs.h"
#include "scenes/registry.h"
#include "tests/support/ui_click.h"

namespace gunmantest {

using gunman::Character;
using gunman::Status;

class GunmanGame {
 public:
  engine::Sim sim;

  /// `before` runs on the fresh store before the scene loads (stored level, coins, guns).
  explicit GunmanGame(const std::function<void()>& before = {}) {
    playbox::registerAllScenes();
    if (before) before();
    sim.loadScene("chiji");
    sim.frame();
  }
  engine::host::ScriptedHost& host() { return *engine::host::scripted(); }

  gunman::GameEngine& game() { return *gunman::GameEngine::instance(); }
  gunman::StairsManager& stairs() { return *gunman::StairsManager::instance(); }
  Character* player() { return Character::player(); }
  Character* enemy() { return Character::enemy(); }
  Status status() { return gunman::playerStatus(); }
  gunman::PlayerGun& gun() { return *gunman::PlayerGun::instance(); }

  /// Clicks an active UI object by its path, as a finger would.
  bool click(const std::string& path) { return playbox::testing::clickActive(sim, sim.find(path)); }
  /// A tap in the middle of the screen, away from every button.
  void tapScreen() { sim.tap(sim.point(0.5f, 0.55f)); }

  /// Presses Play on the menu and runs until the first duel is armed.
  bool play() {
    sim.runSeconds(1);  // the menu's buttons grow in
    if (!click("Canvas/MainMenuGUI/PlayButton")) return false;
    return armed();
  }
  /// Runs until the player aims at an enemy that has finished sliding in.
  bool armed(float timeout = 8) {
    return sim.runUntil(
        [this] {
          Character* e = enemy();
          auto* slide = e ? e->getComponent<gunman::CharactersSpawnEffect>() : nullptr;
          return status() == Status::aiming && e && !e->isDead() && slide && slide->arrived();
        },
        timeout);
  }
  /// Runs until the sweep points the aim line through `target` (a world point).
  bool aimAt(engine::Vec3 target, float tolerance = 0.05f) {
    return sim.runUntil([&] { return offLine(target) < tolerance; }, 3);
  }
  /// Distance of a world point from the aim line (large when behind the gun).
  float offLine(engine::Vec3 target) {
    gunman::PlayerGun& g = gun();
    if (!g.gun || !g.gunTip || !g.tilting()) return 1e9f;
    engine::Vec3 dir = gunman::aimRight(g.gun->transform());
    if (player()->isRightOriented()) dir = dir * -1.0f;
    engine::Vec3 d = target - g.gunTip->transform().position();
    if (d.x * dir.x + d.y * dir.y <= 0) return 1e9f;
    return std::fabs(d.x * dir.y - d.y * dir.x);
  }
  engine::Vec3 headOf(Character* c) { return c->graphicsProperty->head->transform().position(); }
  /// The upper body: from the step below, the landing's edge hides the enemy's legs.
  engine::Vec3 bodyOf(Character* c) {
    return c->graphicsProperty->body->transform().position() + engine::Vec3{0, 0.15f, 0};
  }

  int stored(const std::string& key, int def = 0) { return engine::store().getInt(key, def); }

  /// The gun in the player's hand takes these numbers (a scene-set value of each gun).
  void setGun(float shots, int damage, float spread = 0) {
    gun().shooter->numberOfShots = shots;
    gun().shooter->bulletDamage = damage;
    gun().shooter->ySpread = spread;
  }
  /// Waits until the aim line passes through `target`, then taps.
  bool fireAt(engine::Vec3 target, float tolerance = 0.05f) {
    if (!aimAt(target, tolerance)) return false;
    tapScreen();
    return true;
  }
  /// Runs until the volley fired last has been judged and the duel moved on.
  bool judged(float timeout = 3) {
    return sim.runUntil([this] { return status() != Status::shooting; }, timeout);
  }
  /// Fires a one-bullet headshot that kills an enemy of any life.
  bool killWithHeadshot() {
    if (!armed()) return false;
    setGun(1, 1000);
    return fireAt(headOf(enemy())) && judged();
  }
  bool killWithBodyShot() {
    if (!armed()) return false;
    setGun(1, 1000);
    return fireAt(bodyOf(enemy())) && judged();
  }
  /// Fires into the flight between the player and the enemy: a sure miss.
  bool miss() {
    gunman::Stairs* between = stairs().stair(player()->movement->currentStair);
    engine::Vec3 inside = between->steps[1]->transform().position() - engine::Vec3{0, 0.25f, 0};
    return fireAt(inside);
  }
  gunman::HeadshotManager& headshots() { return *gunman::HeadshotManager::instance(); }
  gunman::BossManager& bosses() { return *gunman::BossManager::instance(); }
  gunman::ScoreHandler& score() { return *gunman::ScoreHandler::instance(); }
  gunman::GUIManager& gui() { return *gunman::GUIManager::instance(); }
  bool shown(const std::string& path) {
    engine::Object* o = sim.find(path);
    return o && o->activeInHierarchy();
  }
};

}  // namespace gunmantest
