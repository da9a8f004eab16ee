// The voice as a player uses it, measured with recordings made here: syllables spoken by
// espeak-ng at -20 dBFS peak, alone and over sox pink noise at -30 dBFS RMS, the noise alone
// and silence, each heard on the start screen first (the room) and then in flight. Every
// syllable must lift the bird; the room alone never. The figures are printed for
// bench/README.md.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bird_fixture.h"
#include "engine/assets/sound.h"

using bird::SGameState;
using birdtest::BirdGame;

namespace {

constexpr int kRate = 44100;
constexpr double kLeadSeconds = 2.0;  // the start screen hears the room this long

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<float> loadMono(const std::filesystem::path& wav) {
  std::optional<engine::assets::SoundData> s = engine::assets::loadWav(wav);
  if (!s || s->sampleRate != kRate || s->channels != 1) return {};
  return s->samples;
}

// "ba da ga" three times, spoken by espeak-ng, at 44.1 kHz with its peak at -20 dBFS.
std::vector<float> speech(const std::filesystem::path& dir) {
  const std::string spoken = (dir / "spoken.wav").string(), wav = (dir / "speech.wav").string();
  const std::string cmd = "espeak-ng -w '" + spoken + "' 'ba da ga ba da ga ba da ga' && sox '" +
                          spoken + "' -r 44100 -c 1 -e floating-point -b 32 '" + wav +
                          "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  std::vector<float> v = loadMono(wav);
  float peak = 0;
  for (float s : v) peak = std::max(peak, std::abs(s));
  if (peak <= 0) return {};
  for (float& s : v) s *= 0.1f / peak;  // -20 dBFS
  return v;
}

// `seconds` of sox's pink noise (repeatable), its RMS at -30 dBFS.
std::vector<float> pinkNoise(const std::filesystem::path& dir, double seconds) {
  const std::string wav = (dir / "pink.wav").string();
  const std::string cmd = "sox -R -n -r 44100 -c 1 -e floating-point -b 32 '" + wav + "' synth " +
                          std::to_string(seconds) + " pinknoise 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  std::vector<float> v = loadMono(wav);
  double sum = 0;
  for (float s : v) sum += double(s) * s;
  if (v.empty() || sum <= 0) return {};
  const float gain = float(0.0316228 / std::sqrt(sum / double(v.size())));
  for (float& s : v) s *= gain;
  return v;
}

// Sample ranges of the syllables of clean speech: 735-sample frames whose peak is within 10 dB
// of the loudest, frames less than three apart joined.
std::vector<std::pair<int, int>> syllables(const std::vector<float>& clean) {
  constexpr int kFrame = 735;
  float loudest = 0;
  for (float s : clean) loudest = std::max(loudest, std::abs(s));
  std::vector<std::pair<int, int>> out;
  if (loudest <= 0) return out;
  for (int f = 0; (f + 1) * kFrame <= int(clean.size()); ++f) {
    float peak = 0;
    for (int i = f * kFrame; i < (f + 1) * kFrame; ++i) peak = std::max(peak, std::abs(clean[i]));
    if (peak < 0.316f * loudest) continue;
    if (!out.empty() && f * kFrame - out.back().second < 3 * kFrame)
      out.back().second = (f + 1) * kFrame;
    else
      out.push_back({f * kFrame, (f + 1) * kFrame});
  }
  return out;
}

struct Heard {
  int syllables = 0, liftedSyllables = 0;
  int falseLifts = 0;             // lifts in frames with no speech (none within 20 dB of its peak)
  double quietSeconds = 0;        // flight time with no speech
  float room = 0, threshold = 0;  // as the start screen measured them
  double falsePerMinute() const { return quietSeconds > 0 ? falseLifts * 60 / quietSeconds : 0; }
};

// Plays `room` + `speechTrack` (same length, speech silent where there is none) into the
// microphone: the start screen hears the first kLeadSeconds, then the bird flies (held at its
// height, so it never lands) until the recording ends.
Heard fly(const std::vector<float>& room, const std::vector<float>& speechTrack) {
  audio_test::ScratchDir dir;
  const auto wav = dir.path() / "mic.wav";
  std::vector<float> mix(room.size());
  for (size_t i = 0; i < mix.size(); ++i) mix[i] = room[i] + speechTrack[i];
  audio_test::writeFloatWav(wav, mix, 1, kRate);
  const std::vector<std::pair<int, int>> parts = syllables(speechTrack);
  float speechPeak = 0;
  for (float s : speechTrack) speechPeak = std::max(speechPeak, std::abs(s));

  BirdGame g([&] { engine::audio::setMicrophoneFile(wav); });
  g.hover();
  g.sim.runSeconds(float(kLeadSeconds) - 0.1f);
  g.pressStart();
  g.tapScreen();  // voice mode: any tap starts
  EXPECT_EQ(g.state(), SGameState::Playing);
  g.body().setConstraints(engine::RigidbodyConstraints2D::FreezePositionY |
                          engine::RigidbodyConstraints2D::FreezeRotation);
  Heard h;
  h.room = bird::MicrophoneLevel::RoomLevel();
  h.threshold = bird::MicrophoneLevel::Threshold(400);
  h.syllables = int(parts.size());
  std::vector<bool> lifted(parts.size(), false);
  const int end = int(mix.size()) - kRate / 10;
  for (;;) {
    const int from = engine::Microphone::getPosition("");
    if (from >= end) break;
    const int before = g.bird().lifts();
    g.sim.frame();
    const int to = engine::Microphone::getPosition("");
    // The samples this frame's reading drew on (with the rumble window before them).
    const int first = std::max(0, from - bird::MicrophoneLevel::kRumbleWindow);
    const bool lift = g.bird().lifts() > before;
    float speechHere = 0;
    for (int i = first; i < to; ++i) speechHere = std::max(speechHere, std::abs(speechTrack[i]));
    const bool quiet = speechHere <= 0.1f * speechPeak;
    if (quiet) h.quietSeconds += double(to - from) / kRate;
    if (lift && quiet) ++h.falseLifts;
    for (size_t s = 0; s < parts.size(); ++s)
      if (lift && first < parts[s].second && to > parts[s].first) lifted[s] = true;
    if (g.state() != SGameState::Playing) {
      ADD_FAILURE() << "the flight ended";
      break;
    }
  }
  for (bool l : lifted) h.liftedSyllables += l;
  return h;
}

}  // namespace

