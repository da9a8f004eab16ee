// Shared by the audio tests: clips made in code, float WAV and raw files, a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/testing/sim.h"

namespace audio_test {

constexpr int kRate = 44100;

/// A recognisable, never-repeating signal: sample i differs from every other nearby one.
inline float signalAt(int64_t i) {
  return 0.5f * std::sin(float(i) * 0.013f) + 0.3f * std::sin(float(i) * 0.0007f);
}

inline std::vector<float> signal(int64_t frames, int64_t from = 0) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int64_t i = 0; i < frames; ++i) s[size_t(i)] = signalAt(from + i);
  return s;
}

/// A mono clip of `seconds` at 44.1 kHz.
inline engine::Clip toneClip(float seconds, const std::string& name = "tone") {
  return engine::AudioClip::create(name, signal(int64_t(seconds * kRate)), 1, kRate);
}

inline void appendU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}
inline void appendU16(std::string& out, uint16_t v) {
  out += char(v & 0xff);
  out += char(v >> 8);
}

/// A 32-bit float WAV file, so samples come back bit for bit.
inline void writeFloatWav(const std::filesystem::path& path, const std::vector<float>& samples,
                          int channels, int rate) {
  std::string data(samples.size() * 4, '\0');
  std::memcpy(data.data(), samples.data(), data.size());
  std::string file = "RIFF";
  appendU32(file, uint32_t(36 + data.size()));
  file += "WAVEfmt ";
  appendU32(file, 16);
  appendU16(file, 3);  // IEEE float
  appendU16(file, uint16_t(channels));
  appendU32(file, uint32_t(rate));
  appendU32(file, uint32_t(rate * channels * 4));
  appendU16(file, uint16_t(channels * 4));
  appendU16(file, 32);
  file += "data";
  appendU32(file, uint32_t(data.size()));
  file += data;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(file.data(), std::streamsize(file.size()));
}

/// Raw native float samples, as SDL's disk driver reads them.
inline void writeRawFloats(const std::filesystem::path& path, const std::vector<float>& samples) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(samples.data()),
             std::streamsize(samples.size() * sizeof(float)));
}

inline std::vector<float> read(const engine::AudioClip& clip, int count, int offset) {
  std::vector<float> out(size_t(count), -99.0f);
  EXPECT_TRUE(clip.getData(out.data(), count, offset));
  return out;
}

/// A temporary folder for the test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "playbox-audio-XXXXXX");
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  static std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path path_;
};

}  // namespace audio_test
