// The ball through "VodUdid": the bounce, landings decided by the ray, the fall, obstacles,
// the colour sweep every fifth centre landing, steering by drag and keys, the O key, the camera.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/mesh_renderer.h"
#include "zigzag_fixture.h"

using zigzag::GameState;
using zigzag::PlayerState;
using zigzagtest::ZigzagGame;

TEST(ZigzagBall, ABounceTakesTheTwoHalfTimesAndAdvancesOneSpacing) {
  ZigzagGame g;
  g.straightLane();
  ASSERT_TRUE(g.play());
  ASSERT_EQ(g.ball().PlayerState(), PlayerState::Living);
  EXPECT_FLOAT_EQ(g.ball().UpTime(), 5.0f / 12);
  EXPECT_FLOAT_EQ(g.ball().DownTime(), 5.0f / 17);
  float seconds = g.untilLanding();
  // The two halves plus the frame waited after the fall and the landing check's frame.
  EXPECT_NEAR(seconds, 5.0f / 12 + 5.0f / 17, 3.5f / 60);
  EXPECT_EQ(g.score().Score, 2) << "the ray looked from the bottom of the bounce";
  // The landing check runs as the next bounce starts: one frame of it has gone by.
  float landZ = 5;  // the first laid piece
  EXPECT_NEAR(g.ball().transform().position().z, landZ, 0.11f);
  // Half way along the next bounce it stands at the top.
  g.sim.runUntil([&] { return g.ball().transform().position().z >= landZ + 2.5f - 1e-4f; }, 2);
  EXPECT_NEAR(g.ball().transform().position().y, g.ball().limitTop, 1e-3f);
  EXPECT_NEAR(g.ball().transform().position().z, landZ + 2.5f, 1e-3f);
}

TEST(ZigzagBall, LandingsAreDecidedByTheRayBelowTheBall) {
  struct Case {
    const char* what;
    float pieceX;  // where the piece the ball comes down on is moved to
    int score;
    bool fall;
    float pieceY = -5;
  };
  // The ray starts 0.5 above the ball's middle (-4.2 at the bottom of a bounce, so at -3.7) and
  // is 2 long; the centre point's collider tops its piece by 0.38.
  const Case cases[] = {
      {"centre point under the ball", 0.0f, 2, false},
      {"inside the centre point's edge", 0.35f, 2, false},
      {"on the piece beside the centre point", 1.0f, 1, false},
      {"on the piece's far edge", -1.45f, 1, false},
      {"just past the piece", 1.6f, 0, true},
      {"far from the piece", 3.5f, 0, true},
      {"a centre point 1.9 below the ray's start", 0.0f, 2, false, -3.7f - 1.9f - 0.38f},
      {"a centre point 2.1 below the ray's start", 0.0f, 0, true, -3.7f - 2.1f - 0.38f},
  };
  for (const Case& c : cases) {
    ZigzagGame g;
    g.straightLane();
    ASSERT_TRUE(g.play());
    float z = std::floor(g.ball().transform().position().z / 5 + 1e-3f) * 5 + 5;
    zigzag::PathController* next = g.pieceAt(z);
    ASSERT_NE(next, nullptr);
    next->transform().setPosition({c.pieceX, c.pieceY, z});
    g.untilLanding();
    g.sim.frame();
    EXPECT_EQ(g.score().Score, c.score) << c.what;
    EXPECT_EQ(g.ball().dying(), c.fall) << c.what;
    EXPECT_FLOAT_EQ(g.game().currentZPos, c.fall ? 50.0f : 55.0f)
        << c.what << ": a landing lays one piece, a fall none";
    g.sim.frame();
    EXPECT_EQ(g.game().GameState(), c.fall ? GameState::GameOver : GameState::Playing) << c.what;
  }
}

