// The SDL back end on SDL's own test drivers: disk (a file in, a file out) for what the
// microphone and the speakers really carry, dummy for a device that takes everything, and a
// driver that does not exist for a machine without sound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio_fixture.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"

namespace {

using namespace engine;
using audio_test::kRate;
using audio_test::signal;
using audio_test::signalAt;

void useDriver(const char* name) {
  setenv("SDL_AUDIODRIVER", name, 1);
}

// Runs frames (with real time passing, as the devices work in real time) until `done`, or a
// minute of wall-clock time on a machine too busy to feed the device thread.
template <class Done>
bool runUntil(Sim& sim, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    sim.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::vector<float> readFloats(const std::filesystem::path& path) {
  std::string bytes = audio_test::ScratchDir::slurp(path);
  std::vector<float> out(bytes.size() / sizeof(float));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
  return out;
}

class DiskDriverTest : public ::testing::Test {
 protected:
  audio_test::ScratchDir dir;
  void SetUp() override {
    useDriver("disk");
    setenv("SDL_DISKAUDIOFILEIN", (dir.path() / "mic.raw").c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", (dir.path() / "speakers.raw").c_str(), 1);
  }
  void TearDown() override {
    audio::stopDevice();
    unsetenv("SDL_DISKAUDIOFILEIN");
    unsetenv("SDL_DISKAUDIOFILE");
  }
};

TEST_F(DiskDriverTest, MicrophoneRecordsWhatTheCaptureDeviceHears) {
  audio_test::writeRawFloats(dir.path() / "mic.raw", signal(4 * kRate));
  Sim sim;
  ASSERT_TRUE(audio::startDevice());
  // The way a game asks: the first microphone by name.
  const std::vector<std::string> names = Microphone::devices();
  ASSERT_FALSE(names.empty());
  const std::string& first = names.front();
  Clip clip = Microphone::start(first, true, 10, kRate);
  ASSERT_TRUE(Microphone::isRecording(first));

  ASSERT_TRUE(runUntil(sim, [&] { return Microphone::getPosition(first) >= 8192; }))
      << "the capture device delivered nothing";
  const int recorded = Microphone::getPosition(first);
  EXPECT_EQ(audio_test::read(*clip, recorded, 0), signal(recorded));
}

// The first scene of a run may start recording before the program opens its devices.
TEST_F(DiskDriverTest, ARecordingStartedBeforeTheDevicesHearsTheMicrophoneOnceTheyOpen) {
  audio_test::writeRawFloats(dir.path() / "mic.raw", signal(4 * kRate));
  Sim sim;
  Clip clip = Microphone::start("", true, 10, kRate);
  sim.frame();
  EXPECT_FALSE(Microphone::isRecording(""));
  ASSERT_TRUE(audio::startDevice());
  ASSERT_TRUE(runUntil(sim, [&] { return Microphone::getPosition("") >= 8192; }))
      << "the recording never took the microphone";
  const int recorded = Microphone::getPosition("");
  EXPECT_EQ(audio_test::read(*clip, recorded, 0), signal(recorded));
}

TEST_F(DiskDriverTest, SpeakersGetTheSourceAtItsVolume) {
  audio_test::writeRawFloats(dir.path() / "mic.raw", signal(kRate));
  Sim sim;
  ASSERT_TRUE(audio::startDevice());
  auto* source = sim.world().createObject("Speaker")->addComponent<AudioSource>();
  source->setClip(audio_test::toneClip(2.0f));
  source->setVolume(0.8f);
  AudioListener::setVolume(0.5f);
  source->play();
  // Until the speakers have had enough of the clip to find it in them, however slowly the
  // device thread runs.
  auto heardEnough = [&] {
    std::vector<float> out = readFloats(dir.path() / "speakers.raw");
    size_t first = 0;
    while (2 * first < out.size() && out[2 * first] == 0.0f) ++first;
    return 2 * (first + 512) < out.size();
  };
  ASSERT_TRUE(runUntil(sim, heardEnough)) << "the speakers got too little of the clip";
  audio::stopDevice();

  // Stereo frames; silence until the first hand-over, then the clip from where the engine
  // had it (a frame or so in) at 0.8 x 0.5.
  std::vector<float> out = readFloats(dir.path() / "speakers.raw");
  size_t first = 0;
  while (2 * first < out.size() && out[2 * first] == 0.0f) ++first;
  ASSERT_LT(2 * (first + 256), out.size()) << "the speakers got nothing";
  int match = -1;
  for (int start = 0; start < 4000 && match < 0; ++start) {
    bool same = true;
    for (int i = 0; i < 256 && same; ++i)
      same = std::abs(out[2 * (first + i)] - 0.4f * signalAt(start + i)) < 1e-4f &&
             out[2 * (first + i) + 1] == out[2 * (first + i)];
    if (same) match = start;
  }
  EXPECT_GE(match, 0) << "the speakers' samples are not the clip at 0.4";
}

TEST(DummyDriver, PlaysAndRecordsSilenceWithoutComplaint) {
  useDriver("dummy");
  Sim sim;
  ASSERT_TRUE(audio::startDevice());
  EXPECT_TRUE(audio::deviceStarted());
  auto* source = sim.world().createObject("Speaker")->addComponent<AudioSource>();
  source->setClip(audio_test::toneClip(0.2f));
  source->setLoop(true);
  source->play();
  source->playOneShot(audio_test::toneClip(0.1f));
  audio::playClipAtPoint(audio_test::toneClip(0.05f), {1, 2, 3});
  Clip clip = Microphone::start("", true, 999, kRate);
  ASSERT_NE(clip, nullptr);
  ASSERT_TRUE(runUntil(sim, [&] { return Microphone::getPosition("") >= 512; }))
      << "the dummy microphone recorded nothing";

  EXPECT_TRUE(source->isPlaying());
  const int p = Microphone::getPosition("");
  std::vector<float> window = audio_test::read(*clip, 128, p - 129);
  EXPECT_EQ(window, std::vector<float>(128, 0.0f));
  EXPECT_TRUE(sim.logLines().empty()) << sim.logLines().front();
  audio::stopDevice();
  EXPECT_FALSE(audio::deviceStarted());
}

TEST(NoDriver, RunsSilentlyAfterOneLine) {
  useDriver("no-such-driver");
  Sim sim;
  EXPECT_FALSE(audio::startDevice());
  EXPECT_FALSE(audio::startDevice());
  EXPECT_EQ(sim.logLines().size(), 1u);
  EXPECT_FALSE(audio::deviceStarted());

  auto* source = sim.world().createObject("Speaker")->addComponent<AudioSource>();
  source->setClip(audio_test::toneClip(0.5f));
  source->play();
  Clip clip = Microphone::start("", true, 999, kRate);
  sim.runSeconds(0.3f);
  EXPECT_TRUE(source->isPlaying()) << "playback state does not need a device";
  EXPECT_FALSE(Microphone::isRecording(""));
  EXPECT_EQ(audio_test::read(*clip, 16, 0), std::vector<float>(16, 0.0f));
  EXPECT_EQ(sim.logLines().size(), 1u) << "and nothing more";
  useDriver("dummy");
}

}  // namespace
