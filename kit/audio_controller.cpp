// AudioController.
#include "kit/audio_controller.h"

#include "engine/core/scene_instance.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "kit/stored_values.h"

namespace kit {

namespace {
// Plays effects on the controller's own audio source and music on the source of the "Main Camera"
// object, which is looked up by name at each use and so follows scene changes. Further sounds have
// sources of their own, held as references. The gates differ: PlaySingle and the timer ask
// GameSound(), the referenced sources obey isSound, and the remaining one-shots and the music
// check no switch. In two scenes update also sets the volumes each frame. start has to run first,
// since it claims the instance and finds the controller's own source.
engine::AudioSource* mainCameraSource() {
  engine::Object* cam = engine::find("Main Camera");
  return cam ? cam->getComponent<engine::AudioSource>() : nullptr;
}
}  // namespace

// --- AudioController ---------------------------------------------------------------------------

AudioController* AudioController::instance() {
  return engine::SceneInstance<AudioController>::get();
}

// A later copy leaves, but first hands the survivor the clips it lacks: each game's scene
// brings the clips it plays, whichever game made the survivor.
void AudioController::adoptMissingClips(const AudioController& from) {
  auto fill = [](engine::Clip& mine, const engine::Clip& theirs) {
    if (!mine && theirs) mine = theirs;
  };
  // A list is taken whole or not at all: a survivor with one combo clip keeps just that one, even
  // if the newcomer brings five.
  auto fillList = [](std::vector<engine::Clip>& mine, const std::vector<engine::Clip>& theirs) {
    if (mine.empty()) mine = theirs;
  };
  fill(BackgroundMusic, from.BackgroundMusic);
  fillList(ComboClip, from.ComboClip);
  fillList(ClickBoxClip, from.ClickBoxClip);
  fill(StartClip, from.StartClip);
  fill(IconClip, from.IconClip);
  fill(FailClip, from.FailClip);
  fill(btnSfx, from.btnSfx);
  fill(timeSfx, from.timeSfx);
  fill(bgm4, from.bgm4);
  fillList(_Sound, from._Sound);
}

void AudioController::start() {
  if (AudioController* first = instance(); first && first != this) {
    // Copied before the destroy call, while this object's clips still exist. The return then keeps
    // the leaving copy from claiming the instance or persisting.
    first->adoptMissingClips(*this);
    engine::destroy(&object());
    return;
  }
  engine::SceneInstance<AudioController>::claim(this);
  engine::world().dontDestroyOnLoad(&object());
  audioSource_ = getComponent<engine::AudioSource>();
  SetAllSoundPlay(true);
  // The stored switch is read only when the surviving controller starts in this scene; otherwise
  // isSound keeps the value it already has.
  if (engine::world().activeSceneName() == "3.Start") isSound = stored::isSound.get();
}

void AudioController::update() {
  const std::string& scene = engine::world().activeSceneName();
  if (scene != "3.Start" && scene != "1.Home") return;
  // Written every frame, so a volume set elsewhere on these sources does not last in the two
  // scenes. In other scenes the volumes are left as they are.
  float volume = AllSoundPlay() ? 1.0f : 0.0f;
  if (engine::AudioSource* cam = mainCameraSource()) cam->setVolume(volume);
  if (audioSource_) audioSource_->setVolume(volume);
  for (int i = 0; i < transform().childCount(); ++i)
    if (auto* s = transform().child(i)->object().getComponent<engine::AudioSource>())
      s->setVolume(volume);
  // The scene tests leave only "1.Home" here, so a sound still running from play is ended there.
  if (volume > 0 && scene != "3.Start" && inGamePlaySound && inGamePlaySound->isPlaying())
    StopBirdSound();
}

// Drops the request when the clip is empty or the source is absent or inactive. It tests no sound
// switch, so a caller that needs one must check first, as PlaySingle does.
void AudioController::playOnce(const engine::Clip& clip, float vol) {
  if (clip && audioSource_ && audioSource_->isActiveAndEnabled())
    audioSource_->playOneShot(clip, vol);
}

void AudioController::PlaySingle(const engine::Clip& clip, float vol) {
  if (GameSound() && clip) playOnce(clip, vol);
}
void AudioController::PlaybtnSfx() {
  playOnce(btnSfx);
}

void AudioController::PlayTimerSound() {
  if (!GameSound() || !audioSource_) return;
  // Set as the source's clip instead of a one-shot, so that StopTimerSound can stop it and clear
  // it again. Stopping ignores the switch, so ticking that began before sound was turned off can
  // still be ended.
  audioSource_->setClip(timeSfx);
  audioSource_->play();
}

void AudioController::StopTimerSound() {
  if (!audioSource_) return;
  audioSource_->stop();
  audioSource_->setClip(nullptr);
}

void AudioController::playVibrate() {
  if (GameVibration()) engine::platform::vibrate();
}

void AudioController::putOnMainCamera(const engine::Clip& clip) {
  engine::AudioSource* cam = mainCameraSource();
  if (!cam) return;
  cam->setClip(clip);
  cam->play();
}
void AudioController::PlayBgm4() {
  putOnMainCamera(bgm4);
}
void AudioController::PlayBgm() {
  putOnMainCamera(BackgroundMusic);
}

void AudioController::PlayCombo(int i) {
  // An index outside the list is silent: with three clips, 0 to 2 play and 3 does nothing.
  if (i >= 0 && i < int(ComboClip.size())) playOnce(ComboClip[size_t(i)]);
}
void AudioController::PlayIcon() {
  playOnce(IconClip);
}
void AudioController::PlayStart() {
  playOnce(StartClip);
}
void AudioController::PlayFail() {
  playOnce(FailClip);
}

void AudioController::startIfSound(const engine::Ref<engine::AudioSource>& s) {
  if (isSound && s) s->play();
}
void AudioController::PlayBirdSound() {
  startIfSound(inGamePlaySound);
}
void AudioController::PlayCollectionSound() {
  startIfSound(collectableSound);
}
void AudioController::PlayLineIncreaseSound() {
  startIfSound(lineIncreaseSound);
}
void AudioController::PlayPlayerFallDown() {
  startIfSound(playerfall);
}
void AudioController::PlayMidPointSound() {
  startIfSound(midPointSound);
}
// Acts on the same source as StopInGamePlaySound but does nothing while isSound is false; the
// other stops it regardless.
void AudioController::StopBirdSound() {
  if (isSound && inGamePlaySound) inGamePlaySound->stop();
}
void AudioController::StopInGamePlaySound() {
  if (inGamePlaySound) inGamePlaySound->stop();
}
void AudioController::StopLineIncreaseSound() {
  if (lineIncreaseSound) lineIncreaseSound->stop();
}

}  // namespace kit
