// Voice control through the microphone: the level meter read from samples (a loudness of
// exactly 400 does not lift, 400.1 does), focus loss, a recording of tone bursts made with sox
// played in through the microphone file and through SDL's real capture path (the disk driver).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "bird_fixture.h"
#include "engine/render/camera.h"
#include "tests/engine/audio/audio_fixture.h"

using bird::SGameState;
using birdtest::BirdGame;

namespace {

constexpr int kRate = 44100;

// The meter's reading of a steady buzz of +-s: the largest squared sample x 100000, in float.
float readingOf(float s) {
  const float squared = s * s;
  return squared * 100000.0f;
}

// The float sample whose meter reading (squared, then x 100000, in float) is nearest to
// `level` from below (at most `level`) or from above (more than `level`). No float sample reads
// exactly 400: its neighbours read 399.99997 and 400.00006.
float sampleNear(float level, bool above) {
  float s = std::sqrt(level / 100000);
  for (int i = 0; i < 60; ++i) s = std::nextafter(s, 0.0f);
  float best = 0, bestLevel = above ? 1e9f : -1e9f;
  for (int i = 0; i < 120; ++i, s = std::nextafter(s, 1.0f)) {
    const float l = readingOf(s);
    if (above ? (l > level && l < bestLevel) : (l <= level && l > bestLevel)) {
      best = s;
      bestLevel = l;
    }
  }
  return best;
}

// Silence, then `loud` seconds of a buzz of +-`sample` (the highest tone, which the meter's
// rumble filter passes exactly), then silence.
std::vector<float> plateau(float quietSeconds, float loudSeconds, float sample) {
  std::vector<float> v(size_t((quietSeconds + loudSeconds + 1) * kRate), 0.0f);
  for (size_t i = size_t(quietSeconds * kRate); i < size_t((quietSeconds + loudSeconds) * kRate);
       ++i)
    v[i] = i % 2 ? -sample : sample;
  return v;
}

bool haveSox() {
  return std::system("command -v sox >/dev/null 2>&1") == 0;
}

// Tone bursts made with sox: 0.3 s of a 440 Hz tone at half scale, 0.4 s of silence, five times
// (with 0.4 s of silence first), as 32-bit float at 44.1 kHz.
// `bursts` bursts of 0.3 s, each after 0.4 s of silence.
bool makeBursts(const std::filesystem::path& wav, int bursts = 5) {
  const std::string cmd = "sox -n -r 44100 -c 1 -e floating-point -b 32 '" + wav.string() +
                          "' synth 0.3 sine 440 vol 0.5 pad 0.4 0 repeat " +
                          std::to_string(bursts - 1) + " 2>/dev/null";
  return std::system(cmd.c_str()) == 0;
}
bool toRaw(const std::filesystem::path& wav, const std::filesystem::path& raw) {
  const std::string cmd = "sox '" + wav.string() + "' -t raw -e floating-point -b 32 '" +
                          raw.string() + "' 2>/dev/null";
  return std::system(cmd.c_str()) == 0;
}
// Whether file time `t` lies in one of the bursts.
bool inBurst(double t, int bursts = 5) {
  const double into = std::fmod(t, 0.7);
  return t >= 0 && t < 0.7 * bursts && into >= 0.4 && into < 0.7;
}

// What a frame that read the recording from sample `from` to `to` heard: each sample it reads
// also draws on the rumble window before it.
enum class Heard { Loud, Quiet, Edge };
Heard heard(int from, int to, int bursts = 5) {
  const double first = double(from - bird::MicrophoneLevel::kRumbleWindow) / kRate;
  const double last = double(to - 1) / kRate;
  if (inBurst(first, bursts) && inBurst(last, bursts) && last - first < 0.3) return Heard::Loud;
  if (!inBurst(first, bursts) && !inBurst(last, bursts) && last - first < 0.3) return Heard::Quiet;
  return Heard::Edge;
}

// Frames counted by what they heard, and how many of each lifted the bird.
struct LiftTally {
  int loudFrames = 0, loudLifts = 0, quietFrames = 0, quietLifts = 0;
  void add(Heard h, bool lifted) {
    if (h == Heard::Loud) {
      ++loudFrames;
      loudLifts += lifted;
    } else if (h == Heard::Quiet) {
      ++quietFrames;
      quietLifts += lifted;
    }
  }
};

}  // namespace

