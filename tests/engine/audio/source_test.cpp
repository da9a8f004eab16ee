// Audio sources follow the engine clock: what "is playing" reads in a headless run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "audio_fixture.h"
#include "engine/assets/root.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/testing/sim.h"

namespace {

using namespace engine;
using audio_test::kRate;
using audio_test::toneClip;

// Drives audio sources, the master volume and clip loading through a simulated engine, judging
// them by reported state and captured log lines, not by sound. The fixture puts one source on an
// object; a test typically gives it a clip, plays it, moves the clock on with runSeconds, then
// reads isPlaying and time. Run lengths are chosen to land just before and just after the moment a
// clip should end. The loading tests write WAV and Ogg files into a scratch directory set as the
// asset root and fetch them by name.
class SourceTest : public ::testing::Test {
 protected:
  Sim sim;
  AudioSource* source = nullptr;
  // The pointer is borrowed from an object in sim's world, so a test must not use it once that
  // object is destroyed.
  void SetUp() override {
    Object* holder = sim.world().createObject("Speaker");
    source = holder->addComponent<AudioSource>();
    sim.frame();
  }
};

// The last two times bracket the end of the clip, both counted from play. A 0.5 s clip must still
// play at 29/60 = 0.483 s and be over by 31/60 = 0.517 s.
struct ClockCase {
  const char* what;
  float timeScale;
  // Pitch divides the playing time: 0.5 s at pitch 2 ends at 0.25 s, between 14/60 = 0.233 s and
  // 16/60 = 0.267 s.
  float pitch;
  bool loop;
  float clipSeconds;
  float playingUntil;  // last moment it must still be playing (s after play)
  float stoppedBy;     // first moment it must have stopped (< 0: must still play)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClockCase. Without it a failing case is printed as raw bytes.
void PrintTo(const ClockCase& c, std::ostream* os) {
  *os << c.what;
}

class SourceClockTest : public SourceTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(SourceClockTest, IsPlayingFollowsTheUnscaledClock) {
  const ClockCase& c = GetParam();
  sim.world().time().setTimeScale(c.timeScale);
  source->setClip(toneClip(c.clipSeconds));
  source->setPitch(c.pitch);
  source->setLoop(c.loop);
  source->play();
  // Read before any frame has run: play takes effect at once.
  ASSERT_TRUE(source->isPlaying());
  sim.runSeconds(c.playingUntil);
  EXPECT_TRUE(source->isPlaying()) << c.what;
  // A negative stoppedBy marks a loop. With the 2 s already run, 5 s more makes 7 s, or 14 laps of
  // the 0.5 s clip.
  if (c.stoppedBy < 0) {
    sim.runSeconds(5);
    EXPECT_TRUE(source->isPlaying()) << c.what << ": a loop never ends";
    return;
  }
  // runSeconds goes on from the present moment, so only the difference is run: 31/60 - 29/60
  // leaves 2/60 s.
  sim.runSeconds(c.stoppedBy - c.playingUntil);
  EXPECT_FALSE(source->isPlaying()) << c.what;
  EXPECT_FLOAT_EQ(source->time(), 0) << c.what << ": a finished clip is back at the start";
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceClockTest,
                         ::testing::Values(ClockCase{"half a second", 1, 1, false, 0.5f, 29 / 60.0f,
                                                     31 / 60.0f},
                                           ClockCase{"time scale 0 does not hold sound", 0, 1,
                                                     false, 0.5f, 29 / 60.0f, 31 / 60.0f},
                                           ClockCase{"double pitch halves the time", 1, 2, false,
                                                     0.5f, 14 / 60.0f, 16 / 60.0f},
                                           ClockCase{"a loop", 1, 1, true, 0.5f, 2.0f, -1}));

TEST_F(SourceTest, LoopTimeWrapsAndStopRewinds) {
  source->setClip(toneClip(0.5f));
  source->setLoop(true);
  source->play();
  // 1.25 s is two whole laps of 0.5 s plus 0.25 s, so time gives the position within the lap and
  // not the total played.
  sim.runSeconds(1.25f);
  EXPECT_NEAR(source->time(), 0.25f, 0.02f);
  // The lap has 0.25 s left here. After 0.2 s it is at 0.45 s and still sounds; after another 0.1
  // s it would be at 0.55 s, past the end.
  source->setLoop(false);
  EXPECT_TRUE(source->isPlaying()) << "ending the loop finishes the lap it is on";
  sim.runSeconds(0.2f);
  EXPECT_TRUE(source->isPlaying());
  sim.runSeconds(0.1f);
  EXPECT_FALSE(source->isPlaying());

  source->setLoop(true);
  source->play();
  sim.runSeconds(0.3f);
  // Stopping 0.3 s into the lap must give position 0, where pause would keep the 0.3 s.
  source->stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0);

