// Sound2Manager and the vibrator.
#include "knife/sound.h"

#include "engine/core/log.h"
#include "engine/core/scene_instance.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/store/store.h"
#include "knife/bridge.h"
#include "knife/game2_manager.h"

namespace knife {

namespace {
// Plays the knife game's sounds through one player that survives scene loads and destroys itself
// once the active scene is neither of the two named here. The stored sound and vibration switches
// are checked at each request.
bool knifeScene(const std::string& name) {
  return name == "1.Home" || name == "1.Game";
}

}  // namespace

void vibrateOnce() {
  bridge::vibrate();
}

// --- Sound2Manager -----------------------------------------------------------------------------

Sound2Manager* Sound2Manager::instance() {
  return engine::SceneInstance<Sound2Manager>::get();
}

void Sound2Manager::awake() {
  if (!engine::SceneInstance<Sound2Manager>::claimIfNone(this)) {
    // A later copy removes its whole object and returns before it could be made persistent.
    engine::destroy(&object());
    return;
  }
  engine::world().dontDestroyOnLoad(&object());
}

void Sound2Manager::update() {
  if (!knifeScene(engine::world().activeSceneName())) engine::destroy(&object());
}

void Sound2Manager::PlaySingle(const engine::Clip& clip, float vol) {
  if (!Game2Manager::Sound() || !clip) return;
  engine::Camera* cam = engine::Camera::main();
  engine::audio::playClipAtPoint(clip, cam ? cam->transform().position() : engine::Vec3{}, vol);
}
void Sound2Manager::PlaybtnSfx() {
  PlaySingle(btnSfx, 1);
}

// Uses its own source, so StopTimerSound can cut the clip short.
void Sound2Manager::PlayTimerSound() {
  if (!Game2Manager::Sound() || !efxSource) return;
  efxSource->setClip(timeSfx);
  efxSource->play();
}
void Sound2Manager::StopTimerSound() {
  // The sound switch is not asked here, so a timer already running still stops after sound is
  // turned off.
  if (!efxSource) return;
  efxSource->stop();
  efxSource->setClip(nullptr);
}
void Sound2Manager::playVibrate() {
  if (Game2Manager::Vibration()) vibrateOnce();
}

}  // namespace knife
