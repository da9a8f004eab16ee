// The gunman sounds through the scene: one-shots on their own named copies, the headshot and
// coin sources, the sound switch (M and the panels' buttons) and the master volume it sets,
// the music's loop and fade.
#include "engine/audio/audio.h"
#include "tests/gunman/gunman_fixture.h"

namespace {
using namespace gunmantest;
using gunman::SoundsManager;

// Drives the sound manager and the music object inside the loaded scene and reads their audio
// sources, the sound switch and the listener's volume directly. Each test builds its own game,
// plays or taps something, then lets the simulator run for a chosen time, because sources and
// fades are judged by how far they have moved in that time. The one-shots are tracked by counting
// the manager's direct children by name. The key and the panels' buttons are all checked against
// the same audioEnabled() flag.
int copiesNamed(GunmanGame& g, const std::string& name) {
  int n = 0;
  engine::Transform& t = SoundsManager::instance()->transform();
  // A copy marked for destruction can still be a child for the moment, so it is left out of the
  // count.
  for (int i = 0; i < t.childCount(); ++i)
    if (t.child(i)->object().name() == name && !t.child(i)->object().markedForDestroy()) ++n;
  (void)g;
  return n;
}

TEST(Sounds, EachOneShotPlaysOnItsOwnNamedCopyThatGoesWhenItEnds) {
  GunmanGame g;
  SoundsManager& s = *SoundsManager::instance();
  ASSERT_EQ(2u, s.gameSounds.size());
  ASSERT_TRUE(s.gameSounds[0]);
  // The copy takes its name from the clip, so two plays of one clip give two children of the same
  // name, and the count below is 2.
  const std::string name = s.gameSounds[0]->name() + "_AudioSource";
  s.PlayMenuButtonSound();
  s.PlayMenuButtonSound();
  EXPECT_EQ(2, copiesNamed(g, name));
  // The clip's length plus 0.1 s leaves time for both copies to end and be removed.
  g.sim.runSeconds(s.gameSounds[0]->length() + 0.1f);
  EXPECT_EQ(0, copiesNamed(g, name));
  // The game-over sound likewise, on a copy of its own name.
  s.PlayGameOverSound();
  EXPECT_EQ(1, copiesNamed(g, s.gameSounds[1]->name() + "_AudioSource"));
}

TEST(Sounds, TheHeadshotSoundIsNotRestartedButTheCoinSoundIs) {
  GunmanGame g;
  SoundsManager& s = *SoundsManager::instance();
  s.PlayHeadshotSound();
  s.PlayCoinSound();
  g.sim.runSeconds(0.1f);
  // Both sources must be past 0.05 s before the second call, or a restart to zero could not be
  // told from no restart.
  const float headshotAt = s.HeadshotSound->time();
  ASSERT_GT(headshotAt, 0.05f);
  ASSERT_GT(s.CoinSound->time(), 0.05f);
  s.PlayHeadshotSound();
  s.PlayCoinSound();
  // No time runs between the second calls and these checks. A source left alone still reads
  // headshotAt, while a restarted one reads close to 0.
  EXPECT_NEAR(headshotAt, s.HeadshotSound->time(), 1e-3f);
  EXPECT_TRUE(s.CoinSound->isPlaying());
  EXPECT_LT(s.CoinSound->time(), 0.01f);
}

TEST(Sounds, AHeadshotPlaysBothEffects) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  ASSERT_TRUE(g.killWithHeadshot());
  EXPECT_TRUE(SoundsManager::instance()->HeadshotSound->isPlaying());
  EXPECT_TRUE(SoundsManager::instance()->CoinSound->isPlaying());
}

