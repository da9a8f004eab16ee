// KMusic's change-over and KSound's switch over engine audio sources (no device).
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/store/store.h"
#include "engine/ui/controls.h"
#include "kit/music.h"
#include "kit/scene_parts.h"
#include "kit/sound.h"
#include "kit_scene.h"

namespace {

// Plays silent clips through the music and sound players and checks the sources, the store and the
// log as simulated time passes. The two fixtures build a player directly and keep raw pointers to
// its sources. The plain tests load the kit scene instead, reach the players through their
// instances and use dialog buttons and toggles as input. Both players keep their on/off switch in
// the store as 0 or 1, so a test can set it before a player starts or read it back afterwards.
engine::Clip silence(const char* name, float seconds) {
  // One channel, so the sample count is the rate times the length: 2 s gives 88200 zero samples.
  // The clip has a real duration, which the isPlaying and time checks depend on.
  return engine::AudioClip::create(name, std::vector<float>(size_t(44100 * seconds), 0.0f), 1,
                                   44100);
}

struct Music : ::testing::Test {
  engine::Sim sim;
  // Members initialise in declaration order, so sim must stay above the player built inside it.
  // MainMusic selects the second entry, so the null one has to stay in front of "main".
  kit::KMusic* music = kit::buildMusicPlayer({nullptr, silence("main", 4)});
  engine::AudioSource* source = music->audioSource.get();
};

TEST_F(Music, PlayStartsTheTypeAfterFadingTheSourceOut) {
  EXPECT_EQ(kit::KMusic::instance(), music);
  music->Play(kit::KMusic::MainMusic);
  // Still inside the 0.5 s fade: the volume is falling and the new clip has not started. The next
  // step brings the total to 0.6 s, past the fade, where the clip plays at full volume.
  sim.runSeconds(0.25f);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_LT(source->volume(), 0.5f);
  sim.runSeconds(0.35f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->volume(), 1.0f);
  EXPECT_EQ(source->clip()->name(), "main");
  EXPECT_EQ(music->currentType(), kit::KMusic::MainMusic);
}

TEST_F(Music, TheSamePieceAlreadyPlayingIsLeftAlone) {
  music->Play(kit::KMusic::MainMusic);
  sim.runSeconds(0.7f);
  // Kept to tell "left alone" from "restarted": a restart would put the time back near zero, below
  // this value.
  float position = source->time();
  music->Play(kit::KMusic::MainMusic);
  EXPECT_FALSE(music->isChangingOver());
  sim.frame();
  EXPECT_EQ(source->volume(), 1.0f);
  EXPECT_GT(source->time(), position);

  // Stopped (volume still 1): the same call fades the silent source for 0.5 s first.
  music->Stop();
  music->Play(kit::KMusic::MainMusic);
  EXPECT_TRUE(music->isChangingOver());
  sim.runSeconds(0.45f);
  EXPECT_FALSE(source->isPlaying());
  sim.runSeconds(0.15f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->volume(), 1.0f);
}

TEST_F(Music, TheSwitchDecidesWhetherItStarts) {
  EXPECT_TRUE(kit::KMusic::IsEnabled());
  music->SetEnabled(false, true);
  // The default of -1 separates a stored 0 from a key that was never written.
  EXPECT_EQ(engine::store().getInt("music_enabled", -1), 0);
  EXPECT_TRUE(kit::KMusic::IsMuted());
  music->Play(kit::KMusic::MainMusic);
  sim.runSeconds(1.0f);
  EXPECT_FALSE(source->isPlaying());
  // No new Play call follows, so the type asked for while the music was off must have been
  // remembered.
  music->SetEnabled(true, true);
  sim.runSeconds(1.0f);
  EXPECT_TRUE(source->isPlaying());
  // Checked with no frame in between: switching music off stops the source at once, while the
  // sound player only mutes its own.
  music->SetEnabled(false, true);
  EXPECT_FALSE(source->isPlaying());
  music->Play(kit::KMusic::None);
  EXPECT_FALSE(music->isChangingOver());
}

struct Sound : ::testing::Test {
  engine::Sim sim;
  kit::KSound* sound = kit::buildSoundPlayer({silence("other1", 0.3f), silence("other2", 2)});
  engine::AudioSource* effects = sound->audioSource.get();
  engine::AudioSource* longer = sound->loopAudioSource.get();
  void SetUp() override {
    sound->buttonClips = {silence("click", 0.1f)};
    // Lets the player start before the test body, so its reading of the stored switch cannot come
    // later and override what a test sets.
    sim.frame();
  }
};

TEST_F(Sound, SwitchedOffMutesBothSourcesWithoutStoppingThem) {
  sound->Play(kit::KSound::Other1, 0.5f);
  EXPECT_EQ(effects->volume(), 0.5f);
  sound->PlayLooping(kit::KSound::Other2, 0.7f);
  sound->SetEnabled(false);
  EXPECT_EQ(engine::store().getInt("sound_enabled", -1), 0);
  EXPECT_TRUE(effects->mute());
  EXPECT_TRUE(longer->mute());
  EXPECT_TRUE(effects->isPlaying());
  EXPECT_TRUE(longer->isPlaying());
  sound->SetEnabled(true);
  EXPECT_FALSE(effects->mute());
  sound->StopLooping();
  EXPECT_FALSE(longer->isPlaying());
}

TEST_F(Sound, StartReadsTheStoredSwitch) {
  // Must be stored before the second player's first frame, because that is when it reads the
  // switch.
  engine::store().setInt("sound_enabled", 0);
  kit::KSound* second = kit::buildSoundPlayer();
  EXPECT_EQ(kit::KSound::instance(), second);
  sim.frame();
  EXPECT_TRUE(second->audioSource->mute());
}

TEST_F(Sound, PlayingASourceNeedsTheSwitchOn) {
  auto* extra = sound->object().addComponent<engine::AudioSource>();
  extra->setClip(silence("extra", 1));
  sound->SetEnabled(false);
  // This source is not one of the player's own two, so the switch acts at the call: when off, the
  // source is not started at all.
  sound->Play(extra);
  EXPECT_FALSE(extra->isPlaying());
  sound->SetEnabled(true);
  sound->Play(extra);
  EXPECT_TRUE(extra->isPlaying());
}

TEST_F(Sound, ButtonClicksPlayAndMissingClipsAreLogged) {
  sound->PlayButton(kit::KSound::Default);
  EXPECT_TRUE(effects->isPlaying());
  // Leaves Other2 pointing past the end of the list; the call must log the index, 1, and return.
  sound->otherClips.clear();
  sound->Play(kit::KSound::Other2, 1.0f);
  EXPECT_TRUE(sim.logged("KSound.Play: no clip 1"));
}

TEST(KitDialogSound, DialogButtonsClickThroughTheSoundPlayer) {
  engine::Sim sim;
  kittest::registerKitScenes();
  sim.loadScene("KitScene");
  kit::KSound::instance()->buttonClips = {silence("click", 0.1f)};
  sim.frame();
  auto* controller = kit::KDialogController::instance();
  controller->ShowDialog(kit::DialogType::Ok, kit::DialogShow::STACK);
  sim.runSeconds(0.3f);
  engine::Object* ok = &controller->current->transform().find("Panel/OkButton")->object();
  ASSERT_TRUE(kittest::tapObject(sim, ok));
  EXPECT_TRUE(kit::KSound::instance()->audioSource->isPlaying());
}

}  // namespace

