// The windowed run: the SDL window and renderer, the speakers, scripted input and recording.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/frame_log.h"
#include "app/run.h"
#include "app/window_state.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/platform/sdl/window.h"
#include "engine/ui/events.h"

namespace playbox {

namespace {

// What the frames use between them, for as long as the run lasts.
struct WindowedRun {
  WindowedRun(engine::World& w, const RunOptions& r)
      : world(w),
        run(r),
        player(r.script, [](const engine::Object& o) { return engine::ui::screenCentre(o); }),
        placeFile(windowPlaceFile(r.dataDir)) {}
  engine::World& world;
  const RunOptions run;
  ScriptPlayer player;
  std::optional<ScriptRecorder> recorder;
  const std::filesystem::path placeFile;
  FrameLog frameLog;
  engine::render::FrameStats drawn;  // the frame's, for its line in the frame log
  int framesBegun = 0;
  double lastNow = 0;
};

}  // namespace

int runInWindow(engine::World& world, const RunOptions& run) {
#ifdef __EMSCRIPTEN__
  // The page's frames run after this returns: the run lives as long as the page.
  WindowedRun& r = *new WindowedRun(world, run);
#else
  WindowedRun onStack(world, run);
  WindowedRun& r = onStack;
#endif
  if (!run.frameLog.empty()) {
    // Times count from the process start, so start-up is in the log; from now where the
    // system does not say when that was.
    std::string why;
    if (!r.frameLog.open(run.frameLog, processStart().value_or(std::chrono::steady_clock::now()),
                         &why)) {
      std::fprintf(stderr, "The frame log %s cannot be written: %s\n",
                   engine::logging::printable(run.frameLog.string()).c_str(), why.c_str());
      return 2;
    }
  }
  if (!run.recordFile.empty()) r.recorder.emplace(run.recordFile);
  engine::audio::startDevice();
  engine::platform::WindowedRunOptions o;
  o.fixedStep = run.fixedStep;
  o.maxFrames = run.frames;
  o.maxSeconds = run.seconds;
  // A size asked for on the command line wins over the remembered place.
  if (run.windowWidth > 0 && run.windowHeight > 0) {
    o.width = run.windowWidth;
    o.height = run.windowHeight;
  } else {
    o.remembered = loadWindowPlace(r.placeFile);
  }
  o.onClose = [&r](const engine::platform::WindowPlace& p) { saveWindowPlace(r.placeFile, p); };
  for (size_t i = 0; i < run.screenshots.size(); ++i)
    o.screenshots.push_back({run.screenshots[i], run.screenshotTimes[i]});
  o.beforeFrame = [&r] {
    // The events of the frame just run are recorded at that frame's time.
    if (r.recorder && r.framesBegun > 0) r.recorder->record(r.world, r.lastNow);
    double now = r.run.fixedStep ? r.framesBegun / 60.0 : r.world.time().unscaledTime();
    r.player.feed(r.world, now);
    r.lastNow = now;
    ++r.framesBegun;
  };
  if (!run.frameLog.empty()) {
    o.afterFrame = [&r](const engine::render::FrameStats& s) { r.drawn = s; };
    o.onPresented = [&r](const engine::platform::FrameTimes& t) { r.frameLog.write(t, r.drawn); };
  }
  int code = engine::platform::runWindowed(world, o);
  if (code == engine::platform::kRunsInBrowser) return 0;
  if (!r.frameLog.close() && code == 0) code = 4;
  engine::audio::stopDevice();
  if (code == 0) printRunEnd(world, r.framesBegun);
  return code;
}

}  // namespace playbox
