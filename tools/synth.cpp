// synth: turns a sound recipe (JSON) into a 16-bit mono 44100 Hz WAV.
//
//   synth <recipe.json> <out.wav>
//
// Recipe (every time in seconds, every frequency in Hz):
// {
//   "layers": [ ... ],        required, one or more layers, mixed together
//   "gain": 1.0,              master gain (linear), applied after "normalize"
//   "normalize": -1.0,        optional: scale so the peak is this many dBFS
//   "loop": false,            true: the sound repeats; its end meets its start
//   "length": 2.0,            optional total length; default: where the last layer ends
//                             (for a loop: the last layer's note-off, its release wraps)
//   "fade": 0.004,            edge fade in/out of a one-shot sound (ignored for loops)
//   "seed": 1                 noise seed, so the same recipe always gives the same file
// }
// Layer:
// {
//   "wave": "sine",           sine | square | triangle | saw | noise
//   "start": 0.0,             when the layer begins
//   "duration": 0.2,          note-on time; the release follows it
//   "freq": 440,              or "A4", "C#5", "Eb3"; shorthand for freqStart == freqEnd
//   "freqStart": 880, "freqEnd": 220,
//   "sweep": "exp",           linear | exp (default exp): how freqStart moves to freqEnd
//                             over the duration
//   "attack": 0.005, "decay": 0.05, "sustain": 1.0, "release": 0.05,
//                             envelope; attack and release are at least 2 ms (no clicks)
//   "lowpass": 2000,          optional low-pass cutoff (12 dB/octave)
//   "lowpassEnd": 300,        optional: the cutoff sweeps (exponentially) to this
//   "vibrato": {"rate": 5, "depth": 0.2},   optional; depth in semitones
//   "duty": 0.5,              square wave pulse width
//   "gain": 1.0,              layer gain (linear)
//   "repeat": {"count": 4, "every": 0.5}    optional: the layer sounds count times
// }
// Noise ignores the frequency; shape it with the low-pass.
// Unknown keys are errors, so a misspelt field cannot silently do nothing.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
constexpr int kRate = 44100;
constexpr double kMinEdge = 0.002;  // shortest attack/release: anything faster clicks

struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Layer {
  Wave wave = Wave::Sine;
  double start = 0, duration = 0;
  double freqStart = 440, freqEnd = 440;
  bool expSweep = true;
  double attack = 0.005, decay = 0, sustain = 1, release = 0.05;
  std::optional<double> lowpass, lowpassEnd;
  double vibratoRate = 0, vibratoDepth = 0;
  double duty = 0.5;
  double gain = 1;
  int repeatCount = 1;
  double repeatEvery = 0;
};

struct Recipe {
  std::vector<Layer> layers;
  double gain = 1;
  std::optional<double> normalize;
  bool loop = false;
  std::optional<double> length;
  double fade = 0.004;
  uint32_t seed = 1;
};

void checkKeys(const json& j, const std::set<std::string>& allowed, const std::string& where) {
  if (!j.is_object()) throw RecipeError(where + " must be an object");
  for (const auto& [key, value] : j.items())
    if (!allowed.count(key)) throw RecipeError("unknown key \"" + key + "\" in " + where);
}

double number(const json& j, const char* key, double fallback, const std::string& where) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number())
    throw RecipeError(std::string(key) + " in " + where + " must be a number");
  return j[key].get<double>();
}