  source->setLoop(false);
  source->play();
  // Had the 0.3 s from before the stop been kept, another 0.25 s would pass the end of the 0.5 s
  // clip.
  sim.runSeconds(0.25f);
  EXPECT_NEAR(source->time(), 0.25f, 0.02f) << "play after stop starts from the beginning";
}

TEST_F(SourceTest, PlayWhilePlayingRestarts) {
  source->setClip(toneClip(0.5f));
  source->play();
  sim.runSeconds(0.4f);
  // At 0.4 s only 0.1 s is left, so without a restart the next 0.3 s would run past the end.
  source->play();
  sim.runSeconds(0.3f);
  EXPECT_TRUE(source->isPlaying()) << "the restart has 0.2 s left";
  EXPECT_NEAR(source->time(), 0.3f, 0.02f);
}

TEST_F(SourceTest, PauseHoldsThePositionAndUnPauseGoesOn) {
  source->setClip(toneClip(0.5f));
  source->play();
  sim.runSeconds(0.2f);
  source->pause();
  EXPECT_FALSE(source->isPlaying());
  // The pause lasts twice the clip's length, so a position taken from the clock since play would
  // have run out by now.
  sim.runSeconds(1.0f);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.2f, 0.02f);

  source->unPause();
  EXPECT_TRUE(source->isPlaying());
  sim.runSeconds(0.2f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.4f, 0.02f);
  // Played time adds up to 0.2 + 0.2 + 0.15 = 0.55 s, just over the clip's 0.5 s; the paused
  // second does not count.
  sim.runSeconds(0.15f);
  EXPECT_FALSE(source->isPlaying()) << "0.5 s of play in all";
}

TEST_F(SourceTest, MuteSilencesWithoutStopping) {
  source->setClip(toneClip(0.5f));
  source->play();
  source->setMute(true);
  sim.runSeconds(0.3f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.3f, 0.02f);
  source->setMute(false);
  // 0.3 s muted and 0.25 s audible make 0.55 s, so the clip ends on time only if the muted part
  // counted.
  sim.runSeconds(0.25f);
  EXPECT_FALSE(source->isPlaying()) << "muting did not hold the clip back";
}

TEST_F(SourceTest, OneShotsOverlapAndCountAsPlaying) {
  Clip shortHit = toneClip(0.2f, "hit");
  Clip longHit = toneClip(0.6f, "long");
  source->playOneShot(shortHit, 0.5f);
  source->playOneShot(longHit);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->clip(), nullptr) << "a one-shot does not become the source's clip";
  // At 0.4 s the 0.2 s hit is over and the 0.6 s one is not. isPlaying stays true until the last
  // one-shot ends, which the next 0.25 s, 0.65 s in all, goes past.
  sim.runSeconds(0.4f);
  EXPECT_TRUE(source->isPlaying()) << "the long one still sounds";
  sim.runSeconds(0.25f);
  EXPECT_FALSE(source->isPlaying());

  // The same clip twice at once: both copies have 0.5 s left when stop is called, so neither can
  // have ended by itself.
  source->playOneShot(longHit);
  source->playOneShot(longHit);
  sim.runSeconds(0.1f);
  source->stop();
  EXPECT_FALSE(source->isPlaying()) << "stop ends the one-shots too";
}

