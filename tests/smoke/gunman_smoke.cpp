// Smoke test: the stair gunman game in a real window (SDL + OpenGL), played by its
// autoplayer. Screenshots of the menu and of duels must show the gold Play button, the night
// sky, the bottom flight in its level colour, the player's face where the scene says he
// stands, and the gold coin of the counter.
//
//   gunman_smoke <screenshot-prefix>     (writes <prefix>-0.png, <prefix>-1.png, ...)
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no DISPLAY to open a window on).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets/image.h"
#include "engine/audio/audio.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/platform/sdl/window.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/events.h"
#include "gunman/characters.h"
#include "gunman/stairs.h"
#include "scenes/registry.h"
#include "shell/service.h"
#include "tests/support/image_probe.h"
#include "tests/support/window_shots.h"

namespace {

using playbox::testing::Rgb;

Rgb meanAt(const engine::assets::Image& img, engine::Vec2 at, int half = 3) {
  return playbox::testing::meanColour(img, int(at.x), int(at.y), half);
}

bool gold(Rgb c) {
  return c.r > 220 && c.g > 160 && c.b < 120;
}
bool night(Rgb c) {
  return c.b > c.r && c.r < 110 && c.g < 110;
}
bool skin(Rgb c) {
  return c.r > 190 && c.g > 130 && c.b > 90 && c.r > c.b + 40;
}

engine::Vec2 windowPoint(engine::Vec3 world, int height) {
  const engine::Vec3 s = engine::Camera::main()->worldToScreenPoint(world);
  return {s.x, float(height) - s.y};
}

// What the scene held when a screenshot was taken, in window points (top-left origin).
struct Seen {
  bool menu = false;
  engine::Vec2 play, coin;
  bool duel = false;
  engine::Vec2 face, flight;
  engine::Color flightColour;
};

Seen look(engine::World& world) {
  const int height = world.screen().height;
  Seen seen;
  auto uiPoint = [&](const char* path) {
    engine::Object* o = world.find(path);
    std::optional<engine::Vec2> at = o ? engine::ui::screenCentre(*o) : std::nullopt;
    return at ? engine::Vec2{at->x, float(height) - at->y} : engine::Vec2{-1, -1};
  };
  if (engine::Object* menu = world.find("Canvas/MainMenuGUI"); menu && menu->activeInHierarchy()) {
    seen.menu = true;
    seen.play = uiPoint("Canvas/MainMenuGUI/PlayButton");
    seen.coin = uiPoint("Canvas/MainMenuGUI/Coins/Coin");
  }
  gunman::Character* player = gunman::Character::player();
  gunman::StairsManager* stairs = gunman::StairsManager::instance();
  if (!seen.menu && player && !player->isDead() && player->graphicsProperty && stairs &&
      !player->movement->isClimbing) {
    seen.duel = true;
    // The middle of the face, off the eye and the glasses.
    const engine::Vec3 head = player->graphicsProperty->head->transform().position();
    seen.face = windowPoint(head + engine::Vec3{0, -0.12f, 0}, height);
    // Inside the flight the player stands on, under his feet.
    gunman::Stairs* under = stairs->stair(player->movement->currentStair - 1);
    seen.flight = windowPoint(player->transform().position() + engine::Vec3{0, -0.25f, 0}, height);
    seen.flightColour = under->spriteRend->color();
  }
  return seen;
}

float to255(float c) {
  return 255.0f * (c < 0 ? 0 : (c > 1 ? 1 : c));
}

}  // namespace

int main(int argc, char** argv) {
  const playbox::testing::SmokeStart start =
      playbox::testing::smokeStart(argc, argv, "gunman_smoke");
  if (start.exitCode != 0) return start.exitCode;
  const std::string prefix = start.prefix;
  const std::vector<double> times = {0.9, 2.4, 4.0, 6.5};

  engine::World world;
  engine::setWorld(&world);
  engine::random().setSeed(7);
  shell::Service::SetNoHost(true);
  playbox::registerAllScenes();
  engine::application::setAutoplay(true);
  world.loadSceneNow("chiji");
  std::vector<Seen> seen;
  const int code = playbox::testing::playInWindow<Seen>(world, prefix, times, look, seen);
  if (code != 0) {
    std::fprintf(stderr, "The windowed run ended with %d\n", code);
    return 1;
  }

  bool ok = seen.size() == times.size(), sawMenu = false, sawDuel = false;
  for (size_t i = 0; ok && i < times.size(); ++i) {
    const std::string path = playbox::testing::shotPath(prefix, i);
    auto img = engine::assets::loadPng(path);
    if (!img) {
      std::fprintf(stderr, "No screenshot at %s\n", path.c_str());
      ok = false;
      break;
    }
    auto expect = [&](const char* what, engine::Vec2 at, auto matches) {
      const Rgb c = meanAt(*img, at);
      if (matches(c)) return true;
      std::fprintf(stderr, "%s: the %s at (%.0f, %.0f) is (%.0f, %.0f, %.0f)\n", path.c_str(), what,
                   at.x, at.y, c.r, c.g, c.b);
      return false;
    };
    const Seen& s = seen[i];
    ok &= expect("night sky", {float(img->width) * 0.5f, 6}, night);
    if (s.menu) {
      sawMenu = true;
      ok &= expect("Play button", s.play, gold);
      ok &= expect("coin", s.coin, gold);
    }
    if (s.duel) {
      sawDuel = true;
      ok &= expect("player's face", s.face, skin);
      // The flight's picture is near white where sampled, so it shows its colour.
      const engine::Color f = s.flightColour;
      ok &= expect("flight", s.flight, [&](Rgb c) {
        const float shade = 0.85f;  // the flight's body is a light grey under its colour
        return std::abs(c.r - to255(f.r) * shade) < 40 && std::abs(c.g - to255(f.g) * shade) < 40 &&
               std::abs(c.b - to255(f.b) * shade) < 40;
      });
    }
  }
  if (ok && (!sawMenu || !sawDuel)) {
    std::fprintf(stderr, "The screenshots missed the menu or a duel\n");
    ok = false;
  }
  std::printf(ok ? "The staircase looks right\n" : "The staircase looks wrong\n");
  return ok ? 0 : 1;
}
