// AudioController: the persistent player of effects, the button click, the count-down ticking
// and vibration, shared by the knife-throw and snake games (each scene brings the clips it
// plays). The first one lives on across scene loads; later copies hand it their clips and go.
// It obeys the knife settings' switches "GameSound" and "GameVibration" (1 = on, the default)
// and, in the knife home, the collection's sound switch "allSoundPlay".
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "kit/sound_switches.h"

namespace kit {

class AudioController : public engine::Component {
 public:
  static AudioController* instance();

  engine::Clip BackgroundMusic;
  std::vector<engine::Clip> ComboClip;
  std::vector<engine::Clip> ClickBoxClip;
  engine::Clip StartClip, IconClip, FailClip;
  float timer = 0;
  engine::Clip btnSfx;
  engine::Clip timeSfx;
  bool isSound = true;
  engine::Ref<engine::AudioSource> inGamePlaySound, collectableSound, lineIncreaseSound, playerfall,
      midPointSound;
  engine::Ref<engine::AudioSource> footStepLeftSound, footStepRightSound, dropSound, wrongDropSound;
  engine::Clip bgm4;
  std::vector<engine::Clip> _Sound;

  /// Once, when the sound switch ("GameSound") is on and the clip exists.
  void PlaySingle(const engine::Clip& clip, float vol);
  /// The button click, whatever the sound switch says.
  void PlaybtnSfx();
  void PlayTimerSound();
  void StopTimerSound();
  void playVibrate();
  void PlayBgm4();
  void PlayBgm();
  void PlayCombo(int i);
  void PlayIcon();
  void PlayStart();
  void PlayFail();
  void PlayBirdSound();
  void PlayCollectionSound();
  void PlayLineIncreaseSound();
  void PlayPlayerFallDown();
  void PlayMidPointSound();
  void StopBirdSound();
  void StopInGamePlaySound();
  void StopLineIncreaseSound();

  engine::AudioSource* source() const { return audioSource_.get(); }
  /// Takes every clip (and clip list) this player lacks from `from`.
  void adoptMissingClips(const AudioController& from);

  void start() override;
  void update() override;

 private:
  void playOnce(const engine::Clip& clip, float vol = 1);
  void startIfSound(const engine::Ref<engine::AudioSource>& s);
  void putOnMainCamera(const engine::Clip& clip);
  engine::Ref<engine::AudioSource> audioSource_;
};

}  // namespace kit
