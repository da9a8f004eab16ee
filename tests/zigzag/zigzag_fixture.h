// The zig-zag game under the simulator: "VodUdid" or "Character" loaded with a scripted host
// and a fresh store, with helpers that play as a player would (taps on buttons, drags at world
// x positions, keys) and that place pieces where a case needs them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/core/world.h"
#include "engine/host/host.h"
#include "engine/render/camera.h"
#include "engine/store/store.h"
#include "engine/testing/sim.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "shell/scenes/shell_scenes.h"
#include "tests/support/ui_click.h"
#include "zigzag/characters.h"
#include "zigzag/player.h"
#include "zigzag/scenes/zigzag_scenes.h"
#include "zigzag/services.h"
#include "zigzag/ui_manager.h"
#include "zigzag/y_game_manager.h"

namespace zigzagtest {

using zigzag::GameState;

/// What a UI object covers on the screen, in pixels (bottom-left origin).
struct ScreenBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool overlaps(const ScreenBox& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
  bool inside(const ScreenBox& o) const {
    return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1;
  }
};

/// The screen box of an object's rect, when it is under a canvas.
inline std::optional<ScreenBox> rectBox(engine::Object& o) {
  engine::ui::RectTransform* r = engine::ui::rectOf(o);
  std::optional<std::array<engine::Vec2, 4>> c = r ? r->screenCorners() : std::nullopt;
  if (!c) return std::nullopt;
  ScreenBox b{(*c)[0].x, (*c)[0].y, (*c)[0].x, (*c)[0].y};
  for (engine::Vec2 p : *c) {
    b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

/// Where a text's glyphs are drawn (not its box), or nothing for an empty text.
inline std::optional<ScreenBox> inkBox(engine::ui::Text& t) {
  std::optional<ScreenBox> box = rectBox(t.object());
  const engine::text::TextLayout& layout = t.layout();
  if (!box || layout.quads.empty()) return std::nullopt;
  engine::ui::Rect local = t.rectTransform()->rect();
  const float sx = (box->x1 - box->x0) / local.width, sy = (box->y1 - box->y0) / local.height;
  ScreenBox ink{box->x1, box->y1, box->x0, box->y0};
  for (const engine::text::GlyphQuad& q : layout.quads) {
    // Quads are laid from the rect's top-left corner, y down.
    ink.x0 = std::min(ink.x0, box->x0 + q.x0 * sx), ink.x1 = std::max(ink.x1, box->x0 + q.x1 * sx);
    ink.y0 = std::min(ink.y0, box->y1 - q.y1 * sy), ink.y1 = std::max(ink.y1, box->y1 - q.y0 * sy);
  }
  return ink;
}

class ZigzagGame {
 public:
  engine::Sim sim;

  /// Loads `scene` after `before` has run (stored settings a case starts from).
  explicit ZigzagGame(const std::string& scene = "VodUdid", std::function<void()> before = {},
                      engine::Sim::Options options = {})
      : sim(options) {
    playbox::registerShellScenes();
    playbox::registerZigzagScenes();
    if (before) before();
    sim.loadScene(scene);
    sim.frame();
  }

  /// Options for a simulator whose frames last `seconds`.
  static engine::Sim::Options frames(double seconds) {
    engine::Sim::Options o;
    o.frameSeconds = seconds;
    return o;
  }

  zigzag::YGameManager& game() { return *zigzag::YGameManager::Instance(); }
  zigzag::YPlayerController& ball() { return *zigzag::YPlayerController::Instance(); }
  zigzag::UIManager& ui() { return *zigzag::UIManager::Instance(); }
  engine::host::ScriptedHost& host() { return *engine::host::scripted(); }
  TarvikGames::ScoreManager& score() { return *TarvikGames::ScoreManager::Instance(); }
  TarvikGames::CoinManager& wallet() { return *TarvikGames::CoinManager::Instance(); }
  TarvikGames::SoundManager& sounds() { return *TarvikGames::SoundManager::Instance(); }

  /// Clicks an active UI object by its path, as a finger would.
  bool click(const std::string& path) { return playbox::testing::clickActive(sim, sim.find(path)); }
  /// Clicks an active UI object, as a finger would.
  bool click(engine::Object* o) {
    if (!o || !o->activeInHierarchy()) return false;
    std::optional<engine::Vec2> at = engine::ui::screenCentre(*o);
    if (!at) return false;
    sim.tap(*at);
    return true;
  }
  /// The play button of the start menu.
  bool play() { return click("Canvas/PlayBtn/Button"); }

  /// The screen point that maps to world x (at depth 10 in front of the camera, where the
  /// ball's drag reads the finger).
  engine::Vec2 screenAtWorldX(float x) {
    engine::Camera* cam = engine::Camera::main();
    engine::Vec3 centre = cam->transform().position() + cam->transform().forward() * 10;
    engine::Vec3 s = cam->worldToScreenPoint({x, centre.y, centre.z});
    return {s.x, s.y};
  }

  /// The laid piece at z (within a hair), or null.
  zigzag::PathController* pieceAt(float z) {
    for (auto* p : sim.world().findObjectsOfType<zigzag::PathController>())
      if (std::abs(p->transform().position().z - z) < 0.01f) return p;
    return nullptr;
  }
  /// Runs until the score changes or the run ends; the seconds it took.
  float untilLanding(float timeout = 3) {
    int before = score().Score;
    float start = sim.world().time().time();
    sim.runUntil(
        [&] {
          return score().Score != before || ball().dying() ||
                 game().GameState() != GameState::Playing;
        },
        timeout);
    return sim.world().time().time() - start;
  }
  /// Makes every new piece land straight ahead at x = 0 (a band of no width).
  void straightLane() {
    game().originalXPathDistance = 0;
    game().xPathDistance = 0;
    game().maxXPathDistance = 0;
    game().coinFrequency = -1;
    game().obstacleFrequency = -1;
  }
  int coinsStored() { return engine::store().getInt("TARVIK_COINS", 0); }
};

}  // namespace zigzagtest
