// KSound and KMusic: the kit's two players over engine audio sources.
#include "kit/sound.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "kit/music.h"
#include "kit/stored_values.h"

namespace kit {
namespace {

// The clip at `index`, or null (and one log line) when the table has none there.
engine::Clip clipAt(const std::vector<engine::Clip>& clips, int index, const char* what) {
  // The range is tested before the cast to size_t, and an empty slot counts as missing, like an
  // index outside the table.
  if (index < 0 || index >= int(clips.size()) || !clips[size_t(index)]) {
    engine::log(std::string(what) + ": no clip " + std::to_string(index));
    return nullptr;
  }
  return clips[size_t(index)];
}

}  // namespace

// --- KSound ------------------------------------------------------------------------------

KSound* KSound::instance() {
  return engine::SceneInstance<KSound>::get();
}

void KSound::awake() {
  engine::SceneInstance<KSound>::claim(this);
}

void KSound::start() {
  // Brings both sources in line with the stored switch before any later SetEnabled() call.
  UpdateSetting();
}

void KSound::onDestroy() {
  engine::SceneInstance<KSound>::release(this);
}

bool KSound::IsEnabled() {
  return stored::soundEnabled.get();
}

void KSound::SetEnabled(bool enabled) {
  stored::soundEnabled.set(enabled);
  UpdateSetting();
}

void KSound::UpdateSetting() {
  bool mute = !IsEnabled();
  if (auto* s = audioSource.get()) s->setMute(mute);
  if (auto* s = loopAudioSource.get()) s->setMute(mute);
}

void KSound::Play(const engine::Clip& clip) {
  if (auto* s = audioSource.get(); s && clip) s->playOneShot(clip);
}

void KSound::Play(engine::AudioSource* source) {
  // UpdateSetting() mutes only this player's own two sources, so a source passed in has to be
  // checked against the switch here. One already playing is not touched when effects are switched
  // off later.
  if (source && IsEnabled()) source->play();
}

void KSound::PlayButton(Button type) {
  Play(clipAt(buttonClips, type, "KSound.PlayButton"));
}

void KSound::Play(Others type, float volume) {
  engine::Clip clip = clipAt(otherClips, type, "KSound.Play");
  auto* s = audioSource.get();
  if (!s || !clip) return;
  // The volume belongs to the source and stays there after this call; PlayButton() sets none of
  // its own.
  s->setVolume(volume);
  s->playOneShot(clip);
}

void KSound::PlayLooping(Others type, float volume) {
  engine::Clip clip = clipAt(otherClips, type, "KSound.PlayLooping");
  auto* s = loopAudioSource.get();
  if (!s || !clip) return;
  s->setVolume(volume);
  s->playOneShot(clip);
}

void KSound::StopLooping() {
  // Affects only loopAudioSource, so button clicks and other short effects on audioSource play on.
  if (auto* s = loopAudioSource.get()) s->stop();
}

// --- KMusic ------------------------------------------------------------------------------

KMusic* KMusic::instance() {
  return engine::SceneInstance<KMusic>::get();
}

void KMusic::awake() {
  engine::SceneInstance<KMusic>::claim(this);
}

void KMusic::onDestroy() {
  engine::SceneInstance<KMusic>::release(this);
}

bool KMusic::IsEnabled() {
  return stored::musicEnabled.get();
}

void KMusic::SetEnabled(bool enabled, bool updateMusic) {
  stored::musicEnabled.set(enabled);
  // With updateMusic false only the stored switch changes; the current music goes on until
  // UpdateSetting() or the next change-over reads it.
  if (updateMusic) UpdateSetting();
}

void KMusic::Play(Type type) {
  if (type == None) return;
  auto* s = audioSource.get();
  // A track that is already playing is not restarted. After Stop() the same type passes this test
  // and starts again.
  if (type == currentType_ && s && s->isPlaying()) return;
  // A second change-over replaces the first, so two fades never fight over the volume.
  if (!changeOver_.done()) stopRoutine(changeOver_);
  changeOver_ = startRoutine(changeOver(type));
}

engine::Routine KMusic::changeOver(Type type) {
  // From volume 1 this takes five steps of 0.2, about 0.5 s, and ends near 0. The source is looked
  // up again on each pass because it may be gone after a wait.
  while (audioSource && audioSource->volume() >= 0.1f) {
    audioSource->setVolume(audioSource->volume() - 0.2f);
    co_await engine::wait::seconds(0.1f);
  }
  engine::AudioSource* s = audioSource.get();
  if (!s) co_return;
  s->stop();
  // Recorded even when music is off, so UpdateSetting() knows which track to start once it is
  // switched on.
  currentType_ = type;
  s->setClip(clipAt(musicClips, type, "KMusic.Play"));
  // The switch is read after the fade, so turning music off during it keeps the new track silent.
  // A missing clip also gives silence.
  if (IsEnabled() && s->clip()) s->play();
  // Undoes the fade, including one left half done by a change-over that this one replaced.
  s->setVolume(1);
}

void KMusic::Stop() {
  if (auto* s = audioSource.get()) s->stop();
}

void KMusic::UpdateSetting() {
  if (!audioSource) return;
  if (IsEnabled())
    Play(currentType_);
  else
    Stop();
}

}  // namespace kit