TEST(BirdVoice, ALoudnessOfExactly400DoesNotLiftAnd400Point1Does) {
  struct Case {
    float level;
    bool above;  // the nearest reading above `level`, else the nearest at or below it
    bool lifts;
  };
  for (Case c : {Case{400, false, false}, Case{400, true, true}, Case{400.1f, false, true},
                 Case{399, false, false}, Case{3000, false, true}}) {
    const float sample = sampleNear(c.level, c.above);
    const float reading = readingOf(sample);
    ASSERT_NEAR(reading, c.level, 1e-4f * c.level);
    audio_test::ScratchDir dir;
    const auto wav = dir.path() / "level.wav";
    audio_test::writeFloatWav(wav, plateau(0.6f, 2, sample), 1, kRate);
    BirdGame g([&] { engine::audio::setMicrophoneFile(wav); });
    g.hover();
    g.pressStart();
    g.tapScreen();  // voice mode: any tap starts
    ASSERT_EQ(g.state(), SGameState::Playing);
    ASSERT_TRUE(g.sim.runUntil([] { return bird::MicrophoneLevel::MicLoudness() > 0; }, 1.5f));
    g.bird().microphoneDetectionThreshold = 10;  // forced back to 400 at the bird's next step
    const int lifts = g.bird().lifts();
    g.sim.runFrames(20);
    EXPECT_EQ(g.bird().microphoneDetectionThreshold, 400);
    EXPECT_EQ(bird::MicrophoneLevel::MicLoudness(), reading) << "the meter reads the samples";
    EXPECT_EQ(g.bird().lifts() - lifts, c.lifts ? 20 : 0) << c.level << (c.above ? "+" : "");
    EXPECT_EQ(g.state(), SGameState::Playing);
  }
}

TEST(BirdVoice, ALoudnessEqualToTheRoomsThresholdDoesNotLiftAndTheNextOneUpDoes) {
  // No float sample reads exactly 400, but a room buzz reads R and the threshold is then
  // 1.6 x R: find a flight buzz that reads exactly that, and the one just above it.
  float room = 0, equal = 0;
  for (float s1 = 0.1f; room == 0; s1 = std::nextafter(s1, 1.0f)) {
    const float threshold = 1.6f * readingOf(s1);
    float s2 = std::sqrt(threshold / 100000.0f);
    for (int i = 0; i < 400; ++i) s2 = std::nextafter(s2, 0.0f);
    for (int i = 0; i < 800 && room == 0; ++i, s2 = std::nextafter(s2, 1.0f))
      if (readingOf(s2) == threshold) {
        room = s1;
        equal = s2;
      }
  }
  struct Case {
    float sample;
    bool lifts;
  };
  for (Case c : {Case{equal, false}, Case{std::nextafter(equal, 1.0f), true}}) {
    // The room on the start screen for 1.5 s, then the flight's buzz.
    std::vector<float> v = plateau(0, 1.5f, room);
    const std::vector<float> flight = plateau(0, 3, c.sample);
    v.resize(size_t(1.5f * kRate));
    v.insert(v.end(), flight.begin(), flight.end());
    audio_test::ScratchDir dir;
    const auto wav = dir.path() / "room.wav";
    audio_test::writeFloatWav(wav, v, 1, kRate);
    BirdGame g([&] { engine::audio::setMicrophoneFile(wav); });
    g.hover();
    g.sim.runSeconds(1.4f);
    g.pressStart();
    g.tapScreen();
    ASSERT_EQ(g.state(), SGameState::Playing);
    EXPECT_EQ(bird::MicrophoneLevel::RoomLevel(), readingOf(room));
    EXPECT_EQ(bird::MicrophoneLevel::Threshold(400), 1.6f * readingOf(room));
    g.sim.runSeconds(0.3f);  // past the change of buzz
    g.body().setConstraints(engine::RigidbodyConstraints2D::FreezePositionY |
                            engine::RigidbodyConstraints2D::FreezeRotation);
    const int lifts = g.bird().lifts();
    g.sim.runFrames(20);
    EXPECT_EQ(bird::MicrophoneLevel::MicLoudness(), readingOf(c.sample));
    EXPECT_EQ(g.bird().lifts() - lifts, c.lifts ? 20 : 0) << (c.lifts ? "above" : "equal");
  }
}