TEST_F(SourceTest, NewClipStopsTheOldOne) {
  source->setClip(toneClip(1.0f, "first"));
  source->play();
  sim.runSeconds(0.1f);
  // Only 0.1 s of a 1 s clip has played, so the silence comes from the change of clip. The new
  // clip waits for its own play call.
  source->setClip(toneClip(1.0f, "second"));
  EXPECT_FALSE(source->isPlaying());
  source->play();
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(SourceTest, SetTimeJumpsAndSetsTheStart) {
  source->setClip(toneClip(1.0f));
  // Set before play, the time is the starting position: 0.7 + 0.2 = 0.9 s.
  source->setTime(0.7f);
  source->play();
  sim.runSeconds(0.2f);
  EXPECT_NEAR(source->time(), 0.9f, 0.02f);
  // Set during play, it moves the running sound: 0.1 + 0.5 = 0.6 s. Without the jump, 0.9 + 0.5 =
  // 1.4 s would be past the end of the 1 s clip.
  source->setTime(0.1f);
  sim.runSeconds(0.5f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.6f, 0.02f);
}

TEST_F(SourceTest, InactiveSourceStopsAndRefusesToPlay) {
  source->setClip(toneClip(1.0f));
  source->play();
  source->object().setActive(false);
  EXPECT_FALSE(source->isPlaying()) << "deactivating stops the sound";

  // Cleared here so that the count covers just the two refused calls below, play and playOneShot,
  // which share one line.
  logging::clearCaptured();
  source->play();
  source->playOneShot(toneClip(1.0f));
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(logging::captured().size(), 1u) << "one line, however often it is asked";

  // Play on awake is turned off first, or activating the object would start the clip itself. The
  // silence after it also shows that the refused calls were not kept for later.
  source->setPlayOnAwake(false);
  source->object().setActive(true);
  EXPECT_FALSE(source->isPlaying());
  source->setEnabled(false);
  source->play();
  EXPECT_FALSE(source->isPlaying()) << "a disabled source stays silent";
}

TEST_F(SourceTest, PlayOnAwakeStartsTheClipWhenEnabled) {
  Clip clip = toneClip(1.0f);
  // The builder sets the clip while instantiate is still building, so the clip is there when the
  // source wakes. This one leaves play on awake at its default, which is on.
  Template speaker{"Speaker", [&] {
                     Object* o = sim.world().createObject("Built speaker");
                     o->addComponent<AudioSource>()->setClip(clip);
                     return o;
                   }};
  Template quiet{"Quiet", [&] {
                   Object* o = sim.world().createObject("Built quiet");
                   auto* s = o->addComponent<AudioSource>();
                   s->setClip(clip);
                   s->setPlayOnAwake(false);
                   return o;
                 }};
  AudioSource* loud = sim.world().instantiate(speaker)->getComponent<AudioSource>();
  AudioSource* silent = sim.world().instantiate(quiet)->getComponent<AudioSource>();
  EXPECT_TRUE(loud->isPlaying());
  EXPECT_FALSE(silent->isPlaying());

  // Half a second in, the object is switched off and on. A time below 0.1 s after one frame tells
  // a fresh start from a resume at 0.5 s.
  sim.runSeconds(0.5f);
  loud->object().setActive(false);
  loud->object().setActive(true);
  sim.frame();
  EXPECT_LT(loud->time(), 0.1f) << "enabled again, it plays again from the start";
}

TEST_F(SourceTest, ClipAtAPointPlaysOnAnObjectThatGoesWhenDone) {
  audio::playClipAtPoint(toneClip(0.5f), {3, 4, 0}, 0.7f);
  Object* holder = sim.find("One shot audio");
  ASSERT_NE(holder, nullptr);
  // The Ref turns false when the object is destroyed. The raw holder and played pointers must not
  // be used after the clip's end.
  Ref<Object> ref(holder);
  auto* played = holder->getComponent<AudioSource>();
  EXPECT_TRUE(played->isPlaying());
  EXPECT_FLOAT_EQ(played->volume(), 0.7f);
  EXPECT_EQ(holder->transform().position(), Vec3(3, 4, 0));
  sim.runSeconds(0.4f);
  EXPECT_TRUE(ref) << "still playing";
  sim.runSeconds(0.2f);
  EXPECT_FALSE(ref) << "removed once the clip ended";

  logging::clearCaptured();
  // A null clip creates no holder object and logs one line.
  audio::playClipAtPoint(nullptr, {0, 0, 0});
  EXPECT_EQ(sim.find("One shot audio"), nullptr);
  EXPECT_EQ(logging::captured().size(), 1u);
}

TEST_F(SourceTest, DestroyedSourceIsForgotten) {
  source->setClip(toneClip(1.0f));
  // Looping keeps the sound from ending by itself, so it is still running when its source is
  // destroyed.
  source->setLoop(true);
  source->play();
  destroy(&source->object());
  sim.runFrames(3);  // the system must not touch the destroyed source
  EXPECT_EQ(sim.find("Speaker"), nullptr);
}

// --- master volume ----------------------------------------------------------------------------

TEST(MasterVolume, LastsAcrossScenesAndResetsWithTheProcess) {
  registerScene({"Audio A", 900, [] { world().createObject("A"); }});
  registerScene({"Audio B", 901, [] { world().createObject("B"); }});
  {
    Sim sim;
    sim.loadScene("Audio A");
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
    AudioListener::setVolume(0);
    sim.world().loadScene("Audio B");
    sim.frame();
    EXPECT_EQ(sim.world().activeSceneName(), "Audio B");
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0) << "process-wide, not per scene";
    AudioListener::setVolume(7);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1) << "clamped to 0..1";
    // The clamp has just left the volume at 1, which is also the starting value. Setting 0.25
    // makes the check below prove a reset by the new Sim.
    AudioListener::setVolume(0.25f);
  }
  Sim fresh;
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1) << "a new process starts at full volume";
}

