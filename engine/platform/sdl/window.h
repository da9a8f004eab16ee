// The windowed run loop on SDL2 + OpenGL 3.3 core: a resizable window of any size showing the
// portrait picture letterboxed, HiDPI aware, multisampling where meshes are drawn, paced to
// Time::targetFrameRate (60 when unset) by the display's vsync where it has one, else by the
// clock (frame_pacer.h); the mouse and touch fingers as pointers (mapped onto
// the picture; presses on the bars are dropped), keys (Escape is the back key; F11 and
// Alt+Return toggle fullscreen and reach no game), focus as application focus and pause.
//
//   engine::platform::WindowedRunOptions o;
//   o.maxSeconds = 2;
//   o.screenshots = {{"shot.png", 1.0}};
//   return engine::platform::runWindowed(world, o);
//
// No SDL or GL types here; the app includes this header.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/sdl/window_fit.h"
#include "engine/render/gl/renderer.h"

namespace engine::platform {

struct ScheduledScreenshot {
  std::string path;
  double atSeconds = 0;  // of the run's clock (simulated with fixedStep)
};

/// When one frame ran, on the steady clock.
struct FrameTimes {
  int frame = 0;                                    // from 0
  std::chrono::steady_clock::time_point start;      // the frame began (events, step)
  std::chrono::steady_clock::time_point workDone;   // stepped and drawn, before the swap
  std::chrono::steady_clock::time_point presented;  // the swap returned
  std::chrono::steady_clock::duration spun{};       // the pacer's busy wait before the swap
};

struct WindowPlace {
  WindowRect rect;  // the windowed place
  bool fullscreen = false;
};

struct WindowedRunOptions {
  int width = 540;  // window size in screen points; the drawable may be larger (HiDPI)
  int height = 960;
  std::string title = "Playbox";
  /// Where the window was last time: reopened there when it still shows on a screen (else
  /// centred at that size), and fullscreen again when it was. Unset: centred at width x height.
  std::optional<WindowPlace> remembered;
  /// Called as the window closes with its place (the windowed one while fullscreen).
  std::function<void(const WindowPlace&)> onClose;
  /// Every frame advances exactly 1/60 s, so a scripted run matches a headless one.
  bool fixedStep = false;
  /// End after this many frames or seconds of the run's clock (0 = until the window closes).
  int maxFrames = 0;
  double maxSeconds = 0;
  /// Each is written as PNG after the first frame that ends at or after its time.
  std::vector<ScheduledScreenshot> screenshots;
  /// Runs before each frame's step (scripted input goes in here).
  std::function<void()> beforeFrame;
  /// Runs after each frame is drawn, with what drawing it took (benchmarks, checks).
  std::function<void(const render::FrameStats&)> afterFrame;
  /// Runs after each frame's swap with when the frame ran (the frame log).
  std::function<void(const FrameTimes&)> onPresented;
  int multisamples = 4;
};

/// Returned by runWindowed in the browser, whose animation frames run the loop after it returns:
/// the world and everything the options' callbacks use must outlive the call.
constexpr int kRunsInBrowser = -1;

/// Opens the window, runs frames until the window closes, application::quit() is called or a
/// limit is reached, then closes it. 0 on a normal end; 1 when no window or GL context could
/// be made; 3 when a scheduled screenshot could not be written; kRunsInBrowser in the browser.
int runWindowed(World& world, const WindowedRunOptions& options);

}  // namespace engine::platform
