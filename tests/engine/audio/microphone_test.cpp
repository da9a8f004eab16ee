// The microphone fed from a WAV file by the engine clock: positions, wrapping, the ring's
// reach, and a level meter read the way the bird game reads it.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio_fixture.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"

namespace {

using namespace engine;
using audio_test::kRate;
using audio_test::read;
using audio_test::signal;
using audio_test::signalAt;

class MicFileTest : public ::testing::Test {
 protected:
  Sim sim;
  audio_test::ScratchDir dir;
  // Writes the test signal as voice.wav, replacing the one from an earlier call. The signal runs
  // through the interleaved values, so in a stereo file frame n holds signalAt(2n) and signalAt(2n
  // + 1).
  std::filesystem::path wav(float seconds, int channels = 1, int rate = kRate) {
    auto path = dir.path() / "voice.wav";
    audio_test::writeFloatWav(path, signal(int64_t(seconds * rate) * channels), channels, rate);
    return path;
  }
  // The file's frames from `firstRecorded` on (the file is the test signal).
  static std::vector<float> expectedAt(int64_t firstRecorded, int count) {
    // Holds for mono files at the recording rate, where frame n is signalAt(n). The index counts
    // from the start of the recording, not from the start of the clip's current lap.
    return signal(count, firstRecorded);
  }
};

TEST_F(MicFileTest, PositionAndSamplesFollowTheFileAndWrap) {
  audio::setMicrophoneFile(wav(2.0f));
  Clip clip = Microphone::start("", true, 1, kRate);
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(Microphone::isRecording(""));
  EXPECT_EQ(clip->samples(), kRate);
  EXPECT_EQ(clip->channels(), 1);

  // 1.5 s is 66150 frames; less one lap of 44100, the position should be about 22050.
  sim.runSeconds(1.5f);
  const int p = Microphone::getPosition("");
  EXPECT_NEAR(p, kRate / 2, 3) << "1.5 s recorded into a 1 s loop";
  EXPECT_EQ(Microphone::getPosition("voice.wav"), p) << "named by the file";

  // The latest 128 frames are the file's frames 1 s + p - 128 ... 1 s + p.
  EXPECT_EQ(read(*clip, 128, p - 128), expectedAt(kRate + p - 128, 128));
  // Past the write position the clip still holds the first lap.
  EXPECT_EQ(read(*clip, 64, p + 10), expectedAt(p + 10, 64));
  // A read across the clip's end wraps to its start (the second lap).
  std::vector<float> across = read(*clip, 200, kRate - 100);
  // The read covers clip frames 44000 to 44099, then 0 to 99. The second part was overwritten on
  // the second lap and now holds file frames 44100 to 44199.
  std::vector<float> expected = expectedAt(kRate - 100, 100);
  std::vector<float> secondLap = expectedAt(kRate, 100);
  expected.insert(expected.end(), secondLap.begin(), secondLap.end());
  EXPECT_EQ(across, expected);
}

TEST_F(MicFileTest, IsPlayedInByTheClockNotAllAtOnce) {
  audio::setMicrophoneFile(wav(1.0f));
  Clip clip = Microphone::start("", true, 10, kRate);
  sim.frame();
  const int afterOneFrame = Microphone::getPosition("");
  // One frame step is 1/60 s, which is 44100 / 60 = 735 samples.
  EXPECT_NEAR(afterOneFrame, kRate / 60, 2);
  EXPECT_EQ(read(*clip, 1, afterOneFrame + 5)[0], 0.0f) << "not recorded yet";
  sim.runSeconds(2.0f);
  const int p = Microphone::getPosition("");
  // About 88200 + 735 = 88935: the position keeps advancing although the file ran out at 44100,
  // and the ten-second clip has not wrapped yet.
  EXPECT_NEAR(p, kRate * 2 + kRate / 60, 4);
  EXPECT_EQ(read(*clip, 4, p - 4), std::vector<float>(4, 0.0f)) << "silence after the file";
}

TEST_F(MicFileTest, LongClipKeepsOnlyRecentSamples) {
  // The file outlasts the five-second run, so zeros read further down cannot be the silence that
  // follows a finished file.
  audio::setMicrophoneFile(wav(6.0f));
  Clip clip = Microphone::start("", true, 999, kRate);
  // The clip reports its full nominal length, 44055900 frames, even though it stores just a recent
  // stretch of them.
  EXPECT_EQ(clip->samples(), 999 * kRate);
  EXPECT_FLOAT_EQ(clip->length(), 999.0f);
  sim.runSeconds(5.0f);
  const int p = Microphone::getPosition("");
  EXPECT_NEAR(p, 5 * kRate, 4);
  EXPECT_EQ(read(*clip, 128, p - 128), expectedAt(p - 128, 128));
  EXPECT_EQ(read(*clip, 100, p - 2 * kRate), expectedAt(p - 2 * kRate, 100))
      << "two seconds back is kept";
  EXPECT_EQ(read(*clip, 100, p - 4 * kRate), std::vector<float>(100, 0.0f))
      << "four seconds back is older than the ring holds: zeros";
  // A negative offset counts back from the clip's end, here frame 44055890, which the recording
  // has not reached.
  EXPECT_EQ(read(*clip, 10, -10), std::vector<float>(10, 0.0f))
      << "the clip's end was never recorded";
}

TEST_F(MicFileTest, ConvertsStereoAndOtherRates) {
  // Stereo at 22050 Hz: each file frame (mean of its two values) fills two clip frames.
  audio::setMicrophoneFile(wav(1.0f, 2, 22050));
  Clip clip = Microphone::start("", true, 2, kRate);
  sim.runSeconds(0.5f);
  std::vector<float> got = read(*clip, 8, 1000);
  for (int i = 0; i < 8; ++i) {
    // Clip frames 1000 and 1001 both come from file frame 500, 1002 and 1003 from 501, and so on.
    // Frame 500 is the mean of signal values 1000 and 1001.
    const int fileFrame = (1000 + i) / 2;
    const float mono = (signalAt(2 * fileFrame) + signalAt(2 * fileFrame + 1)) / 2;
    EXPECT_FLOAT_EQ(got[i], mono) << i;
  }
}

TEST_F(MicFileTest, WithoutLoopRecordingStopsAtTheEnd) {
  // The file is longer than the clip, so it is the full clip that ends the recording, not the end
  // of the file.
  audio::setMicrophoneFile(wav(2.0f));
  Clip clip = Microphone::start("", false, 1, kRate);
  sim.runSeconds(1.5f);
  EXPECT_FALSE(Microphone::isRecording(""));
  // A stopped recording reports 0 rather than the place where it stopped.
  EXPECT_EQ(Microphone::getPosition(""), 0);
  EXPECT_EQ(read(*clip, 50, kRate - 50), expectedAt(kRate - 50, 50)) << "the first second";
}

TEST_F(MicFileTest, EndStopsAndKeepsWhatWasRecorded) {
  audio::setMicrophoneFile(wav(2.0f));
  Clip clip = Microphone::start("", true, 1, kRate);
  sim.runSeconds(0.5f);
  // Taken before end(), since the position reads 0 afterwards and the later reads need the place
  // where recording stopped.
  const int p = Microphone::getPosition("");
  Microphone::end("");
  EXPECT_FALSE(Microphone::isRecording(""));
  EXPECT_EQ(Microphone::getPosition(""), 0);
  // Lets the clock run on, so that samples still being written after end() would show up at p.
  sim.runSeconds(0.5f);
  EXPECT_EQ(read(*clip, 16, p - 16), expectedAt(p - 16, 16));
  EXPECT_EQ(read(*clip, 16, p), std::vector<float>(16, 0.0f)) << "nothing after the end";
}

TEST(Microphone, WithoutASourceRecordsSilenceAndTheGameGoesOn) {
  Sim sim;
  EXPECT_TRUE(Microphone::devices().empty());
  Clip clip = Microphone::start("", true, 999, kRate);
  // The game gets a usable clip even with nothing to record from; isRecording() is what tells the
  // difference.
  ASSERT_NE(clip, nullptr);
  sim.runSeconds(0.5f);
  EXPECT_FALSE(Microphone::isRecording(""));
  EXPECT_EQ(Microphone::getPosition(""), 0);
  EXPECT_EQ(read(*clip, 128, 0), std::vector<float>(128, 0.0f));

  // Clears the log so that the count below belongs to the missing file alone.
  logging::clearCaptured();
  audio::setMicrophoneFile("/nonexistent/voice.wav");
  EXPECT_EQ(logging::captured().size(), 1u);
  clip = Microphone::start("", true, 1, kRate);
  sim.runSeconds(0.2f);
  EXPECT_EQ(read(*clip, 128, 0), std::vector<float>(128, 0.0f));

  // Unusable requests give a null clip: zero length, a negative rate, and 1000000 s * 44100 =
  // 44100000000 frames, more than a 32-bit int can count.
  EXPECT_EQ(Microphone::start("", true, 0, kRate), nullptr);
  EXPECT_EQ(Microphone::start("", true, 10, -1), nullptr);
  EXPECT_EQ(Microphone::start("", true, 1000000, kRate), nullptr) << "too many frames";
}

TEST(Microphone, FileIsForgottenByANewProcess) {
  audio_test::ScratchDir dir;
  audio_test::writeFloatWav(dir.path() / "a.wav", signal(kRate), 1, kRate);
  {
    // The inner Sim ends with its file set and a recording running. Both are reached through
    // static functions, so this checks that neither carries over into the next Sim.
    Sim sim;
    audio::setMicrophoneFile(dir.path() / "a.wav");
    EXPECT_EQ(Microphone::devices(), std::vector<std::string>{"a.wav"});
    Microphone::start("", true, 1, kRate);
  }
  Sim fresh;
  EXPECT_TRUE(Microphone::devices().empty());
  EXPECT_FALSE(Microphone::isRecording(""));
}

// A loudness meter as the voice-controlled game has one: the largest squared sample of the
// 128 before the position, x 100000, read once a frame.
class LevelMeter : public Component {
 public:
  float loudness = 0;
  void onEnable() override { clip_ = Microphone::start("", true, 999, kRate); }
  void onDisable() override { Microphone::end(""); }
  void update() override {
    // The window covers the 128 samples from position - 129 to position - 2, all already written.
    const int p = Microphone::getPosition("") - 129;
    loudness = 0;
    // Negative during the first 128 samples and whenever nothing is recording, since the position
    // is then 0. The meter reads zero in those cases instead of wrapping to the clip's end.
    if (p < 0 || !clip_) return;
    float window[128];
    clip_->getData(window, 128, p);
    // Squaring makes the sign irrelevant: a sample of 0.5 or -0.5 gives 25000, and 0.001 gives
    // 0.1.
    for (float s : window) loudness = std::max(loudness, s * s * 100000);
  }

