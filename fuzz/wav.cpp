// WAV files from any bytes: refused with a reason, or decoded into whole frames of mono or
// stereo samples at a real rate, never more samples than the bytes could hold.
#include <string_view>

#include "engine/assets/sound.h"
#include "fuzz/fuzz_check.h"

int fuzzOne(const unsigned char* data, size_t size) {
  std::string why;
  const std::optional<engine::assets::SoundData> sound =
      engine::assets::parseWav(std::string_view(reinterpret_cast<const char*>(data), size), why);
  if (!sound) {
    fuzz::check(!why.empty(), "a refusal says why");
    return 0;
  }
  fuzz::check(sound->channels == 1 || sound->channels == 2, "mono or stereo");
  fuzz::check(sound->sampleRate > 0, "a real rate");
  fuzz::check(sound->samples.size() % size_t(sound->channels) == 0, "whole frames");
  fuzz::check(sound->samples.size() * 2 <= size, "no more samples than the bytes hold");
  return 0;
}
