// One built scene drawn in a real window for a few fixed frames and its screenshot read back,
// for the smoke tests that check drawing rules at known pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/assets/image.h"
#include "engine/core/world.h"
#include "engine/platform/sdl/window.h"

namespace playbox::testing {

struct Pixel {
  int r, g, b;
};

/// The pixel at fractions of the picture from its top-left corner.
inline Pixel at(const engine::assets::Image& img, float fx, float fy) {
  const int x = int(fx * float(img.width)), y = int(fy * float(img.height));
  const uint8_t* p = &img.rgba[size_t(y * img.width + x) * 4];
  return {p[0], p[1], p[2]};
}

/// Whether there is a display to open a window on (says so when there is not).
inline bool haveDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  std::printf("No DISPLAY: the window test is skipped\n");
  return false;
}

/// Registers `build` as the scene `name`, draws it for three fixed frames, writes the second
/// to `shot` and reads it back; nothing when the window or the file fails.
inline std::optional<engine::assets::Image> shootScene(const char* name, int buildIndex,
                                                       void (*build)(), const std::string& shot) {
  std::remove(shot.c_str());
  engine::World w;
  engine::setWorld(&w);
  engine::registerScene({name, buildIndex, build});
  w.loadSceneNow(name);
  engine::platform::WindowedRunOptions o;
  o.fixedStep = true;
  o.maxFrames = 3;
  o.screenshots = {{shot, 2.0 / 60}};
  const int rc = engine::platform::runWindowed(w, o);
  engine::setWorld(nullptr);
  if (rc != 0) return std::nullopt;
  return engine::assets::loadPng(shot);
}

}  // namespace playbox::testing
