#include "app/run.h"

#include <cstdio>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/events.h"

namespace playbox {

void addRunOptions(CLI::App&, RunOptions&) {}

namespace {

std::string firstScene(const RunOptions& run) {
  if (!run.scene.empty()) return run.scene;
  if (const engine::SceneInfo* s = engine::findScene(0)) return s->name;
  return "";
}

UiCentreFinder uiCentreFinder() {
  return [](const engine::Object& o) { return engine::ui::screenCentre(o); };
}

int runHeadless(engine::World& world, const RunOptions& run) {
  ScriptPlayer player(run.script, uiCentreFinder());
  std::optional<ScriptRecorder> recorder;
  if (!run.recordFile.empty()) recorder.emplace(run.recordFile);
  const double dt = 1.0 / 60.0;
  int frames = 0;
  for (;;) {
    if (run.frames > 0 && frames >= run.frames) break;
    if (run.seconds > 0 && frames * dt >= run.seconds - 1e-9) break;
    if (engine::application::quitRequested()) break;
    double now = frames * dt;
    player.feed(world, now);
    world.step(float(dt));
    if (recorder) recorder->record(world, now);
    ++frames;
  }
  std::printf("scene=%s frames=%d\n", world.activeSceneName().c_str(), frames);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int runProgram(const RunOptions& run) {
  std::string scene = firstScene(run);
  if (scene.empty() || !engine::findScene(scene)) {
    std::fprintf(stderr, "No scene named '%s' in this build\n", scene.c_str());
    return 2;
  }
  engine::World world;
  engine::setWorld(&world);
  world.loadSceneNow(scene);
  if (run.headless) return runHeadless(world, run);
  std::fprintf(stderr, "This build has no window support; use --headless\n");
  return 2;
}

}  // namespace playbox
