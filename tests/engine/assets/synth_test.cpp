/*
 * Runs the synth tool on JSON recipes and measures the WAV files it writes. Most tests go through
 * make(), which writes the recipe, runs the tool and loads the sound; helpers then reduce the
 * samples to a peak, a pitch, a loudness or the step across a loop's seam. Recipes without a loop
 * must start and end near silence, while loops must join without a jump. The last tests cover the
 * recipes in the repo, repeatable noise and rejected recipes.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/sound.h"
#include "fixture.h"

namespace {
using assets_test::quoted;
using assets_test::runTool;
using engine::assets::SoundData;
using nlohmann::json;
namespace fs = std::filesystem;

// Samples per second expected in each file; with one channel it is also frames per second.
constexpr int kRate = 44100;

class SynthTest : public assets_test::ScratchTest {
 protected:
  assets_test::ToolResult synth(const fs::path& recipe, const fs::path& wav) {
    return runTool(quoted(PLAYBOX_SYNTH) + " " + quoted(recipe.string()) + " " +
                   quoted(wav.string()));
  }
  // Synthesises `recipe` and loads the result; fails the test when either step fails.
  SoundData make(const json& recipe, const std::string& name = "sound") {
    // A test that makes several sounds should pass different names, or the later files replace the
    // earlier ones.
    const fs::path file = dir() / (name + ".json"), wav = dir() / (name + ".wav");
    assets_test::writeFile(file, recipe.dump());
    const auto result = synth(file, wav);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    auto sound = engine::assets::loadWav(wav);
    EXPECT_TRUE(sound) << name;
    // Returns an empty sound after a failure, so callers that read particular samples check the
    // length first.
    return sound ? *sound : SoundData{};
  }
};

float peakOf(const SoundData& s) {
  float peak = 0;
  for (float v : s.samples) peak = std::max(peak, std::abs(v));
  return peak;
}

// Rising zero crossings per second between two times.
double pitchBetween(const SoundData& s, double from, double to) {
  // Indexes samples directly, so the sound must be mono and reach at least to the end of the
  // window.
  const size_t a = static_cast<size_t>(from * s.sampleRate),
               b = static_cast<size_t>(to * s.sampleRate);
  int rising = 0;
  // A step counts when it goes from below zero to zero or above, so a sample of exactly zero isn't
  // counted twice. The result moves in steps of 1 / (to - from): 1 Hz over one second, 10 Hz over
  // a tenth.
  for (size_t i = a + 1; i < b; ++i) rising += s.samples[i - 1] < 0 && s.samples[i] >= 0;
  return rising / (to - from);
}

struct LengthCase {
  const char* name;
  json recipe;
  // Expected length of the whole file, release included unless the recipe loops.
  double seconds;
  // Expected largest absolute sample as a linear value, not in decibels.
  double peak;
};

// Keeps the listed test names stable (the default prints the bytes, pointers included).
void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << c.name;
}

class SynthLength : public SynthTest, public ::testing::WithParamInterface<LengthCase> {};

// The length may be off by one and a half samples, which leaves room for rounding to whole
// samples.
TEST_P(SynthLength, WritesMono44100OfTheRecipesLengthAndPeak) {
  const LengthCase& c = GetParam();
  const SoundData s = make(c.recipe);
  EXPECT_EQ(s.sampleRate, kRate);
  EXPECT_EQ(s.channels, 1);
  EXPECT_NEAR(s.lengthSeconds(), c.seconds, 1.5 / kRate);
  EXPECT_NEAR(peakOf(s), c.peak, 2.0 / 32768);
}

// A level in decibels becomes 10^(dB / 20), so -6 gives about 0.501. A one-shot ends with its
// latest release: 0.25 + 0.1 + 0.2 = 0.55 s beats 0.3 + 0.02. Of three repeats the last starts at
// 2 * 0.2 s. The gain applies on top of normalizing, so 0 dB with gain 0.5 peaks at 0.5. A loop
// leaves the last release out: 1.0 s, not 1.3.
INSTANTIATE_TEST_SUITE_P(
    Recipes, SynthLength,
    ::testing::Values(
        LengthCase{"OneLayer", json::parse(R"({"normalize": -6, "layers": [
                     {"wave": "sine", "freq": 440, "duration": 0.1, "release": 0.05}]})"),
                   0.1 + 0.05, std::pow(10.0, -6 / 20.0)},
        LengthCase{"LastLayerDecidesTheEnd", json::parse(R"({"normalize": -1, "layers": [
                     {"wave": "square", "freq": 200, "duration": 0.3, "release": 0.02},
                     {"wave": "saw", "freq": 300, "start": 0.25, "duration": 0.1, "release": 0.2}]})"),
                   0.25 + 0.1 + 0.2, std::pow(10.0, -1 / 20.0)},
        LengthCase{"Repeats", json::parse(R"({"normalize": -3, "layers": [
                     {"wave": "triangle", "freq": "C5", "duration": 0.05, "release": 0.05,
                      "repeat": {"count": 3, "every": 0.2}}]})"),
                   2 * 0.2 + 0.05 + 0.05, std::pow(10.0, -3 / 20.0)},
        LengthCase{"GivenLengthAndTrimmingGain",
                   json::parse(R"({"normalize": 0, "gain": 0.5, "length": 0.4, "layers": [
                     {"wave": "noise", "duration": 0.1, "release": 0.05, "lowpass": 3000}]})"),
                   0.4, 0.5},
        LengthCase{"LoopLengthIsTheLastNoteOff",
                   json::parse(R"({"normalize": -2, "loop": true, "layers": [
                     {"wave": "sine", "freq": 330, "duration": 0.5, "release": 0.3},
                     {"wave": "sine", "freq": 440, "start": 0.5, "duration": 0.5, "release": 0.3}]})"),
                   1.0, std::pow(10.0, -2 / 20.0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SynthTest, EachWaveSoundsAtItsFrequency) {
  struct Case {
    const char* wave;
    json freq;
    double hz;
  };
  // Note names count semitones from A4 = 440 Hz: C#5 is 4 above, about 554.4 Hz, and Eb3 is 18
  // below, about 155.6 Hz.
  const Case cases[] = {{"sine", 440, 440},
                        {"triangle", 220, 220},
                        {"square", 330, 330},
                        {"saw", 550, 550},
                        {"sine", "A4", 440},
                        {"sine", "C#5", 440 * std::pow(2.0, 4 / 12.0)},
                        {"square", "Eb3", 440 * std::pow(2.0, -18 / 12.0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wave) + " " + c.freq.dump());
    const SoundData s =
        make({{"layers", {{{"wave", c.wave}, {"freq", c.freq}, {"duration", 1.2}}}}});
    ASSERT_GT(s.lengthSeconds(), 1.0f);
    // The window skips the first tenth, where the note may still be fading in, and lasts one
    // second, so the crossing count is the frequency itself.
    EXPECT_NEAR(pitchBetween(s, 0.1, 1.1), c.hz, 2.0);
  }
}

TEST_F(SynthTest, SweepsFollowTheirCurve) {
  // Half way from 200 to 800 Hz: linear is at 500, exponential at 400.
  struct Case {
    const char* sweep;
    double midHz;
  };
  for (const Case& c : {Case{"linear", 500}, Case{"exp", 400}}) {
    SCOPED_TRACE(c.sweep);
    const SoundData s = make({{"layers",
                               {{{"wave", "sine"},
                                 {"freqStart", 200},
                                 {"freqEnd", 800},
                                 {"sweep", c.sweep},
                                 {"duration", 2.0}}}}});
    // A tenth of a second moves in steps of 10 Hz, so the tolerance allows about two crossings
    // either way.
    EXPECT_NEAR(pitchBetween(s, 0.95, 1.05), c.midHz, 25);
    // The middle of this window is 0.05 s in, where the linear sweep is at 215 Hz and the
    // exponential at about 207. At 1.95 s they are at 785 and about 773, so both limits leave
    // room.
    EXPECT_LT(pitchBetween(s, 0.0, 0.1), 260);
    EXPECT_GT(pitchBetween(s, 1.9, 2.0), 740);
  }
}

TEST_F(SynthTest, LowPassQuietensHighFrequencies) {
  // Root mean square, which weighs the whole sound and not just its highest sample.
  auto loudness = [](const SoundData& s) {
    double sum = 0;
    for (float v : s.samples) sum += v * v;
    return std::sqrt(sum / s.samples.size());
  };
  // Has no normalize key on purpose: bringing both sounds to the same peak would hide what the
  // filter took away.
  const json tone = {{"wave", "sine"}, {"freq", 4000}, {"duration", 0.5}};
  json filtered = tone;
  filtered["lowpass"] = 400;
  const double open = loudness(make({{"layers", {tone}}}, "open"));
  const double shut = loudness(make({{"layers", {filtered}}}, "shut"));
  // 4000 Hz is ten times the cutoff, so such a slope leaves about 1/100 of the level; the limit of
  // 1/20 allows for the filter's start.
  EXPECT_LT(shut, open * 0.05);  // 12 dB/octave, over three octaves
}

// Even a recipe with instant edges must not click at its start or end.
TEST_F(SynthTest, OneShotsStartAndEndSilently) {
  // The first recipe asks for no attack and no release, the second is cut at 0.1 s in the middle
  // of a 0.5 s noise. Either would begin or end on a loud sample if the tool didn't smooth the
  // edges.
  const json recipes[] = {
      {{"normalize", 0},
       {"layers",
        {{{"wave", "square"}, {"freq", 100}, {"duration", 0.2}, {"attack", 0}, {"release", 0}}}}},
      {{"normalize", 0},
       {"length", 0.1},
       {"layers", {{{"wave", "noise"}, {"duration", 0.5}, {"attack", 0}}}}},
  };
  for (const json& r : recipes) {
    SCOPED_TRACE(r.dump());
    const SoundData s = make(r);
    ASSERT_GT(s.samples.size(), 100u);
    EXPECT_LT(std::abs(s.samples.front()), 0.01f);
    EXPECT_LT(std::abs(s.samples.back()), 0.01f);
    // Smoothing the edges must not cost level: the peak still reaches full scale.
    EXPECT_NEAR(peakOf(s), 1.0f, 0.001f);
  }
}

// The largest sample-to-sample step inside the sound, and the step across the seam.
struct Seam {
  float interior = 0, across = 0;
};
// A looping player goes from the last sample straight to the first, so that step should be no
// larger than the steps inside. The sound must not be empty, since front() and back() are read.
Seam seamOf(const SoundData& s) {
  Seam seam;
  for (size_t i = 1; i < s.samples.size(); ++i)
    seam.interior = std::max(seam.interior, std::abs(s.samples[i] - s.samples[i - 1]));
  seam.across = std::abs(s.samples.front() - s.samples.back());
  return seam;
}

// In the first loop the last notes have faded by 1.5 + 0.3 + 0.15 = 1.95 s, so both ends are
// silent. In the second the note runs from 0.8 to 1.2 s and fades until 1.3, so its last 0.3 s
// must be added to the start of the one second loop.
TEST_F(SynthTest, LoopsMeetAtTheSeam) {
  // A soft loop whose notes end inside it, and one whose last note rings across the seam.
  const SoundData inside = make(json::parse(R"({"loop": true, "length": 2, "normalize": -6,
    "layers": [
      {"wave": "triangle", "freq": "C4", "duration": 0.3, "release": 0.15,
       "repeat": {"count": 4, "every": 0.5}, "lowpass": 1500},
      {"wave": "sine", "freq": "G4", "start": 0.25, "duration": 0.1, "release": 0.1,
       "repeat": {"count": 4, "every": 0.5}, "gain": 0.5}]})"),
                                "inside");
  ASSERT_EQ(inside.frames(), 2u * kRate);
  EXPECT_LT(std::abs(inside.samples.front()), 0.01f);
  EXPECT_LT(std::abs(inside.samples.back()), 0.01f);

  const SoundData across = make(json::parse(R"({"loop": true, "length": 1, "normalize": -6,
    "layers": [{"wave": "sine", "freq": 220, "start": 0.8, "duration": 0.4, "release": 0.1,
                "vibrato": {"rate": 5, "depth": 0.3}}]})"),
                                "across");
  // Asserted because the code below reads the first fifth of a second and both ends.
  ASSERT_EQ(across.frames(), 1u * kRate);
  const Seam seam = seamOf(across);
  double head = 0;  // the wrapped end of the note
  // kRate / 5 is 8820 samples, or 0.2 s, the part of the wrapped note before its release begins.
  // If the tail were cut off instead of wrapped, this stretch would be silent.
  for (size_t i = 0; i < kRate / 5; ++i) head += across.samples[i] * across.samples[i];
  EXPECT_GT(std::sqrt(head / (kRate / 5)), 0.1) << "the note should ring across the seam";
  // Here the ends needn't be silent, only continuous; the one percent allows for rounding.
  EXPECT_LE(seam.across, seam.interior * 1.01f);
}

TEST_F(SynthTest, EveryRecipeInTheRepoIsClean) {
  std::vector<fs::path> recipes;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(PLAYBOX_SOURCE_ASSETS) / "sounds"))
    if (e.path().extension() == ".json") recipes.push_back(e.path());
  // Without this a wrong or empty folder would pass with nothing tested.
  ASSERT_FALSE(recipes.empty());
  for (const fs::path& recipe : recipes) {
    SCOPED_TRACE(recipe.string());
    const fs::path wav = dir() / "repo.wav";
    const auto result = synth(recipe, wav);
    // Stops at the first failure, because the recipes share one WAV path and the next load could
    // pick up the previous recipe's file.
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The tool can exit with 0 and still mention clipping in its output, so the text is searched
    // as well.
    EXPECT_EQ(result.output.find("clips"), std::string::npos) << result.output;
    const auto s = engine::assets::loadWav(wav);
    ASSERT_TRUE(s);
    ASSERT_FALSE(s->samples.empty());
    // A recipe without the loop key counts as a one-shot.
    if (json::parse(assets_test::readFile(recipe)).value("loop", false)) {
      const Seam seam = seamOf(*s);
      EXPECT_LE(seam.across, seam.interior * 1.01f);
    } else {
      EXPECT_LT(std::abs(s->samples.front()), 0.01f);
      EXPECT_LT(std::abs(s->samples.back()), 0.01f);
    }
  }
}

TEST_F(SynthTest, NoiseIsRepeatableAndFollowsTheSeed) {
  const json noise = {{"wave", "noise"}, {"duration", 0.1}};
  const SoundData a = make({{"seed", 7}, {"layers", {noise}}}, "a");
  const SoundData b = make({{"seed", 7}, {"layers", {noise}}}, "b");
  const SoundData c = make({{"seed", 8}, {"layers", {noise}}}, "c");
  // Compares the samples exactly, with no tolerance: the same seed must repeat the noise to the
  // last bit.
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_NE(a.samples, c.samples);
}

TEST_F(SynthTest, RejectsBadRecipesNamingTheFile) {
  // Each recipe has a single fault, so a check that goes missing shows up as one failing case.
  // They range from unknown names and missing keys to a level above 0 dB and JSON that breaks off.
  const char* cases[] = {
      R"({"layers": [{"wave": "organ", "freq": 440, "duration": 0.1}]})",
      R"({"layers": [{"wave": "sine", "freq": 440, "duraton": 0.1}]})",
      R"({"layers": [{"wave": "sine", "freq": 440}]})",
      R"({"layers": [{"wave": "sine", "duration": 0.1}]})",
      R"({"layers": [{"wave": "sine", "freq": "H4", "duration": 0.1}]})",
      R"({"layers": [{"wave": "sine", "freq": -5, "duration": 0.1}]})",
      R"({"layers": [{"wave": "sine", "freq": 440, "duration": 0.1, "sweep": "log"}]})",
      R"({"layers": []})",
      R"({"normalize": 3, "layers": [{"wave": "sine", "freq": 440, "duration": 0.1}]})",
      R"({"layers": [{"wave": "sine", "freq": 440, "duration": 0.1,)",
  };
  for (const char* recipe : cases) {
    SCOPED_TRACE(recipe);
    const fs::path file = dir() / "bad.json", wav = dir() / "bad.wav";
    assets_test::writeFile(file, recipe);
    const auto result = synth(file, wav);
    // Exactly 1, not just non-zero: a crashed tool, or a shell that can't find it, gives another
    // code.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find(file.string()), std::string::npos) << result.output;
    // The cases share one WAV path, so a file left by one would also fail those after it.
    EXPECT_FALSE(fs::exists(wav));
  }
}

}  // namespace
