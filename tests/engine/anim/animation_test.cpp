// Clips sampled onto object trees, and the Animation component playing them by name.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animation.h"
#include "engine/anim/clip.h"
#include "engine/core/world.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

// Each test gets its own Sim stepping 0.02 s a frame, so frame counts stand for times: 5 frames
// reach the 0.1 s peak of the shake clip and 10 frames reach its end at 0.2 s.
class AnimationTest : public ::testing::Test {
 protected:
  AnimationTest() : sim(Sim::Options{.frameSeconds = 0.02f}) {}
  Sim sim;
};

// A camera shake: x goes out and back over 0.2 s.
ClipRef shakeClip(WrapMode wrap = WrapMode::Once) {
  auto back = std::make_shared<AnimationClip>("Shake", wrap);
  // Each key gives a time, a value and the slopes in and out. A rise of 1 over 0.1 s is a slope of
  // 10, so both halves are straight lines, and the middle key needs different slopes on its two
  // sides to make a sharp corner.
  back->addCurve("", ClipProperty::LocalPositionX,
                 Curve{{0, 0, 10, 10}, {0.1f, 1, 10, -10}, {0.2f, 0, -10, -10}});
  return back;
}

TEST_F(AnimationTest, ClipLengthComesFromItsKeysUnlessSet) {
  AnimationClip clip("Fade");
  EXPECT_EQ(clip.length(), 0);
  clip.addCurve("", ClipProperty::LocalScaleX, Curve::linear(0, 0, 0.25f, 1));
  // The setter does nothing because the clip is never sampled here. Only the last key of its curve
  // matters: 0.75 s is later than the 0.25 s of the scale curve, so it sets the length.
  clip.addFloat(
      "Panel", [](Object&, float) {}, Curve::linear(0, 0, 0.75f, 1));
  EXPECT_FLOAT_EQ(clip.length(), 0.75f);
  clip.setLength(2);
  EXPECT_EQ(clip.length(), 2);
}

TEST_F(AnimationTest, SampleDrivesTransformsActiveFlagsAndSetters) {
  Object* root = sim.world().createObject("Dialog");
  Object* panel = sim.world().createObject("Panel", &root->transform());
  Object* badge = sim.world().createObject("Badge", &panel->transform());
  // Starts outside the curve's range, so a setter that never ran shows as -1 and one called with
  // the wrong object shows as -2.
  float alpha = -1;
  Color tint;
  AnimationClip clip("Open");
  // Paths are relative to the object passed to sample(): an empty path is that object itself, and
  // "Panel/Badge" is a child of a child.
  clip.addCurve("Panel", ClipProperty::LocalScaleY, Curve::linear(0, 0, 1, 2));
  clip.addCurve("Panel", ClipProperty::LocalPositionZ, Curve::linear(0, 5, 1, 6));
  clip.addCurve("Panel/Badge", ClipProperty::LocalEulerZ, Curve::linear(0, 0, 1, 90));
  // A stepped curve holds its value until the next key, so the flag is off at 0.25 s and turns on
  // from 0.5 s.
  clip.addCurve("Panel/Badge", ClipProperty::Active, Curve::steps({{0, 0}, {0.5f, 1}}));
  clip.addFloat(
      "", [&](Object& o, float a) { alpha = o.name() == "Dialog" ? a : -2; },
      Curve::linear(0, 1, 1, 0));
  // One curve per channel, in the order red, green, blue, alpha. Only green moves, from 1 to 0,
  // which gives 0.75 at a quarter of a second.
  clip.addColor(
      "Panel", [&](Object&, Color c) { tint = c; }, Curve::constant(1), Curve::linear(0, 1, 1, 0),
      Curve::constant(0), Curve::constant(1));

  // A quarter of the way: scale y 0 to 2 gives 0.5, z 5 to 6 gives 5.25, and the angle 0 to 90
  // gives 22.5.
  clip.sample(*root, 0.25f);
  EXPECT_NEAR(panel->transform().localScale().y, 0.5f, 1e-5f);
  EXPECT_EQ(panel->transform().localScale().x, 1);  // other axes untouched
  EXPECT_NEAR(panel->transform().localPosition().z, 5.25f, 1e-5f);
  EXPECT_NEAR(badge->transform().localEulerAngles().z, 22.5f, 1e-3f);
  EXPECT_FALSE(badge->activeSelf());
  EXPECT_NEAR(alpha, 0.75f, 1e-5f);
  EXPECT_NEAR(tint.g, 0.75f, 1e-5f);
  EXPECT_EQ(tint.b, 0);

  // The first sample left the badge inactive, so this one also shows that a path still reaches an
  // inactive object and that its other curves apply, 90 * 0.75 = 67.5.
  clip.sample(*root, 0.75f);
  EXPECT_TRUE(badge->activeSelf());
  EXPECT_NEAR(badge->transform().localEulerAngles().z, 67.5f, 1e-3f);
}