TEST(ZigzagBall, EveryFifthCentreLandingStartsASweepAndSideLandingsDoNotResetTheCount) {
  ZigzagGame g;
  g.straightLane();
  ASSERT_TRUE(g.play());
  EXPECT_EQ(g.game().sweepsStarted(), 1) << "play starts one";
  // Landing pattern: C C S C C S C -> the fifth centre landing is the seventh landing.
  const bool centre[] = {true, true, false, true, true, false, true, true};
  for (int i = 0; i < 8; ++i) {
    float z = std::floor(g.ball().transform().position().z / 5 + 1e-3f) * 5 + 5;
    zigzag::PathController* next = g.pieceAt(z);
    ASSERT_NE(next, nullptr);
    next->transform().setPosition({centre[i] ? 0.0f : 1.0f, -5, z});
    g.untilLanding();
    ASSERT_EQ(g.game().GameState(), GameState::Playing);
    int expected = i >= 6 ? 2 : 1;
    EXPECT_EQ(g.game().sweepsStarted(), expected) << "after landing " << i + 1;
  }
  EXPECT_EQ(g.ball().centerPointCount, 1);
  EXPECT_EQ(g.score().Score, 2 * 6 + 2);
}

TEST(ZigzagBall, ACentreLandingGrowsAndFadesTheCentrePointAndAFadingGround) {
  ZigzagGame g;
  g.straightLane();
  ASSERT_TRUE(g.play());
  zigzag::PathController* next = g.pieceAt(5);
  g.untilLanding();
  g.sim.runSeconds(1.1f);
  engine::Object* point = next->centerPoint.get();
  EXPECT_NEAR(point->transform().localScale().x, 4, 1e-4f);
  EXPECT_NEAR(next->centerPointRender->color().a, 0, 1e-4f);
  // The fading ground spread flat, faded out and went back to its pool.
  ASSERT_FALSE(g.game().listFadingGroundControl.empty());
  auto* fade = g.game().listFadingGroundControl.front().get();
  EXPECT_FALSE(fade->object().activeSelf());
  EXPECT_NEAR(fade->transform().localScale().x, 4, 1e-4f);
  EXPECT_NEAR(fade->transform().localScale().y, 0, 1e-4f);
  // Recycling restores the centre point.
  next->Recycle();
  EXPECT_EQ(point->transform().localScale(), engine::Vec3(1, 1, 1));
  EXPECT_EQ(next->centerPointRender->color(), next->centerPointOriginalColor);
}

TEST(ZigzagBall, AnObstacleHidesTheBallAtOnceAndEndsTheRunAFrameLaterWithoutAFall) {
  ZigzagGame g;
  g.straightLane();
  ASSERT_TRUE(g.play());
  g.untilLanding();
  engine::Object* spike = g.game().GetObstacle();
  spike->transform().setPosition(g.ball().transform().position());
  spike->setActive(true);
  ASSERT_TRUE(g.sim.runUntil([&] { return g.ball().dying(); }, 1));
  EXPECT_FALSE(g.ball().meshRenderer->enabled());
  EXPECT_EQ(g.game().GameState(), GameState::Playing) << "the run ends a frame later";
  g.sim.frame();
  EXPECT_EQ(g.game().GameState(), GameState::GameOver);
  EXPECT_EQ(g.ball().PlayerState(), PlayerState::Die);
  EXPECT_TRUE(g.ball().body->isKinematic()) << "no fall";
  EXPECT_TRUE(zigzag::YGameManager::isRestart());
}

TEST(ZigzagBall, AfterAFallTheBallIsBackAtTheMiddleHiddenOneSecondLater) {
  ZigzagGame g;
  g.straightLane();
  ASSERT_TRUE(g.play());
  zigzag::PathController* next = g.pieceAt(5);
  next->transform().setPosition({4, -5, 5});
  g.untilLanding();
  ASSERT_TRUE(g.ball().dying());
  EXPECT_FALSE(g.ball().body->isKinematic()) << "it drops under gravity";
  float fallZ = 5;  // where the ray found nothing
  // One physics step of a downward force of 1000 (0.02 s), then gravity alone.
  g.sim.runSeconds(0.1f);
  const float push = 1000 * 0.02f / g.ball().body->mass();
  EXPECT_NEAR(g.ball().body->velocity().y, -push + engine::physics3d::gravity().y * 0.08f, 0.5f);
  g.sim.runSeconds(0.4f);
  EXPECT_LT(g.ball().transform().position().y, g.ball().originalYPos - 1);
  g.sim.runSeconds(0.6f);
  EXPECT_EQ(g.ball().transform().position(), engine::Vec3(0, g.ball().originalYPos, fallZ));
  EXPECT_FALSE(g.ball().meshRenderer->enabled());
  EXPECT_TRUE(g.ball().body->isKinematic());
}

