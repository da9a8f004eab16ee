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
#include "engine/render/camera.h"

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

/// The main camera of a drawing-rule scene: orthographic, 2 * `size` units from top to bottom,
/// looking along +z from z = -10, over a black background.
inline void orthographicMainCamera(float size) {
  engine::Object* cam = engine::world().createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 0, -10});
  auto* c = cam->addComponent<engine::Camera>();
  c->setOrthographic(true);
  c->setOrthographicSize(size);
  c->setBackgroundColor(engine::Color::black());
}

/// Registers `build` as the scene `name`, draws it for three fixed frames, writes the second
/// to `shot` and reads it back; nothing when the window or the file fails. `stats`, when
/// given, gets the last frame's drawing figures.
inline std::optional<engine::assets::Image> shootScene(
    const char* name, int buildIndex, void (*build)(), const std::string& shot,
    engine::render::FrameStats* stats = nullptr) {
  std::remove(shot.c_str());
  engine::World w;
  engine::setWorld(&w);
  engine::registerScene({name, buildIndex, build});
  w.loadSceneNow(name);
  engine::platform::WindowedRunOptions o;
  o.fixedStep = true;
  o.maxFrames = 3;
  o.screenshots = {{shot, 2.0 / 60}};
  if (stats) o.afterFrame = [stats](const engine::render::FrameStats& s) { *stats = s; };
  const int rc = engine::platform::runWindowed(w, o);
  engine::setWorld(nullptr);
  if (rc != 0) return std::nullopt;
  return engine::assets::loadPng(shot);
}

}  // namespace playbox::testing