TEST_F(AnimationTest, MissingPathIsSkippedWithOneLogLine) {
  Object* root = sim.world().createObject("Root");
  AnimationClip clip("Broken");
  clip.addCurve("Nowhere", ClipProperty::LocalPositionX, Curve::constant(3));
  clip.addCurve("", ClipProperty::LocalPositionY, Curve::constant(4));
  // Sampled twice on purpose: the missing path must be logged on the first pass and stay quiet on
  // the second, or a playing clip would log every frame.
  clip.sample(*root, 0);
  clip.sample(*root, 0.1f);
  EXPECT_EQ(root->transform().localPosition().y, 4);  // the good binding still applies
  int lines = 0;
  for (const std::string& l : sim.logLines())
    if (l == "AnimationClip Broken: no object at path Nowhere") ++lines;
  EXPECT_EQ(lines, 1);
}

TEST_F(AnimationTest, WrapModesMapPlaybackTime) {
  struct Case {
    WrapMode mode;
    float played, expected;
  };
  // With a length of 2, Once and ClampForever stop at 2, and Loop keeps the remainder. PingPong
  // repeats every 4 s: 2.5 is on the way back at 4 - 2.5 = 1.5, and 4.5 is 0.5 into the next trip.
  // A negative time in Loop wraps up to 1.5 and does not stay negative.
  const Case cases[] = {
      {WrapMode::Once, 0.5f, 0.5f},     {WrapMode::Once, 3.0f, 2.0f},
      {WrapMode::ClampForever, 9, 2},   {WrapMode::Loop, 2.5f, 0.5f},
      {WrapMode::PingPong, 2.5f, 1.5f}, {WrapMode::PingPong, 4.5f, 0.5f},
      {WrapMode::Loop, -0.5f, 1.5f},
  };
  for (const Case& c : cases) {
    AnimationClip clip("C", c.mode);
    // The clip has no curves, so its length would be 0 without this.
    clip.setLength(2);
    EXPECT_NEAR(clip.wrapTime(c.played), c.expected, 1e-5f)
        << "mode " << int(c.mode) << " at " << c.played;
  }
}

TEST_F(AnimationTest, OnceClipPlaysForItsLengthAndLeavesTheLastPose) {
  Object* cam = sim.world().createObject("Main Camera");
  auto* anim = cam->addComponent<Animation>();
  anim->addClip(shakeClip());
  EXPECT_FLOAT_EQ(anim->clipLength("Shake"), 0.2f);
  EXPECT_FALSE(anim->isPlaying());
  ASSERT_TRUE(anim->play("Shake"));
  EXPECT_TRUE(anim->isPlaying("Shake"));
  sim.runFrames(5);
  EXPECT_NEAR(cam->transform().localPosition().x, 1, 1e-4f);
  EXPECT_TRUE(anim->isPlaying());
  // Ten frames make 0.2 s, the clip's end. The last key, x = 0, must be written before the
  // component stops.
  sim.runFrames(5);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_NEAR(cam->transform().localPosition().x, 0, 1e-4f);
  // Stopped: the object is free again.
  cam->transform().setLocalPosition({7, 0, 0});
  sim.runFrames(3);
  EXPECT_EQ(cam->transform().localPosition().x, 7);
}

