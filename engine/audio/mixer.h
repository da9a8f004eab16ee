// The speakers' side of playback: mixes the voices the engine hands over into stereo float
// frames. Our own small mixer rather than SDL_mixer: the engine already owns every voice's
// position, so all the device needs is "these clips, from here, at this gain", and a mixer
// of its channels would be a second copy of that state to keep in step.
//
// The sum goes through a limiter before it leaves: a gain shared by both channels drops at once
// to what keeps the loudest sample under the ceiling and recovers slowly after a hold, so loud
// moments get quieter instead of having their tops cut off (a cut top is the crackle of a
// clipped mix). A mix under the ceiling passes unchanged.
//
// Threads: publish() runs on the game thread once a frame; render() runs on the device's
// callback thread. They meet under one mutex that render() only try-locks (it never waits
// and never frees memory: clips it no longer uses go back to the game thread to be released).
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/audio.h"

namespace engine::audio {

struct MixVoice {
  uint64_t id = 0;        // the same id in the next hand-over carries on where it is
  Clip clip;              // an ordinary clip (recording clips are not played)
  double startFrame = 0;  // where a new id starts, in clip frames
  double step = 1;        // clip frames per output frame (pitch x clip rate / device rate)
  float gain = 1;         // volume x one-shot scale x master x distance, 0 when muted
  bool loop = false;
};

class Mixer {
 public:
  Mixer();
  /// Replaces the voices to play. Game thread.
  void publish(std::vector<MixVoice> voices);
  /// Writes `frames` interleaved stereo frames into `out`. Callback thread.
  void render(float* out, int frames);
  /// The device's frames per second, which the limiter's timing is counted in. Set before the
  /// device starts calling render().
  void setRate(int framesPerSecond);

  /// The limiter: no output sample is louder than this.
  static constexpr float kCeiling = 0.97f;
  /// After the last sample that needed it, the gain holds this long, then recovers towards 1
  /// with this time constant.
  static constexpr float kHoldSeconds = 0.02f;
  static constexpr float kReleaseSeconds = 0.15f;

 private:
  struct Playing {
    MixVoice voice;
    double cursor = 0;
    bool finished = false;
  };
  void adoptPending();
  void limit(float* out, int frames);

  std::mutex lock_;
  bool hasPending_ = false;
  std::vector<Playing> pending_;  // game thread -> callback
  std::vector<Playing> retired_;  // callback -> game thread, released at the next publish
  std::vector<Playing> current_;  // the callback's own

  // The limiter's state, the callback's own.
  float gain_ = 1;
  int holdLeft_ = 0;
  int holdFrames_ = 0;
  float releaseStep_ = 0;
};

}  // namespace engine::audio
