// The windowed run: the SDL window and renderer, the speakers, scripted input and recording.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/frame_log.h"
#include "app/run.h"
#include "app/window_state.h"
#include "engine/audio/audio.h"
#include "engine/platform/sdl/window.h"
#include "engine/ui/events.h"

namespace playbox {

int runInWindow(engine::World& world, const RunOptions& run) {
  FrameLog frameLog;
  if (!run.frameLog.empty()) {
    // Times count from the process start, so start-up is in the log; from now where the
    // system does not say when that was.
    if (!frameLog.open(run.frameLog, processStart().value_or(std::chrono::steady_clock::now()))) {
      std::fprintf(stderr, "The frame log %s cannot be written: %s\n", run.frameLog.c_str(),
                   std::strerror(errno));
      return 2;
    }
  }
  ScriptPlayer player(run.script,
                      [](const engine::Object& o) { return engine::ui::screenCentre(o); });
  std::optional<ScriptRecorder> recorder;
  if (!run.recordFile.empty()) recorder.emplace(run.recordFile);
  engine::audio::startDevice();
  engine::platform::WindowedRunOptions o;
  o.fixedStep = run.fixedStep;
  o.maxFrames = run.frames;
  o.maxSeconds = run.seconds;
  // A size asked for on the command line wins over the remembered place.
  const std::filesystem::path placeFile = windowPlaceFile(run.dataDir);
  if (run.windowWidth > 0 && run.windowHeight > 0) {
    o.width = run.windowWidth;
    o.height = run.windowHeight;
  } else {
    o.remembered = loadWindowPlace(placeFile);
  }
  o.onClose = [&placeFile](const engine::platform::WindowPlace& p) {
    saveWindowPlace(placeFile, p);
  };
  for (size_t i = 0; i < run.screenshots.size(); ++i)
    o.screenshots.push_back({run.screenshots[i], run.screenshotTimes[i]});
  int framesBegun = 0;
  double lastNow = 0;
  o.beforeFrame = [&] {
    // The events of the frame just run are recorded at that frame's time.
    if (recorder && framesBegun > 0) recorder->record(world, lastNow);
    double now = run.fixedStep ? framesBegun / 60.0 : world.time().unscaledTime();
    player.feed(world, now);
    lastNow = now;
    ++framesBegun;
  };
  if (!run.frameLog.empty())
    o.onPresented = [&frameLog](const engine::platform::FrameTimes& t) { frameLog.write(t); };
  int code = engine::platform::runWindowed(world, o);
  if (!frameLog.close() && code == 0) code = 4;
  engine::audio::stopDevice();
  if (code == 0) printRunEnd(world, framesBegun);
  return code;
}

}  // namespace playbox
