// Decoded sound: float samples in [-1, 1], interleaved when stereo.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace engine::assets {

struct SoundData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;  // frames * channels values

  size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
  float lengthSeconds() const {
    return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0.0f;
  }
};

/// Reads a WAV file: 16-bit PCM or 32-bit float, mono or stereo.
/// nullopt (and one log line naming the file) when it is missing or not such a file.
std::optional<SoundData> loadWav(const std::filesystem::path& path);

/// Reads an Ogg Vorbis file, mono or stereo, exactly as many frames as were encoded.
/// nullopt (and one log line naming the file) when it is missing or not such a file.
std::optional<SoundData> loadOgg(const std::filesystem::path& path);

}  // namespace engine::assets
