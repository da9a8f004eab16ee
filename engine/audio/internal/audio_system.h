// The per-world audio module: keeps the sources, fills the microphone once a frame, removes
// finished one-shot objects and hands the sounding voices to the speakers. Engine-internal;
// games use engine/audio/audio.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/mixer.h"
#include "engine/core/world.h"

namespace engine {

class AudioSystem : public System {
 public:
  ~AudioSystem() override;
  void add(AudioSource* source);
  /// audio::playClipAtPoint: a new object with a 3D source that goes when the clip ends.
  static void playAtPoint(const Clip& clip, Vec3 position, float volume);

  /// What the speakers should play now, for a device running at `deviceRate` frames/s.
  std::vector<audio::MixVoice> mix(int deviceRate) const;

  void earlyUpdate() override;
  void lateUpdate() override;
  void endOfFrame() override;

 private:
  float distanceGain(const AudioSource& source, const AudioListener* listener) const;
  std::vector<Ref<AudioSource>> sources_;
};

/// Every listener that has woken, in that order; the mix hears from the first on an active
/// object, so no frame scans the components for one. A system with no frame work (it takes
/// no place in the frame's order).
class AudioListeners : public System {
 public:
  std::vector<Ref<AudioListener>> listeners;
  const AudioListener* current() {
    std::erase_if(listeners, [](const Ref<AudioListener>& l) { return !l; });
    for (const Ref<AudioListener>& ref : listeners)
      if (const AudioListener* l = ref.get();
          !l->markedForDestroy() && l->object().activeInHierarchy())
        return l;
    return nullptr;
  }
};

namespace audio::detail {
/// Gives the engine's own files access to a clip's insides.
struct ClipAccess {
  /// A mono recording clip of `frames` frames that keeps the latest `ringFrames` samples.
  static Clip makeRecording(int frames, int frequency, int ringFrames);
  /// Appends `count` recorded frames; `sampleAt` gives the one at each frame index (counted
  /// from the start of the recording). Only the frames that still fit the ring are asked for.
  static void record(AudioClip& clip, int64_t count,
                     const std::function<float(int64_t frame)>& sampleAt);
  /// Frames recorded since the start.
  static int64_t recorded(const AudioClip& clip);
};

/// Fills the microphone's clip up to `now` (unscaled seconds).
void updateMicrophone(double now);

// The SDL side (sdl_device.cpp): the speakers' mixer and the capture device.
/// The speakers' mixer and its rate while the device is open; null otherwise.
Mixer* openMixer(int* deviceRate);
/// Whether the audio subsystem came up (the capture device may be tried).
bool captureAvailable();
std::vector<std::string> captureDevices();
/// Opens the capture device (empty name = default) for mono float at `frequency`.
bool openCapture(const std::string& device, int frequency);
/// Takes up to `maxFrames` recorded frames; returns how many.
int readCapture(float* out, int maxFrames);
void closeCapture();
}  // namespace audio::detail

}  // namespace engine
