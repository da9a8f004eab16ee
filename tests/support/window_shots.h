// Smoke tests of a game in a real window: the fixed 1/60 s clock, a screenshot at each given
// time (<prefix>-<i>.png) and, at each of those frames, what the test wants to know of the world
// then (where things are), so the pictures can be checked at those places.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/platform/sdl/window.h"

namespace playbox::testing {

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