TEST(MasterVolume, ZeroStopsNothing) {
  Sim sim;
  auto* source = sim.world().createObject("S")->addComponent<AudioSource>();
  source->setClip(toneClip(0.5f));
  // Silenced before play, so this also shows that a zero master volume does not refuse the start.
  // The 0.5 s clip still plays at 0.3 s and is over at 0.6 s.
  AudioListener::setVolume(0);
  source->play();
  sim.runSeconds(0.3f);
  EXPECT_TRUE(source->isPlaying());
  sim.runSeconds(0.3f);
  EXPECT_FALSE(source->isPlaying());
}

// --- clips from the asset folder ----------------------------------------------------------------

class ClipLoadTest : public ::testing::Test {
 protected:
  Sim sim;
  audio_test::ScratchDir dir;
  void SetUp() override { assets::setRoot(dir.path()); }
  // TearDown runs before the fixture's members are destroyed, so the root stops pointing at dir
  // while dir still exists.
  void TearDown() override { assets::setRoot({}); }
};

TEST_F(ClipLoadTest, LoadsOnceAndKeepsIt) {
  // The signal length counts single values: 22050 * 2 values in stereo are 22050 frames. samples()
  // counts frames, and 22050 frames at 22050 Hz last 1 s.
  audio_test::writeFloatWav(dir.path() / "sounds/test/beep.wav", audio_test::signal(22050 * 2), 2,
                            22050);
  Clip beep = audio::clip("test/beep");
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->name(), "test/beep");
  EXPECT_EQ(beep->channels(), 2);
  EXPECT_EQ(beep->frequency(), 22050);
  EXPECT_EQ(beep->samples(), 22050);
  EXPECT_FLOAT_EQ(beep->length(), 1.0f);
  EXPECT_EQ(audio::clip("test/beep"), beep) << "the same clip, not a second load";
}

TEST_F(ClipLoadTest, MissingOrUnsafeNamesGiveNullAndOneLine) {
  for (const char* name : {"test/none", "../outside", "/etc/passwd", "a\\b", "", "a//b"}) {
    // Cleared for each name, so every name must log its own line on the first request. The failure
    // is then remembered, and the second request adds none.
    logging::clearCaptured();
    EXPECT_EQ(audio::clip(name), nullptr) << name;
    EXPECT_EQ(logging::captured().size(), 1u) << name;
    EXPECT_EQ(audio::clip(name), nullptr) << name;
    EXPECT_EQ(logging::captured().size(), 1u) << name << ": asking again logs nothing more";
  }
}

