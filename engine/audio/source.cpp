// Audio sources, the listener's master volume, play-at-a-point and the per-world AudioSystem
// that mirrors the sounding voices to the speakers.
#include <algorithm>
#include <cmath>

#include "engine/audio/internal/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace engine {
namespace {

// One master volume serves the whole process; mix() reads it each time, so a change also reaches
// voices that are already playing.
struct ListenerState {
  float masterVolume = 1.0f;
};
Static<ListenerState> listenerState;

// Voice ids only have to differ from each other; they never reach game code.
uint64_t nextVoiceId = 0;

}  // namespace

// --- AudioSource ----------------------------------------------------------------------------

double AudioSource::now() const {
  return double(object().world().time().unscaledTime());
}

// A running voice's position is not stored but worked out, in clip seconds, from its last anchor.
// With position 2, anchorTime 10, now 13 and pitch 0.5 it is 2 + 3 * 0.5 = 3.5. It is not wrapped,
// so a looping voice runs past the clip's length and time() takes the remainder.
double AudioSource::positionOf(const Voice& v) const {
  return v.paused ? v.position : v.position + (now() - v.anchorTime) * double(pitch_);
}

// An empty clip never sounds, even looping. A paused voice does not count as sounding either, so
// code that must keep paused voices tests the flag itself.
bool AudioSource::sounding(const Voice& v, bool looping) const {
  if (!v.clip || v.paused || v.clip->samples() <= 0) return false;
  return looping || positionOf(v) < double(v.clip->samples()) / v.clip->frequency();
}

// Every start, resume or seek takes a new id: the mixer carries a known id on from where it is, so
// a new position only counts under a new id.
void AudioSource::startVoice(Voice& v, double position) {
  v.position = position;
  v.anchorTime = now();
  v.paused = false;
  v.id = ++nextVoiceId;
}

// Must run before pitch_ changes. After 4 seconds at pitch 1, a switch to 2 without it would move
// the position from 4 to 8. The ids stay, so the mixer does not restart the voices.
void AudioSource::reanchorAll() {
  auto reanchor = [this](Voice& v) {
    if (v.paused) return;
    // Position goes first, because positionOf() still needs the old anchorTime.
    v.position = positionOf(v);
    v.anchorTime = now();
  };
  reanchor(main_);
  for (Voice& v : oneShots_) reanchor(v);
}

bool AudioSource::allowedToPlay() {
  if (isActiveAndEnabled()) return true;
  if (!warnedDisabled_) {
    log("AudioSource on " + object().name() + " cannot play: it is disabled or inactive");
    warnedDisabled_ = true;
  }
  return false;
}

// A different clip ends the main voice and forgets the start time, but one-shots play on. Setting
// the same clip again disturbs nothing.
void AudioSource::setClip(Clip clip) {
  if (clip == clip_) return;
  clip_ = std::move(clip);
  playing_ = false;
  main_ = Voice{};
  startAt_ = 0;
}

void AudioSource::setVolume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
}

void AudioSource::setPitch(float p) {
  p = std::clamp(p, 0.0f, 3.0f);
  if (p == pitch_) return;
  reanchorAll();  // positions so far were covered at the old speed
  pitch_ = p;
}

void AudioSource::setLoop(bool on) {
  if (on == loop_) return;
  // Turning looping on after the end must clear playing_: sounding() accepts any position of a
  // looping voice, so a finished clip would start up again. Turning it off at 7.5 seconds of a 3
  // second clip leaves 1.5.
  if (playing_ && main_.clip && !main_.paused) {
    const double length = main_.clip->length();
    double position = positionOf(main_);
    if (loop_) {
      position = std::fmod(position, length);  // finish the lap it is on
    } else if (position >= length) {
      playing_ = false;  // it had already finished
    }
    main_.position = position;
    main_.anchorTime = now();
  }
  loop_ = on;
}

void AudioSource::setSpatialBlend(float b) {
  spatialBlend_ = std::clamp(b, 0.0f, 1.0f);
}

