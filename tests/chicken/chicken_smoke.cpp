// Smoke test: the chicken-and-egg scene in a real window (SDL + OpenGL). Mouse clicks sent
// through SDL's event queue lay eggs across the yard; screenshots are taken while the first
// ones hatch. Each must show the sky, the hen where she stands and the white counter pills;
// one at least must show an egg in its nest and a chick on the grass, each in its own colours,
// at the places the scene says they are.
//
//   chicken_smoke <screenshot-prefix>     (writes <prefix>-0.png, <prefix>-1.png, ...)
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no DISPLAY to open a window on).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chicken/c_game_manager.h"
#include "chicken/egg_manager.h"
#include "engine/assets/image.h"
#include "engine/audio/audio.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/platform/sdl/window.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "scenes/registry.h"
#include "tests/support/image_probe.h"
#include "tests/support/window_shots.h"

namespace {

using playbox::testing::Rgb;

// The mean colour of a small square around a window point (top-left origin).
Rgb meanAt(const engine::assets::Image& img, engine::Vec2 at, int half = 3) {
  return playbox::testing::meanColour(img, int(at.x), int(at.y), half);
}

bool sky(Rgb c) {
  return c.b > c.r + 40 && c.b > 200;
}
bool cream(Rgb c) {
  return c.r > 200 && c.g > 180 && c.r > c.b + 8;
}  // hen and eggshell
bool yellow(Rgb c) {
  return c.r > 200 && c.g > 170 && c.b < 130;
}  // chick
bool white(Rgb c) {
  return c.r > 225 && c.g > 225 && c.b > 225;
}  // counter pills

// A left click at a window point, as the mouse would send it.
void pushClick(engine::Vec2 at, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = int(at.x);
  e.button.y = int(at.y);
  SDL_PushEvent(&e);
}

// What the scene held when a screenshot was taken, in window points (top-left origin).
struct Seen {
  engine::Vec2 hen;
  std::vector<engine::Vec2> eggs;    // whole eggs away from the hen and the chicks
  std::vector<engine::Vec2> chicks;  // chicks inside the window, not behind the hen
  std::string laid;
};

engine::Vec2 windowPoint(engine::Vec3 world, int height) {
  const engine::Vec3 s = engine::Camera::main()->worldToScreenPoint(world);
  return {s.x, float(height) - s.y};
}

Seen look(engine::World& world) {
  const int height = world.screen().height;
  Seen seen;
  const engine::Vec3 hen = world.find("Hen")->transform().position();
  seen.hen = windowPoint(hen, height);
  std::vector<engine::Vec3> chicks;
  for (chicken::CGameManager* c : world.findObjectsOfType<chicken::CGameManager>())
    if (c->isChick()) {
      const engine::Vec2 p = windowPoint(c->transform().position(), height);
      const bool behindHen = engine::Vec3::distance(c->transform().position(), hen) < 1.2f;
      if (!behindHen && p.x > 40 && p.x < float(world.screen().width) - 40) {
        seen.chicks.push_back(p);
        chicks.push_back(c->transform().position());
      }
    }
  for (chicken::EggManager* e : world.findObjectsOfType<chicken::EggManager>()) {
    const engine::Vec3 at = e->transform().position();
    bool clear = !e->broken() && engine::Vec3::distance(at, hen) > 1.2f;
    for (const engine::Vec3& c : chicks) clear = clear && engine::Vec3::distance(at, c) > 0.8f;
    if (clear) seen.eggs.push_back(windowPoint(at, height));
  }
  seen.laid = world.find("countEgg")->getComponent<engine::ui::Text>()->text();
  return seen;
}

}  // namespace

int main(int argc, char** argv) {
  const playbox::testing::SmokeStart start =
      playbox::testing::smokeStart(argc, argv, "chicken_smoke");
  if (start.exitCode != 0) return start.exitCode;
  const std::string prefix = start.prefix;
  const std::vector<double> times = {4.5, 5.0, 5.5, 6.0};

  engine::World world;
  engine::setWorld(&world);
  engine::random().setSeed(5);
  playbox::registerAllScenes();
  world.loadSceneNow("Chicken");
  engine::audio::startDevice();

  engine::platform::WindowedRunOptions o;
  o.fixedStep = true;
  o.maxSeconds = times.back() + 0.1;
  for (size_t i = 0; i < times.size(); ++i) {
    const std::string path = prefix + "-" + std::to_string(i) + ".png";
    std::remove(path.c_str());
    o.screenshots.push_back({path, times[i]});
  }
  // Clicks across the yard, right side first so the chicks have far to walk.
  const std::vector<engine::Vec2> clicks = {{420, 620}, {300, 780}, {440, 860}, {180, 700},
                                            {360, 540}, {120, 880}, {260, 640}};
  int frame = 0;
  o.beforeFrame = [&] {
    ++frame;
    const int index = frame / 30 - 1, phase = frame % 30;
    if (index < 0 || index >= int(clicks.size())) return;
    if (phase == 0) pushClick(clicks[size_t(index)], true);
    if (phase == 2) pushClick(clicks[size_t(index)], false);
  };
  std::vector<Seen> seen;
  o.afterFrame = [&](const engine::render::FrameStats&) {
    if (seen.size() < times.size() && world.time().time() >= times[seen.size()] - 1e-4)
      seen.push_back(look(world));
  };
  const int code = engine::platform::runWindowed(world, o);
  engine::audio::stopDevice();
  if (code != 0) {
    std::fprintf(stderr, "The windowed run ended with %d\n", code);
    return 1;
  }

  bool ok = seen.size() == times.size(), eggAndChick = false;
  for (size_t i = 0; ok && i < times.size(); ++i) {
    const std::string path = prefix + "-" + std::to_string(i) + ".png";
    auto img = engine::assets::loadPng(path);
    if (!img) {
      std::fprintf(stderr, "No screenshot at %s\n", path.c_str());
      ok = false;
      break;
    }
    auto expect = [&](const char* what, engine::Vec2 at, bool (*matches)(Rgb)) {
      const Rgb c = meanAt(*img, at);
      if (matches(c)) return true;
      std::fprintf(stderr, "%s: the %s at (%.0f, %.0f) is (%.0f, %.0f, %.0f)\n", path.c_str(), what,
                   at.x, at.y, c.r, c.g, c.b);
      return false;
    };
    const Seen& s = seen[i];
    ok &= expect("sky", {270, 115}, sky);
    ok &= expect("hen", s.hen, cream);
    ok &= expect("laid counter's pill", {205, 33}, white);
    ok &= expect("nest counter's pill", {507, 33}, white);
    if (s.laid != std::to_string(clicks.size())) {
      std::fprintf(stderr, "The laid counter reads %s after %zu clicks\n", s.laid.c_str(),
                   clicks.size());
      ok = false;
    }
    if (!s.eggs.empty() && !s.chicks.empty()) {
      eggAndChick = true;
      for (engine::Vec2 e : s.eggs) ok &= expect("egg", e, cream);
      for (engine::Vec2 c : s.chicks) ok &= expect("chick", c, yellow);
    }
  }
  if (ok && !eggAndChick) {
    std::fprintf(stderr, "No screenshot caught an egg and a chick together\n");
    ok = false;
  }
  std::printf(ok ? "The farmyard looks right\n" : "The farmyard looks wrong\n");
  return ok ? 0 : 1;
}