TEST(BirdVoice, TouchModeAlsoHearsTheMicrophoneAndTheIntroDoesNot) {
  audio_test::ScratchDir dir;
  const auto wav = dir.path() / "shout.wav";
  // The shout begins after the start screen measured a quiet room.
  audio_test::writeFloatWav(wav, plateau(1.5f, 6, 0.5f), 1, kRate);
  BirdGame g([&] { engine::audio::setMicrophoneFile(wav); });
  g.chooseTouch();
  g.hover();
  g.sim.runSeconds(1.2f);
  g.pressStart();
  g.sim.runSeconds(0.5f);
  EXPECT_GT(bird::MicrophoneLevel::MicLoudness(), 400);
  EXPECT_EQ(g.bird().lifts(), 0) << "the intro waits for a tap";
  g.sim.runSeconds(0.6f);
  g.tapScreen();
  ASSERT_EQ(g.state(), SGameState::Playing);
  const int lifts = g.bird().lifts();
  g.sim.runFrames(10);
  EXPECT_EQ(g.bird().lifts(), lifts + 10) << "a sustained sound lifts every frame";
}

TEST(BirdFlight, AHeldVoiceOrQuickTapsKeepTheBirdInViewUnderTheScoreBand) {
  // A sustained sound lifts every frame and quick taps outpace gravity: the bird must stop
  // under the wallet's band (160 of 1920 reference pixels), still flying, and fall free after.
  struct Case {
    const char* how;
    bool voice;
  };
  for (Case c : {Case{"held voice", true}, Case{"quick taps", false}}) {
    audio_test::ScratchDir dir;
    const auto wav = dir.path() / "held.wav";
    std::vector<float> held = plateau(0.2f, c.voice ? 5.5f : 0, 0.5f);
    held.resize(held.size() + 2 * kRate, 0.0f);  // silent long after the climb
    audio_test::writeFloatWav(wav, held, 1, kRate);
    BirdGame g([&] { engine::audio::setMicrophoneFile(wav); });
    if (!c.voice) g.chooseTouch();
    g.hover();
    g.takeOff();
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    const float top = cam->transform().position().y + cam->orthographicSize();
    const float band = 2 * cam->orthographicSize() * 160 / 1920;
    const float radius = g.bird().object().getComponent<engine::CircleCollider2D>()->radius();
    float highest = -100;
    for (int f = 0; f < 4 * 60; ++f) {
      if (!c.voice && f % 6 == 0) g.tapScreen();
      if (f == 60) bird::ScoreManagerScript::Score() = 12;  // two digits
      g.sim.runFrames(1);
      highest = std::max(highest, g.bird().transform().position().y);
    }
    EXPECT_EQ(g.state(), SGameState::Playing) << c.how << ": still flying";
    EXPECT_LE(highest + radius, top - band + 0.05f) << c.how;
    EXPECT_GT(highest + radius, top - band - 0.3f) << c.how << ": it climbed right up to it";
    // The score is drawn in the top bar, above everything the bird flies through.
    bird::ScoreManagerScript* digits = g.sim.get<bird::ScoreManagerScript>("Score");
    ASSERT_NE(digits, nullptr);
    for (const engine::Ref<engine::SpriteRenderer>& d : {digits->Units, digits->Tens})
      if (d && d->object().activeInHierarchy()) {
        const engine::Bounds b = d->bounds();
        EXPECT_GE(b.center.y - b.extents.y, top - band - 1e-3f) << c.how << ": digits in the bar";
        EXPECT_LE(b.center.y + b.extents.y, top + 1e-3f) << c.how;
      }
    const float atLid = g.bird().transform().position().y;
    g.sim.runSeconds(c.voice ? 1.5f : 0.6f);  // the voice falls silent 5.5 s in
    EXPECT_LT(g.bird().transform().position().y, atLid - 0.3f) << c.how << ": it falls again";
  }
}

