// Audio clips: made from samples, loaded from the asset folder (cached per process), and the
// recording kind that the microphone fills.
#include <filesystem>
#include <map>

#include "engine/assets/root.h"
#include "engine/assets/sound.h"
#include "engine/audio/internal/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace engine {

// The recent samples of a recording clip: frame a (counted from the start of the recording)
// sits at samples[a % size] until a + size frames have been recorded.
struct AudioClip::Ring {
  std::vector<float> samples;
  int64_t written = 0;  // frames recorded since the start
};

namespace {

Static<std::map<std::string, Clip, std::less<>>> clipCache;

int wrap(int64_t value, int64_t size) {
  int64_t r = value % size;
  return int(r < 0 ? r + size : r);
}

// "knife/wood_hit" style names only: nothing that climbs out of the sounds folder.
bool plainRelativeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

Clip AudioClip::create(std::string name, std::vector<float> samples, int channels, int frequency) {
  if (channels != 1 && channels != 2) {
    log("AudioClip " + name + ": " + std::to_string(channels) + " channels (only 1 or 2)");
    return nullptr;
  }
  if (frequency <= 0) {
    log("AudioClip " + name + ": frequency " + std::to_string(frequency));
    return nullptr;
  }
  if (samples.size() % size_t(channels) != 0) {
    log("AudioClip " + name + ": " + std::to_string(samples.size()) +
        " samples are not whole frames of " + std::to_string(channels));
    return nullptr;
  }
  Clip clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->frames_ = int(samples.size() / size_t(channels));
  clip->samples_ = std::move(samples);
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  return clip;
}

bool AudioClip::getData(float* out, int count, int offsetSamples) const {
  if (!out || count < 0 || frames_ <= 0) return false;
  if (!ring_) {
    const int first = wrap(offsetSamples, frames_);
    for (int i = 0; i < count; ++i) {
      const int frame = (first + i / channels_) % frames_;
      out[i] = samples_[size_t(frame) * channels_ + i % channels_];
    }
    return true;
  }
  const int64_t written = ring_->written;
  const int64_t kept = int64_t(ring_->samples.size());
  const int position = wrap(written, frames_);
  for (int i = 0; i < count; ++i) {
    const int frame = wrap(int64_t(offsetSamples) + i, frames_);
    // The latest recorded frame that landed on this clip frame.
    const int64_t recorded = written - 1 - wrap(int64_t(position) - 1 - frame, frames_);
    out[i] = recorded >= 0 && recorded >= written - kept ? ring_->samples[recorded % kept] : 0;
  }
  return true;
}

namespace audio {

namespace {
// The build ships Ogg Vorbis; a WAV of the same name serves where there is no Ogg (a test's own
// sounds folder).
std::optional<assets::SoundData> loadSound(std::string_view name) {
  const std::filesystem::path ogg = assets::path("sounds/" + std::string(name) + ".ogg");
  std::error_code error;
  if (std::filesystem::is_regular_file(ogg, error)) return assets::loadOgg(ogg);
  return assets::loadWav(assets::path("sounds/" + std::string(name) + ".wav"));
}
}  // namespace

Clip clip(std::string_view name) {
  auto& cache = *clipCache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  Clip loaded;
  if (!plainRelativeName(name)) {
    log("Sound name '" + std::string(name) + "' is not a plain relative name");
  } else if (auto sound = loadSound(name)) {
    loaded = AudioClip::create(std::string(name), std::move(sound->samples), sound->channels,
                               sound->sampleRate);
  }
  // A miss is kept too, so asking again does not log again.
  cache.emplace(std::string(name), loaded);
  return loaded;
}

namespace detail {

Clip ClipAccess::makeRecording(int frames, int frequency, int ringFrames) {
  Clip clip(new AudioClip());
  clip->name_ = "Microphone";
  clip->frames_ = frames;
  clip->channels_ = 1;
  clip->frequency_ = frequency;
  clip->ring_ = std::make_shared<AudioClip::Ring>();
  clip->ring_->samples.assign(size_t(ringFrames), 0.0f);
  return clip;
}

void ClipAccess::record(AudioClip& clip, int64_t count,
                        const std::function<float(int64_t frame)>& sampleAt) {
  AudioClip::Ring& ring = *clip.ring_;
  const int64_t kept = int64_t(ring.samples.size());
  // Only the newest `kept` frames can survive, and they cover every slot of the ring.
  if (count > kept) {
    ring.written += count - kept;
    count = kept;
  }
  for (int64_t i = 0; i < count; ++i, ++ring.written)
    ring.samples[size_t(ring.written % kept)] = sampleAt(ring.written);
}

int64_t ClipAccess::recorded(const AudioClip& clip) {
  return clip.ring_ ? clip.ring_->written : 0;
}

}  // namespace detail
}  // namespace audio
}  // namespace engine
