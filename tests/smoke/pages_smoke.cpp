// Smoke test of the atlas pages a window holds: a scene that has settled holds only the pages
// it draws or looked pictures up on (the hub's pages go once the knife game has drawn a second
// of frames, and the game then holds what it holds when it is the first scene), and going back
// brings the hub's pages back with the hub looking as it did (no picture missing).
//
//   pages_smoke <screenshot-prefix>     (writes <prefix>-first.png and <prefix>-again.png)
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no DISPLAY to open a window on).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/image.h"
#include "engine/core/world.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host.h"
#include "engine/platform/sdl/window.h"
#include "engine/render/gl/textures.h"
#include "scenes/registry.h"
#include "shell/protocol.h"

namespace {

constexpr int kSettle = engine::render::gl::Textures::kSettleFrames;

struct Visit {
  std::string scene;
  int frames;
};

// Runs the scenes one after another in one window; the pages held at the end of each visit.
std::vector<int> pagesHeldAfter(const std::vector<Visit>& visits,
                                const std::vector<engine::platform::ScheduledScreenshot>& shots) {
  struct HostScope {
    ~HostScope() { engine::host::set(nullptr); }
  } hostScope;
  engine::World world;
  engine::setWorld(&world);
  engine::host::set(
      std::make_unique<engine::host::DesktopHost>(shell::hostProtocol(), engine::host::Reports{}));
  world.loadSceneNow(visits.front().scene);
  std::vector<int> ends;
  std::vector<int> visitEnds;
  int total = 0;
  for (const Visit& v : visits) visitEnds.push_back(total += v.frames);
  engine::platform::WindowedRunOptions o;
  o.width = 540;
  o.height = 960;
  o.fixedStep = true;
  o.maxFrames = total;
  o.screenshots = shots;
  int frame = 0;
  o.afterFrame = [&](const engine::render::FrameStats& s) {
    ++frame;
    for (size_t i = 0; i < visitEnds.size(); ++i)
      if (frame == visitEnds[i]) {
        ends.push_back(s.atlasPages);
        if (i + 1 < visits.size()) world.loadScene(visits[i + 1].scene);
      }
  };
  if (engine::platform::runWindowed(world, o) != 0) return {};
  return ends;
}

// The share of pixels whose colour differs by more than a tenth of the range.
double differingShare(const engine::assets::Image& a, const engine::assets::Image& b) {
  if (a.width != b.width || a.height != b.height || a.rgba.empty()) return 1;
  size_t differ = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(a.rgba[i + size_t(c)]) - int(b.rgba[i + size_t(c)])) > 25) {
        ++differ;
        break;
      }
  return double(differ) / double(a.rgba.size() / 4);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "pages_smoke: no DISPLAY, skipped\n");
    return 77;
  }
  const std::string prefix = argc > 1 ? argv[1] : "pages";
  playbox::registerAllScenes();
  bool ok = true;
  auto fail = [&](const std::string& why) {
    std::fprintf(stderr, "pages_smoke: %s\n", why.c_str());
    ok = false;
  };

  const std::vector<int> gameAlone = pagesHeldAfter({{"1.Game", kSettle + 10}}, {});
  const std::string first = prefix + "-first.png", again = prefix + "-again.png";
  const int hubFrames = kSettle + 10, gameFrames = kSettle + 30;
  const std::vector<int> visits = pagesHeldAfter(
      {{"Main", hubFrames}, {"1.Game", gameFrames}, {"Main", hubFrames}},
      {{first, (hubFrames - 5) / 60.0}, {again, (2 * hubFrames + gameFrames - 5) / 60.0}});
  if (gameAlone.size() != 1 || visits.size() != 3) {
    fail("a run did not finish");
    return 1;
  }
  std::fprintf(stderr, "pages held: game alone %d, hub %d, game after the hub %d, hub again %d\n",
               gameAlone[0], visits[0], visits[1], visits[2]);
  if (gameAlone[0] <= 0 || visits[0] <= 0) fail("a scene holds no pages");
  if (visits[1] != gameAlone[0])
    fail("the game after the hub holds other pages than the game alone");
  // Coming back, the hub holds what it draws and asks for again; pages only its first build
  // asked for (pictures kept from then on) are not brought back until they are drawn.
  if (visits[2] <= 0 || visits[2] > visits[0])
    fail("the hub after the game holds more pages than at first, or none");

  engine::assets::Image a, b;
  std::string error;
  if (auto img = engine::assets::decodePng(first, &error)) a = *img;
  if (auto img = engine::assets::decodePng(again, &error)) b = *img;
  const double share = differingShare(a, b);
  std::fprintf(stderr, "hub pixels that differ after coming back: %.2f %%\n", share * 100);
  if (share > 0.02) fail("the hub does not look as it did before the game");
  return ok ? 0 : 1;
}