TEST(ZigzagBall, ADragMovesByTheDifferenceOfDistancesFromTheMiddle) {
  struct Case {
    float fromX, toX;
    float expected;  // ball travel: ||to| - |from|| x 30 x frame time, signed by direction
  };
  const Case cases[] = {
      {-1.0f, 1.0f, 0.0f},    // across the middle: nothing
      {0.2f, 1.2f, 0.5f},     // right on the right side
      {1.2f, 0.2f, -0.5f},    // back towards the middle
      {-0.2f, -1.2f, -0.5f},  // left on the left side
      {-1.0f, 0.5f, 0.25f},   // across, partly
  };
  for (const Case& c : cases) {
    ZigzagGame g;
    g.straightLane();
    ASSERT_TRUE(g.play());
    g.sim.runFrames(3);
    g.sim.down(g.screenAtWorldX(c.fromX));
    g.sim.frame();
    float x0 = g.ball().transform().position().x;
    g.sim.move(g.screenAtWorldX(c.toX));
    g.sim.frame();
    EXPECT_NEAR(g.ball().transform().position().x - x0, c.expected, 2e-3f)
        << c.fromX << " -> " << c.toX;
    g.sim.up(g.screenAtWorldX(c.toX));
    g.sim.frame();
  }
}

// A held key moves the ball at one speed (the ball's keySteerSpeed, 9 units a second) at any
// frame rate; the drag keeps its own formula.
TEST(ZigzagBall, SteeringKeysMoveTheBallAtOneSpeedWhateverTheFrameRate) {
  for (int rate : {30, 60, 120}) {
    ZigzagGame g("VodUdid", {}, ZigzagGame::frames(1.0 / rate));
    g.straightLane();
    ASSERT_TRUE(g.play());
    g.sim.runFrames(2);
    const float speed = g.ball().keySteerSpeed;
    ASSERT_FLOAT_EQ(speed, 9);
    auto x = [&] { return g.ball().transform().position().x; };
    // Right for 0.2 s, then left for 0.2 s, all inside the first bounce.
    const struct {
      engine::Key key;
      float sign;
    } holds[] = {{engine::Key::Right, 1}, {engine::Key::A, -1}};
    for (const auto& h : holds) {
      const float from = x();
      g.sim.keyDown(h.key);
      g.sim.frame();
      const float before = x();
      g.sim.frame();
      EXPECT_NEAR(x() - before, h.sign * speed / float(rate), 1e-4f) << rate << " fps, one frame";
      g.sim.runFrames(rate / 5 - 2);
      g.sim.keyUp(h.key);
      g.sim.frame();
      EXPECT_NEAR(x() - from, h.sign * speed * 0.2f, speed / float(rate) + 1e-4f)
          << rate << " fps, 0.2 s";
    }
    ASSERT_EQ(g.ball().PlayerState(), PlayerState::Living);
    // Holding both means no steering.
    g.sim.keyDown(engine::Key::Left);
    g.sim.keyDown(engine::Key::D);
    const float x1 = x();
    g.sim.runFrames(rate / 6);
    EXPECT_FLOAT_EQ(x(), x1) << rate << " fps";
  }
}

TEST(ZigzagBall, TheOKeyEndsARunAtOnceWhileTheBallKeepsBouncing) {
  ZigzagGame g;
  g.straightLane();
  g.sim.key(engine::Key::O);  // in the start menu it means nothing
  EXPECT_EQ(g.game().GameState(), GameState::Prepare);
  ASSERT_TRUE(g.play());
  g.sim.runFrames(5);
  g.sim.keyDown(engine::Key::O);
  g.sim.frame();
  EXPECT_EQ(g.game().GameState(), GameState::GameOver);
  EXPECT_EQ(g.ball().PlayerState(), PlayerState::Living);
  float z = g.ball().transform().position().z;
  g.sim.runFrames(5);
  EXPECT_GT(g.ball().transform().position().z, z);
}

