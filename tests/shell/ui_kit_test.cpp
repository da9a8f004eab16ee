// The shell's buttons: the click sound starts before the button's own action, so it is heard
// even when that action loads a scene.
#include "shell/ui_kit.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/audio/audio.h"
#include "engine/tween/tween.h"
#include "scene_helpers.h"

namespace {

TEST(ShellButton, ClickSoundStartsBeforeTheActionRuns) {
  engine::Sim sim;
  engine::Object* canvas = shell::ui::canvas();
  auto* source = canvas->getComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  ASSERT_NE(engine::audio::clip("shell/click"), nullptr) << "the built sounds are needed";

  int runs = 0;
  bool soundingWhenRun = false;
  shell::ui::button(canvas, "Ok", "OK", {0.5f, 0.5f}, {0, 0}, {400, 160}, [&] {
    ++runs;
    soundingWhenRun = source->isPlaying();
  });
  sim.frame();
  ASSERT_FALSE(source->isPlaying());

  shelltest::tapObject(sim, "Canvas/Ok");
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(soundingWhenRun);
}

TEST(ShellButton, WithoutACanvasSourceTheActionStillRuns) {
  engine::Sim sim;
  engine::Object* canvas = engine::ui::build::canvas("Canvas");
  int runs = 0;
  shell::ui::button(canvas, "Ok", "OK", {0.5f, 0.5f}, {0, 0}, {400, 160}, [&] { ++runs; });
  sim.frame();
  shelltest::tapObject(sim, "Canvas/Ok");
  EXPECT_EQ(runs, 1);
}

}  // namespace

// A panel closed through hidePanel leaves faster than it came (shrinking and fading), its
// buttons take no tap while it leaves, and it comes back whole the next time it is shown.
TEST(PanelExit, APanelLeavesFasterThanItCameAndTakesNoTapsMeanwhile) {
  engine::Sim sim;
  engine::Object* canvas = engine::ui::build::canvas("Canvas");
  engine::Object* view = engine::ui::build::fill(canvas, "View");
  engine::ui::build::dim(view);
  engine::Object* panel = engine::ui::build::node(view, "Panel", {0.5f, 0.5f}, {0, 0}, {800, 600});
  panel->addComponent<shell::ui::PopupGrow>();
  int taps = 0;
  shell::ui::button(panel, "Ok", "OK", {0.5f, 0.5f}, {0, 0}, {400, 160}, [&] { ++taps; });

  auto secondsUntil = [&](const std::function<bool()>& done) {
    float t = 0;
    while (!done() && t < 2) {
      sim.frame();
      t += float(sim.frameSeconds());
    }
    return t;
  };
  const float entrance = secondsUntil([&] {
    return panel->transform().localScale().x >= 0.999f && !engine::tween::isTweening(panel);
  });
  EXPECT_NEAR(entrance, 0.25f, 0.02f);  // the house entrance
  shelltest::tapObject(sim, "Canvas/View/Panel/Ok");
  EXPECT_EQ(taps, 1);

  shell::ui::hidePanel(view);
  EXPECT_TRUE(view->activeSelf()) << "it leaves, it does not vanish";
  sim.frame();
  EXPECT_LT(panel->transform().localScale().x, 1.0f);
  EXPECT_LT(view->getComponent<engine::ui::CanvasGroup>()->alpha(), 1.0f);
  shelltest::tapObject(sim, "Canvas/View/Panel/Ok");
  EXPECT_EQ(taps, 1) << "a button of a leaving panel took a tap";
  const float exit =
      secondsUntil([&] { return !view->activeSelf(); }) + 3 * float(sim.frameSeconds());
  EXPECT_NEAR(exit, 0.15f, 0.02f);  // the house exit, faster than the entrance

  view->setActive(true);  // shown again: whole and tappable
  sim.runSeconds(0.4f);
  EXPECT_FLOAT_EQ(view->getComponent<engine::ui::CanvasGroup>()->alpha(), 1.0f);
  shelltest::tapObject(sim, "Canvas/View/Panel/Ok");
  EXPECT_EQ(taps, 2);
}

// A panel not shown, or without the entrance effect, is hidden at once.
TEST(PanelExit, WithoutTheEffectAPanelIsHiddenAtOnce) {
  engine::Sim sim;
  engine::Object* canvas = engine::ui::build::canvas("Canvas");
  engine::Object* plain = engine::ui::build::fill(canvas, "Plain");
  shell::ui::hidePanel(plain);
  EXPECT_FALSE(plain->activeSelf());
  shell::ui::hidePanel(nullptr);
}

// A panel entered again while it leaves stays, whole and tappable (the knife's popIn does so).
TEST(PanelExit, APanelEnteredAgainWhileItLeavesStays) {
  engine::Sim sim;
  engine::Object* canvas = engine::ui::build::canvas("Canvas");
  engine::Object* view = engine::ui::build::fill(canvas, "View");
  engine::Object* panel = engine::ui::build::node(view, "Panel", {0.5f, 0.5f}, {0, 0}, {800, 600});
  auto* grow = panel->addComponent<shell::ui::PopupGrow>();
  grow->from = 0.6f;
  int taps = 0;
  shell::ui::button(panel, "Ok", "OK", {0.5f, 0.5f}, {0, 0}, {400, 160}, [&] { ++taps; });
  sim.runSeconds(0.4f);
  shell::ui::hidePanel(view);
  sim.runFrames(3);
  ASSERT_TRUE(grow->leaving());
  grow->grow();
  EXPECT_FLOAT_EQ(panel->transform().localScale().x, 0.6f) << "it enters from its own size";
  sim.runSeconds(0.5f);
  EXPECT_TRUE(view->activeSelf());
  EXPECT_FLOAT_EQ(view->getComponent<engine::ui::CanvasGroup>()->alpha(), 1.0f);
  EXPECT_FLOAT_EQ(panel->transform().localScale().x, 1.0f);
  shelltest::tapObject(sim, "Canvas/View/Panel/Ok");
  EXPECT_EQ(taps, 1);
}
