// The microphone: one recording at a time into a ring-backed looping clip, fed once a frame
// from the microphone file (by the engine clock) or from the capture device.
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/assets/sound.h"
#include "engine/audio/internal/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace engine {
namespace {

// About three seconds at 44.1 kHz: far more than anything reads back, 512 KB per recording.
constexpr int kRingFrames = 1 << 17;

enum class Feed { None, File, Capture };

struct MicState {
  // The microphone file, mixed to mono.
  bool fileSet = false;
  std::string fileName;
  std::vector<float> fileSamples;
  int fileRate = 0;
  // The recording.
  Clip clip;
  std::string device;
  bool loop = true;
  Feed feed = Feed::None;
  bool waitsForDevice = false;  // started before the devices: opens the microphone once they are
  double startTime = 0;
  bool permitted = true;  // the host's recording permission
};
Static<MicState> mic;

bool sameDevice(const std::string& asked, const std::string& recording) {
  return asked.empty() || recording.empty() || asked == recording;
}

void stopFeed() {
  if (mic->feed == Feed::Capture) audio::detail::closeCapture();
  mic->feed = Feed::None;
}

int64_t framesLeft() {
  const int64_t recorded = audio::detail::ClipAccess::recorded(*mic->clip);
  return mic->loop ? INT64_MAX : mic->clip->samples() - recorded;
}

void feedFromFile(double now) {
  AudioClip& clip = *mic->clip;
  const int64_t recorded = audio::detail::ClipAccess::recorded(clip);
  const int64_t due = int64_t(std::floor((now - mic->startTime) * clip.frequency()));
  const int64_t count = std::min(due - recorded, framesLeft());
  if (count <= 0) return;
  const std::vector<float>& file = mic->fileSamples;
  const int64_t fileRate = mic->fileRate, clipRate = clip.frequency();
  audio::detail::ClipAccess::record(clip, count, [&](int64_t frame) {
    const int64_t at = frame * fileRate / clipRate;  // nearest earlier file sample
    return at < int64_t(file.size()) ? file[size_t(at)] : 0.0f;
  });
}

void feedFromCapture() {
  AudioClip& clip = *mic->clip;
  float buffer[2048];
  for (;;) {
    const int64_t room = framesLeft();
    if (room <= 0) return;
    const int got = audio::detail::readCapture(buffer, int(std::min<int64_t>(2048, room)));
    if (got <= 0) return;
    const int64_t first = audio::detail::ClipAccess::recorded(clip);
    audio::detail::ClipAccess::record(clip, got,
                                      [&](int64_t frame) { return buffer[frame - first]; });
  }
}

}  // namespace

std::vector<std::string> Microphone::devices() {
  if (!mic->permitted) return {};
  if (mic->fileSet) return {mic->fileName};
  if (audio::detail::captureAvailable()) return audio::detail::captureDevices();
  return {};
}

Clip Microphone::start(const std::string& device, bool loop, int lengthSeconds, int frequency) {
  if (lengthSeconds <= 0 || frequency <= 0 || int64_t(lengthSeconds) * frequency > INT_MAX) {
    log("Microphone: cannot record " + std::to_string(lengthSeconds) + " s at " +
        std::to_string(frequency) + " Hz");
    return nullptr;
  }
  stopFeed();
  const int frames = lengthSeconds * frequency;
  mic->clip =
      audio::detail::ClipAccess::makeRecording(frames, frequency, std::min(frames, kRingFrames));
  mic->device = device;
  mic->loop = loop;
  mic->startTime = double(engine::time().unscaledTime());
  if (!mic->permitted)
    mic->feed = Feed::None;
  else if (mic->fileSet)
    mic->feed = mic->fileRate > 0 ? Feed::File : Feed::None;
  else if (audio::detail::captureAvailable() && audio::detail::openCapture(device, frequency))
    mic->feed = Feed::Capture;
  else
    mic->feed = Feed::None;
  mic->waitsForDevice = mic->permitted && !mic->fileSet && !audio::detail::captureAvailable();
  // The world's AudioSystem fills the clip once a frame.
  engine::world().system<AudioSystem>();
  return mic->clip;
}

void Microphone::end(const std::string& device) {
  if (!mic->clip || !sameDevice(device, mic->device)) return;
  stopFeed();
  mic->clip = nullptr;  // readers keep theirs, with what was recorded
}

bool Microphone::isRecording(const std::string& device) {
  return mic->clip && mic->feed != Feed::None && sameDevice(device, mic->device);
}

int Microphone::getPosition(const std::string& device) {
  if (!isRecording(device)) return 0;
  return int(audio::detail::ClipAccess::recorded(*mic->clip) % mic->clip->samples());
}

namespace audio {

void setMicrophoneFile(const std::filesystem::path& path) {
  mic->fileSet = false;
  mic->fileName.clear();
  mic->fileSamples.clear();
  mic->fileRate = 0;
  if (path.empty()) return;
  mic->fileSet = true;  // a file that cannot be read gives silence, not the real microphone
  mic->fileName = path.filename().string();
  auto sound = assets::loadWav(path);  // logs the reason when it cannot
  if (!sound) return;
  const size_t frames = sound->frames();
  mic->fileSamples.resize(frames);
  for (size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (int c = 0; c < sound->channels; ++c) sum += sound->samples[f * sound->channels + c];
    mic->fileSamples[f] = sum / float(sound->channels);
  }
  mic->fileRate = sound->sampleRate;
}

void setMicrophonePermitted(bool permitted) {
  if (mic->permitted == permitted) return;
  mic->permitted = permitted;
  if (!permitted) {
    stopFeed();
    mic->waitsForDevice = false;
    return;
  }
  // A recording started while refused hears from now on.
  if (!mic->clip || mic->feed != Feed::None) return;
  if (mic->fileSet)
    mic->feed = mic->fileRate > 0 ? Feed::File : Feed::None;
  else
    mic->waitsForDevice = true;
}

bool microphonePermitted() {
  return mic->permitted;
}

namespace detail {

void updateMicrophone(double now) {
  // A scene that starts recording before the program opens its devices (a first scene loaded
  // before the window) still hears the microphone once they are open.
  if (mic->clip && mic->waitsForDevice && audio::detail::captureAvailable()) {
    mic->waitsForDevice = false;
    if (audio::detail::openCapture(mic->device, mic->clip->frequency())) mic->feed = Feed::Capture;
  }
  if (!mic->clip || mic->feed == Feed::None) return;
  if (mic->feed == Feed::File)
    feedFromFile(now);
  else
    feedFromCapture();
  if (framesLeft() <= 0) stopFeed();  // a clip without loop is full
}

}  // namespace detail
}  // namespace audio
}  // namespace engine
