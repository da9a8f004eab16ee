// The snake game under the simulator: "Snake" loaded with a scripted host and a fresh store,
// with helpers that play as a player would (buttons, drags, keys) and that set out a row of
// the course as a case needs it (the rest of the course left empty).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/host/host.h"
#include "engine/physics3d/physics3d.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/store/store.h"
#include "engine/testing/sim.h"
#include "engine/ui/events.h"
#include "knife/scenes/knife_scenes.h"
#include "shell/global_value.h"
#include "shell/scenes/shell_scenes.h"
#include "snake/blocks.h"
#include "snake/player_movment.h"
#include "snake/scenes/snake_scenes.h"
#include "tests/support/ui_click.h"

namespace snaketest {

/// What a case puts in one slot of a row.
struct Slot {
  enum Kind { Empty, Block, Token, Wall } kind = Empty;
  int count = 0;
};
inline Slot block(int n) {
  return {Slot::Block, n};
}
inline Slot token(int n) {
  return {Slot::Token, n};
}
inline const Slot kEmpty{};

class SnakeGame {
 public:
  engine::Sim sim;

  /// Loads "Snake" (after `beforeLoad`, which may set stored values as an earlier run left
  /// them) and runs one frame.
  explicit SnakeGame(const std::function<void()>& beforeLoad = {}) {
    playbox::registerShellScenes();
    playbox::registerKnifeScenes();
    playbox::registerSnakeScenes();
    if (beforeLoad) beforeLoad();
    sim.loadScene("Snake");
    sim.frame();
  }
  snake::PlayerMovment& p() { return *snake::player(); }
  engine::host::ScriptedHost& host() { return *engine::host::scripted(); }
  int balls() { return int(p().BodyPart.size()); }
  int coins() { return engine::store().getInt("Coin", 0); }
  engine::Object* head() { return p().head(); }

  /// Rows in course order (nearest first).
  std::vector<snake::BlockScript*> rows() {
    std::vector<snake::BlockScript*> r = snake::rows();
    std::sort(r.begin(), r.end(), [](auto* a, auto* b) {
      return a->transform().position().z < b->transform().position().z;
    });
    return r;
  }
  /// Empties every row (until it is recycled).
  void clearCourse() {
    for (snake::BlockScript* r : rows()) setRow(r, {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty});
  }
  /// Empties every row for good: recycled rows come back empty too.
  void openCourse() {
    clearCourse();
    for (snake::BlockScript* r : rows()) r->_SpwanPoint.clear();
  }
  /// Replaces a row's contents, lane by lane from the left.
  void setRow(snake::BlockScript* row, const std::vector<Slot>& slots) {
    for (auto& o : row->_BlockSet)
      if (o) engine::world().destroyImmediate(o.get());
    row->_BlockSet.clear();
    for (size_t i = 0; i < slots.size() && i < row->_SpwanPoint.size(); ++i) {
      engine::Transform* slot = &row->_SpwanPoint[i]->transform();
      engine::Object* made = nullptr;
      switch (slots[i].kind) {
        case Slot::Empty:
          continue;
        case Slot::Block: {
          made = engine::instantiate(row->_NormalBlock_Prefab, slot);
          auto* b = made->getComponent<snake::NormalBlock>();
          b->_Count = b->_MaxCount = slots[i].count;
          break;
        }
        case Slot::Token: {
          made = engine::instantiate(row->_CapBlock_Prefab, slot);
          made->transform().setLocalScale({0.320624f, 0.06637092f, 0.320624f});
          made->transform().setRotation(engine::Quat::euler({180, 0, 0}));
          made->getComponent<snake::IncreseBlock>()->_Count = slots[i].count;
          break;
        }
        case Slot::Wall:
          made = engine::instantiate(row->_LineBlock_Prefab, slot);
          break;
      }
      made->transform().setLocalPosition({0, 0, 0});
      row->_BlockSet.push_back(made);
    }
  }

  /// Clicks an active UI object by its path, as a finger would (after any panel has grown in).
  bool click(const std::string& path) {
    sim.runSeconds(0.3f);
    return playbox::testing::clickActive(sim, sim.find(path));
  }
  bool shown(const engine::Ref<engine::Object>& o) { return o && o->activeInHierarchy(); }
  /// The start button, as a player taps it.
  void start() {
    ASSERT_TRUE(click("Canvas/MainMenu/StartBtn"));
    ASSERT_TRUE(p()._isPlay);
  }
  /// Runs until the snake has died (the revive offer or the game-over panel shows).
  bool runToDeath(float timeout = 30) {
    return sim.runUntil([this] { return shown(p()._Relife) || shown(p()._GameOver); }, timeout);
  }
  /// Runs until the head is past world z.
  bool runPast(float z, float timeout = 20) {
    return sim.runUntil([&] { return head() && head()->transform().position().z > z; }, timeout);
  }
};

}  // namespace snaketest