TEST(ZigzagBall, TheCameraFollowsSmoothlyKeepingItsHeightAndDistance) {
  ZigzagGame g;
  g.straightLane();
  engine::Object* cam = g.sim.find("Main Camera");
  engine::Vec3 start = cam->transform().position();
  float distance = g.ball().camControl->originalZDistance;
  EXPECT_FLOAT_EQ(distance, 10);
  ASSERT_TRUE(g.play());
  for (int i = 0; i < 4; ++i) g.untilLanding();
  g.sim.runSeconds(1);  // settles within a few smoothing times of the ball's last landing
  engine::Vec3 now = cam->transform().position();
  EXPECT_FLOAT_EQ(now.y, start.y) << "height never changes";
  float lag = g.ball().transform().position().z - now.z;
  EXPECT_NEAR(lag, distance, 2.0f) << "about the first distance behind, trailing a little";
  EXPECT_GT(now.z, start.z + 15);
}

// The shadow under the ball shows where it will land: on the top of the piece below it while
// the ball comes down, gone over a gap and once the ball is hidden by an obstacle.
TEST(ZigzagBall, TheShadowLiesOnThePieceBelowTheBallAndGoesWithTheBall) {
  ZigzagGame g;
  g.straightLane();
  ASSERT_TRUE(g.play());
  engine::Object* shadow = g.sim.find("BallShadow");
  ASSERT_NE(shadow, nullptr);
  auto discsShown = [&] {
    int shown = 0;
    for (auto* r : shadow->getComponentsInChildren<engine::MeshRenderer>())
      if (r->isActiveAndEnabled() && r->sharedMaterial()->color().a > 0.05f) ++shown;
    return shown;
  };
  g.untilLanding();
  // Coming down onto the piece at z = 10, steered a little to the side.
  g.ball().transform().setPosition(g.ball().transform().position() + engine::Vec3{0.6f, 0, 0});
  ASSERT_TRUE(g.sim.runUntil([&] { return g.ball().transform().position().z > 8.8f; }, 2));
  g.sim.runFrames(6);
  const engine::Vec3 ball = g.ball().transform().position(), at = shadow->transform().position();
  ASSERT_GT(ball.y, g.ball().originalYPos + 0.2f) << "still in the air";
  EXPECT_NEAR(at.x, ball.x, 1e-4f);
  EXPECT_NEAR(at.z, ball.z, 1e-4f);
  EXPECT_NEAR(at.y, -5 + 0.3f + 0.05f, 0.02f) << "just over the piece's top";
  EXPECT_EQ(discsShown(), 2);

  // Over the gap before the next piece it fades out.
  ASSERT_TRUE(g.sim.runUntil([&] { return g.ball().transform().position().z > 11.6f; }, 2));
  g.sim.runSeconds(0.09f);
  ASSERT_LT(g.ball().transform().position().z, 13.4f) << "the next piece starts at 13.5";
  EXPECT_EQ(discsShown(), 0);

  // Hidden by an obstacle: the shadow goes too.
  g.untilLanding();
  engine::Object* spike = g.game().GetObstacle();
  spike->transform().setPosition(g.ball().transform().position());
  spike->setActive(true);
  ASSERT_TRUE(g.sim.runUntil([&] { return g.ball().dying(); }, 1));
  g.sim.runSeconds(0.2f);
  EXPECT_EQ(discsShown(), 0);
}