TEST(BirdVoice, TheMeterStopsWhenFocusIsLostAndStartsAgainWhenItReturns) {
  audio_test::ScratchDir dir;
  const auto wav = dir.path() / "shout.wav";
  audio_test::writeFloatWav(wav, plateau(0, 8, 0.5f), 1, kRate);
  BirdGame g([&] { engine::audio::setMicrophoneFile(wav); });
  g.sim.runSeconds(0.3f);
  auto* meter = g.sim.get<bird::MicrophoneLevel>("Microphone");
  ASSERT_TRUE(meter->running());
  EXPECT_TRUE(engine::Microphone::isRecording(""));
  g.sim.world().sendApplicationFocus(false);
  EXPECT_FALSE(meter->running());
  EXPECT_FALSE(engine::Microphone::isRecording(""));
  g.sim.runFrames(3);
  EXPECT_EQ(bird::MicrophoneLevel::MicLoudness(), 0);
  g.sim.world().sendApplicationFocus(true);
  EXPECT_TRUE(meter->running());
  g.sim.runSeconds(0.2f);
  EXPECT_GT(bird::MicrophoneLevel::MicLoudness(), 400) << "hearing again";
  // Leaving the scene stops the microphone.
  g.sim.world().loadScene("Main");
  g.sim.runFrames(2);
  EXPECT_FALSE(engine::Microphone::isRecording(""));
}

TEST(BirdVoice, SoxBurstsThroughTheMicrophoneFileLiftInTheLoudPartsOnly) {
  if (!haveSox()) GTEST_SKIP() << "sox is not installed";
  audio_test::ScratchDir dir;
  const auto wav = dir.path() / "bursts.wav";
  ASSERT_TRUE(makeBursts(wav));
  BirdGame g([&] { engine::audio::setMicrophoneFile(wav); });
  g.hover();
  g.pressStart();
  g.tapScreen();
  ASSERT_EQ(g.state(), SGameState::Playing);
  LiftTally tally;
  while (g.sim.world().time().unscaledTime() < 3.4f) {
    const int before = g.bird().lifts();
    const int from = engine::Microphone::getPosition("");
    g.sim.frame();
    const int to = engine::Microphone::getPosition("");
    const bool lifted = g.bird().lifts() > before;
    tally.add(heard(from, to), lifted);
    ASSERT_NE(g.state(), SGameState::Dead);
  }
  EXPECT_GT(tally.loudFrames, 60);
  EXPECT_GT(tally.quietFrames, 60);
  // Every frame inside a burst hears it, none between them does.
  EXPECT_EQ(tally.loudLifts, tally.loudFrames);
  EXPECT_EQ(tally.quietLifts, 0);
}

