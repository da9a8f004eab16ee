// Sound for the games: clips, sources on scene objects, the master volume and the microphone.
//
//   Clip hit = audio::clip("knife/wood_hit");       // <assets>/sounds/knife/wood_hit.ogg
//   auto* source = object->addComponent<AudioSource>();
//   source->playOneShot(hit, 0.8f);
//   AudioListener::setVolume(0);                    // everything silent, nothing stops
//
//   Clip mic = Microphone::start("", true, 999, 44100);
//   int p = Microphone::getPosition("");
//   mic->getData(window, 128, p - 129);
//
// Sections: AudioClip - AudioSource - AudioListener - play at a point - Microphone - devices.
//
// Playback state belongs to the engine, not to the sound card: every source's position
// advances with the world's unscaled clock (World::time().unscaledTime(); time scale does not
// slow sound, as on a phone), so "is playing" reads the same in a headless test as on a
// device. When audio::startDevice() has opened the speakers, the per-world AudioSystem
// mirrors that state to them once a frame. Nothing here includes SDL.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {

class AudioClip;
class AudioSystem;
namespace audio::detail {
struct ClipAccess;
}
/// Clips are shared: the cache, sources and the mixer each keep the ones they use alive.
using Clip = std::shared_ptr<AudioClip>;

// ---------------------------------------------------------------------------------------------
// AudioClip: float samples, interleaved when stereo. Immutable once made, except the
// microphone's clip, which the engine fills as it records.
class AudioClip {
 public:
  /// A clip from samples in code. Null (and one log line) for channels other than 1 or 2, a
  /// rate of 0 or less, or a sample count that is not a whole number of frames.
  static Clip create(std::string name, std::vector<float> samples, int channels, int frequency);

  const std::string& name() const { return name_; }
  /// Length in frames (one value per channel per frame).
  int samples() const { return frames_; }
  int channels() const { return channels_; }
  /// Frames per second.
  int frequency() const { return frequency_; }
  /// Seconds.
  float length() const { return frequency_ > 0 ? float(frames_) / float(frequency_) : 0.0f; }
  /// True for a recording clip (a position counter over a small ring of recent samples).
  bool isRecording() const { return ring_ != nullptr; }

  /// Copies `count` values (frames x channels) starting at frame `offsetSamples` into `out`.
  /// Reads wrap around the end as for a looping clip, and a negative offset counts back from
  /// the end. A recording clip reads 0 where nothing was recorded yet or where the samples are
  /// older than its ring keeps. False (nothing written) for a null `out`, a negative count or
  /// an empty clip.
  bool getData(float* out, int count, int offsetSamples) const;

  /// The samples of an ordinary clip, for the mixer (empty for a recording clip).
  const std::vector<float>& data() const { return samples_; }

 private:
  friend struct audio::detail::ClipAccess;
  struct Ring;
  AudioClip() = default;

  std::string name_;
  std::vector<float> samples_;
  int frames_ = 0, channels_ = 1, frequency_ = 0;
  std::shared_ptr<Ring> ring_;
};

namespace audio {
/// The clip <assets>/sounds/<name>.ogg (or .wav) (e.g. "engine/click"), loaded once per process and
/// kept. Null when the file is missing or unreadable (logged once per name) or when the name
/// is not a plain relative name (absolute, "..", backslashes).
Clip clip(std::string_view name);
}  // namespace audio