TEST(BirdHearing, EverySyllableLiftsAndTheRoomAloneNever) {
  if (!have("sox") || !have("espeak-ng")) GTEST_SKIP() << "sox or espeak-ng is not installed";
  audio_test::ScratchDir dir;
  const std::vector<float> phrase = speech(dir.path());
  ASSERT_FALSE(phrase.empty()) << "espeak-ng and sox made no speech";
  ASSERT_GE(syllables(phrase).size(), 9u) << "nine syllables";
  // The phrase eight times, a second apart, after the lead.
  std::vector<float> spoken(size_t(kLeadSeconds * kRate), 0.0f);
  for (int i = 0; i < 8; ++i) {
    spoken.insert(spoken.end(), phrase.begin(), phrase.end());
    spoken.resize(spoken.size() + kRate, 0.0f);
  }
  const double minute = 60 + kLeadSeconds;
  std::vector<float> noise = pinkNoise(dir.path(), minute + 1);
  ASSERT_GE(noise.size(), size_t(minute * kRate));
  const std::vector<float> silence(spoken.size(), 0.0f);

  struct Case {
    const char* name;
    bool noisy, speaks;
  };
  for (Case c : {Case{"speech", false, true}, Case{"speech over pink noise", true, true},
                 Case{"pink noise alone", true, false}, Case{"silence", false, false}}) {
    const size_t length = c.speaks ? spoken.size() : size_t(minute * kRate);
    std::vector<float> room = c.noisy ? noise : silence;
    room.resize(length, 0.0f);
    std::vector<float> voice = c.speaks ? spoken : std::vector<float>(length, 0.0f);
    const Heard h = fly(room, voice);
    std::printf(
        "voice figures: %-24s syllables lifted %d of %d, false lifts %.1f a minute "
        "(%.0f s without speech); room %.0f, threshold %.0f\n",
        c.name, h.liftedSyllables, h.syllables, h.falsePerMinute(), h.quietSeconds, h.room,
        h.threshold);
    EXPECT_EQ(h.liftedSyllables, h.syllables) << c.name << ": every syllable lifts";
    EXPECT_EQ(h.falseLifts, 0) << c.name << ": nothing but speech lifts";
    if (!c.speaks) EXPECT_GT(h.quietSeconds, 55) << c.name << ": a minute heard";
  }
}