TEST(BirdVoice, SoxBurstsThroughTheRealCaptureDeviceLiftInTheLoudPartsOnly) {
  if (!haveSox()) GTEST_SKIP() << "sox is not installed";
  audio_test::ScratchDir dir;
  const auto wav = dir.path() / "bursts.wav";
  const auto raw = dir.path() / "mic.raw";
  // Long enough for a loaded machine, which runs fewer frames a second of recording: the frames
  // are counted until there are enough, not for a fixed time.
  constexpr int kBursts = 40;
  ASSERT_TRUE(makeBursts(wav, kBursts));
  ASSERT_TRUE(toRaw(wav, raw));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", raw.c_str(), 1);
  setenv("SDL_DISKAUDIOFILE", (dir.path() / "speakers.raw").c_str(), 1);
  {
    BirdGame g([] {
      engine::audio::setMicrophoneFile({});  // the device, not a file
      ASSERT_TRUE(engine::audio::startDevice());
    });
    ASSERT_FALSE(engine::Microphone::devices().empty());
    ASSERT_TRUE(engine::Microphone::isRecording(engine::Microphone::devices().front()));
    g.hover();
    g.pressStart();
    g.tapScreen();
    ASSERT_EQ(g.state(), SGameState::Playing);
    // The device delivers in real time: run frames as the clock passes.
    LiftTally tally;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
      const int before = g.bird().lifts();
      const int from = engine::Microphone::getPosition("");
      g.sim.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(8));
      const int to = engine::Microphone::getPosition("");
      if (to > (0.7 * kBursts - 0.1) * kRate) break;
      if (to > 3.4 * kRate && tally.loudFrames > 20 && tally.quietFrames > 20) break;
      const bool lifted = g.bird().lifts() > before;
      // A frame to which the device delivered nothing keeps the reading before it.
      if (to == from) continue;
      tally.add(heard(from, to, kBursts), lifted);
      if (g.state() == SGameState::Dead) break;
    }
    engine::audio::stopDevice();
    EXPECT_GT(tally.loudFrames, 20);
    EXPECT_GT(tally.quietFrames, 20);
    EXPECT_EQ(tally.loudLifts, tally.loudFrames);
    EXPECT_EQ(tally.quietLifts, 0);
  }
  unsetenv("SDL_DISKAUDIOFILEIN");
  unsetenv("SDL_DISKAUDIOFILE");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The program itself with --mic-file: in voice mode a flight started by one tap stays up on the
// bursts (no death stored), and falls to the floor on a silent file.
TEST(BirdVoice, TheProgramsMicFileOptionFeedsTheMicrophone) {
  if (!haveSox()) GTEST_SKIP() << "sox is not installed";
  audio_test::ScratchDir dir;
  const auto bursts = dir.path() / "bursts.wav";
  ASSERT_TRUE(makeBursts(bursts));
  const auto silence = dir.path() / "silence.wav";
  audio_test::writeFloatWav(silence, std::vector<float>(size_t(4 * kRate), 0.0f), 1, kRate);
  const auto script = dir.path() / "start.txt";
  std::ofstream(script) << "0.2 click ButtonStart\n0.45 tap 0.5 0.45\n";
  struct Case {
    std::filesystem::path mic;
    bool dies;
  };
  for (const Case& c : {Case{bursts, false}, Case{silence, true}}) {
    const auto data = dir.path() / ("data-" + c.mic.stem().string());
    const std::string run = std::string(PLAYBOX_BINARY) + " --headless --host silent --seed 1" +
                            " --scene SoundBird --data-dir '" + data.string() + "' --mic-file '" +
                            c.mic.string() + "' --input '" + script.string() +
                            "' --seconds 3.4 > /dev/null 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    const std::string get = std::string(PLAYBOX_BINARY) + " settings --data-dir '" + data.string() +
                            "' get DEATHCOUNT > '" + (dir.path() / "out").string() + "' 2>&1";
    std::system(get.c_str());
    const std::string out = audio_test::ScratchDir::slurp(dir.path() / "out");
    EXPECT_EQ(out.find("int 1") != std::string::npos, c.dies) << c.mic << ": " << out;
  }
}
