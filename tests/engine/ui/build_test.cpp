// The shared UI builders: the house button's darker edge while pressed, and where a button's
// face is for icons and titles.
#include "engine/ui/build.h"

#include <gtest/gtest.h>

#include "ui_scene.h"

namespace uitest {
namespace {

namespace build = engine::ui::build;

// Checks buttons made by the shared builders through simulated input: the Edge child is hidden
// while a press is held and shown again after the release, on or off the button, and face() gives
// the Face child or falls back to the button's own object. Members are initialised in declaration
// order, so sim exists before canvas and button are built, and clicks before the callback that
// counts into it.
struct HouseButton : ::testing::Test {
  Sim sim;
  Object* canvas = build::canvas("Canvas");
  int clicks = 0;
  Button* button =
      build::button(canvas, "Play", "Play", {0.5f, 0.5f}, {0, 0}, {400, 160}, [this] { ++clicks; });
  // Looked up below the button: a world-wide find skips inactive objects.
  Object* edge() {
    Transform* t = button->object().transform().find("Edge");
    return t ? &t->object() : nullptr;
  }
};

TEST_F(HouseButton, EdgeHidesWhilePressedAndComesBackOnRelease) {
  sim.frame();
  ASSERT_NE(edge(), nullptr);
  ASSERT_TRUE(edge()->activeSelf());
  Vec2 at = centreOf(button->object());

  sim.down(at);
  sim.runFrames(2);
  EXPECT_TRUE(button->isPressed());
  ASSERT_NE(edge(), nullptr);
  EXPECT_FALSE(edge()->activeSelf()) << "the face sits down on the edge while held";

  sim.up(at);
  sim.runFrames(2);
  EXPECT_FALSE(button->isPressed());
  EXPECT_TRUE(edge()->activeSelf());
  EXPECT_EQ(clicks, 1);
}

TEST_F(HouseButton, EdgeComesBackWhenTheFingerSlidesOffAndLifts) {
  sim.frame();
  Vec2 at = centreOf(button->object());
  sim.down(at);
  sim.runFrames(2);
  ASSERT_NE(edge(), nullptr);
  ASSERT_FALSE(edge()->activeSelf());
  // The slide and the lift both come in before the next frame, so the edge has to come back
  // although no frame ran with the finger held outside.
  sim.move({at.x + 2000, at.y});
  sim.up({at.x + 2000, at.y});
  sim.runFrames(2);
  EXPECT_TRUE(edge()->activeSelf());
  EXPECT_EQ(clicks, 0) << "lifting outside the button is no click";
}

TEST_F(HouseButton, FaceIsTheFaceChildOrTheButtonItself) {
  EXPECT_EQ(build::face(button), sim.find("Canvas/Play/Face"));
  EXPECT_NE(build::face(button), &button->object());

  Button* plain = makeButton(canvas, "Plain", {0, 400}, {200, 200});
  EXPECT_EQ(build::face(plain), &plain->object()) << "no Face child: icons go on the button";
}

}  // namespace
}  // namespace uitest