// The rise eases out (cubic) from the bottom to the top of the bounce while the ball goes half
// a spacing forward; the fall is straight back down over the other half.
TEST(ZigzagBall, TheRiseEasesOutCubicallyAndTheFallIsLinear) {
  ZigzagGame g;
  g.straightLane();
  ASSERT_TRUE(g.play());
  const float bottom = g.ball().originalYPos, top = g.ball().limitTop;
  int rising = 0, falling = 0;
  for (int n = 0; n < 40; ++n) {
    const engine::Vec3 p = g.ball().transform().position();
    // Forward travel is linear in time over each half, so it tells how far the half has gone.
    if (p.z > 0 && p.z < 2.5f) {
      const float f = p.z / 2.5f;
      EXPECT_NEAR(p.y, bottom + (top - bottom) * (1 - std::pow(1 - f, 3.0f)), 1e-3f) << "z " << p.z;
      ++rising;
    } else if (p.z > 2.5f && p.z < 5) {
      EXPECT_NEAR(p.y, top + (bottom - top) * (p.z - 2.5f) / 2.5f, 1e-3f) << "z " << p.z;
      ++falling;
    }
    g.sim.frame();
  }
  EXPECT_GE(rising, 20);
  EXPECT_GE(falling, 14);
}

// Every 2 s of a life each speed gains 0.1 while below its limit: after 130 steps (260 s) both
// end at their limits plus a float hair and stay there.
TEST(ZigzagBall, TheBounceSpeedsStepUpEveryTwoSecondsToTheirLimits) {
  ZigzagGame g;
  g.straightLane();
  ASSERT_TRUE(g.play());
  struct Check {
    float seconds;  // from the start of the life
    float up, down;
  };
  const Check checks[] = {{1.5f, 12, 17},         {2.5f, 12.1f, 17.1f}, {10.5f, 12.5f, 17.5f},
                          {259.5f, 24.9f, 29.9f}, {260.5f, 25, 30},     {280, 25, 30}};
  float elapsed = 0;
  for (const Check& c : checks) {
    g.sim.runSeconds(c.seconds - elapsed);
    elapsed = c.seconds;
    ASSERT_EQ(g.ball().PlayerState(), PlayerState::Living) << c.seconds;
    EXPECT_NEAR(g.ball().bouncingUpSpeed, c.up, 2e-4f) << c.seconds << " s";
    EXPECT_NEAR(g.ball().bouncingDownSpeed, c.down, 2e-4f) << c.seconds << " s";
  }
  EXPECT_GT(g.ball().bouncingUpSpeed, 25) << "float sums end a hair above";
  EXPECT_GT(g.ball().bouncingDownSpeed, 30);
}

// Over each pair of bounces the ball turns half a turn one way and back, then the other way.
TEST(ZigzagBall, TheBallTurnsHalfATurnAndBackEachWayInTurn) {
  ZigzagGame g;
  g.straightLane();
  ASSERT_TRUE(g.play());
  // Yaw at the end of each half bounce (every 2.5 forward), read back in 0..360.
  const float yaws[] = {90, 180, 90, 0, 270, 180, 270, 0};
  for (int half = 0; half < 8; ++half) {
    const float z = 2.5f * float(half + 1);
    ASSERT_TRUE(g.sim.runUntil([&] { return g.ball().transform().position().z >= z - 1e-4f; }, 2))
        << "half " << half;
    float yaw = g.ball().transform().eulerAngles().y;
    if (yaw > 359.5f) yaw -= 360;
    EXPECT_NEAR(yaw, yaws[half], 0.5f) << "half " << half;
  }
}

// The camera follows the ball's x by the critically damped spring of 0.2 s: a step of 2 is
// down to 2 (1 + 2) e^-2 after one smoothing time.
TEST(ZigzagBall, TheCameraClosesOnTheBallWithAFifthOfASecondSpring) {
  ZigzagGame g;
  g.straightLane();
  ASSERT_TRUE(g.play());
  g.sim.runFrames(2);
  auto& cam = *g.ball().camControl;
  engine::Vec3 p = cam.transform().position();
  cam.transform().setPosition({2, p.y, p.z});
  cam.velocity = {};
  g.sim.runSeconds(0.2f);
  EXPECT_NEAR(cam.transform().position().x, 2 * 3 * std::exp(-2.0f), 0.03f);
}
