// Smoke test: the zig-zag game in a real window (SDL + OpenGL). The start menu, a run played by
// the autoplayer with coins and obstacles on the lane, the revive offer, the game-over screen
// with the daily reward, the reward count and the character screen are each screenshotted and
// checked at known places with the shared colour probe.
//
//   zigzag_smoke <screenshot-prefix>   (writes <prefix>-start.png, -run.png, -revive.png, ...)
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no DISPLAY to open a window on).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/image.h"
#include "engine/audio/audio.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/platform/sdl/window.h"
#include "engine/store/store.h"
#include "scenes/registry.h"
#include "tests/support/image_probe.h"
#include "zigzag/player.h"
#include "zigzag/ui_manager.h"
#include "zigzag/y_game_manager.h"

namespace {

using playbox::testing::Rgb;

struct Region {
  const char* what;
  float x, y;  // reference units from the top left (1080 x 1920)
  bool (*matches)(Rgb);
};

bool sky(Rgb c) {
  return c.b > 200 && c.b > c.r + 15 && c.b > c.g + 10;
}
bool green(Rgb c) {
  return c.g > 170 && c.g > c.r + 60 && c.g > c.b + 30;
}
bool panel(Rgb c) {
  return c.r > 225 && c.g > 225 && c.b > 235;
}
bool gold(Rgb c) {
  return c.r > 200 && c.g > 140 && c.b < 120;
}
bool violet(Rgb c) {
  return c.b > 180 && c.r > 80 && c.r < 160 && c.g < 140;
}

struct Shot {
  std::string name;
  double at;
  std::vector<Region> regions;
  /// A further check on the whole picture (null for none).
  std::function<bool(const engine::assets::Image&)> extra;
  const char* extraWhat = "";
};

int countPixels(const engine::assets::Image& img, bool (*match)(Rgb)) {
  int n = 0;
  for (int y = 0; y < img.height; y += 2)
    for (int x = 0; x < img.width; x += 2)
      if (match(playbox::testing::meanColour(img, x, y, 0))) ++n;
  return n;
}

bool check(const std::string& file, const Shot& s) {
  auto img = engine::assets::loadPng(file);
  if (!img) {
    std::fprintf(stderr, "No screenshot at %s\n", file.c_str());
    return false;
  }
  bool ok = true;
  for (const Region& r : s.regions) {
    Rgb c = playbox::testing::meanColour(*img, int(r.x / 1080 * float(img->width)),
                                         int(r.y / 1920 * float(img->height)), 3);
    if (!r.matches(c)) {
      std::fprintf(stderr, "%s: the %s at (%.0f, %.0f) is (%.0f, %.0f, %.0f)\n", s.name.c_str(),
                   r.what, r.x, r.y, c.r, c.g, c.b);
      ok = false;
    }
  }
  if (s.extra && !s.extra(*img)) {
    std::fprintf(stderr, "%s: %s\n", s.name.c_str(), s.extraWhat);
    ok = false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zigzag_smoke <screenshot-prefix>\n");
    return 2;
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::printf("No DISPLAY: the window test is skipped\n");
    return 77;
  }
  const std::string prefix = argv[1];
  std::vector<Shot> shots = {
      {"start", 0.8, {{"sky", 60, 700, sky}, {"play button", 470, 1460, green}}, nullptr},
      // The first sweep, half way along the lane: near pieces in the new colour, far ones not.
      {"sweep",
       1.5,
       {{"sky", 60, 700, sky}},
       [](const engine::assets::Image& img) {
         Rgb near = playbox::testing::meanColour(img, img.width / 2, img.height * 88 / 100, 4);
         Rgb far = playbox::testing::meanColour(img, img.width / 2, img.height * 13 / 100, 2);
         return std::abs(near.r - far.r) + std::abs(near.g - far.g) + std::abs(near.b - far.b) > 40;
       },
       "the near and far pieces show the same colour"},
      {"run",
       7.5,
       {{"sky", 60, 700, sky}},
       [](const engine::assets::Image& img) { return countPixels(img, gold) > 20; },
       "no coin on the lane"},
      {"revive", 9.2, {{"offer panel", 150, 900, panel}, {"countdown ring", 707, 860, violet}}},
      {"gameover",
       12.2,
       // The panel's left margin, clear of its texts whatever the host offers.
       {{"game-over panel", 150, 1000, panel}, {"restart button", 300, 1310, green}}},
      {"reward", 14.0, {{"counted coin", 540, 840, gold}}},
      {"character", 17.5, {{"sky", 60, 1000, sky}, {"select button", 300, 1440, green}}},
  };
  for (const Shot& s : shots) std::remove((prefix + "-" + s.name + ".png").c_str());

  engine::World world;
  engine::setWorld(&world);
  engine::setStore(engine::Store::inMemory());
  engine::random().setSeed(7);
  playbox::registerAllScenes();
  world.loadSceneNow("VodUdid");
  engine::audio::startDevice();
  engine::platform::WindowedRunOptions o;
  o.fixedStep = true;
  o.maxSeconds = 18;
  for (const Shot& s : shots) o.screenshots.push_back({prefix + "-" + s.name + ".png", s.at});
  bool revived = false, skipped = false, claimed = false, character = false;
  o.beforeFrame = [&] {
    double t = world.time().unscaledTime();
    auto* game = zigzag::YGameManager::Instance();
    auto* ui = zigzag::UIManager::Instance();
    if (t > 1.0 && t < 8.5) engine::application::setAutoplay(true);
    if (t >= 8.5 && !revived && game && game->GameState() == zigzag::GameState::Playing) {
      // The game itself never offers a revive; the screen is shown as the state asks.
      engine::application::setAutoplay(false);
      if (auto* ball = zigzag::YPlayerController::Instance()) ball->PlayerDie();
      game->Revive();
      revived = true;
    }
    if (t >= 10.5 && !skipped && ui) {
      ui->SkipReviveBtn();
      skipped = true;
    }
    if (t >= 12.5 && !claimed && ui) {
      ui->DailyRewardBtn();
      claimed = true;
    }
    if (t >= 16.5 && !character) {
      world.loadScene("Character");
      character = true;
    }
  };
  const int code = engine::platform::runWindowed(world, o);
  engine::application::setAutoplay(false);
  engine::audio::stopDevice();
  if (code != 0) {
    std::fprintf(stderr, "The windowed run ended with %d\n", code);
    return 1;
  }
  bool ok = revived && skipped && claimed;
  for (const Shot& s : shots) ok = check(prefix + "-" + s.name + ".png", s) && ok;
  std::printf(ok ? "The zig-zag game looks right\n" : "The zig-zag game looks wrong\n");
  return ok ? 0 : 1;
}
