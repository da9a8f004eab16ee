// The Animation component: one clip at a time, played by name on its own object.
#include "engine/anim/animation.h"

#include "engine/anim/anim_system.h"
#include "engine/core/log.h"

namespace engine {

void Animation::addClip(ClipRef clip) {
  if (!clip) {
    log("Animation on " + name() + ": null clip ignored");
    return;
  }
  // The name is copied out first: in a single call the move could empty clip before clip->name()
  // is read.
  std::string n = clip->name();
  addClip(std::move(clip), std::move(n));
}

void Animation::addClip(ClipRef clip, std::string clipName) {
  if (!clip) {
    log("Animation on " + name() + ": null clip ignored");
    return;
  }
  // Replacing in place keeps the entry's position, so a replaced first clip is still the default.
  // Playback goes by name, so a playing clip carries on with the new data at the same time_.
  for (Entry& e : clips_)
    if (e.name == clipName) {
      e.clip = std::move(clip);
      return;
    }
  clips_.push_back({std::move(clipName), std::move(clip)});
}

const Animation::Entry* Animation::find(std::string_view clipName) const {
  for (const Entry& e : clips_)
    if (e.name == clipName) return &e;
  return nullptr;
}

const AnimationClip* Animation::clip(std::string_view clipName) const {
  const Entry* e = find(clipName);
  return e ? e->clip.get() : nullptr;
}

float Animation::clipLength(std::string_view clipName) const {
  if (const AnimationClip* c = clip(clipName)) return c->length();
  log("Animation on " + name() + ": no clip " + std::string(clipName));
  return 0;
}

const AnimationClip* Animation::defaultClip() const {
  return clips_.empty() ? nullptr : clips_.front().clip.get();
}

bool Animation::play() {
  if (clips_.empty()) {
    log("Animation on " + name() + ": no clip to play");
    return false;
  }
  return play(clips_.front().name);
}

// Only sets the playback state; the object's pose changes at the next advance() or sample(). A
// stopped clip starts again from 0, as the early return applies only while it plays.
bool Animation::play(std::string_view clipName) {
  if (!find(clipName)) {
    log("Animation on " + name() + ": no clip " + std::string(clipName));
    return false;
  }
  if (playing_ && current_ == clipName) return true;
  current_ = std::string(clipName);
  time_ = 0;
  playing_ = true;
  return true;
}

void Animation::stop() {
  playing_ = false;
}

void Animation::stop(std::string_view clipName) {
  if (current_ == clipName) playing_ = false;
}

void Animation::rewind() {
  time_ = 0;
}

void Animation::rewind(std::string_view clipName) {
  if (current_ == clipName) time_ = 0;
}

bool Animation::isPlaying(std::string_view clipName) const {
  return playing_ && current_ == clipName;
}

// Works on a stopped clip too, and does nothing when current_ names no entry.
void Animation::sample() {
  if (const Entry* e = find(current_)) e->clip->sample(object(), e->clip->wrapTime(time_));
}

// There is no matching removal: AnimSystem skips inactive components and drops destroyed ones
// itself.
void Animation::awake() {
  object().world().system<AnimSystem>().add(this);
}

void Animation::onEnable() {
  if (playAutomatically && !clips_.empty()) {
    // Without this, a default clip still marked as playing from before the component was disabled
    // would make play() return early and resume midway.
    playing_ = false;
    play();
  }
}

void Animation::advance(float dt) {
  if (!playing_) return;
  const Entry* e = find(current_);
  if (!e) {
    playing_ = false;
    return;
  }
  ClipRef clip = e->clip;  // a setter may replace the clip while it is sampled
  // time_ is not wrapped here, so a looping clip's time keeps growing and wrapTime folds it for
  // sampling. A Once clip of 1 s at 0.95 with a 0.1 step reaches 1.05 and is set back to 1.
  time_ += dt * speed;
  float length = clip->length();
  // Frame times summed in floats fall a hair short of the length; that close counts as ended.
  if (clip->wrapMode() == WrapMode::Once && time_ >= length - 1e-5f) {
    time_ = length;
    // Cleared before sampling, so a setter that calls play() during the sample is not overruled.
    playing_ = false;
  }
  clip->sample(object(), clip->wrapTime(time_));
}

}  // namespace engine
