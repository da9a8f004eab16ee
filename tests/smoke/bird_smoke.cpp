// Smoke test: "SoundBird" in a real window (SDL + OpenGL), played by the autoplayer. The first
// screenshot shows the start screen: the sky, the title ribbon, the green start button and the
// bird. The later ones show the flight: the bird in its yellow at its place, the violet columns
// of the obstacles and the candies, each where the scene says it is.
//
//   bird_smoke <screenshot-prefix>     (writes <prefix>-0.png, <prefix>-1.png, ...)
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no DISPLAY to open a window on).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bird/bird_manager.h"
#include "bird/obstacles.h"
#include "engine/assets/image.h"
#include "engine/audio/audio.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/platform/sdl/window.h"
#include "engine/render/camera.h"
#include "engine/ui/events.h"
#include "scenes/registry.h"
#include "tests/support/image_probe.h"
#include "tests/support/window_shots.h"

namespace {

using playbox::testing::Rgb;

bool sky(Rgb c) {
  return c.b > 200 && c.b > c.r + 20;
}
bool pink(Rgb c) {
  return c.r > 220 && c.g < 140 && c.b > 100;
}  // the title ribbon
bool green(Rgb c) {
  return c.g > 180 && c.r < 120 && c.b < 170;
}  // the start button
bool yellow(Rgb c) {
  return c.r > 200 && c.g > 160 && c.b < 190 && c.r > c.b + 60;
}  // the first bird: its body or, when it tilts, its paler wing
bool violet(Rgb c) {
  return c.b > 120 && c.b > c.r + 20 && c.b > c.g + 60;
}  // obstacle columns

struct Seen {
  engine::Vec2 bird;
  std::vector<engine::Vec2> columns;  // column centres in view, clear of the bird
  std::vector<engine::Vec2> candies;
  engine::Vec2 title, start;
  bool startScreen = false;
};

engine::Vec2 windowPoint(engine::Vec3 world, int height) {
  const engine::Vec3 s = engine::Camera::main()->worldToScreenPoint(world);
  return {s.x, float(height) - s.y};
}

Seen look(engine::World& world) {
  const int w = world.screen().width, h = world.screen().height;
  Seen seen;
  engine::Object* flappy = world.find("Flappy");
  const engine::Vec3 birdAt = flappy->transform().position();
  // The body's middle, a little behind the eye.
  seen.bird = windowPoint(birdAt + engine::Vec3{-0.12f, -0.05f, 0}, h);
  auto inView = [&](engine::Vec2 p) {
    return p.x > 20 && p.x < w - 20 && p.y > 150 && p.y < h - 150;
  };
  auto clearOfBird = [&](engine::Vec3 p) { return engine::Vec3::distance(p, birdAt) > 0.9f; };
  for (engine::Object* o : world.findObjectsWithTag("CandyDie")) {
    if (!o->activeInHierarchy() || o->getComponent<bird::Enemy>() || o->name() == "Door" ||
        o->name() == "Upper" || o->name() == "Lower")
      continue;
    const engine::Vec3 c = o->transform().position();
    auto* box = o->getComponent<engine::BoxCollider2D>();
    if (!box) continue;
    const float half = box->size().y / 2 - 0.25f;
    // Points on the column, inside the view.
    for (float dy : {-half, 0.0f, half}) {
      const engine::Vec3 p{c.x - 0.2f, c.y + dy, 0};
      const engine::Vec2 at = windowPoint(p, h);
      if (inView(at) && clearOfBird(p) && std::abs(p.y) < 4) seen.columns.push_back(at);
    }
  }
  for (engine::Object* o : world.findObjectsWithTag("CandyScore"))
    if (o->activeInHierarchy() && clearOfBird(o->transform().position())) {
      const engine::Vec2 at = windowPoint(o->transform().position(), h);
      if (inView(at)) seen.candies.push_back(at);
    }
  engine::Object* start = world.find("ButtonStart");
  seen.startScreen = start && start->activeInHierarchy();
  if (seen.startScreen) {
    auto centre = [&](const char* name) {
      auto p = engine::ui::screenCentre(*world.find(name));
      return p ? engine::Vec2{p->x, float(h) - p->y} : engine::Vec2{};
    };
    seen.start = centre("ButtonStart");
    seen.title = centre("logo");
    seen.title.x -= 165;  // the ribbon, left of the title's letters
    seen.title.y += 10;
  }
  return seen;
}

}  // namespace

int main(int argc, char** argv) {
  const playbox::testing::SmokeStart start = playbox::testing::smokeStart(argc, argv, "bird_smoke");
  if (start.exitCode != 0) return start.exitCode;
  const std::string prefix = start.prefix;
  const std::vector<double> times = {0.6, 9.0, 12.0, 15.0};

  engine::World world;
  engine::setWorld(&world);
  engine::random().setSeed(7);
  playbox::registerAllScenes();
  engine::application::setAutoplay(true);
  world.loadSceneNow("SoundBird");
  std::vector<Seen> seen;
  const int code = playbox::testing::playInWindow<Seen>(world, prefix, times, look, seen);
  engine::application::setAutoplay(false);
  if (code != 0) {
    std::fprintf(stderr, "The windowed run ended with %d\n", code);
    return 1;
  }

  bool ok = seen.size() == times.size();
  size_t columns = 0, candies = 0;
  for (size_t i = 0; ok && i < times.size(); ++i) {
    const std::string path = playbox::testing::shotPath(prefix, i);
    auto img = engine::assets::loadPng(path);
    if (!img) {
      std::fprintf(stderr, "No screenshot at %s\n", path.c_str());
      ok = false;
      break;
    }
    auto expect = [&](const char* what, engine::Vec2 at, bool (*matches)(Rgb)) {
      const Rgb c = playbox::testing::meanColour(*img, int(at.x), int(at.y), 2);
      if (matches(c)) return true;
      std::fprintf(stderr, "%s: the %s at (%.0f, %.0f) is (%.0f, %.0f, %.0f)\n", path.c_str(), what,
                   at.x, at.y, c.r, c.g, c.b);
      return false;
    };
    const Seen& s = seen[i];
    ok &= expect("bird", s.bird, yellow);
    if (i == 0) {
      if (!s.startScreen) {
        std::fprintf(stderr, "The first screenshot does not show the start screen\n");
        ok = false;
        continue;
      }
      ok &= expect("sky", {float(img->width) * 0.9f, float(img->height) * 0.4f}, sky);
      ok &= expect("title ribbon", s.title, pink);
      ok &= expect("start button", s.start, green);
      continue;
    }
    for (engine::Vec2 c : s.columns) ok &= expect("column", c, violet);
    columns += s.columns.size();
    candies += s.candies.size();
  }
  if (ok && (columns == 0 || candies == 0)) {
    std::fprintf(stderr, "The flight showed %zu column points and %zu candies\n", columns, candies);
    ok = false;
  }
  std::printf(ok ? "The bird game looks right\n" : "The bird game looks wrong\n");
  return ok ? 0 : 1;
}
