// KMusic: the kit's music player. Play(type) fades the playing music out (a fifth of the volume
// every 0.1 s) before the new piece starts at full volume; the stored switch "music_enabled"
// (1 = on, the default) decides whether it starts. The last one created is `instance`.
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"

namespace kit {

class KMusic : public engine::Component {
 public:
  enum Type { None = 0, MainMusic = 1 };

  engine::Ref<engine::AudioSource> audioSource;
  std::vector<engine::Clip> musicClips;  // by Type

  static KMusic* instance();

  static bool IsEnabled();
  static bool IsMuted() { return !IsEnabled(); }
  /// Stores the switch; with `updateMusic` starts or stops the music to match.
  void SetEnabled(bool enabled, bool updateMusic);
  /// Ignored for None, and for the piece already playing; otherwise changes over to it.
  void Play(Type type);
  /// The piece last started.
  void Play() { Play(currentType_); }
  void Stop();
  void UpdateSetting();
  Type currentType() const { return currentType_; }
  bool isChangingOver() const { return !changeOver_.done(); }

  void awake() override;
  void onDestroy() override;

 private:
  engine::Routine changeOver(Type type);
  Type currentType_ = None;
  engine::RoutineHandle changeOver_;
};

}  // namespace kit
