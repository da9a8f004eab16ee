// Drawing between physics steps: bodies and objects moved in fixed steps are drawn at a pose
// between their last two steps, so something moving at a steady speed moves by the same amount
// on screen every frame at any frame rate; game logic still reads the real pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/physics3d/physics3d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

constexpr float kSpeed = 4.0f;  // units a second, along x

/// Moves its object in physics steps only, and notes where each step left it.
class StepMover : public Component {
 public:
  std::vector<float> stepXs;
  void fixedUpdate() override {
    transform().translate({kSpeed * time().deltaTime(), 0, 0}, Transform::Space::World);
    stepXs.push_back(transform().position().x);
  }
};

/// A camera that follows a target along x in its late step, as the games' cameras do.
class Follower : public Component {
 public:
  Ref<Object> target;
  void lateUpdate() override {
    if (!target) return;
    Vec3 p = transform().position();
    p.x = target->transform().drawnPosition().x;
    transform().setPosition(p);
  }
};

/// Reads the mover's pose in its frame steps, as game logic does.
class Logic : public Component {
 public:
  Ref<Object> watched;
  std::vector<float> seen;
  void update() override {
    if (watched) seen.push_back(watched->transform().position().x);
  }
};

enum class Mover { Body2D, Body3D, AsksInFixedSteps };

struct SmoothCase {
  const char* name;
  Mover mover;
  double fps;
};

class DrawnMotion : public ::testing::TestWithParam<SmoothCase> {};

