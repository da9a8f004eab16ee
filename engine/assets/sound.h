// Decoded sound: float samples in [-1, 1], interleaved when stereo.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

/// The largest WAV file read: no sound of ours comes near 64 MB, and a larger file is more
/// likely a mistake (or a sparse file) than a sound.
inline constexpr size_t kMaxWavBytes = size_t(64) << 20;

/// Reads a WAV file: 16-bit PCM or 32-bit float, mono or stereo, a regular file of at most
/// kMaxWavBytes (a pipe, a device or a folder is refused without waiting on it).
/// nullopt (and one log line naming the file) when it is missing or not such a file.
std::optional<SoundData> loadWav(const std::filesystem::path& path);
/// The same without the log line: nullopt with the reason in `why`.
std::optional<SoundData> readWav(const std::filesystem::path& path, std::string& why);
/// Decodes the bytes of a WAV file; nullopt with the reason in `why`.
std::optional<SoundData> parseWav(std::string_view bytes, std::string& why);

/// Reads an Ogg Vorbis file, mono or stereo, exactly as many frames as were encoded.
/// nullopt (and one log line naming the file) when it is missing or not such a file.
std::optional<SoundData> loadOgg(const std::filesystem::path& path);

}  // namespace engine::assets