// "A4" = 440 Hz; sharps with '#', flats with 'b'.
double noteFrequency(const std::string& note) {
  static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') throw RecipeError("bad note " + note);
  int semitone = kSemitone[note[0] - 'A'];
  size_t i = 1;
  if (note[i] == '#')
    semitone++, i++;
  else if (note[i] == 'b')
    semitone--, i++;
  if (i >= note.size()) throw RecipeError("bad note " + note);
  int octave = 0;
  try {
    size_t used = 0;
    octave = std::stoi(note.substr(i), &used);
    if (used != note.size() - i) throw RecipeError("bad note " + note);
  } catch (const std::logic_error&) {
    throw RecipeError("bad note " + note);
  }
  int midi = (octave + 1) * 12 + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

double frequency(const json& j, const char* key, const std::string& where) {
  const json& v = j[key];
  double f = 0;
  if (v.is_number())
    f = v.get<double>();
  else if (v.is_string())
    f = noteFrequency(v.get<std::string>());
  else
    throw RecipeError(std::string(key) + " in " + where + " must be Hz or a note name");
  if (!(f > 0)) throw RecipeError(std::string(key) + " in " + where + " must be above 0");
  return f;
}

Layer parseLayer(const json& j, const std::string& where) {
  checkKeys(
      j,
      {"wave", "start", "duration", "freq", "freqStart", "freqEnd", "sweep", "attack", "decay",
       "sustain", "release", "lowpass", "lowpassEnd", "vibrato", "duty", "gain", "repeat"},
      where);
  Layer l;
  if (!j.contains("wave") || !j["wave"].is_string()) throw RecipeError(where + " needs a wave");
  const std::string wave = j["wave"];
  if (wave == "sine")
    l.wave = Wave::Sine;
  else if (wave == "square")
    l.wave = Wave::Square;
  else if (wave == "triangle")
    l.wave = Wave::Triangle;
  else if (wave == "saw")
    l.wave = Wave::Saw;
  else if (wave == "noise")
    l.wave = Wave::Noise;
  else
    throw RecipeError("unknown wave \"" + wave + "\" in " + where);

  l.start = number(j, "start", 0, where);
  l.duration = number(j, "duration", 0, where);
  if (l.start < 0) throw RecipeError("start in " + where + " must not be negative");
  if (!(l.duration > 0)) throw RecipeError(where + " needs a duration above 0");

  if (j.contains("freq")) {
    if (j.contains("freqStart") || j.contains("freqEnd"))
      throw RecipeError(where + ": give freq or freqStart/freqEnd, not both");
    l.freqStart = l.freqEnd = frequency(j, "freq", where);
  } else if (j.contains("freqStart")) {
    l.freqStart = frequency(j, "freqStart", where);
    l.freqEnd = j.contains("freqEnd") ? frequency(j, "freqEnd", where) : l.freqStart;
  } else if (l.wave != Wave::Noise) {
    throw RecipeError(where + " needs freq or freqStart");
  }
  if (j.contains("sweep")) {
    const std::string sweep = j["sweep"].is_string() ? j["sweep"].get<std::string>() : "";
    if (sweep == "linear")
      l.expSweep = false;
    else if (sweep == "exp")
      l.expSweep = true;
    else
      throw RecipeError("sweep in " + where + " must be \"linear\" or \"exp\"");
  }

  l.attack = std::max(kMinEdge, number(j, "attack", l.attack, where));
  l.decay = std::max(0.0, number(j, "decay", l.decay, where));
  l.sustain = std::clamp(number(j, "sustain", l.sustain, where), 0.0, 1.0);
  l.release = std::max(kMinEdge, number(j, "release", l.release, where));
  if (j.contains("lowpass")) l.lowpass = number(j, "lowpass", 0, where);
  if (j.contains("lowpassEnd")) {
    if (!l.lowpass) throw RecipeError(where + ": lowpassEnd needs lowpass");
    l.lowpassEnd = number(j, "lowpassEnd", 0, where);
  }
  if ((l.lowpass && !(*l.lowpass > 0)) || (l.lowpassEnd && !(*l.lowpassEnd > 0)))
    throw RecipeError("lowpass in " + where + " must be above 0");
  if (j.contains("vibrato")) {
    const std::string at = "vibrato of " + where;
    checkKeys(j["vibrato"], {"rate", "depth"}, at);
    l.vibratoRate = number(j["vibrato"], "rate", 5, at);
    l.vibratoDepth = number(j["vibrato"], "depth", 0.2, at);
  }
  l.duty = std::clamp(number(j, "duty", l.duty, where), 0.05, 0.95);
  l.gain = number(j, "gain", 1, where);
  if (j.contains("repeat")) {
    const std::string at = "repeat of " + where;
    checkKeys(j["repeat"], {"count", "every"}, at);
    l.repeatCount = static_cast<int>(number(j["repeat"], "count", 1, at));
    l.repeatEvery = number(j["repeat"], "every", 0, at);
    if (l.repeatCount < 1 || (l.repeatCount > 1 && !(l.repeatEvery > 0)))
      throw RecipeError(at + " needs count >= 1 and every > 0");
  }
  return l;
}

Recipe parseRecipe(const json& j) {
  checkKeys(j, {"layers", "gain", "normalize", "loop", "length", "fade", "seed"}, "the recipe");
  Recipe r;
  if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
    throw RecipeError("the recipe needs a non-empty \"layers\" list");
  for (size_t i = 0; i < j["layers"].size(); ++i)
    r.layers.push_back(parseLayer(j["layers"][i], "layer " + std::to_string(i)));
  r.gain = number(j, "gain", 1, "the recipe");
  if (j.contains("normalize")) {
    r.normalize = number(j, "normalize", 0, "the recipe");
    if (*r.normalize > 0) throw RecipeError("normalize is a peak in dBFS: 0 or below");
  }
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) throw RecipeError("loop must be true or false");
    r.loop = j["loop"];
  }
  if (j.contains("length")) {
    r.length = number(j, "length", 0, "the recipe");
    if (!(*r.length > 0)) throw RecipeError("length must be above 0");
  }
  r.fade = std::max(0.0, number(j, "fade", r.fade, "the recipe"));
  r.seed = static_cast<uint32_t>(number(j, "seed", 1, "the recipe"));
  return r;
}

