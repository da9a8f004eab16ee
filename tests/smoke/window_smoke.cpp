// Smoke test of the window at sizes the picture was not laid out for (1280 x 720 and
// 400 x 1000) on the hub "Main": the whole portrait picture shows, centred between bars of the
// camera's backdrop colour; a real mouse click (an SDL event at a window point) on a button's
// visible centre presses it; F11 goes fullscreen and Alt+Return comes back, and neither key
// reaches the game as a key press. Screenshots before and after fullscreen are checked alike.
// (Without a window manager, as under a bare Xvfb, a fullscreen window keeps its X size, so
// only the size SDL gives the picture is checked there, not a fullscreen screenshot.)
//
//   window_smoke <screenshot-prefix>     (writes <prefix>-<W>x<H>.png and -<W>x<H>-back.png)
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no DISPLAY to open a window on).
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/image.h"
#include "engine/core/world.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host.h"
#include "engine/platform/sdl/window.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "scenes/registry.h"
#include "shell/protocol.h"
#include "tests/support/image_probe.h"

namespace {

using playbox::testing::Rgb;

struct Box {
  float x, y, w, h;  // window points, top-left origin
};

// Where a centred 9 : 16 picture sits in a window of w x h: as large as fits.
Box expectedPicture(int w, int h) {
  const float pw = std::min(float(w), float(h) * 9 / 16),
              ph = std::min(float(h), float(w) * 16 / 9);
  return {(float(w) - pw) / 2, (float(h) - ph) / 2, pw, ph};
}

void pushClick(float x, float y, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = int(x);
  e.button.y = int(y);
  SDL_PushEvent(&e);
}

void pushKey(SDL_Keycode key, bool down, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

// Counts the keys the game sees: Space must arrive, Return (of Alt+Return) and F11 must not.
struct KeyWatch : engine::Component {
  int spaces = 0, returns = 0, taps = 0;
  void update() override {
    const engine::Input& in = engine::input();
    spaces += in.getKeyDown(engine::Key::Space);
    returns += in.getKeyDown(engine::Key::Return) + in.getKeyUp(engine::Key::Return);
    taps += in.actionDown(engine::Action::Tap);
  }
};

float distance(Rgb a, Rgb b) {
  return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

// One window size: false, with lines on stderr, when anything is wrong.
bool runAt(int w, int h, const std::string& prefix) {
  // The host goes after the world whose objects may hold it.
  struct HostScope {
    ~HostScope() { engine::host::set(nullptr); }
  } hostScope;
  engine::World world;
  engine::setWorld(&world);
  engine::host::set(
      std::make_unique<engine::host::DesktopHost>(shell::hostProtocol(), engine::host::Reports{}));
  world.loadSceneNow("Main");
  KeyWatch* watch = world.createObject("KeyWatch")->addComponent<KeyWatch>();
  const engine::Color backdrop = engine::Camera::main(world)->backgroundColor();
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  const std::string shot = prefix + "-" + size + ".png",
                    backShot = prefix + "-" + size + "-back.png";
  std::remove(shot.c_str());
  std::remove(backShot.c_str());

  const Box box = expectedPicture(w, h);
  // Picture pixels (bottom-left origin) to window points where the player sees them.
  auto toWindow = [&](engine::Vec2 p) { return engine::Vec2{box.x + p.x, box.y + box.h - p.y}; };
  std::optional<engine::Vec2> more;  // window points
  // A plain band of a button on each screenshot: the gold one of page one, the white way back
  // of page two (after the click).
  std::optional<engine::Vec2> band[2];
  engine::Vec2 fullScreen, backScreen;
  bool moreShownBefore = false, knifeShownAfter = false;

  engine::platform::WindowedRunOptions o;
  o.width = w;
  o.height = h;
  o.fixedStep = true;
  o.maxFrames = 60;
  o.screenshots = {{shot, 10 / 60.0}, {backShot, 59 / 60.0}};
  int frame = 0;
  o.beforeFrame = [&] {
    ++frame;
    if (frame == 5) {
      engine::Object* button = world.find("Canvas/MainMenuBackground/Featured/More");
      engine::Object* gold = world.find("Canvas/MainMenuBackground/Featured/FreeMoney");
      if (button && gold) {
        if (auto c = engine::ui::screenCentre(*button)) more = toWindow(*c);
        // The gold button's upper band, above its label.
        const float scale = engine::ui::rootCanvasOf(*gold)->scaleFactor();
        if (auto c = engine::ui::screenCentre(*gold))
          band[0] = toWindow(*c + engine::Vec2{0, 50 * scale});
        moreShownBefore = button->activeInHierarchy();
      }
    }
    if (frame == 14 && more) pushClick(more->x, more->y, true);
    if (frame == 16 && more) pushClick(more->x, more->y, false);
    if (frame == 18) {
      engine::Object* knife = world.find("Canvas/MainMenuBackground/Knife");
      knifeShownAfter = knife && knife->activeInHierarchy();
      if (engine::Object* back = world.find("Canvas/MainMenuBackground/Back"))
        if (auto c = engine::ui::screenCentre(*back))
          band[1] =
              toWindow(*c + engine::Vec2{0, 50 * engine::ui::rootCanvasOf(*back)->scaleFactor()});
      pushKey(SDLK_SPACE, true);
    }
    if (frame == 19) pushKey(SDLK_SPACE, false);
    if (frame == 24) pushKey(SDLK_F11, true);
    if (frame == 25) pushKey(SDLK_F11, false);
    if (frame == 44) fullScreen = {float(world.screen().width), float(world.screen().height)};
    if (frame == 46) pushKey(SDLK_RETURN, true, KMOD_LALT);
    if (frame == 47) pushKey(SDLK_RETURN, false, KMOD_LALT);
    if (frame == 59) backScreen = {float(world.screen().width), float(world.screen().height)};
  };
  const int code = engine::platform::runWindowed(world, o);
  bool ok = code == 0;
  auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", size.c_str(), what.c_str());
    ok = false;
  };
  if (code != 0) fail("the windowed run ended with " + std::to_string(code));

  // The screenshots: bars of the backdrop colour where the picture does not reach, the picture
  // right up to its edges, and a button where the letterbox puts it.
  const std::string shots[2] = {shot, backShot};
  for (int i = 0; i < 2; ++i) {
    const std::string& path = shots[i];
    auto img = engine::assets::loadPng(path);
    if (!img) {
      fail("no screenshot at " + path);
      continue;
    }
    if (img->width != w || img->height != h)
      fail("the screenshot is " + std::to_string(img->width) + "x" + std::to_string(img->height));
    const Rgb bar{backdrop.r * 255, backdrop.g * 255, backdrop.b * 255};
    auto probe = [&](const char* what, float x, float y, bool wantBar) {
      const Rgb c = playbox::testing::meanColour(*img, int(x), int(y), 2);
      if ((distance(c, bar) < 30) == wantBar) return;
      char line[300];
      std::snprintf(line, sizeof line, "%s: %s at (%.0f, %.0f) is (%.0f, %.0f, %.0f)", path.c_str(),
                    what, x, y, c.r, c.g, c.b);
      fail(line);
    };
    const bool sideBars = box.x >= 1;
    if (sideBars) {
      probe("the left bar", box.x / 2, float(h) / 2, true);
      probe("the right bar", box.x + box.w + box.x / 2, float(h) / 2, true);
      probe("the picture's left edge", box.x + 4, float(h) / 2, false);
      probe("the picture's right edge", box.x + box.w - 5, float(h) / 2, false);
      probe("the picture's top", float(w) / 2, 3, false);
      probe("the picture's bottom", float(w) / 2, float(h) - 4, false);
    } else {
      probe("the top bar", float(w) / 2, box.y / 2, true);
      probe("the bottom bar", float(w) / 2, box.y + box.h + box.y / 2, true);
      probe("the picture's top", float(w) / 2, box.y + 4, false);
      probe("the picture's bottom", float(w) / 2, box.y + box.h - 5, false);
      probe("the picture's left edge", 3, float(h) / 2, false);
      probe("the picture's right edge", float(w) - 4, float(h) / 2, false);
    }
    if (!band[i]) {
      fail("no button to look at");
    } else {
      const Rgb c = playbox::testing::meanColour(*img, int(band[i]->x), int(band[i]->y), 2);
      const bool seen = i == 0 ? c.r > 200 && c.g > 150 && c.b < 120   // gold
                               : c.r > 225 && c.g > 225 && c.b > 225;  // white
      if (!seen)
        fail(path + ": the button is not where the picture shows it: (" + std::to_string(int(c.r)) +
             ", " + std::to_string(int(c.g)) + ", " + std::to_string(int(c.b)) + ")");
    }
  }

  // The click on the button's visible centre pressed it: page two is shown.
  if (!more || !moreShownBefore) fail("no button to click");
  if (!knifeShownAfter) fail("the click on the button's visible centre did not press it");
  // Fullscreen filled the screen and came back; the game saw Space but no Return.
  SDL_DisplayMode mode{};
  SDL_Init(SDL_INIT_VIDEO);
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    const Box full = expectedPicture(mode.w, mode.h);
    if (std::lround(fullScreen.x) != std::lround(full.w) ||
        std::lround(fullScreen.y) != std::lround(full.h))
      fail("fullscreen shows a picture of " + std::to_string(int(fullScreen.x)) + "x" +
           std::to_string(int(fullScreen.y)));
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (std::lround(backScreen.x) != std::lround(box.w) ||
      std::lround(backScreen.y) != std::lround(box.h))
    fail("after Alt+Return the picture is " + std::to_string(int(backScreen.x)) + "x" +
         std::to_string(int(backScreen.y)));
  if (watch->spaces != 1) fail("the game saw " + std::to_string(watch->spaces) + " Space presses");
  if (watch->returns != 0 || watch->taps != 1) fail("Alt+Return or F11 reached the game");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_smoke <screenshot-prefix>\n");
    return 2;
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::printf("No DISPLAY: the window test is skipped\n");
    return 77;
  }
  playbox::registerAllScenes();
  bool ok = true;
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{400, 1000}}) ok &= runAt(w, h, argv[1]);
  std::printf(ok ? "The picture fits every window\n" : "The picture does not fit\n");
  return ok ? 0 : 1;
}