void AudioSource::play() {
  if (!allowedToPlay() || !clip_) return;
  // Only a paused voice of the same clip resumes. Otherwise play() starts over from startAt_, even
  // when the clip is already sounding.
  if (playing_ && main_.paused && main_.clip == clip_) {
    startVoice(main_, main_.position);
  } else {
    main_.clip = clip_;
    startVoice(main_, startAt_);
  }
  startAt_ = 0;
  playing_ = true;
}

void AudioSource::stop() {
  playing_ = false;
  main_ = Voice{};
  startAt_ = 0;
  oneShots_.clear();
}

// Freezes the position before setting the flag, since positionOf() returns the stored value once a
// voice is paused. Voices already paused keep theirs.
void AudioSource::pause() {
  auto hold = [this](Voice& v) {
    if (v.paused) return;
    v.position = positionOf(v);
    v.paused = true;
  };
  if (playing_) hold(main_);
  for (Voice& v : oneShots_) hold(v);
}

void AudioSource::unPause() {
  if (playing_ && main_.paused) startVoice(main_, main_.position);
  for (Voice& v : oneShots_)
    if (v.paused) startVoice(v, v.position);
}

void AudioSource::playOneShot(const Clip& clip, float volumeScale) {
  if (!clip || !allowedToPlay()) return;
  volumeScale = std::max(0.0f, volumeScale);
  const int frame = object().world().time().frameCount();
  // The same clip again in one frame strengthens the voice already started instead of stacking a
  // copy. Scales 0.5 and then 0.8 give 0.8 times the boost, which grows with the repeats up to
  // kRepeatBoostMax.
  for (Voice& v : oneShots_)
    if (v.clip == clip && v.startFrame == frame && !v.paused) {
      ++v.repeats;
      v.loudestScale = std::max(v.loudestScale, volumeScale);
      v.volumeScale =
          v.loudestScale * std::min(kRepeatBoostMax, 1 + kRepeatBoost * float(v.repeats));
      return;
    }
  Voice& v = oneShots_.emplace_back();
  v.clip = clip;
  v.volumeScale = volumeScale;
  v.loudestScale = volumeScale;
  v.startFrame = frame;
  startVoice(v, 0);
}

// playing_ stays true after a clip runs out, so the position decides. While everything is paused
// this is false.
bool AudioSource::isPlaying() const {
  if (playing_ && sounding(main_, loop_)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [this](const Voice& v) { return sounding(v, false); });
}

// Before play() this is the start time set by setTime(); a clip that ran out without looping reads
// 0.
float AudioSource::time() const {
  if (!playing_ || !main_.clip) return startAt_;
  const double length = main_.clip->length();
  const double position = positionOf(main_);
  if (loop_) return float(std::fmod(position, length));
  return position < length ? float(position) : 0.0f;
}

void AudioSource::setTime(float seconds) {
  if (!clip_) return;
  const double position = std::clamp(double(seconds), 0.0, double(clip_->length()));
  if (!playing_) {
    startAt_ = position;  // the next play() starts here
    return;
  }
  // startVoice() clears the flag, so a seek while paused has to put it back.
  const bool paused = main_.paused;
  startVoice(main_, position);
  main_.paused = paused;
}

// Paused one-shots are kept, because sounding() is false for them too and unPause() would find
// nothing to resume.
void AudioSource::dropFinishedOneShots() {
  std::erase_if(oneShots_, [this](const Voice& v) { return !v.paused && !sounding(v, false); });
}

void AudioSource::awake() {
  object().world().system<AudioSystem>().add(this);
}

// Runs on every enable, not just the first; onDisable() has cleared the voices, so the clip starts
// from its beginning.
void AudioSource::onEnable() {
  if (playOnAwake_ && clip_) play();
}

void AudioSource::onDisable() {
  stop();
}

// --- AudioListener ------------------------------------------------------------------------------

void AudioListener::awake() {
  object().world().system<AudioListeners>().listeners.emplace_back(this);
}

float AudioListener::volume() {
  return listenerState->masterVolume;
}

void AudioListener::setVolume(float v) {
  listenerState->masterVolume = std::clamp(v, 0.0f, 1.0f);
}

// --- play at a point ----------------------------------------------------------------------------

