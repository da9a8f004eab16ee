// The gunman game's sounds: one-shots on copies of a base source (each removed once it has
// finished), the headshot and coin sources, the sound switch that sets the master volume every
// frame, and the looping background music with its half-second fades.
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/world.h"

namespace gunman {

class SoundsManager : public engine::Component {
 public:
  static SoundsManager* instance();
  /// The game's sound switch; lives for the process, not stored.
  static bool audioEnabled();
  static void setAudioEnabled(bool on);

  /// Builds the source each one-shot plays on.
  engine::Template baseSource;
  /// 0 = button click, 1 = game over.
  std::vector<engine::Clip> gameSounds;
  engine::Ref<engine::AudioSource> HeadshotSound, CoinSound;
  float timeToBePaused = 0.1f;

  void PlayMenuButtonSound();
  void PlayGameOverSound();
  void Play(const engine::Clip& clip);
  void PlayHeadshotSound();
  void PlayCoinSound();

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  engine::Routine oneShot(engine::Clip clip);
};

class BackgroundMusic : public engine::Component {
 public:
  static BackgroundMusic* instance();
  engine::Ref<engine::AudioSource> bgMusicAudiosource;
  float currentVolume = 1;

  void PlayMusic();
  void FadeMusic(bool inOut);
  void awake() override;
  void onDestroy() override;

 private:
  engine::Routine fade(bool inOut);
};

}  // namespace gunman