// Band-limited step correction; keeps square and saw edges from aliasing into hiss.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// RBJ biquad low-pass, Q = 1/sqrt(2).
struct LowPass {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void set(double cutoff) {
    cutoff = std::clamp(cutoff, 10.0, kRate * 0.45);
    const double w = 2 * std::numbers::pi * cutoff / kRate;
    const double alpha = std::sin(w) / (2 * std::numbers::sqrt2 / 2);
    const double c = std::cos(w), a0 = 1 + alpha;
    b0 = (1 - c) / 2 / a0;
    b1 = (1 - c) / a0;
    b2 = b0;
    a1 = -2 * c / a0;
    a2 = (1 - alpha) / a0;
  }
  double run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

double envelope(const Layer& l, double t) {
  auto held = [&](double u) {
    if (u < l.attack) return u / l.attack;
    u -= l.attack;
    if (u < l.decay) {
      const double r = 1 - u / l.decay;
      return l.sustain + (1 - l.sustain) * r * r;
    }
    return l.sustain;
  };
  if (t < 0) return 0;
  if (t < l.duration) return held(t);
  const double r = 1 - (t - l.duration) / l.release;
  if (r <= 0) return 0;
  return held(l.duration) * r * r;
}

// One sounding of a layer, from its own start; zero before and after.
std::vector<double> renderLayer(const Layer& l, uint32_t seed) {
  const double tail = l.lowpass ? 0.01 : 0;  // the filter rings a little past the release
  const size_t n = static_cast<size_t>(std::ceil((l.duration + l.release + tail) * kRate));
  std::vector<double> out(n);
  LowPass filter;
  uint32_t noise = seed ? seed : 0x9E3779B9u;
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double u = std::min(1.0, t / l.duration);
    double f = l.expSweep ? l.freqStart * std::pow(l.freqEnd / l.freqStart, u)
                          : l.freqStart + (l.freqEnd - l.freqStart) * u;
    if (l.vibratoDepth != 0)
      f *= std::pow(2.0, l.vibratoDepth * std::sin(2 * std::numbers::pi * l.vibratoRate * t) / 12);
    const double dt = std::min(0.5, f / kRate);
    double s = 0;
    switch (l.wave) {
      case Wave::Sine:
        s = std::sin(2 * std::numbers::pi * phase);
        break;
      case Wave::Triangle:
        s = phase < 0.25 ? 4 * phase : phase < 0.75 ? 2 - 4 * phase : 4 * phase - 4;
        break;
      case Wave::Saw: {
        const double p = std::fmod(phase + 0.5, 1.0);  // starts at zero like the sine
        s = 2 * p - 1 - polyBlep(p, dt);
        break;
      }
      case Wave::Square:
        s = (phase < l.duty ? 1.0 : -1.0) + polyBlep(phase, dt) -
            polyBlep(std::fmod(phase + 1 - l.duty, 1.0), dt);
        break;
      case Wave::Noise:
        noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
        s = noise / 2147483647.5 - 1;
        break;
    }
    phase += dt;
    if (phase >= 1) phase -= 1;
    s *= envelope(l, t);
    if (l.lowpass) {
      filter.set(l.lowpassEnd ? *l.lowpass * std::pow(*l.lowpassEnd / *l.lowpass, u) : *l.lowpass);
      s = filter.run(s);
    }
    out[i] = s * l.gain;
  }
  return out;
}

