// The knife game's sound players: AudioController (the kit's persistent player, shared with the
// snake game) and Sound2Manager, the smaller player that lives only while the knife scenes show.
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "kit/audio_controller.h"

namespace knife {

/// The shared player moved to the kit; the knife code keeps calling it by this name.
using AudioController = kit::AudioController;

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