TEST_F(AnimationTest, PlayingAgainGoesOnRewindStartsOver) {
  Object* cam = sim.world().createObject("Main Camera");
  auto* anim = cam->addComponent<Animation>();
  anim->addClip(shakeClip());
  anim->play("Shake");
  // Leaves the clip at 0.14 s, in the middle, so a play() that restarted it would change time().
  sim.runFrames(7);
  float t = anim->time();
  anim->play("Shake");
  EXPECT_EQ(anim->time(), t);
  anim->rewind();
  EXPECT_EQ(anim->time(), 0);
  // Counted from the rewind, 9 frames are 0.18 s and the tenth ends the clip. Without the rewind,
  // the 7 earlier frames would have ended it by now.
  sim.runFrames(9);
  EXPECT_TRUE(anim->isPlaying());
  sim.runFrames(1);
  EXPECT_FALSE(anim->isPlaying());
  anim->play("Shake");  // after it ended: from the start
  EXPECT_EQ(anim->time(), 0);
  EXPECT_TRUE(anim->isPlaying());
}

TEST_F(AnimationTest, LoopingClipsKeepPlayingUntilStopped) {
  Object* o = sim.world().createObject("Logo");
  auto* anim = o->addComponent<Animation>();
  anim->addClip(shakeClip(WrapMode::Loop));
  anim->play();       // the default clip
  sim.runFrames(55);  // 1.1 s: half way through the sixth pass
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_NEAR(o->transform().localPosition().x, 1, 1e-3f);
  anim->stop();
  sim.frame();
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimationTest, UnknownClipsAndDisabledComponents) {
  Object* o = sim.world().createObject("Panel");
  auto* anim = o->addComponent<Animation>();
  // No clip has been added yet, so there is no default to play and play() returns false.
  EXPECT_FALSE(anim->play());
  anim->addClip(shakeClip());
  EXPECT_FALSE(anim->play("settingBtns_Show"));
  EXPECT_TRUE(sim.logged("Animation on Panel: no clip settingBtns_Show"));
  // An unknown name has length 0, so code that waits for that length would not wait at all.
  EXPECT_EQ(anim->clipLength("settingBtns_Show"), 0);
  EXPECT_FALSE(anim->isPlaying());

  anim->play("Shake");
  anim->setEnabled(false);
  sim.runFrames(5);
  EXPECT_EQ(o->transform().localPosition().x, 0);  // a disabled animation does not move
  // Playback goes on from where it was held. Five frames reach the peak of 1; had the clock run
  // while disabled, ten frames would have brought x back to 0.
  anim->setEnabled(true);
  sim.runFrames(5);
  EXPECT_NEAR(o->transform().localPosition().x, 1, 1e-4f);
}

// Waits a clip's length after playing it, as a camera shake does.
class Shaker : public Component {
 public:
  bool shaking = false;
  Routine shake() {
    shaking = true;
    auto* anim = getComponent<Animation>();
    anim->play("Shake");
    // The length is read from the clip, so the wait follows the clip if its keys change. The clip
    // must be added before the routine starts.
    co_await wait::seconds(anim->clipLength("Shake"));
    shaking = false;
  }
};

TEST_F(AnimationTest, ARoutineCanWaitOutAClip) {
  Object* cam = sim.world().createObject("Main Camera");
  cam->addComponent<Animation>()->addClip(shakeClip());
  auto* shaker = cam->addComponent<Shaker>();
  shaker->startRoutine(shaker->shake());
  sim.runFrames(9);
  EXPECT_TRUE(shaker->shaking);
  EXPECT_TRUE(cam->getComponent<Animation>()->isPlaying());
  // Eleven frames are 0.22 s, one frame past the end, so the check does not depend on whether the
  // routine or the clip finishes first within a frame.
  sim.runFrames(2);
  EXPECT_FALSE(shaker->shaking);
  EXPECT_FALSE(cam->getComponent<Animation>()->isPlaying());
}

}  // namespace