namespace {

TEST(KitSettingsDialog, SwitchesShowAndStoreThePlayersSettings) {
  engine::Sim sim;
  kittest::registerKitScenes();
  // Written before the scene loads so that the dialog opens with music off. Sound has no stored
  // value and shows its default, on.
  engine::store().setInt("music_enabled", 0);
  sim.loadScene("KitScene");
  sim.frame();
  auto* controller = kit::KDialogController::instance();
  controller->ShowDialog(kit::DialogType::Settings, kit::DialogShow::STACK);
  sim.runSeconds(0.3f);
  engine::Transform& dialog = controller->current->transform();
  auto* soundSwitch =
      dialog.find("Panel/SoundSwitchRow/SoundSwitch")->object().getComponent<engine::ui::Toggle>();
  auto* musicSwitch =
      dialog.find("Panel/MusicSwitchRow/MusicSwitch")->object().getComponent<engine::ui::Toggle>();
  EXPECT_TRUE(soundSwitch->isOn());
  EXPECT_FALSE(musicSwitch->isOn());
  ASSERT_TRUE(kittest::tapObject(sim, &soundSwitch->object()));
  EXPECT_EQ(engine::store().getInt("sound_enabled", -1), 0);
  EXPECT_TRUE(kit::KSound::instance()->audioSource->mute());
  ASSERT_TRUE(kittest::tapObject(sim, &musicSwitch->object()));
  EXPECT_EQ(engine::store().getInt("music_enabled", -1), 1);
}

}  // namespace