TEST(Sounds, MFlipsTheSwitchThePauseButtonFollowsAndTheVolumeStaysOffAfterLeaving) {
  GunmanGame g;
  g.sim.frame();
  EXPECT_TRUE(SoundsManager::audioEnabled());
  EXPECT_EQ(1, engine::AudioListener::volume());
  g.sim.key(engine::Key::M);
  g.sim.frame();
  EXPECT_FALSE(SoundsManager::audioEnabled());
  EXPECT_EQ(0, engine::AudioListener::volume());
  // The pause panel's switch shows it.
  ASSERT_TRUE(g.play());
  ASSERT_TRUE(g.click("Canvas/InGameGUI/PauseButton"));
  g.sim.runSeconds(0.5f);
  auto* pause = g.gui().pauseGUI->getComponent<gunman::PauseGUI>();
  // The button shows one of two pictures, so comparing picture pointers tells which state the
  // panel displays.
  EXPECT_EQ(pause->soundDisabledImage, pause->soundButton->picture());
  ASSERT_TRUE(g.click("Canvas/PauseGUI/Card/SoundButton"));
  g.sim.frame();
  EXPECT_TRUE(SoundsManager::audioEnabled());
  EXPECT_EQ(pause->soundEnabledImage, pause->soundButton->picture());
  EXPECT_EQ(1, engine::AudioListener::volume());
  ASSERT_TRUE(g.click("Canvas/PauseGUI/Card/SoundButton"));
  g.sim.frame();
  EXPECT_EQ(0, engine::AudioListener::volume());
  // Leaving for the hub keeps the master volume at 0 until another scene sets it.
  g.sim.world().loadScene("Main");
  // The assertion on the scene name makes sure the volume is read in the hub and not in the scene
  // being left.
  g.sim.runFrames(3);
  ASSERT_EQ("Main", g.sim.world().activeSceneName());
  EXPECT_EQ(0, engine::AudioListener::volume());
}

TEST(Sounds, TheTutorialsSoundButtonFlipsTheSameSwitch) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  ASSERT_TRUE(g.click("Canvas/InGameGUI/TutorialButton"));
  g.sim.runSeconds(0.5f);
  auto* tutorial = g.gui().tutorialGUI->getComponent<gunman::TutorialGUI>();
  ASSERT_TRUE(g.click("Canvas/TutorialGUI/Card/SoundButton"));
  g.sim.runFrames(3);
  EXPECT_FALSE(SoundsManager::audioEnabled());
  EXPECT_EQ(0, engine::AudioListener::volume());
  EXPECT_EQ(tutorial->soundDisabledImage, tutorial->soundButton->picture());
}

TEST(Music, LoopsAndFadesOutInHalfASecond) {
  GunmanGame g;
  gunman::BackgroundMusic& m = *gunman::BackgroundMusic::instance();
  ASSERT_TRUE(m.bgMusicAudiosource->isPlaying());
  EXPECT_TRUE(m.bgMusicAudiosource->loop());
  // Taken before any fade, this is the level that fading in has to reach again at the end.
  const float full = m.currentVolume;
  ASSERT_GT(full, 0);
  m.FadeMusic(false);
  g.sim.runSeconds(0.25f);
  EXPECT_GT(m.bgMusicAudiosource->volume(), 0);
  EXPECT_LT(m.bgMusicAudiosource->volume(), full);
  // 0.25 s and 0.35 s make 0.6 s, past the half-second fade, so the volume must be exactly 0 and
  // not merely small.
  g.sim.runSeconds(0.35f);
  EXPECT_EQ(0, m.bgMusicAudiosource->volume());
  m.FadeMusic(true);
  g.sim.runSeconds(0.6f);
  EXPECT_NEAR(full, m.bgMusicAudiosource->volume(), 1e-5f);
}

TEST(Music, ASecondMusicObjectGoesAway) {
  GunmanGame g;
  engine::Object* extra = g.sim.world().createObject("BackgroundMusic2");
  extra->addComponent<engine::AudioSource>();
  extra->addComponent<gunman::BackgroundMusic>();
  // The Ref turns empty when the object is destroyed, so it can be tested afterwards where the raw
  // pointer could not.
  engine::Ref<engine::Object> ref = extra;
  g.sim.frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ("BackgroundMusic", gunman::BackgroundMusic::instance()->object().name());
}

}  // namespace
