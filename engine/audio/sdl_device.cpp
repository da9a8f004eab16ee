// The SDL back end: the speakers (a callback that runs the mixer) and the capture device
// (queued, drained by the game thread once a frame). The only file of the module that sees SDL.
#include <SDL2/SDL.h>

#include "engine/audio/internal/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace engine::audio {
namespace {

constexpr int kOutputRate = 44100;

struct Device {
  bool subsystem = false;    // SDL's audio is up
  bool reportedOff = false;  // "no sound" has been logged once
  SDL_AudioDeviceID output = 0;
  int outputRate = 0;
  SDL_AudioDeviceID capture = 0;
  Mixer mixer;
  // A program that ends without stopDevice() must not leave the callback running into a
  // destroyed mixer.
  ~Device() {
    if (output) SDL_CloseAudioDevice(output);
    if (capture) SDL_CloseAudioDevice(capture);
  }
};

Device& device() {
  static Device d;
  // A new simulated process starts with no device open, like a fresh headless run.
  static const bool reset = (registerProcessReset([] { stopDevice(); }), true);
  (void)reset;
  return d;
}

void SDLCALL fillOutput(void* user, Uint8* stream, int bytes) {
  static_cast<Mixer*>(user)->render(reinterpret_cast<float*>(stream),
                                    bytes / int(2 * sizeof(float)));
}

void reportOff(const std::string& why) {
  Device& d = device();
  if (d.reportedOff) return;
  d.reportedOff = true;
  log("Audio: " + why + "; running without sound");
}

}  // namespace

bool startDevice() {
  Device& d = device();
  if (d.output) return true;
  if (!d.subsystem) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      reportOff(std::string("no audio device (") + SDL_GetError() + ")");
      return false;
    }
    d.subsystem = true;
  }
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;  // about 23 ms
  want.callback = fillOutput;
  want.userdata = &d.mixer;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware wants.
  d.output = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!d.output) {
    reportOff(std::string("cannot open the speakers (") + SDL_GetError() + ")");
    return false;
  }
  d.outputRate = have.freq;
  d.mixer.setRate(have.freq);  // before the callback first runs (the device starts paused)
  d.mixer.publish({});
  SDL_PauseAudioDevice(d.output, 0);
  return true;
}

void stopDevice() {
  Device& d = device();
  detail::closeCapture();
  if (d.output) SDL_CloseAudioDevice(d.output);  // waits for the callback to finish
  d.output = 0;
  d.outputRate = 0;
  d.mixer.publish({});
  if (d.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  d.subsystem = false;
  d.reportedOff = false;
}

bool deviceStarted() {
  return device().output != 0;
}

namespace detail {

Mixer* openMixer(int* deviceRate) {
  Device& d = device();
  if (!d.output) return nullptr;
  if (deviceRate) *deviceRate = d.outputRate;
  return &d.mixer;
}

bool captureAvailable() {
  return device().subsystem;
}

std::vector<std::string> captureDevices() {
  std::vector<std::string> names;
  const int count = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < count; ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
  return names;
}

bool openCapture(const std::string& name, int frequency) {
  Device& d = device();
  closeCapture();
  SDL_AudioSpec want{};
  want.freq = frequency;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have{};
  // No callback: SDL queues what it records and the game thread takes it once a frame.
  d.capture = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 1, &want, &have, 0);
  if (!d.capture) {
    log("Microphone: cannot open " + (name.empty() ? std::string("the default device") : name) +
        " (" + SDL_GetError() + "); recording silence");
    return false;
  }
  SDL_PauseAudioDevice(d.capture, 0);
  return true;
}

int readCapture(float* out, int maxFrames) {
  Device& d = device();
  if (!d.capture || maxFrames <= 0) return 0;
  const Uint32 bytes = SDL_DequeueAudio(d.capture, out, Uint32(maxFrames) * sizeof(float));
  return int(bytes / sizeof(float));
}

void closeCapture() {
  Device& d = device();
  if (d.capture) SDL_CloseAudioDevice(d.capture);
  d.capture = 0;
}

}  // namespace detail
}  // namespace engine::audio
