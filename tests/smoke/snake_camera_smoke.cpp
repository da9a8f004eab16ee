// Smoke test: the snake's camera in a real window moves every frame. The head moves in physics
// steps (50 a second) and frames come at 60; the camera follows where the head is drawn, so its
// per-frame steps over a second of play are all alike, and so are those of the head and the
// last ball of the body where they are drawn. Prints the camera's last 60 steps.
//
//   snake_camera_smoke [--real-clock]   (the real frame times instead of exact 1/60 s frames;
//                                        only prints, since real frames vary with the machine)
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no DISPLAY to open a window on).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/platform/sdl/window.h"
#include "engine/render/camera.h"
#include "scenes/registry.h"
#include "snake/player_movment.h"

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::printf("No DISPLAY: the window test is skipped\n");
    return 77;
  }
  const bool realClock = argc > 1 && std::strcmp(argv[1], "--real-clock") == 0;
  engine::World world;
  engine::setWorld(&world);
  engine::random().setSeed(3);
  playbox::registerAllScenes();
  world.loadSceneNow("Snake");
  engine::application::setAutoplay(true);
  engine::audio::startDevice();

  // The autoplayer starts the run within a second; the camera is looked at from 2 s on.
  constexpr double kFrom = 2.0, kSeconds = 1.0;
  engine::platform::WindowedRunOptions o;
  o.fixedStep = !realClock;
  o.maxSeconds = kFrom + kSeconds + 0.05;
  std::vector<float> z, dt, headZ, tailZ;
  o.afterFrame = [&](const engine::render::FrameStats&) {
    if (world.time().time() < kFrom || world.time().time() > kFrom + kSeconds) return;
    engine::Camera* cam = engine::Camera::main();
    snake::PlayerMovment* p = snake::player();
    if (!cam || !p || p->BodyPart.size() < 2) return;
    z.push_back(cam->transform().position().z);
    dt.push_back(world.time().deltaTime());
    headZ.push_back(p->BodyPart.front()->transform().drawnPosition().z);
    tailZ.push_back(p->BodyPart.back()->transform().drawnPosition().z);
  };
  const int code = engine::platform::runWindowed(world, o);
  engine::audio::stopDevice();
  engine::application::setAutoplay(false);
  if (code != 0 || z.size() < 31) {
    std::fprintf(stderr, "The windowed run ended with %d after %zu frames of play\n", code,
                 z.size());
    return 1;
  }
  std::vector<float> steps;
  for (size_t i = 1; i < z.size(); ++i) steps.push_back(z[i] - z[i - 1]);
  const size_t shown = std::min<size_t>(60, steps.size());
  std::printf("Camera steps along z, the last %zu frames%s:\n", shown,
              realClock ? " (real clock)" : "");
  for (size_t i = steps.size() - shown; i < steps.size(); ++i)
    std::printf("%.4f%s", steps[i], (i + 1 - (steps.size() - shown)) % 10 == 0 ? "\n" : " ");
  const auto [lo, hi] = std::minmax_element(steps.begin(), steps.end());
  const float ratio = *lo > 0 ? *hi / *lo : INFINITY;
  std::printf("\nlargest %.4f, smallest %.4f, ratio %.3f\n", *hi, *lo, ratio);
  if (realClock) {
    // Real frames differ in length: the step per second of frame is what must stay even.
    std::vector<float> speed;
    for (size_t i = 1; i < z.size(); ++i)
      if (dt[i] > 0) speed.push_back((z[i] - z[i - 1]) / dt[i]);
    const auto [slo, shi] = std::minmax_element(speed.begin(), speed.end());
    const auto [dlo, dhi] = std::minmax_element(dt.begin() + 1, dt.end());
    std::printf("frames %.1f..%.1f ms; camera speed %.3f..%.3f units/s, ratio %.3f\n", *dlo * 1000,
                *dhi * 1000, *slo, *shi, *slo > 0 ? *shi / *slo : INFINITY);
    return 0;
  }
  bool ok = true;
  auto smooth = [&](const char* what, const std::vector<float>& at) {
    float lo = INFINITY, hi = 0;
    for (size_t i = 1; i < at.size(); ++i) {
      lo = std::min(lo, std::fabs(at[i] - at[i - 1]));
      hi = std::max(hi, std::fabs(at[i] - at[i - 1]));
    }
    if (lo > 0 && hi / lo <= 1.1f) return;
    std::fprintf(stderr, "The %s judders: its largest step is %.4f, its smallest %.4f\n", what, hi,
                 lo);
    ok = false;
  };
  smooth("camera", z);
  smooth("head as drawn", headZ);
  smooth("last ball as drawn", tailZ);
  return ok ? 0 : 1;
}
