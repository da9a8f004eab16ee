// Smoke test: a scene with meshes has drawn every state combination of its frames while it
// loaded. Software GL compiles a shader variant the first time a program is drawn with a new
// target and state, which took the lit, multisampled mesh shaders 70-88 ms in the middle of play
// (the snake's first meshes after its start menu). Each scene is played by its autoplayer in a
// real window past the point where its meshes show, and no frame after the first may draw in a
// combination the GL context has not drawn before.
//
//   prepared_scenes_smoke <screenshot-prefix>   (no screenshots; the prefix is not used)
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no DISPLAY, or a build that does not count).
#include <cstdio>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/application.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/platform/sdl/window.h"
#include "scenes/registry.h"
#include "tests/support/window_shots.h"

namespace {

struct Case {
  const char* scene;
  double seconds;  // played for this long: well past the start menu, into the meshes
};

// The scenes that draw meshes (multisampled).
constexpr Case kCases[] = {
    {"Snake", 4.0},
    {"VodUdid", 4.0},
};

struct Played {
  int code = 0;
  int frames = 0;
  int firstFrameNew = 0;            // combinations the first frame drew first
  int lateFrame = -1;               // the first later frame that drew a new combination
  int lateNew = 0;                  // how many it drew
  bool drewMeshesSmoothed = false;  // some frame drew meshes multisampled
};

Played play(const Case& c) {
  engine::World world;
  engine::setWorld(&world);
  engine::random().setSeed(5);
  playbox::registerAllScenes();
  world.loadSceneNow(c.scene);
  engine::application::setAutoplay(true);
  engine::audio::startDevice();
  engine::platform::WindowedRunOptions o;
  o.fixedStep = true;
  o.maxSeconds = c.seconds;
  Played p;
  o.afterFrame = [&p](const engine::render::FrameStats& s) {
    if (p.frames == 0) p.firstFrameNew = s.firstUseDraws;
    if (p.frames > 0 && s.firstUseDraws > 0 && p.lateFrame < 0) {
      p.lateFrame = p.frames;
      p.lateNew = s.firstUseDraws;
    }
    if (s.meshes > 0 && s.multisampledArea > 0) p.drewMeshesSmoothed = true;
    ++p.frames;
  };
  p.code = engine::platform::runWindowed(world, o);
  engine::audio::stopDevice();
  engine::application::setAutoplay(false);
  engine::setWorld(nullptr);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const playbox::testing::SmokeStart start =
      playbox::testing::smokeStart(argc, argv, "prepared_scenes_smoke");
  if (start.exitCode != 0) return start.exitCode;
  bool ok = true;
  for (const Case& c : kCases) {
    const Played p = play(c);
    if (p.code != 0) {
      std::fprintf(stderr, "%s: the windowed run ended with %d\n", c.scene, p.code);
      ok = false;
      continue;
    }
    if (p.firstFrameNew == 0) {
      std::printf("This build does not count draw combinations (PLAYBOX_RENDER_COUNTERS)\n");
      return 77;
    }
    if (!p.drewMeshesSmoothed) {
      std::fprintf(stderr, "%s: no multisampled meshes were drawn in %.1f s (%d frames)\n", c.scene,
                   c.seconds, p.frames);
      ok = false;
    }
    if (p.lateFrame >= 0) {
      std::fprintf(stderr, "%s: frame %d drew %d state combination(s) not drawn at the load\n",
                   c.scene, p.lateFrame, p.lateNew);
      ok = false;
    }
  }
  std::printf(ok ? "Every scene with meshes drew its combinations at its load\n"
                 : "A scene met a new draw combination in play\n");
  return ok ? 0 : 1;
}
