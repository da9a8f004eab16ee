// Smoke tests of a game in a real window: the fixed 1/60 s clock, a screenshot at each given
// time (<prefix>-<i>.png) and, at each of those frames, what the test wants to know of the world
// then (where things are), so the pictures can be checked at those places.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/platform/sdl/window.h"

namespace playbox::testing {

/// The start of a window test's main: the screenshot prefix from argv[1], or the exit code to
/// leave with (2 without one, 77 = skipped when there is no display to open a window on).
struct SmokeStart {
  int exitCode = 0;  // 0: go on
  std::string prefix;
};
inline SmokeStart smokeStart(int argc, char** argv, const char* program) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <screenshot-prefix>\n", program);
    return {2, ""};
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::printf("No DISPLAY: the window test is skipped\n");
    return {77, ""};
  }
  return {0, argv[1]};
}

inline std::string shotPath(const std::string& prefix, size_t i) {
  return prefix + "-" + std::to_string(i) + ".png";
}

/// Plays the loaded scene until the last time; `seen` gets one look per screenshot. Returns the
/// windowed run's exit code.
template <class Seen>
int playInWindow(engine::World& world, const std::string& prefix, const std::vector<double>& times,
                 const std::function<Seen(engine::World&)>& look, std::vector<Seen>& seen) {
  engine::audio::startDevice();
  engine::platform::WindowedRunOptions o;
  o.fixedStep = true;
  o.maxSeconds = times.back() + 0.1;
  for (size_t i = 0; i < times.size(); ++i) {
    std::remove(shotPath(prefix, i).c_str());
    o.screenshots.push_back({shotPath(prefix, i), times[i]});
  }
  o.afterFrame = [&](const engine::render::FrameStats&) {
    if (seen.size() < times.size() && world.time().time() >= times[seen.size()] - 1e-4)
      seen.push_back(look(world));
  };
  const int code = engine::platform::runWindowed(world, o);
  engine::audio::stopDevice();
  return code;
}

}  // namespace playbox::testing
