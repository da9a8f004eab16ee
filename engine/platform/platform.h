// What the device offers the games beyond drawing: vibration, screenshots and the share sheet.
// Headless runs only log; the windowed back end (engine/platform/sdl) adds the real effect.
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

/// Offers a picture file just written (a PNG) on the share sheet. The desktop has none and only
/// logs "Share <path>"; in the browser the picture is offered as a download the browser saves
/// under the file's name. False, with a log line, when the file cannot be read there.
bool offerShare(const std::string& imagePath);

/// For a share asked for mid-frame (a button's click): once this frame is drawn it is written
/// to `path` as captureScreenshot does, then offered as offerShare does. Headless runs only log.
void shareFrame(const std::string& path);

/// Whether players here have a keyboard to play with (desktop builds; not phone builds), so
/// screens can list the keys.
bool hasKeyboard();

/// The hooks a windowed back end installs while it runs (empty ones do nothing).
struct Backend {
  std::function<void()> vibrate;
  std::function<bool(const std::string& path)> captureScreenshot;
  std::function<void(const std::string& path)> shareFrame;  // after this frame is drawn
};
void setBackend(Backend backend);

}  // namespace engine::platform
