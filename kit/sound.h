// KSound: the kit's sound-effect player (button clicks and a few other effects) under the
// stored switch "sound_enabled" (1 = on, the default). Switched off, both of its sources are
// muted rather than stopped. The last one created is `instance`.
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"

namespace kit {

class KSound : public engine::Component {
 public:
  enum Button { Default = 0 };
  enum Others { Other1 = 0, Other2 = 1 };

  engine::Ref<engine::AudioSource> audioSource;      // effects
  engine::Ref<engine::AudioSource> loopAudioSource;  // longer effects
  std::vector<engine::Clip> buttonClips;             // by Button
  std::vector<engine::Clip> otherClips;              // by Others

  static KSound* instance();

  static bool IsEnabled();
  static bool IsMuted() { return !IsEnabled(); }
  /// Stores the switch, then mutes or unmutes the sources.
  void SetEnabled(bool enabled);
  /// Once on audioSource (muting alone decides whether it is heard).
  void Play(const engine::Clip& clip);
  /// Starts that source, only while effects are on.
  void Play(engine::AudioSource* source);
  void PlayButton(Button type);
  /// Sets audioSource's volume, then plays otherClips[type] once on it.
  void Play(Others type, float volume);
  /// The same on loopAudioSource; StopLooping() stops it.
  void PlayLooping(Others type, float volume);
  void StopLooping();
  void UpdateSetting();

  void awake() override;
  void start() override;
  void onDestroy() override;
};

}  // namespace kit
