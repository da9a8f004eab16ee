// The knife game's sound players. AudioController is the persistent player of effects, the
// button click, the count-down ticking and vibration (the snake game uses its music and clip
// list too); Sound2Manager is the smaller player that lives only while the knife scenes show.
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"

namespace knife {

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

  /// Once, when the knife game's sound switch is on and the clip exists.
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

class Sound2Manager : public engine::Component {
 public:
  static Sound2Manager* instance();

  engine::Ref<engine::AudioSource> efxSource;
  engine::Clip btnSfx, timeSfx;

  /// At the main camera's position, when the sound switch is on and the clip exists.
  void PlaySingle(const engine::Clip& clip, float vol);
  void PlaybtnSfx();
  void PlayTimerSound();
  void StopTimerSound();
  void playVibrate();

  void awake() override;
  void update() override;
};

/// Vibrates the phone once (the platform's vibrator; a log line where there is none).
void vibrateOnce();

}  // namespace knife