TEST(ClipCreate, RejectsBadShapesAndReadsWrapping) {
  Sim sim;
  logging::clearCaptured();
  // Three values would fill one whole three-channel frame, so it is the channel count that is
  // refused. The next has a rate of 0, and the last has three values, which do not divide into
  // stereo frames.
  EXPECT_EQ(AudioClip::create("three", {0, 0, 0}, 3, kRate), nullptr);
  EXPECT_EQ(AudioClip::create("rate", {0, 0}, 1, 0), nullptr);
  EXPECT_EQ(AudioClip::create("odd", {0, 0, 0}, 2, kRate), nullptr);
  EXPECT_EQ(logging::captured().size(), 3u);

  // Stereo frames (L, R): 0 = (1, -1), 1 = (2, -2), 2 = (3, -3).
  Clip clip = AudioClip::create("lr", {1, -1, 2, -2, 3, -3}, 2, 3);
  ASSERT_NE(clip, nullptr);
  // The offset counts frames, not values. Four values from frame 2 are frame 2 and then, past the
  // end, frame 0. Offset -1 is the last frame, again frame 2.
  EXPECT_EQ(audio_test::read(*clip, 4, 2), (std::vector<float>{3, -3, 1, -1}));
  EXPECT_EQ(audio_test::read(*clip, 2, -1), (std::vector<float>{3, -3})) << "counts from the end";
  EXPECT_FALSE(clip->getData(nullptr, 2, 0));
}

}  // namespace

// The build ships its sounds as Ogg Vorbis (made with sox, as the asset build does): a clip
// decodes to exactly the frames encoded, close to the signal, and wins over a WAV of the name.
TEST_F(ClipLoadTest, OggVorbisDecodesEveryFrameAndIsPreferredToAWav) {
  struct Case {
    const char* name;
    int channels;
    int rate;
    int frames;
  };
  // Both frame counts are odd (12345 and 66157), while Vorbis blocks are powers of two long. The
  // decoder must therefore cut the last block to the encoded length.
  for (const Case c : {Case{"mono", 1, 44100, 12345}, Case{"stereo", 2, 22050, 22050 * 3 + 7}}) {
    SCOPED_TRACE(c.name);
    const std::vector<float> wave = audio_test::signal(int64_t(c.frames) * c.channels);
    // The source WAV lies outside the sounds folder, so a lookup by name cannot pick it up in
    // place of the Ogg.
    const std::filesystem::path source = dir.path() / (std::string(c.name) + "-source.wav");
    const std::filesystem::path ogg = dir.path() / "sounds/test" / (std::string(c.name) + ".ogg");
    audio_test::writeFloatWav(source, wave, c.channels, c.rate);
    std::filesystem::create_directories(ogg.parent_path());
    const std::string encode = "sox -q '" + source.string() + "' -C 6 '" + ogg.string() + "'";
    // Needs sox on the path, built with Vorbis support; without it the test fails here and not
    // with a confusing load error.
    ASSERT_EQ(std::system(encode.c_str()), 0) << encode;
    // A WAV of the same name and another length: the Ogg is the one loaded.
    audio_test::writeFloatWav(ogg.parent_path() / (std::string(c.name) + ".wav"),
                              audio_test::signal(1000), 1, 8000);

    Clip clip = audio::clip(std::string("test/") + c.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.rate);
    EXPECT_EQ(clip->samples(), c.frames) << "every encoded frame, no padding";
    // Fatal on a mismatch, because the loop below indexes both arrays by the size of wave.
    ASSERT_EQ(clip->data().size(), wave.size());
    double error = 0;
    for (size_t i = 0; i < wave.size(); ++i) error += std::pow(clip->data()[i] - wave[i], 2.0);
    // Vorbis is lossy, so the root mean square of the differences is held under 0.01 instead of
    // asking for equal values.
    EXPECT_LT(std::sqrt(error / double(wave.size())), 0.01)
        << "the decoded signal is the one encoded";
  }
}

TEST_F(ClipLoadTest, ADamagedOggGivesNullAndOneLine) {
  const std::filesystem::path bad = dir.path() / "sounds/test/bad.ogg";
  std::filesystem::create_directories(bad.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // clip is requested.
  std::ofstream(bad) << "OggS but nothing after it";
  logging::clearCaptured();
  EXPECT_EQ(audio::clip("test/bad"), nullptr);
  // Fatal, because the next line reads entry 0.
  ASSERT_EQ(logging::captured().size(), 1u);
  EXPECT_NE(logging::captured()[0].find("bad.ogg"), std::string::npos) << logging::captured()[0];
}