std::vector<double> render(const Recipe& r) {
  struct Sounding {
    size_t layer;
    double start;
  };
  std::vector<Sounding> soundings;
  double naturalEnd = 0, lastNoteOff = 0;
  for (size_t i = 0; i < r.layers.size(); ++i) {
    const Layer& l = r.layers[i];
    for (int k = 0; k < l.repeatCount; ++k) {
      const double start = l.start + k * l.repeatEvery;
      soundings.push_back({i, start});
      naturalEnd = std::max(naturalEnd, start + l.duration + l.release);
      lastNoteOff = std::max(lastNoteOff, start + l.duration);
    }
  }
  const double length = r.length ? *r.length : r.loop ? lastNoteOff : naturalEnd;
  const size_t n = std::max<size_t>(1, static_cast<size_t>(std::lround(length * kRate)));
  std::vector<double> mix(n, 0.0);
  for (size_t k = 0; k < soundings.size(); ++k) {
    const Sounding& s = soundings[k];
    const std::vector<double> part = renderLayer(r.layers[s.layer], r.seed * 7919u + k);
    const size_t offset = static_cast<size_t>(std::lround(s.start * kRate));
    for (size_t i = 0; i < part.size(); ++i) {
      const size_t at = offset + i;
      // A loop wraps what spills past its end back to the start, so the seam is continuous.
      if (r.loop)
        mix[at % n] += part[i];
      else if (at < n)
        mix[at] += part[i];
    }
  }

  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::abs(v));
  double scale = r.gain;
  if (r.normalize && peak > 0) scale *= std::pow(10.0, *r.normalize / 20) / peak;
  for (double& v : mix) v *= scale;

  if (!r.loop && r.fade > 0) {
    const size_t fade = std::min(n / 2, static_cast<size_t>(r.fade * kRate));
    for (size_t i = 0; i < fade; ++i) {
      const double g = 0.5 - 0.5 * std::cos(std::numbers::pi * (i + 0.5) / fade);
      mix[i] *= g;
      mix[n - 1 - i] *= g;
    }
  }
  return mix;
}

void put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v & 0xffff));
  put16(out, static_cast<uint16_t>(v >> 16));
}

bool writeWav(const std::filesystem::path& path, const std::vector<double>& samples,
              bool& clipped) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kRate);
  put32(out, kRate * 2);
  put16(out, 2);
  put16(out, 16);
  out += "data";
  put32(out, dataBytes);
  clipped = false;
  for (double v : samples) {
    if (std::abs(v) > 1) clipped = true;
    put16(out, static_cast<uint16_t>(
                   static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767))));
  }
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // Written aside and renamed, so an interrupted build never leaves half a file behind.
  const std::filesystem::path temp = path.string() + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary);
    if (!file.write(out.data(), static_cast<std::streamsize>(out.size()))) return false;
  }
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: synth <recipe.json> <out.wav>\n";
    return 2;
  }
  const std::string recipePath = argv[1], outPath = argv[2];
  Recipe recipe;
  try {
    std::ifstream in(recipePath);
    if (!in) throw RecipeError("cannot read the file");
    recipe = parseRecipe(json::parse(in));
  } catch (const std::exception& e) {
    std::cerr << "synth: " << recipePath << ": " << e.what() << "\n";
    return 1;
  }
  bool clipped = false;
  if (!writeWav(outPath, render(recipe), clipped)) {
    std::cerr << "synth: cannot write " << outPath << "\n";
    return 1;
  }
  if (clipped) std::cerr << "synth: " << recipePath << ": warning: the mix clips; lower the gain\n";
  return 0;
}