// ---------------------------------------------------------------------------------------------
// AudioSource: plays one clip at a time (play/stop/pause) plus any number of overlapping
// one-shots. Disabling the source or deactivating its object stops it; with playOnAwake it
// starts its clip again when it is enabled.
class AudioSource : public Component {
 public:
  const Clip& clip() const { return clip_; }
  /// A different clip stops what the source was playing (its one-shots go on).
  void setClip(Clip clip);
  float volume() const { return volume_; }
  void setVolume(float v);  // clamped to 0..1
  float pitch() const { return pitch_; }
  void setPitch(float p);  // speed factor, clamped to 0..3
  bool loop() const { return loop_; }
  void setLoop(bool on);
  /// Silences the source without stopping it: it keeps playing and keeps its position.
  bool mute() const { return mute_; }
  void setMute(bool on) { mute_ = on; }
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool on) { playOnAwake_ = on; }
  /// 0 = heard the same everywhere (default); 1 = fades with the distance to the listener.
  float spatialBlend() const { return spatialBlend_; }
  void setSpatialBlend(float b);
  /// Within minDistance the sound is at full volume; beyond it it falls as minDistance/d,
  /// and no further past maxDistance (world units).
  float minDistance = 1.0f, maxDistance = 500.0f;

  /// Plays the clip from the start (restarting it if it plays); resumes it if it is paused.
  /// A source that is not active and enabled logs once and stays silent.
  void play();
  /// Stops the clip and every one-shot; the position returns to 0.
  void stop();
  /// Holds the clip and the one-shots where they are; unPause() goes on from there.
  void pause();
  void unPause();
  /// Plays `clip` once over whatever plays, at volume() x volumeScale. The same clip started
  /// again on this source in the same frame plays once, a little louder: each repeat adds
  /// kRepeatBoost of the loudest start's scale, up to kRepeatBoostMax times it (five breaks at
  /// once are one break, not a five-fold spike).
  void playOneShot(const Clip& clip, float volumeScale = 1.0f);
  static constexpr float kRepeatBoost = 0.15f;
  static constexpr float kRepeatBoostMax = 1.6f;
  /// The clip or a one-shot is sounding (not paused, not finished); mute does not matter.
  bool isPlaying() const;
  /// Seconds into the clip; 0 once finished; while stopped, where play() will start.
  float time() const;
  /// Jumps within the clip (clamped to its length); while stopped, sets where play() starts.
  void setTime(float seconds);

  void awake() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class AudioSystem;
  /// Where a voice is: `position` seconds into `clip` at `anchorTime` (unscaled clock), moving
  /// at pitch() from there unless paused. Every jump takes a new `id`, so the speakers' mirror
  /// of the voice knows to re-sync rather than carry on.
  struct Voice {
    Clip clip;
    float volumeScale = 1.0f;
    double position = 0, anchorTime = 0;
    bool paused = false;
    uint64_t id = 0;
    int startFrame = -1;     // the frame a one-shot was started in
    int repeats = 0;         // further starts of it in that frame
    float loudestScale = 0;  // the largest scale it was started at in that frame
  };
  double now() const;
  double positionOf(const Voice& v) const;
  bool sounding(const Voice& v, bool looping) const;
  void dropFinishedOneShots();
  void startVoice(Voice& v, double position);
  void reanchorAll();
  bool allowedToPlay();

  Clip clip_;
  float volume_ = 1.0f, pitch_ = 1.0f, spatialBlend_ = 0.0f;
  bool loop_ = false, mute_ = false, playOnAwake_ = true;
  bool playing_ = false;  // the clip's voice was started and not stopped
  bool warnedDisabled_ = false;
  bool destroyWhenDone_ = false;  // made by audio::playClipAtPoint
  double startAt_ = 0;            // setTime() while stopped: where the next play() begins
  Voice main_;
  std::vector<Voice> oneShots_;
};

// ---------------------------------------------------------------------------------------------
// AudioListener: where the sound is heard from (usually on the camera) and the master volume.
class AudioListener : public Component {
 public:
  /// Process-wide master volume, 0..1; it lasts across scene loads. 0 silences everything
  /// without stopping anything.
  static float volume();
  static void setVolume(float v);
  void awake() override;
};

namespace audio {
/// Plays `clip` once at a world point on a new object "One shot audio", which is removed
/// once the clip has finished. The sound fades with the distance to the listener.
void playClipAtPoint(const Clip& clip, Vec3 position, float volume = 1.0f);
}  // namespace audio

// ---------------------------------------------------------------------------------------------
// Microphone: records into a looping clip. The clip is lengthSeconds long as far as positions
// go, but keeps only the most recent few seconds of samples, so a 999 s clip at 44.1 kHz costs
// half a megabyte, not 176 MB. It is filled once per frame, after input is read, from the
// --mic-file WAV (played in by the engine clock) or, after audio::startDevice(), from the
// capture device. Without either, or when the device refuses, it records nothing and every
// read gives zeros. An empty device name means the default microphone. One recording at a
// time: starting another ends the one before.
class Microphone {
 public:
  /// Names of the microphones (the file's name when a microphone file is set). Often empty
  /// (no device started, no permission): ask for "" rather than devices()[0].
  static std::vector<std::string> devices();
  /// Starts recording and returns the clip it fills; with nothing to record from, a clip that
  /// stays silent. Null (and one log line) for a length or frequency of 0 or less, or more
  /// frames than an int counts.
  static Clip start(const std::string& device, bool loop, int lengthSeconds, int frequency);
  static void end(const std::string& device);
  /// True while the device records (a silent fallback does not count).
  static bool isRecording(const std::string& device);
  /// The frame the next sample will be written to, wrapping at the clip's length (0 when not
  /// recording).
  static int getPosition(const std::string& device);
};

// ---------------------------------------------------------------------------------------------
// Devices. Chosen once at start: the windowed app calls startDevice(); headless runs never do
// and stay silent. A new simulated process (engine::testing::Sim) closes what was open and
// forgets the microphone file.
namespace audio {
/// Opens the speakers (and makes the capture device available to Microphone). False, after
/// one log line, when there is no audio device; everything then runs silently.
bool startDevice();
void stopDevice();
bool deviceStarted();
/// Feeds the microphone from this WAV file instead of the capture device (mixed to mono), in
/// real time by the engine clock; silence after its end. Taken by the next Microphone::start.
/// An empty path turns it off; a file that cannot be read (one log line) gives silence.
void setMicrophoneFile(const std::filesystem::path& path);
}  // namespace audio

}  // namespace engine
