// SoundsManager and BackgroundMusic.
#include "gunman/sound.h"

#include "engine/core/input.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/math/mathf.h"

namespace gunman {

namespace {
struct State {
  bool audioEnabled = true;
};
// Held apart from the component, so the setting can be read and changed with no SoundsManager in
// the scene.
engine::Static<State> live;
}  // namespace

SoundsManager* SoundsManager::instance() {
  return engine::SceneInstance<SoundsManager>::get();
}
bool SoundsManager::audioEnabled() {
  return live->audioEnabled;
}
void SoundsManager::setAudioEnabled(bool on) {
  live->audioEnabled = on;
}

void SoundsManager::awake() {
  engine::SceneInstance<SoundsManager>::claim(this);
}
void SoundsManager::onDestroy() {
  engine::SceneInstance<SoundsManager>::release(this);
}

// The volume is applied from the flag every frame, so a change made through setAudioEnabled is
// heard from the next update on.
void SoundsManager::update() {
  if (engine::input().actionDown(engine::Action::SoundSwitch)) setAudioEnabled(!audioEnabled());
  engine::AudioListener::setVolume(audioEnabled() ? 1.0f : 0.0f);
}

// The place in gameSounds decides the use: the menu button is first, game over second. A list too
// short stays silent.
void SoundsManager::PlayMenuButtonSound() {
  if (!gameSounds.empty()) Play(gameSounds[0]);
}
void SoundsManager::PlayGameOverSound() {
  if (gameSounds.size() > 1) Play(gameSounds[1]);
}
void SoundsManager::Play(const engine::Clip& clip) {
  if (clip) startRoutine(oneShot(clip));
}

// The clip is taken by value because the routine outlives the call that started it. Each sound
// gets its own copy of the source, so sounds can overlap.
engine::Routine SoundsManager::oneShot(engine::Clip clip) {
  if (!baseSource.build) co_return;
  engine::Object* copy = engine::instantiate(baseSource, &transform());
  copy->setName(clip->name() + "_AudioSource");
  engine::Ref<engine::Object> ref = copy;
  engine::AudioSource* source = copy->getComponent<engine::AudioSource>();
  if (!source) {
    engine::destroy(copy);
    co_return;
  }
  source->setClip(clip);
  source->play();
  engine::Ref<engine::AudioSource> src = source;
  // Waits a frame before first asking whether the source plays. The references are tested because
  // the copy may be destroyed during a wait.
  do {
    co_await engine::wait::endOfFrame();
  } while (src && src->isPlaying());
  if (ref) engine::destroy(ref.get());
}

// A headshot sound already playing is left to finish, whereas PlayCoinSound restarts its sound for
// each coin.
void SoundsManager::PlayHeadshotSound() {
  if (HeadshotSound && !HeadshotSound->isPlaying()) HeadshotSound->play();
}

void SoundsManager::PlayCoinSound() {
  if (!CoinSound) return;
  CoinSound->stop();
  CoinSound->play();
}

// --- BackgroundMusic -------------------------------------------------------------------------

BackgroundMusic* BackgroundMusic::instance() {
  return engine::SceneInstance<BackgroundMusic>::get();
}

void BackgroundMusic::awake() {
  if (!bgMusicAudiosource) bgMusicAudiosource = getComponent<engine::AudioSource>();
  if (bgMusicAudiosource) {
    // This is the full level that fade rises to and falls from, so it is read before any fade
    // changes the volume.
    currentVolume = bgMusicAudiosource->volume();
    bgMusicAudiosource->setLoop(true);
  }
  // The first music object keeps the place; a later one removes itself, so two tracks do not play
  // together.
  if (!engine::SceneInstance<BackgroundMusic>::claimIfNone(this)) {
    engine::destroy(&object());
    return;
  }
}
void BackgroundMusic::onDestroy() {
  engine::SceneInstance<BackgroundMusic>::release(this);
}

void BackgroundMusic::PlayMusic() {
  if (bgMusicAudiosource && !bgMusicAudiosource->isPlaying()) bgMusicAudiosource->play();
}

void BackgroundMusic::FadeMusic(bool inOut) {
  startRoutine(fade(inOut));
}

// Progress grows by deltaTime / 0.5, so a fade lasts about half a second: 0.02 s adds 0.04. Fading
// out lowers the volume but does not stop playback.
engine::Routine BackgroundMusic::fade(bool inOut) {
  float f = 0;
  while (f <= 1) {
    f += engine::time().deltaTime() / 0.5f;
    co_await engine::wait::endOfFrame();
    if (!bgMusicAudiosource) co_return;
    float from = inOut ? 0 : currentVolume, to = inOut ? currentVolume : 0;
    bgMusicAudiosource->setVolume(engine::mathf::lerp(from, to, f));
  }
}

}  // namespace gunman
