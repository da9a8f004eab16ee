// The Animation component: clips played by name, one at a time, on the object it sits on.
//
//   auto* anim = cam->addComponent<Animation>();
//   anim->addClip(shakeClip);           // the first clip added is the default clip
//   anim->play("Shake");
//   co_await wait::seconds(anim->clipLength("Shake"));
//
// Clips advance on scaled game time after the frame steps (with tweens and animators).
// A Once clip that reaches its end is sampled at its end and stops, so the object stays where
// the clip left it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/core/object.h"

namespace engine {

class Animation : public Component {
 public:
  /// Adds (or replaces, by name) a clip. The first clip becomes the default clip.
  void addClip(ClipRef clip);
  void addClip(ClipRef clip, std::string name);
  const AnimationClip* clip(std::string_view name) const;
  /// The length in seconds of the named clip; 0 (and a log line) when there is none.
  float clipLength(std::string_view name) const;
  const AnimationClip* defaultClip() const;
  int clipCount() const { return int(clips_.size()); }

  /// Plays the default clip. False when there is none.
  bool play();
  /// Plays the named clip and stops any other. A clip that is already playing goes on from
  /// where it is (call rewind to start it over). False (and a log line) for an unknown name.
  bool play(std::string_view name);
  /// Stops every clip where it stands.
  void stop();
  void stop(std::string_view name);
  /// Starts the playing (or named) clip over from its first frame.
  void rewind();
  void rewind(std::string_view name);
  /// Samples the current clip at its current time now (e.g. right after play()).
  void sample();

  bool isPlaying() const { return playing_; }
  bool isPlaying(std::string_view name) const;
  /// Name of the clip playing (or last played); empty when none.
  const std::string& currentClipName() const { return current_; }
  /// Seconds into the current clip's playback (not wrapped).
  float time() const { return time_; }
  /// Playback speed (1 = normal).
  float speed = 1;
  /// Plays the default clip whenever the component is enabled.
  bool playAutomatically = false;

  void awake() override;
  void onEnable() override;

  /// Called by the animation system once a frame.
  void advance(float dt);

 private:
  struct Entry {
    std::string name;
    ClipRef clip;
  };
  const Entry* find(std::string_view name) const;

  std::vector<Entry> clips_;
  std::string current_;
  float time_ = 0;
  bool playing_ = false;
};

}  // namespace engine