void AudioSystem::playAtPoint(const Clip& clip, Vec3 position, float volume) {
  if (!clip) {
    log("playClipAtPoint: no clip");
    return;
  }
  Object* holder = engine::world().createObject("One shot audio");
  holder->transform().setPosition(position);
  auto* source = holder->addComponent<AudioSource>();
  source->setPlayOnAwake(false);
  source->setClip(clip);
  source->setVolume(volume);
  source->setSpatialBlend(1);
  // Lets lateUpdate() destroy the holder once nothing sounds, which also covers a play() that was
  // refused.
  source->destroyWhenDone_ = true;
  source->play();
}

namespace audio {
void playClipAtPoint(const Clip& clip, Vec3 position, float volume) {
  AudioSystem::playAtPoint(clip, position, volume);
}
}  // namespace audio

// --- AudioSystem --------------------------------------------------------------------------------

AudioSystem::~AudioSystem() {
  // This world's sounds end with it.
  if (audio::Mixer* mixer = audio::detail::openMixer(nullptr)) mixer->publish({});
}

void AudioSystem::add(AudioSource* source) {
  sources_.emplace_back(source);
}

void AudioSystem::earlyUpdate() {
  audio::detail::updateMicrophone(double(engine::time().unscaledTime()));
}

void AudioSystem::lateUpdate() {
  // Drops sources that have been destroyed, so the loop below can dereference every Ref.
  std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
  for (const Ref<AudioSource>& ref : sources_) {
    AudioSource& source = *ref;
    source.dropFinishedOneShots();
    if (source.destroyWhenDone_ && !source.isPlaying()) engine::destroy(&source.object());
  }
}

void AudioSystem::endOfFrame() {
  int rate = 0;
  // Without an open device there is no mixer and the voices are not gathered; their positions
  // still advance, as they follow the clock.
  if (audio::Mixer* mixer = audio::detail::openMixer(&rate)) mixer->publish(mix(rate));
}

float AudioSystem::distanceGain(const AudioSource& source, const AudioListener* listener) const {
  if (source.spatialBlend_ <= 0 || !listener) return 1.0f;
  // The floor keeps the division below away from zero when minDistance is 0.
  const float nearest = std::max(source.minDistance, 1e-3f);
  const float d = Vec3::distance(source.transform().position(), listener->transform().position());
  // Gain falls as nearest / distance and stops falling at maxDistance, so it does not reach zero.
  // With minDistance 1, maxDistance 10 and distance 4 it is 0.25, and a blend of 0.5 makes that
  // 0.625. The inner max keeps the clamp's bounds in order if maxDistance is the smaller.
  const float fallen = nearest / std::clamp(d, nearest, std::max(nearest, source.maxDistance));
  return 1.0f + (fallen - 1.0f) * source.spatialBlend_;
}

std::vector<audio::MixVoice> AudioSystem::mix(int deviceRate) const {
  std::vector<audio::MixVoice> voices;
  if (deviceRate <= 0) return voices;
  AudioListeners* listeners = engine::world().findSystem<AudioListeners>();
  const AudioListener* listener = listeners ? listeners->current() : nullptr;
  for (const Ref<AudioSource>& ref : sources_) {
    const AudioSource* source = ref.get();
    if (!source || !source->isActiveAndEnabled()) continue;
    // A muted source is still handed over, at gain 0, so its voices keep their ids and places and
    // come back mid-clip.
    const float gain =
        source->mute_ ? 0.0f
                      : source->volume_ * AudioListener::volume() * distanceGain(*source, listener);
    auto add = [&](const AudioSource::Voice& v, bool looping) {
      if (!source->sounding(v, looping) || v.clip->isRecording()) return;
      const double rate = v.clip->frequency();
      // Seconds become clip frames here: 1.5 seconds of a 22050 Hz clip is frame 33075, and at
      // pitch 1 on a 44100 Hz device the step is 0.5.
      voices.push_back({v.id, v.clip, source->positionOf(v) * rate,
                        double(source->pitch_) * rate / deviceRate, gain * v.volumeScale, looping});
    };
    if (source->playing_) add(source->main_, source->loop_);
    for (const AudioSource::Voice& v : source->oneShots_) add(v, false);
  }
  return voices;
}

}  // namespace engine
