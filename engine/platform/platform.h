// What the device offers the games beyond drawing: vibration and screenshots. Headless runs
// only log; the windowed back end (engine/platform/sdl) adds the real effect.
#pragma once

#include <functional>
#include <string>

namespace engine::platform {

/// Vibrates the device briefly. Always logs "Vibrate"; in a window it also nudges the picture
/// and rumbles a connected game controller.
void vibrate();

/// Writes this frame's picture as a PNG file (creating its folder): call it once the frame is
/// drawn, from a routine waiting for the end of the frame. False, with a log line, when there
/// is no window (headless), the frame is not drawn yet, or the file cannot be written.
bool captureScreenshot(const std::string& path);

/// Whether players here have a keyboard to play with (desktop builds; not phone builds), so
/// screens can list the keys.
bool hasKeyboard();

/// The hooks a windowed back end installs while it runs (empty ones do nothing).
struct Backend {
  std::function<void()> vibrate;
  std::function<bool(const std::string& path)> captureScreenshot;
};
void setBackend(Backend backend);

}  // namespace engine::platform
