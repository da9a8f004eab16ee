// Smoke test: the snake scene in a real window (SDL + OpenGL), played by its autoplayer. The
// first screenshot shows the start menu (its green start button over the dark board); the
// second a row of tokens laid ahead of the running snake, each violet (not the wallet's gold);
// the third a run: the head where the scene holds it, every numbered block on screen in its own
// palette colour, and the top bar over the board.
//
//   snake_smoke <screenshot-prefix>     (writes <prefix>-menu.png, -tokens.png and -run.png)
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no DISPLAY to open a window on).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets/image.h"
#include "engine/audio/audio.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/platform/sdl/window.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "scenes/registry.h"
#include "snake/blocks.h"
#include "snake/player_movment.h"
#include "tests/support/image_probe.h"
#include "tests/support/window_shots.h"

namespace {

using playbox::testing::Rgb;

Rgb meanAt(const engine::assets::Image& img, engine::Vec2 at, int half = 3) {
  return playbox::testing::meanColour(img, int(at.x), int(at.y), half);
}
bool near(Rgb c, engine::Color want, float tolerance = 30) {
  return std::fabs(c.r - want.r * 255) < tolerance && std::fabs(c.g - want.g * 255) < tolerance &&
         std::fabs(c.b - want.b * 255) < tolerance;
}
bool darkBoard(Rgb c) {
  return c.b > c.r + 15 && c.r < 60 && c.g < 70;
}
bool whiteBall(Rgb c) {
  return c.r > 200 && c.g > 200 && c.b > 200;
}

engine::Vec2 windowPoint(engine::Vec3 world, int height) {
  const engine::Vec3 s = engine::Camera::main()->worldToScreenPoint(world);
  return {s.x, float(height) - s.y};
}

struct Block {
  engine::Vec2 at;
  engine::Color colour;
};
struct Seen {
  engine::Vec2 head;
  std::vector<Block> blocks;  // solid ones fully in view, below the top bar
};

Seen look(engine::World& world) {
  const int height = world.screen().height;
  Seen seen;
  if (snake::PlayerMovment* p = snake::player(); p && p->head())
    seen.head = windowPoint(p->head()->transform().position(), height);
  for (snake::NormalBlock* b : world.findObjectsOfType<snake::NormalBlock>()) {
    if (!b->solid()) continue;
    // A point off the number, towards the block's lower left corner.
    const engine::Vec3 at = b->transform().position() + engine::Vec3{-0.3f, 0.5f, -0.3f};
    const engine::Vec2 p = windowPoint(at, height);
    if (p.x < 20 || p.x > float(world.screen().width) - 20 || p.y < 140 || p.y > float(height) - 20)
      continue;
    seen.blocks.push_back({p, b->getComponent<engine::MeshRenderer>()->materialFor(0)->color()});
  }
  return seen;
}

// Lays a row of tokens six units ahead of the head, in the row nearest that far ahead.
void layTokens() {
  snake::PlayerMovment* p = snake::player();
  if (!p || !p->head()) return;
  const float z = p->head()->transform().position().z;
  snake::BlockScript* row = nullptr;
  for (snake::BlockScript* r : snake::rows())
    if (r->transform().position().z > z + 4 &&
        (!row || r->transform().position().z < row->transform().position().z))
      row = r;
  if (!row) return;
  engine::Vec3 at = row->transform().position();
  row->transform().setPosition({at.x, at.y, z + 6});
  for (auto& o : row->_BlockSet)
    if (o) engine::world().destroyImmediate(o.get());
  row->_BlockSet.clear();
  const int counts[] = {2, 5, 9, 3, 4};
  for (size_t i = 0; i < row->_SpwanPoint.size() && i < 5; ++i) {
    engine::Object* t =
        engine::instantiate(row->_CapBlock_Prefab, &row->_SpwanPoint[i]->transform());
    t->transform().setLocalScale({0.320624f, 0.06637092f, 0.320624f});
    t->transform().setRotation(engine::Quat::euler({180, 0, 0}));
    t->transform().setLocalPosition({0, 0, 0});
    auto* token = t->getComponent<snake::IncreseBlock>();
    token->_Count = counts[i];
    token->_TextCount->getComponent<engine::TextMesh>()->setText(std::to_string(counts[i]));
    row->_BlockSet.push_back(t);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const playbox::testing::SmokeStart start =
      playbox::testing::smokeStart(argc, argv, "snake_smoke");
  if (start.exitCode != 0) return start.exitCode;
  const std::string prefix = start.prefix;
  const std::string menuPath = prefix + "-menu.png", runPath = prefix + "-run.png";
  const std::string tokensPath = prefix + "-tokens.png";
  std::remove(menuPath.c_str());
  std::remove(tokensPath.c_str());
  std::remove(runPath.c_str());

  engine::World world;
  engine::setWorld(&world);
  engine::random().setSeed(3);
  playbox::registerAllScenes();
  world.loadSceneNow("Snake");
  engine::application::setAutoplay(true);
  engine::audio::startDevice();

  engine::platform::WindowedRunOptions o;
  o.fixedStep = true;
  o.maxSeconds = 4.1;
  o.screenshots = {{menuPath, 0.5}, {tokensPath, 1.6}, {runPath, 4.0}};
  Seen seen;
  bool looked = false, laid = false;
  std::vector<engine::Vec2> tokens;  // window points on each token's disc, off its number
  o.afterFrame = [&](const engine::render::FrameStats&) {
    if (!laid && world.time().time() >= 1.0) {
      layTokens();
      laid = true;
    }
    if (laid && tokens.empty() && world.time().time() >= 1.6 - 1e-4)
      for (snake::IncreseBlock* t : world.findObjectsOfType<snake::IncreseBlock>())
        tokens.push_back(windowPoint(t->transform().position() + engine::Vec3{-0.18f, 0.5f, 0},
                                     world.screen().height));
    if (!looked && world.time().time() >= 4.0 - 1e-4) {
      seen = look(world);
      looked = true;
    }
  };
  const int code = engine::platform::runWindowed(world, o);
  engine::audio::stopDevice();
  engine::application::setAutoplay(false);
  if (code != 0 || !looked) {
    std::fprintf(stderr, "The windowed run ended with %d\n", code);
    return 1;
  }
  auto menu = engine::assets::loadPng(menuPath);
  auto run = engine::assets::loadPng(runPath);
  auto tokenShot = engine::assets::loadPng(tokensPath);
  if (!menu || !run || !tokenShot) {
    std::fprintf(stderr, "No screenshots at %s\n", prefix.c_str());
    return 1;
  }
  bool ok = true;
  auto expect = [&](const char* path, const engine::assets::Image& img, const char* what,
                    engine::Vec2 at, auto matches) {
    const Rgb c = meanAt(img, at);
    if (matches(c)) return;
    std::fprintf(stderr, "%s: the %s at (%.0f, %.0f) is (%.0f, %.0f, %.0f)\n", path, what, at.x,
                 at.y, c.r, c.g, c.b);
    ok = false;
  };
  const float w = float(world.screen().width), h = float(world.screen().height);
  // The start button sits 420 + 90 reference pixels above the bottom, centred.
  expect(menuPath.c_str(), *menu, "start button", {w / 2, h - 510 * h / 1920},
         [](Rgb c) { return near(c, engine::Color::hex(0x3ddcb0)); });
  expect(runPath.c_str(), *run, "board", {w * 0.12f, h * 0.55f}, darkBoard);
  expect(runPath.c_str(), *run, "head", seen.head, whiteBall);
  expect(runPath.c_str(), *run, "top bar", {w * 0.2f, 20},
         [](Rgb c) { return c.r < 40 && c.b < 70; });
  if (tokens.size() != 5) {
    std::fprintf(stderr, "%zu tokens in view at 1.6 s, not 5\n", tokens.size());
    ok = false;
  }
  for (engine::Vec2 at : tokens)
    expect(tokensPath.c_str(), *tokenShot, "token", at,
           [](Rgb c) { return c.b > c.r + 40 && c.b > c.g + 60; });
  if (seen.blocks.empty()) {
    std::fprintf(stderr, "No numbered block in view at 4 s\n");
    ok = false;
  }
  for (const Block& b : seen.blocks)
    expect(runPath.c_str(), *run, "block", b.at, [&](Rgb c) { return near(c, b.colour); });
  std::printf(ok ? "The snake scene looks right\n" : "The snake scene looks wrong\n");
  return ok ? 0 : 1;
}
