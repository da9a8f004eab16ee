// The shell's buttons: the click sound starts before the button's own action, so it is heard
// even when that action loads a scene.
#include "shell/ui_kit.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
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
