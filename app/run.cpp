/*
 * Builds the world and the host around it, loads the first scene and drives the frames until a
 * limit or a quit request. Host settings go from the command line into one shared object, which is
 * read when the run starts, so options must be parsed before that. The headless loop lives here
 * and works from a frame count instead of a real clock; the windowed loop is called from the same
 * place. The stored settings are checkpointed at scene changes and once more after the loop.
 */
#include "app/run.h"

#include <cstdio>
#include <optional>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host.h"
#include "engine/store/store.h"
#include "engine/ui/events.h"
#include "shell/protocol.h"
#include "shell/service.h"

namespace playbox {

const char* const kKeysHelp =
    "Keys (every game):\n"
    "  Space, Return, Up   tap: throw a knife, lift the bird, fire, start a run\n"
    "  Left / A, Right / D steer the snake and the zig-zag ball (held)\n"
    "  Space               the chicken lays an egg where she stands\n"
    "  M                   the game's sound on or off\n"
    "  Escape              back\n"
    "  F11, Alt+Return     fullscreen on or off\n";

namespace {

// The host activity around the game and what it reports (the command line sets them).
struct HostOptions {
  std::string host = "desktop";
  bool noHost = false;
  engine::host::Reports reports;
};
HostOptions& hostOptions() {
  // The option parser keeps references to these fields and writes to them during the parse, so
  // they must outlive addRunOptions. A static local does, and runProgram later reads the same
  // object.
  static HostOptions options;
  return options;
}

std::unique_ptr<engine::host::Host> makeHost(const HostOptions& o) {
  using engine::host::AutoHost;
  if (o.host == "auto-yes")
    return std::make_unique<AutoHost>(AutoHost::Mode::Yes, o.reports, shell::hostProtocol());
  if (o.host == "auto-no")
    return std::make_unique<AutoHost>(AutoHost::Mode::No, o.reports, shell::hostProtocol());
  if (o.host == "silent")
    return std::make_unique<AutoHost>(AutoHost::Mode::Silent, o.reports, shell::hostProtocol());
  // Any name not matched above gets the desktop host; the check on --host leaves only "desktop" to
  // arrive here.
  return std::make_unique<engine::host::DesktopHost>(shell::hostProtocol(), o.reports);
}

}  // namespace

// The run options are not needed here: what these options set goes to hostOptions.
void addRunOptions(CLI::App& app, RunOptions&) {
  HostOptions& o = hostOptions();
  app.add_option("--host", o.host,
                 "The host around the game: desktop (simulated screens), auto-yes, auto-no "
                 "(answer every request on the next frame) or silent (never answers)")
      ->check(CLI::IsMember({"desktop", "auto-yes", "auto-no", "silent"}));
  app.add_flag("--no-host", o.noHost, "The bridge asks the host nothing and games skip adverts");
  app.add_option("--videos", o.reports.videos, "The host offers rewarded videos (0 or 1)")
      ->check(CLI::IsMember({0, 1}));
  app.add_option("--rating", o.reports.rating, "The host offers the rating prompt (0 or 1)")
      ->check(CLI::IsMember({0, 1}));
  app.add_option("--ui-type", o.reports.uiType, "The hub layout the host reports (1 or 2)")
      ->check(CLI::IsMember({1, 2}));
  app.add_option("--cross-promo", o.reports.crossPromo,
                 "The host offers the cross-promotion button (0 or 1)")
      ->check(CLI::IsMember({0, 1}));
}

namespace {

// Checkpoints the stored settings' journal before each scene load: nothing else would keep it
// from growing over a long session.
class StoreUpkeep : public engine::System {
 public:
  void endOfFrame() override {
    // Tested at the end of a frame, when a load has been asked for but is still pending, so the
    // cost falls at a scene change and not in the middle of play.
    if (engine::world().sceneLoadPending()) engine::store().checkpoint();
  }
};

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
    // A limit of 0 is no limit. With both limits given, the one reached first ends the run.
    if (run.frames > 0 && frames >= run.frames) break;
    // For --seconds 1 the loop stops at frames = 60, where 60 * dt is about 1. The margin keeps a
    // product rounded just under 1 from adding a 61st frame.
    if (run.seconds > 0 && frames * dt >= run.seconds - 1e-9) break;
    if (engine::application::quitRequested()) break;
    // Worked out from the frame count, not summed, so rounding errors do not pile up over a long
    // run.
    double now = frames * dt;
    // Input goes in before the step that reacts to it, and the recorder reads that frame's events
    // afterwards under the same time.
    player.feed(world, now);
    world.step(dt);
    if (recorder) recorder->record(world, now);
    ++frames;
  }
  printRunEnd(world, frames);
  return 0;
}

}  // namespace

std::string firstScene(const RunOptions& run) {
  if (!run.scene.empty()) return run.scene;
  if (const engine::SceneInfo* s = engine::findScene(0)) return s->name;
  return "";
}

void printRunEnd(engine::World& world, int frames) {
  std::printf("scene=%s frames=%d\n", world.activeSceneName().c_str(), frames);
  // Flushed at once, so the line is not left in the buffer when stdout is a pipe or a file.
  std::fflush(stdout);
}

int runProgram(const RunOptions& run) {
  std::string scene = firstScene(run);
  if (scene.empty() || !engine::findScene(scene)) {
    std::fprintf(stderr, "No scene named '%s' in this build\n",
                 engine::logging::printable(scene, std::string::npos).c_str());
    return 2;
  }
#ifdef __EMSCRIPTEN__
  // The page's frames run after this returns: the world and the host live as long as the page.
  engine::World& world = *new engine::World;
#else
  // The host goes before the process ends, after the world whose objects it may hold.
  struct HostScope {
    // Locals are destroyed in reverse order, so this must stay declared before the world for the
    // host to be released after it.
    ~HostScope() { engine::host::set(nullptr); }
  } hostScope;
  engine::World onStack;
  engine::World& world = onStack;
#endif
  engine::setWorld(&world);
  engine::host::set(makeHost(hostOptions()));
  shell::Service::SetNoHost(hostOptions().noHost);
  if (!run.micFile.empty()) engine::audio::setMicrophoneFile(run.micFile);
  // Added before the first scene loads, so it is in place for every frame the loops run.
  world.system<StoreUpkeep>();
  world.loadSceneNow(scene);
  int code = run.headless ? runHeadless(world, run) : runInWindow(world, run);
  // Covers the changes made since the last scene load.
  engine::store().checkpoint();
  return code;
}

}  // namespace playbox
