// The knife sound players: the sound switch silences effects but not the button click, the
// first AudioController keeps its place across scenes, Sound2Manager lives only with the
// knife scenes.
#include <gtest/gtest.h>

#include "kit/base_controller.h"
#include "knife/sound.h"
#include "knife_fixture.h"
#include "shell/global_value.h"

using knifetest::KnifeGame;

// Every check here reads the one source that all the sounds share, so the order matters: the
// source is stopped before each step that expects silence or a new sound, or an earlier sound
// would decide the result.
TEST(KnifeSound, TheSoundSwitchSilencesEffectsButNotTheClick) {
  KnifeGame g;
  g.sim.frame();
  knife::AudioController* a = knife::AudioController::instance();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->btnSfx, nullptr) << "the clips are built";
  a->source()->stop();  // the shop's start plays the chosen knife's sound
  knife::Game2Manager::setSound(false);
  // With the switch off, an effect and the timer are both asked for before one check, so either of
  // them getting through would fail it.
  a->PlaySingle(a->FailClip, 1);
  a->PlayTimerSound();
  EXPECT_FALSE(a->source()->isPlaying());
  a->PlaybtnSfx();
  EXPECT_TRUE(a->source()->isPlaying());
  // The click is still playing at this point; without this stop, the check after PlayTimerSound
  // would pass even if the timer had stayed silent.
  a->source()->stop();
  knife::Game2Manager::setSound(true);
  a->PlayTimerSound();
  EXPECT_TRUE(a->source()->isPlaying());
  EXPECT_EQ(a->source()->clip(), a->timeSfx);
  a->StopTimerSound();
  EXPECT_FALSE(a->source()->isPlaying());
  // Stopping the timer must also take its clip off the source, not just halt it.
  EXPECT_EQ(a->source()->clip(), nullptr);
}

TEST(KnifeSound, TheFirstPlayerSurvivesAndSound2ManagerLeavesOtherScenes) {
  KnifeGame g;
  g.sim.frame();
  // Held as Refs because a Ref turns false once its object is gone; a raw pointer could not show
  // that at the end of the test.
  engine::Ref<knife::AudioController> first = knife::AudioController::instance();
  engine::Ref<knife::Sound2Manager> sound2 = knife::Sound2Manager::instance();
  ASSERT_TRUE(first);
  ASSERT_TRUE(sound2);
  g.sim.world().loadScene("1.Home");
  g.sim.runFrames(3);
  EXPECT_EQ(knife::AudioController::instance(), first.get());
  // The pointer check shows that the first player is still the current one; the count shows that
  // no second player from the new scene is left beside it.
  EXPECT_EQ(g.sim.world().findObjectsOfType<knife::AudioController>().size(), 1u);
  EXPECT_TRUE(sound2);
  EXPECT_EQ(engine::store().getInt("allSoundPlay"), 1);
  // The builder is empty, so a player found after this load can only have been carried over from
  // the earlier scenes.
  engine::registerScene({"KnifeSoundElsewhere", -1, [] {}});
  g.sim.world().loadScene("KnifeSoundElsewhere");
  g.sim.runFrames(3);
  EXPECT_FALSE(sound2);
  EXPECT_TRUE(first) << "the shared player outlives the knife scenes";
}

TEST(KnifeSound, VibrationFollowsItsSwitch) {
  KnifeGame g;
  g.sim.frame();
  // The off case comes first, while no call in this test has yet logged the word.
  knife::Game2Manager::setVibration(false);
  knife::AudioController::instance()->playVibrate();
  EXPECT_FALSE(g.sim.logged("Vibrate"));
  knife::Game2Manager::setVibration(true);
  knife::AudioController::instance()->playVibrate();
  EXPECT_TRUE(g.sim.logged("Vibrate"));
}

TEST(KnifeScenes, OneKeeperLivesAcrossTheKnifeScenesAndLeavesWithThem) {
  // Follows one keeper through two loads: from the game to "1.Home" it must stay the same single
  // object, and on entering a scene that builds nothing it must be destroyed, which the Ref shows
  // by turning false.
  KnifeGame g;
  g.sim.frame();
  engine::Ref<kit::GameMaster> keeper = kit::GameMaster::instance();
  ASSERT_TRUE(keeper);
  g.sim.world().loadScene("1.Home");
  g.sim.runFrames(3);
  EXPECT_EQ(kit::GameMaster::instance(), keeper.get());
  EXPECT_EQ(g.sim.world().findObjectsOfType<kit::GameMaster>().size(), 1u);
  engine::registerScene({"KnifeKeeperElsewhere", -1, [] {}});
  g.sim.world().loadScene("KnifeKeeperElsewhere");
  g.sim.runFrames(3);
  EXPECT_FALSE(keeper);
}

TEST(KnifeSound, TheHomeFollowsTheSharedSoundSwitchOfGlobalValue) {
  // The player's start turns the shared switch on; while "1.Home" shows, the switch sets the
  // volume of the camera's source and of the player's own each frame.
  KnifeGame g("1.Home");
  // Switched off before the first frames run, so the true read after them can only come from the
  // player's start.
  shell::GlobalValue::SetAllSoundPlay(false);
  g.sim.runFrames(2);
  knife::AudioController* a = knife::AudioController::instance();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(shell::GlobalValue::AllSoundPlay()) << "set on when the player starts";
  engine::AudioSource* camera = g.sim.get<engine::AudioSource>("Main Camera");
  ASSERT_NE(camera, nullptr);
  struct Case {
    bool on;
    float volume;
  };
  // The start has left the switch on, so each case is a real change: off gives volume 0, on gives
  // 1, and off again shows that the sources follow in both directions. One frame is enough for
  // each.
  for (Case c : {Case{false, 0}, Case{true, 1}, Case{false, 0}}) {
    shell::GlobalValue::SetAllSoundPlay(c.on);
    g.sim.frame();
    EXPECT_EQ(a->source()->volume(), c.volume) << c.on;
    EXPECT_EQ(camera->volume(), c.volume) << c.on;
  }
}
