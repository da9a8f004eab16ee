// Smoke tests of the real window (SDL + OpenGL) on the gallery scene. Each takes a screenshot
// after one second of the fixed 1/60 s clock and checks that known places of the picture have
// the colours they should (the sky, the title, a sprite, a lit mesh, the panel, the button).
//
//   gallery_smoke <shot.png>                     in this process: also clicks the button with a
//                                                mouse press and release sent through SDL's
//                                                event queue and checks the score went up, and
//                                                that frames stay batched (a few dozen draw
//                                                calls, not one per sprite, glyph or control),
//                                                and that a screenshot asked for before the
//                                                frame is drawn fails
//   gallery_smoke --program <playbox> <shot.png> the real program, started as a player would
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no DISPLAY to open a window on).
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <string>

#include "engine/assets/image.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/gallery/gallery.h"
#include "engine/platform/platform.h"
#include "engine/platform/sdl/window.h"
#include "engine/ui/graphic.h"
#include "tests/support/image_probe.h"

extern char** environ;

namespace {

using playbox::testing::Rgb;

// The mean colour of a square of pixels, given in reference units (1080 x 1920 from the top
// left) and scaled to the picture.
Rgb meanAt(const engine::assets::Image& img, float refX, float refY, int half = 3) {
  return playbox::testing::meanColour(img, int(refX / 1080 * float(img.width)),
                                      int(refY / 1920 * float(img.height)), half);
}

struct Region {
  const char* what;
  float x, y;  // reference units from the top left
  bool (*matches)(Rgb);
};

const Region kRegions[] = {
    // The sky: a calm blue-violet, bluer than it is red, never black.
    {"sky near the top", 60, 300, [](Rgb c) { return c.b > c.r && c.b > c.g && c.b > 90; }},
    {"sky between the rows", 1000, 560, [](Rgb c) { return c.b > c.r && c.b > c.g && c.b > 60; }},
    // The star's middle is gold.
    {"star", 220, 400, [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 140; }},
    // The sphere's lit face is green.
    {"sphere", 400, 740, [](Rgb c) { return c.g > 120 && c.g > c.r + 40 && c.g > c.b + 20; }},
    // The cylinder is blue.
    {"cylinder", 660, 760, [](Rgb c) { return c.b > 150 && c.b > c.r + 50; }},
    // The light card under the controls.
    {"panel", 900, 1420, [](Rgb c) { return c.r > 220 && c.g > 215 && c.b > 225; }},
    // The button's violet face, beside its label.
    {"button", 130, 1340, [](Rgb c) { return c.b > 180 && c.r > 70 && c.r < 150 && c.g < 110; }},
};

// The title's band holds white strokes on the dark sky.
bool titleHasWhiteText(const engine::assets::Image& img) {
  int white = 0;
  const int y0 = int(80.0f / 1920 * float(img.height)), y1 = int(140.0f / 1920 * float(img.height));
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = &img.rgba[size_t(y * img.width + x) * 4];
      if (p[0] > 235 && p[1] > 235 && p[2] > 235) ++white;
    }
  return white > img.width / 4;
}

// A left click at a window point, as the mouse would send it.
void pushClick(int x, int y, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

// The checks every screenshot of the gallery must pass; false after saying what is wrong.
bool looksRight(const std::string& shot) {
  auto img = engine::assets::loadPng(shot);
  if (!img) {
    std::fprintf(stderr, "No screenshot at %s\n", shot.c_str());
    return false;
  }
  bool ok = true;
  if (img->width != 540 || img->height != 960) {
    std::fprintf(stderr, "The screenshot is %d x %d, not 540 x 960\n", img->width, img->height);
    ok = false;
  }
  for (const Region& r : kRegions) {
    const Rgb c = meanAt(*img, r.x, r.y);
    if (!r.matches(c)) {
      std::fprintf(stderr, "The %s at (%.0f, %.0f) is (%.0f, %.0f, %.0f)\n", r.what, r.x, r.y, c.r,
                   c.g, c.b);
      ok = false;
    }
  }
  if (!titleHasWhiteText(*img)) {
    std::fprintf(stderr, "No white title text near the top\n");
    ok = false;
  }
  return ok;
}

int runInThisProcess(const std::string& shot) {
  engine::World world;
  engine::setWorld(&world);
  engine::registerGalleryScene();
  world.loadSceneNow("Gallery");
  engine::audio::startDevice();
  engine::platform::WindowedRunOptions o;
  o.fixedStep = true;
  o.maxSeconds = 1.1;
  o.screenshots = {{shot, 1.0}};
  // The button's centre is at (306, 1340) of the reference screen: (153, 670) in the window.
  int frame = 0;
  // Before a frame is drawn there is no picture to share: asking must fail, not write the
  // stale back buffer.
  const std::string early = shot + ".early.png";
  bool earlyTaken = false;
  o.beforeFrame = [&] {
    ++frame;
    if (frame == 10) earlyTaken = engine::platform::captureScreenshot(early);
    if (frame == 20) pushClick(153, 670, true);
    if (frame == 24) pushClick(153, 670, false);
  };
  int mostDrawCalls = 0;
  o.afterFrame = [&mostDrawCalls](const engine::render::FrameStats& s) {
    mostDrawCalls = std::max(mostDrawCalls, s.drawCalls);
  };
  const int code = engine::platform::runWindowed(world, o);
  engine::audio::stopDevice();
  if (code != 0) {
    std::fprintf(stderr, "The windowed run ended with %d\n", code);
    return 1;
  }
  bool ok = looksRight(shot);
  if (earlyTaken || engine::assets::loadPng(early)) {
    std::fprintf(stderr, "A screenshot before the frame was drawn claimed to work\n");
    ok = false;
  }
  engine::Object* score = world.find("Canvas/Score");
  auto* scoreText = score ? score->getComponent<engine::ui::Text>() : nullptr;
  if (!scoreText || scoreText->text() != "历史最高分：346") {
    std::fprintf(stderr, "The click did not reach the button: the score reads \"%s\"\n",
                 scoreText ? scoreText->text().c_str() : "(missing)");
    ok = false;
  }
  if (mostDrawCalls == 0 || mostDrawCalls > 30) {
    std::fprintf(stderr, "A gallery frame took %d draw calls\n", mostDrawCalls);
    ok = false;
  }
  return ok ? 0 : 1;
}

int runProgram(const std::string& program, const std::string& shot) {
  // Its stored settings go beside the screenshot, not into the user's own folder.
  const std::string dataDir = shot + ".data";
  const std::vector<std::string> args = {
      program,        "--scene", "Gallery", "--seed", "1",          "--seconds", "1.2",
      "--screenshot", shot,      "--at",    "1",      "--data-dir", dataDir};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (int err = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)) {
    std::fprintf(stderr, "Could not start %s: %s\n", program.c_str(), std::strerror(err));
    return 1;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", program.c_str(), status);
    return 1;
  }
  return looksRight(shot) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool program = argc == 4 && std::strcmp(argv[1], "--program") == 0;
  if (argc != 2 && !program) {
    std::fprintf(stderr, "usage: gallery_smoke [--program <playbox>] <screenshot.png>\n");
    return 2;
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::printf("No DISPLAY: the window test is skipped\n");
    return 77;
  }
  const std::string shot = argv[argc - 1];
  std::remove(shot.c_str());
  const int code = program ? runProgram(argv[2], shot) : runInThisProcess(shot);
  std::printf(code == 0 ? "The gallery looks right\n" : "The gallery looks wrong\n");
  return code;
}
