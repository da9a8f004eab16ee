// Ogg Vorbis clips, decoded with stb_vorbis: the games' sounds ship compressed (a tenth of the
// WAV size), which is what the browser downloads.
#include <fstream>
#include <iterator>
#include <string>

#include "engine/assets/sound.h"
#include "engine/core/log.h"

// The implementation comes from Debian's libstb on the desktop and from the page's own stb
// unit in the browser.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace engine::assets {

std::optional<SoundData> loadOgg(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log("Could not load sound " + path.string() + ": cannot open it");
    return std::nullopt;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  int error = 0;
  stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                         int(bytes.size()), &error, nullptr);
  if (!v) {
    log("Could not load sound " + path.string() + ": not an Ogg Vorbis file (stb_vorbis error " +
        std::to_string(error) + ")");
    return std::nullopt;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  SoundData sound;
  sound.sampleRate = int(info.sample_rate);
  sound.channels = info.channels;
  // The stream's own length (its last granule position): exactly the frames encoded.
  const unsigned frames = stb_vorbis_stream_length_in_samples(v);
  if (sound.channels < 1 || sound.channels > 2 || sound.sampleRate <= 0 || frames == 0 ||
      frames > 60u * 60u * 48000u) {
    stb_vorbis_close(v);
    log("Could not load sound " + path.string() + ": an unusable Vorbis stream");
    return std::nullopt;
  }
  sound.samples.resize(size_t(frames) * size_t(sound.channels));
  const int got = stb_vorbis_get_samples_float_interleaved(v, sound.channels, sound.samples.data(),
                                                           int(sound.samples.size()));
  stb_vorbis_close(v);
  sound.samples.resize(size_t(got) * size_t(sound.channels));
  if (got <= 0) {
    log("Could not load sound " + path.string() + ": no samples decoded");
    return std::nullopt;
  }
  return sound;
}

}  // namespace engine::assets