 private:
  Clip clip_;
};

TEST_F(MicFileTest, LevelMeterHearsALoudPartOfTheFile) {
  // Half a second of near silence, then half a second of a loud tone.
  std::vector<float> voice(size_t(kRate), 0.001f);
  // One cycle of this tone is about 126 samples, so a 128-sample window always contains a peak
  // once it lies wholly in the loud half.
  for (int i = kRate / 2; i < kRate; ++i) voice[size_t(i)] = 0.5f * std::sin(float(i) * 0.05f);
  audio_test::writeFloatWav(dir.path() / "shout.wav", voice, 1, kRate);
  audio::setMicrophoneFile(dir.path() / "shout.wav");

  auto* meter = sim.world().createObject("Mic")->addComponent<LevelMeter>();
  // 0.4 s is frame 17640, before the tone starts at 22050; the further 0.3 s reaches about 30870,
  // well inside it.
  sim.runSeconds(0.4f);
  EXPECT_LT(meter->loudness, 400) << "quiet: no lift";
  sim.runSeconds(0.3f);
  EXPECT_GT(meter->loudness, 400) << "loud: lifts";
  // Deactivating the object runs onDisable, which ends the recording.
  meter->object().setActive(false);
  EXPECT_FALSE(Microphone::isRecording(""));
}

}  // namespace
