// The bird, the start screen, the microphone level and the voice meter.
#include "bird/bird_manager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/store/store.h"
#include "shell/service.h"

namespace bird {

using engine::Action;
using engine::Object;

namespace {

// A reference that yields no object is skipped, so callers need no null checks of their own.
void show(const engine::Ref<Object>& o, bool on) {
  if (Object* obj = o.get()) obj->setActive(on);
}

/// A tap: the tap key pressed, or the primary pointer (mouse or first finger) going down this
/// frame. One touch is one tap, whichever end of it a platform reports.
bool tapped(bool* fromPointer = nullptr) {
  // fromPointer is written on each call, even when there is no tap. If the key and the pointer go
  // down in the same frame it is true, and TouchTapCounts then applies its screen band.
  const engine::Input& in = engine::input();
  const bool pointer = in.getMouseButtonDown(0);
  if (fromPointer) *fromPointer = pointer;
  return pointer || in.actionDown(Action::Tap);
}

/// The microphone the meter records: the first one the device names, else the default.
std::string firstMicrophone() {
  std::vector<std::string> names = engine::Microphone::devices();
  return names.empty() ? std::string() : names.front();
}

}  // namespace

// --- MicrophoneLevel -----------------------------------------------------------------------------

void MicrophoneLevel::startRecording() {
  clip_ = engine::Microphone::start(firstMicrophone(), true, 999, 44100);
  running_ = true;
}

// Zeroes the loudness as well, since a last loud value would otherwise stay in the shared state
// and keep lifting the bird while nothing records.
void MicrophoneLevel::stopRecording() {
  engine::Microphone::end(firstMicrophone());
  clip_ = nullptr;
  running_ = false;
  shared().Loudness = 0;
}

void MicrophoneLevel::onEnable() {
  startRecording();
}
void MicrophoneLevel::onDisable() {
  stopRecording();
}
void MicrophoneLevel::onDestroy() {
  // onDisable may have stopped the recording already; running_ keeps it from being ended twice.
  if (running_) stopRecording();
}

void MicrophoneLevel::onApplicationFocus(bool focused) {
  if (!focused) {
    stopRecording();
  } else if (!running_ && isActiveAndEnabled()) {
    // Focus can return while this component is disabled, and recording must then stay off until
    // onEnable.
    startRecording();
  }
}

void MicrophoneLevel::update() {
  float peak = 0;
  // Position 1000 gives 871, so samples 871 to 998 are read, all behind the write position. Below
  // 129, just after the start or after the clip loops, from is negative and the loudness is 0 for
  // that frame.
  const int from = engine::Microphone::getPosition(firstMicrophone()) - (kWindow + 1);
  if (clip_ && from >= 0) {
    float window[kWindow];
    if (clip_->getData(window, kWindow, from))
      for (float s : window) peak = std::max(peak, s * s);
  }
  // Squared samples make the scale steep: a peak of 0.1 gives 1000, above the lift threshold of
  // 400, while 0.05 gives only 250.
  shared().Loudness = peak * kScale;
}

// --- StartScreen ---------------------------------------------------------------------------------

void StartScreen::awake() {
  show(SoundButton, false);
  // The master volume lasts across scenes; this game's switch decides it while it is shown.
  engine::AudioListener::setVolume(IsMute() ? 0.0f : 1.0f);
  show(MuteButton, !IsMute());
  show(MuteButtonShadow, !IsMute());
}

void StartScreen::onDestroy() {
  // Leaving the scene: the other games have their own switches (a restart's new start screen
  // applies this one again as it wakes).
  engine::AudioListener::setVolume(1.0f);
}

// Does not begin the flight itself. It sets the flags that BirdManager::update checks in Intro,
// where a further tap gives the first lift and switches to Playing.
void StartScreen::GameStarting() {
  show(SoundButton, true);
  show(StartScreenGame, false);
  show(ButtonStart, false);
  show(Canvesn, false);
  show(logo, false);
  show(logo_Shine, false);
  IsCklicked() = true;
  BirdManager::IsPLaying() = true;
  shared().IsOne = true;
}

// Leaves notes for the reloaded scene: "RE" is used up by BirdManager::awake, "RS" by
// StartScreen::update. The reload itself comes from BirdManager::Restart.
void StartScreen::GameRestart() {
  engine::store().setInt("RS", 2);
  engine::store().setInt("RE", 2);
  IsRestarting() = true;
}

void StartScreen::Mute() {
  IsMute() = !IsMute();
  engine::AudioListener::setVolume(IsMute() ? 0.0f : 1.0f);
  show(MuteButton, !IsMute());
  show(MuteButtonShadow, !IsMute());
}

void StartScreen::update() {
  // Must come before the restart block, which sets the flag again; the other way round, a tap in
  // that frame would undo it.
  if (tapped()) IsCklicked() = false;
  // Both marks are needed, so a stored "RS" of 2 alone does not skip the start screen. Both are
  // cleared below, which makes this run once per restart.
  if (engine::store().getInt("RS", 1) == 2 && IsRestarting()) {
    IsCklicked() = true;
    show(ButtonStart, false);
    BirdManager::IsPLaying() = true;
    shared().IsOne = true;
    show(Canvesn, false);
    show(logo, false);
    show(logo_Shine, false);
    engine::store().setInt("RS", 1);
    IsRestarting() = false;
    // BirdManager::Restart cleared IsTouching, so without this call a touch player would come back
    // in voice mode.
    if (BirdManager* b = bird.get()) b->VoiceControllCheck();
    show(SoundButton, true);  // the flight's sound switch, as after the start button
    show(StartScreenGame, false);
  }
}

void StartScreen::lateUpdate() {
  // The tap key presses the start button (after the frame's taps were read, as a click
  // arrives after the press that made it).
  const Object* start = ButtonStart.get();
  // The IsCklicked test stops the key from pressing the button again once the start has been
  // accepted.
  if (start && start->activeInHierarchy() && !IsCklicked() &&
      engine::input().actionDown(Action::Tap))
    GameStarting();
}

// --- BirdManager ---------------------------------------------------------------------------------

void BirdManager::awake() {
  // Entering from a hub (any load but the restart's) begins a fresh intro, so a flight that
  // ended in death, or was left, does not leave the game unplayable.
  if (!StartScreen::IsRestarting()) {
    GameStateManager::GameState() = SGameState::Intro;
    IsPLaying() = false;
    StartScreen::IsCklicked() = false;
    shared().IsOne = shared().IsTwo = false;
  }
  // After a restart both toggles go off here, and VoiceControllCheck later turns on the one
  // matching the stored mode. On other loads the voice toggle is switched on.
  if (engine::store().getInt("RE", 1) == 2) {
    if (engine::ui::Toggle* t = VoiceButton.get()) t->setIsOn(false);
    if (engine::ui::Toggle* t = TouchButton.get()) t->setIsOn(false);
    engine::store().setInt("RE", 1);
  } else if (engine::ui::Toggle* t = VoiceButton.get()) {
    t->setIsOn(true);
  }
  startRoutine(Arm());
  if (StartScreen::IsMute()) {
    show(MuteButton, false);
    show(MuteButtonShadow, false);
  }
  shell::Service::CallUIType();
}

bool BirdManager::tapThisFrame(bool* fromPointer) const {
  return tapped(fromPointer);
}

// Decides whether a touch-mode tap counts. While Playing or Dead each tap does; in Intro it also
// needs canStart and, for a pointer, a height inside the band.
bool BirdManager::TouchTapCounts() {
  bool fromPointer = false;
  if (!IsTouching() || !tapThisFrame(&fromPointer)) return false;
  if (GameStateManager::GameState() != SGameState::Intro) return true;
  if (!canStart) return false;
  // Spent even if the pointer then proves to be outside the band; a running Arm routine sets it
  // again.
  canStart = false;
  if (!fromPointer) return true;  // a key has no place on the screen
  const int h = engine::screen().height;
  const float y = engine::input().mousePosition().y;
  // With a height of 1000, y must lie above 250 and below 800, so presses near either edge do not
  // start the flight.
  return y > float(h / 4) && y < float(h - h / 5);
}

void BirdManager::lift() {
  if (engine::Rigidbody2D* body = rb.get()) {
    // The speed whose climb under gravity peaks at the ceiling, if that is less.
    const float g = -engine::physics2d::gravity().y * body->gravityScale();
    // A climb at speed v peaks at v * v / (2 * g). With v = 3 and g = 6 that is 0.75; if only 0.48
    // is left, v becomes sqrt(12 * 0.48) = 2.4. Above the ceiling room is negative and counts as
    // 0, giving no climb. The default infinite ceiling never limits v.
    const float room = ceiling - transform().position().y;
    float v = VelocityPerJump;
    if (g > 0 && room < v * v / (2 * g)) v = std::sqrt(2 * g * std::max(room, 0.0f));
    // Replaces the velocity instead of adding to it, so a fast fall does not weaken the lift. The
    // x speed can be 0 because update moves the bird forward through its transform.
    body->setVelocity({0, v});
  }
  lastLift_ = engine::time().time();
  ++lifts_;
}

void BirdManager::setScoreShown(bool on) {
  // Called every frame from update, so it touches the object only when the state changes.
  if (Object* s = Score.get(); s && s->activeSelf() != on) s->setActive(on);
}

void BirdManager::playClip(const engine::Clip& clip) {
  if (engine::AudioSource* source = audioSource.get(); source && clip) source->playOneShot(clip);
}

void BirdManager::update() {
  // Set anew each frame, so a value assigned elsewhere does not last. VoiceMeter::update compares
  // with its own literal 400; change both together.
  microphoneDetectionThreshold = 400;
  if (engine::input().actionDown(Action::SoundSwitch))
    if (StartScreen* s = startScreen.get()) s->Mute();
  // The icon is visible while sound is on, so being active while muted, or hidden while not, means
  // it is out of step and gets redrawn.
  if (Object* icon = MuteButton.get(); icon && icon->activeSelf() == StartScreen::IsMute()) {
    show(MuteButton, !StartScreen::IsMute());
    show(MuteButtonShadow, !StartScreen::IsMute());
  }

  const float dt = engine::time().deltaTime();
  engine::Rigidbody2D* body = rb.get();
  switch (GameStateManager::GameState()) {
    case SGameState::Intro: {
      setScoreShown(false);
      transform().translate({dt * XSpeed, 0, 0}, engine::Transform::Space::World);
      if (body) body->setGravityScale(0.5f);
      // TouchTapCounts stands first, so a tap uses up canStart even when IsCklicked is false.
      if (TouchTapCounts() && StartScreen::IsCklicked()) {
        lift();
        if (IsPLaying()) GameStateManager::GameState() = SGameState::Playing;
        show(IntroGUI, false);
        shared().Score = 0;
      }
      // Voice mode also needs a tap for the first lift, but without the canStart delay or the
      // screen band.
      if (!IsTouching() && StartScreen::IsCklicked() && tapThisFrame(nullptr)) {
        lift();
        if (IsPLaying()) {
          GameStateManager::GameState() = SGameState::Playing;
          show(IntroGUI, false);
          engine::store().setInt("RS", 1);
        }
        shared().Score = 0;
      }
      // Started on each intro frame, so canStart returns within about a second of being spent.
      startRoutine(Arm());
      break;
    }
    case SGameState::Playing:
      if (body) body->setGravityScale(0.6f);
      setScoreShown(true);
      transform().translate({dt * XSpeed, 0, 0}, engine::Transform::Space::World);
      if (TouchTapCounts()) {
        lift();
        playClip(FlyAudioClip);
        StartScreen::IsCklicked() = false;
      }
      // While the level stays above the threshold, each frame sets the climb speed again, so a
      // held sound gives a steady climb up to the ceiling.
      if (MicrophoneLevel::MicLoudness() > float(microphoneDetectionThreshold)) lift();
      break;
    case SGameState::Dead:
      // Repeated every frame, so a turn that a spawner's pending HandOver sets after the death is
      // cleared again.
      shared().IsOne = shared().IsTwo = false;
      setScoreShown(false);
      break;
  }
}

void BirdManager::fixedUpdate() {
  engine::Rigidbody2D* body = rb.get();
  if (!body) return;
  const float dt = engine::time().deltaTime();
  if (GameStateManager::GameState() == SGameState::Intro) {
    // Slows the fall during the intro. The force is scaled by mass, so bodies of any mass get the
    // same acceleration: 5500 * 0.02 = 110 for a dt of 0.02.
    if (body->velocity().y < -1) body->addForce({0, body->mass() * 5500 * dt});
    return;
  }
  // The angle moves by a fixed amount per physics step: at the default speeds 6 degrees up or 3
  // down, so swinging from -90 to 45 takes 23 steps and back 45. A speed of exactly 0 counts as
  // going down.
  if (body->velocity().y > 0) {
    flappyYAxisTravelState = FlappyYAxisTravelState::GoingUp;
    birdRotation.z += 6 * RotateUpSpeed;
  } else {
    flappyYAxisTravelState = FlappyYAxisTravelState::GoingDown;
    birdRotation.z += -3 * RotateDownSpeed;
  }
  birdRotation.z = engine::mathf::clamp(birdRotation.z, -90.0f, 45.0f);
  transform().setRotation(engine::Quat::euler({0, 0, birdRotation.z}));
}

void BirdManager::onTriggerEnter2D(const engine::Collision& c) {
  // Once the state is Dead, further contacts neither score nor kill again.
  if (GameStateManager::GameState() != SGameState::Playing) return;
  if (c.otherTag == "CandyDie") {
    FlappyDies();
    return;
  }
  if (c.otherTag != "CandyScore") return;
  Object* candy = c.other.get();
  if (!candy || candy->markedForDestroy()) return;  // two colliders of one candy
  ++CandyCounter;
  const engine::Vec3 at = candy->transform().position();
  engine::destroy(candy);
  ++shared().Score;
  shared().IsTakin = true;
  if (candyEffect.build) {
    latestEffect_ = engine::instantiate(candyEffect, at, engine::Quat::identity());
    startRoutine(DestroyLatestEffect());
  }
  // The first candy starts a one-second timer that zeroes the counter, so candies taken within
  // that second play Score1, Score2, Score3. A fourth still scores but is silent.
  switch (CandyCounter) {
    case 1:
      playClip(Score1);
      startRoutine(ResetCandyCounter());
      break;
    case 2:
      playClip(Score2);
      break;
    case 3:
      playClip(Score3);
      break;
    default:
      break;
  }
}

void BirdManager::onCollisionEnter2D(const engine::Collision& c) {
  if (GameStateManager::GameState() == SGameState::Playing && c.otherTag == "Floor") FlappyDies();
}

void BirdManager::FlappyDies() {
  // Set before anything else, as the contact handlers test this state to let a flight die only
  // once.
  GameStateManager::GameState() = SGameState::Dead;
  playClip(DeathAudioClip);
  if (engine::Animator* a = an.get()) a->setEnabled(false);
  startRoutine(Freeze());
  show(Dead, true);
  shell::Service::CallShowAds();
  // The count runs to 6, then subtracting the total returns it to 0.
  const int deaths = engine::store().addInt("DEATHCOUNT", 1);
  if (deaths > 5) {
    engine::store().addInt("DEATHCOUNT", -deaths);
    engine::log("Death Count reset");
  }
}

void BirdManager::RestartGame() {
  startRoutine(Restart());
}

void BirdManager::IsTouch() {
  engine::store().setInt("WhatMode", 2);
  IsTouching() = true;
  show(SoundText, false);
  show(ClickText, true);
}

void BirdManager::VoiceControll() {
  engine::store().setInt("WhatMode", 1);
  IsTouching() = false;
  show(SoundText, true);
  show(ClickText, false);
  shell::Service::Show_Need_Recording_Permission_Dialog();
}

// The setters without notify only move the switches; the mode itself is applied by the direct
// calls. A mode of 0, nothing chosen yet, changes nothing.
void BirdManager::VoiceControllCheck() {
  engine::ui::Toggle* voice = VoiceButton.get();
  engine::ui::Toggle* touch = TouchButton.get();
  const int mode = engine::store().getInt("WhatMode", 0);
  if (mode == 2) {
    if (touch) touch->setIsOnWithoutNotify(true);
    if (voice) voice->setIsOnWithoutNotify(false);
    IsTouch();
  } else if (mode == 1) {
    VoiceControll();
    if (voice) voice->setIsOnWithoutNotify(true);
    if (touch) touch->setIsOnWithoutNotify(false);
  }
}

engine::Routine BirdManager::Arm() {
  co_await engine::wait::seconds(1);
  canStart = true;
}

engine::Routine BirdManager::ResetCandyCounter() {
  co_await engine::wait::seconds(1);
  CandyCounter = 0;
}

engine::Routine BirdManager::DestroyLatestEffect() {
  co_await engine::wait::seconds(5);
  if (Object* effect = latestEffect_.get()) engine::destroy(effect);
}

engine::Routine BirdManager::Freeze() {
  // The body keeps moving for a second after death before it is pinned.
  co_await engine::wait::seconds(1);
  if (engine::Rigidbody2D* body = rb.get()) {
    body->setVelocity({0, 0});
    body->setAngularVelocity(0);
    body->setConstraints(engine::RigidbodyConstraints2D::FreezeAll);
  }
}

engine::Routine BirdManager::Restart() {
  if (engine::AudioSource* click = DieSoundButton.get()) click->play();
  co_await engine::wait::seconds(0.5f);
  // These flags outlive the load and must be set before it: BirdManager::awake in the new scene
  // sees IsRestarting and skips its own reset.
  GameStateManager::GameState() = SGameState::Intro;
  IsTouching() = false;
  IsPLaying() = false;
  StartScreen::IsRestarting() = true;
  engine::world().loadScene(engine::world().activeSceneName());
}

// --- VoiceMeter ----------------------------------------------------------------------------------

void VoiceMeter::update() {
  const bool listening =
      !BirdManager::IsTouching() && GameStateManager::GameState() != SGameState::Dead;
  // Comes before the early return, so the panel is also hidden when listening ends.
  if (Object* p = panel.get(); p && p->activeSelf() != listening) p->setActive(listening);
  if (!listening) return;
  if (engine::ui::Image* f = fill.get()) {
    const float level = MicrophoneLevel::MicLoudness();
    // With the default fullScale of 2000, the threshold of 400 fills a fifth of the bar, and
    // anything above 2000 shows as full.
    f->setFillAmount(engine::mathf::clamp(level / fullScale, 0.0f, 1.0f));
    f->setColor(level > 400 ? heard : quiet);
  }
}

}  // namespace bird