// Largest over smallest per-frame step, skipping the first frames.
float stepRatio(const std::vector<float>& xs) {
  float lo = 1e9f, hi = 0;
  for (size_t i = 11; i < xs.size(); ++i) {
    const float d = std::fabs(xs[i] - xs[i - 1]);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  return lo > 0 ? hi / lo : 1e9f;
}

TEST_P(DrawnMotion, MovesTheSameOnScreenEveryFrameWhileLogicSeesTheSteps) {
  const SmoothCase& c = GetParam();
  Sim sim{Sim::Options{.frameSeconds = 1.0 / c.fps}};
  World& w = sim.world();
  Object* camObject = w.createObject("Main Camera");
  camObject->setTag("MainCamera");
  camObject->transform().setPosition({0, 0, -10});
  auto* camera = camObject->addComponent<Camera>();
  camera->setOrthographic(true);
  camera->setOrthographicSize(5);

  Object* mover = w.createObject("Mover");
  StepMover* stepper = nullptr;
  switch (c.mover) {
    case Mover::Body2D: {
      auto* body = mover->addComponent<Rigidbody2D>();
      body->setGravityScale(0);
      body->setVelocity({kSpeed, 0});
      break;
    }
    case Mover::Body3D: {
      auto* body = mover->addComponent<Rigidbody>();
      body->setUseGravity(false);
      body->setVelocity({kSpeed, 0, 0});
      break;
    }
    case Mover::AsksInFixedSteps:
      stepper = mover->addComponent<StepMover>();
      mover->transform().setInterpolated(true);
      break;
  }
  // What hangs under it is drawn with it.
  Object* child = w.createObject("Child", &mover->transform());
  child->transform().setLocalPosition({0, 1, 0});
  auto* sprite = child->addComponent<SpriteRenderer>();
  Object* follower = w.createObject("Follower");
  follower->addComponent<Follower>()->target = mover;
  auto* logic = w.createObject("Logic")->addComponent<Logic>();
  logic->watched = mover;

  std::vector<float> drawnX, drawnChildX, cameraX, screenX;
  w.onDraw = [&] {
    drawnX.push_back(mover->transform().drawnToWorld().transformPoint({}).x);
    drawnChildX.push_back(sprite->worldCorners()[0].x);
    cameraX.push_back(follower->transform().position().x);
    screenX.push_back(camera->worldToScreenPoint(mover->transform().drawnPosition()).x);
  };
  sim.runFrames(int(c.fps * 2));

  EXPECT_LE(stepRatio(drawnX), 1.1f);
  EXPECT_LE(stepRatio(drawnChildX), 1.1f);
  EXPECT_LE(stepRatio(cameraX), 1.1f);
  EXPECT_LE(stepRatio(screenX), 1.1f);
  // On average it is drawn at its real speed, a little behind its real pose.
  const float seconds = float((drawnX.size() - 11) / c.fps);
  EXPECT_NEAR((drawnX.back() - drawnX[10]) / seconds, kSpeed, kSpeed * 0.02f);
  const float real = mover->transform().position().x;
  EXPECT_LE(drawnX.back(), real + 1e-4f);
  EXPECT_GE(drawnX.back(), real - kSpeed * 0.02f - 1e-4f);

  // The frame steps saw the pose of the last physics step, never one between.
  const double steps = w.time().fixedTime() / 0.02;
  std::vector<float> distinct = logic->seen;
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  EXPECT_LE(double(distinct.size()), steps + 1);
  if (stepper) {
    for (float x : logic->seen)
      EXPECT_TRUE(x == 0 || std::find(stepper->stepXs.begin(), stepper->stepXs.end(), x) !=
                                stepper->stepXs.end())
          << x << " is no step's pose";
  }
}

const SmoothCase kSmoothCases[] = {
    {"Body2D_30fps", Mover::Body2D, 30},
    {"Body2D_60fps", Mover::Body2D, 60},
    {"Body2D_144fps", Mover::Body2D, 144},
    {"Body3D_30fps", Mover::Body3D, 30},
    {"Body3D_60fps", Mover::Body3D, 60},
    {"Body3D_144fps", Mover::Body3D, 144},
    {"FixedSteps_30fps", Mover::AsksInFixedSteps, 30},
    {"FixedSteps_60fps", Mover::AsksInFixedSteps, 60},
    {"FixedSteps_144fps", Mover::AsksInFixedSteps, 144},
};

INSTANTIATE_TEST_SUITE_P(Render, DrawnMotion, ::testing::ValuesIn(kSmoothCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What is moved outside the physics steps is drawn where it is (behind it by no more than the
// step's own motion), and goes on from there.
TEST(DrawnMotion, AnObjectMovedInAFrameStepIsDrawnWhereItIs) {
  Sim sim;
  World& w = sim.world();
  Object* mover = w.createObject("Mover");
  mover->addComponent<StepMover>();
  mover->transform().setInterpolated(true);
  std::vector<float> drawn;
  w.onDraw = [&] { drawn.push_back(mover->transform().drawnToWorld().transformPoint({}).x); };
  sim.runFrames(30);
  mover->transform().setPosition({100, 0, 0});  // a jump, between frames
  sim.frame();
  constexpr float kStep = kSpeed * 0.02f;
  EXPECT_GE(drawn.back(), mover->transform().position().x - kStep - 1e-4f);
  EXPECT_LE(drawn.back(), mover->transform().position().x);
  sim.runFrames(30);
  for (size_t i = drawn.size() - 30; i < drawn.size(); ++i) {
    EXPECT_GE(drawn[i], 100.0f - kStep) << "drawn back towards where it was, frame " << i;
    EXPECT_LE(drawn[i] - drawn[i - 1], kStep + 1e-4f);
  }
  // Asked no more, it is drawn at its real pose.
  mover->transform().setInterpolated(false);
  sim.runFrames(3);
  EXPECT_EQ(drawn.back(), mover->transform().position().x);
  EXPECT_FALSE(mover->transform().interpolated());
}

}  // namespace

namespace {

// A body moved by physics along z and steered along x in frame steps (the zig-zag ball) is drawn
// smoothly along z and exactly where the frame steps put it along x.
class Steer : public Component {
 public:
  void update() override {
    transform().translate({time().deltaTime(), 0, 0}, Transform::Space::World);
  }
};

TEST(DrawnMotion, FrameStepMovesAddToTheDrawnMotion) {
  Sim sim;
  World& w = sim.world();
  Object* ball = w.createObject("Ball");
  auto* body = ball->addComponent<Rigidbody>();
  body->setUseGravity(false);
  body->setVelocity({0, 0, kSpeed});
  ball->addComponent<Steer>();
  std::vector<Vec3> drawn, real;
  w.onDraw = [&] {
    drawn.push_back(ball->transform().drawnPosition());
    real.push_back(ball->transform().position());
  };
  sim.runFrames(120);
  std::vector<float> z;
  for (const Vec3& p : drawn) z.push_back(p.z);
  EXPECT_LE(stepRatio(z), 1.1f);
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_NEAR(drawn[i].x, real[i].x, 1e-4f) << i;
}

}  // namespace
