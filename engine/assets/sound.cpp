/*
 * Turns WAV data into float samples, from bytes in memory or from a file. loadWav() calls
 * readWav(), which fetches the bytes and hands them to parseWav(), a wrapper that turns the
 * exceptions caught from parse() into an empty result and a reason. Only loadWav() logs; the other
 * two leave reporting to their caller.
 */
#include "engine/assets/sound.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace engine::assets {
namespace {

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
constexpr uint32_t kMaxRate = 1000000;

// Built byte by byte, so neither the host's byte order nor the pointer's alignment matters: 0x34
// 0x12 gives 0x1234.
uint16_t u16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t u32(const uint8_t* p) {
  // The cast comes before the shift, because a uint16_t would be promoted to a signed int and its
  // top bit shifted into the sign.
  return u16(p) | static_cast<uint32_t>(u16(p + 2)) << 16;
}

struct WavError {
  std::string why;
};

// Walks the chunks up to the first data chunk, then checks the format and converts. Throws
// WavError with the reason when the input is unusable.
SoundData parse(std::string_view text) {
  const auto* begin = reinterpret_cast<const uint8_t*>(text.data());
  const std::span<const uint8_t> bytes(begin, text.size());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    throw WavError{"not a RIFF/WAVE file"};
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  bool haveFormat = false;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint8_t* chunk = bytes.data() + at;
    const size_t size = u32(chunk + 4);
    const size_t body = at + 8;
    const size_t available = bytes.size() - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // Both the declared size and the bytes really present must cover the 16 bytes read below.
      if (size < 16 || available < 16) throw WavError{"the format chunk is too short"};
      format = u16(chunk + 8);
      channels = u16(chunk + 10);
      rate = u32(chunk + 12);
      bits = u16(chunk + 22);
      if (format == kExtensible) {
        if (size < 40 || available < 40) throw WavError{"the extensible format chunk is too short"};
        // Replacing the tag lets the format check below treat extensible files like plain ones.
        format = u16(chunk + 8 + 24);  // first two bytes of the sub-format GUID
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      // Streaming writers leave the size unset; take what the file holds.
      dataSize = std::min(size, available);
      // The walk ends here, so a format chunk placed after the data is not seen and the file is
      // refused.
      break;
    }
    at = body + size + (size & 1);  // chunks are padded to even sizes
  }
  if (!haveFormat) throw WavError{"no format chunk"};
  if (!data) throw WavError{"no data chunk"};
  if (channels != 1 && channels != 2)
    throw WavError{std::to_string(channels) + " channels (only mono and stereo)"};
  // Far above any real sound; beyond an int, the rate would turn negative.
  if (rate == 0 || rate > kMaxRate) throw WavError{"a sample rate of " + std::to_string(rate)};
  const bool pcm16 = format == kPcm && bits == 16;
  const bool float32 = format == kFloat && bits == 32;
  if (!pcm16 && !float32)
    throw WavError{"format " + std::to_string(format) + " with " + std::to_string(bits) +
                   " bits (only 16-bit PCM and 32-bit float)"};

  SoundData sound;
  sound.sampleRate = static_cast<int>(rate);
  sound.channels = channels;
  const size_t frameBytes = channels * (bits / 8);
  // Only whole frames count: 10 bytes of 16-bit stereo are 2 frames of 4 bytes, so 4 samples, and
  // the last 2 bytes are dropped.
  const size_t count = dataSize / frameBytes * channels;
  sound.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    if (pcm16) {
      // Maps -32768 to exactly -1, while 32767 stays just below 1.
      sound.samples[i] = static_cast<int16_t>(u16(data + i * 2)) / 32768.0f;
    } else {
      const uint32_t raw = u32(data + i * 4);
      float v;
      // Copies the bit pattern instead of converting the number. Float samples are kept as stored,
      // without clamping to -1..1.
      std::memcpy(&v, &raw, 4);
      sound.samples[i] = v;
    }
  }
  return sound;
}

}  // namespace

// `why` is written only on failure.
std::optional<SoundData> parseWav(std::string_view bytes, std::string& why) {
  try {
    return parse(bytes);
  } catch (const WavError& e) {
    why = e.why;
  } catch (const std::bad_alloc&) {
    why = "out of memory";
  }
  return std::nullopt;
}

std::optional<SoundData> readWav(const std::filesystem::path& path, std::string& why) {
  std::optional<std::string> bytes =
      files::readRegular(path, kMaxWavBytes, &why, files::Links::Follow);
  if (!bytes) {
    // Makes sure a failed read always comes with a reason.
    if (why.empty()) why = "cannot open it";
    return std::nullopt;
  }
  return parseWav(*bytes, why);
}

std::optional<SoundData> loadWav(const std::filesystem::path& path) {
  std::string why;
  std::optional<SoundData> sound = readWav(path, why);
  if (!sound) log("Could not load sound " + path.string() + ": " + why);
  return sound;
}

}  // namespace engine::assets
