// The bird, the start screen, the microphone level and the voice meter.
#include "bird/bird_manager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bird/stored_values.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/host/host.h"
#include "engine/math/mathf.h"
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
  readPosition_ = 0;
  std::fill(std::begin(recent_), std::end(recent_), 0.0f);
  recentAt_ = 0;
  recentSum_ = 0;
}

// Zeroes the loudness as well, since a last loud value would otherwise stay in the shared state
// and keep lifting the bird while nothing records.
void MicrophoneLevel::stopRecording() {
  engine::Microphone::end(firstMicrophone());
  clip_ = nullptr;
  running_ = false;
  shared().Loudness = 0;
}

bool MicrophoneLevel::hearing() const {
  return running_ && clip_ && engine::Microphone::isRecording("");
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

float MicrophoneLevel::withoutRumble(float sample) {
  // The sample half a window back, less the mean of the window around it (its low tones).
  recentSum_ += double(sample) - double(recent_[recentAt_]);
  recent_[recentAt_] = sample;
  recentAt_ = (recentAt_ + 1) % kRumbleWindow;
  const float centre = recent_[(recentAt_ + kRumbleWindow / 2 - 1) % kRumbleWindow];
  return float(double(centre) - recentSum_ / kRumbleWindow);
}

void MicrophoneLevel::update() {
  if (!hearing()) {
    shared().Loudness = 0;
    return;
  }
  const int length = clip_->samples();
  const int position = engine::Microphone::getPosition("");
  int count = (position - readPosition_ + length) % length;
  if (count > kMaxRead) {
    readPosition_ = (position - kMaxRead + length) % length;
    count = kMaxRead;
  }
  // A frame in which nothing new arrived (a device delivering in bursts) keeps its reading.
  if (count > 0) {
    float peak = 0;
    float chunk[1024];
    while (count > 0) {
      const int n = std::min(count, int(std::size(chunk)));
      if (!clip_->getData(chunk, n, readPosition_)) break;
      for (int i = 0; i < n; ++i) {
        const float s = withoutRumble(chunk[i]);
        peak = std::max(peak, s * s);
      }
      readPosition_ = (readPosition_ + n) % length;
      count -= n;
    }
    shared().Loudness = peak * kScale;
  }
  // The room, while the start screen shows.
  if (const Object* screen = roomScreen.get(); screen && screen->activeInHierarchy()) {
    shared().RoomLevel = std::max(shared().RoomLevel, shared().Loudness);
    shared().RoomSeconds += engine::time().unscaledDeltaTime();
  }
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

void StartScreen::GameRestart() {
  stored::restartStart.set(true);
  stored::restartEnter.set(true);
  IsRestarting() = true;
}

void StartScreen::Mute() {
  IsMute() = !IsMute();
  engine::AudioListener::setVolume(IsMute() ? 0.0f : 1.0f);
  show(MuteButton, !IsMute());
  show(MuteButtonShadow, !IsMute());
}

void StartScreen::update() {
  if (tapped()) IsCklicked() = false;
  if (stored::restartStart.get() && IsRestarting()) {
    IsCklicked() = true;
    show(ButtonStart, false);
    BirdManager::IsPLaying() = true;
    shared().IsOne = true;
    show(Canvesn, false);
    show(logo, false);
    show(logo_Shine, false);
    stored::restartStart.set(false);
    IsRestarting() = false;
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
  const bool restarting = StartScreen::IsRestarting();
  // Entering from a hub (any load but the restart's) begins a fresh intro, so a flight that
  // ended in death, or was left, does not leave the game unplayable; the room is measured again.
  if (!restarting) {
    GameStateManager::GameState() = SGameState::Intro;
    IsPLaying() = false;
    StartScreen::IsCklicked() = false;
    shared().IsOne = shared().IsTwo = false;
    MicrophoneLevel::ForgetRoom();
  }
  if (stored::restartEnter.get()) {
    stored::restartEnter.set(false);
    // Both off only for the restart, which restores the stored mode in its first frame; a "2"
    // left by a close during the restart's wait is no restart.
    if (!restarting) {
      stored::restartStart.set(false);
    } else {
      if (engine::ui::Toggle* t = VoiceButton.get()) t->setIsOnWithoutNotify(false);
      if (engine::ui::Toggle* t = TouchButton.get()) t->setIsOnWithoutNotify(false);
    }
  }
  if (!restarting)
    if (engine::ui::Toggle* t = VoiceButton.get()) t->setIsOn(true);
  startRoutine(Arm());
  if (StartScreen::IsMute()) {
    show(MuteButton, false);
    show(MuteButtonShadow, false);
  }
  shell::Service::CallUIType();
}

void BirdManager::onDestroy() {
  if (reloading_) return;
  // Leaving the game: a restart still waiting is called off (the next visit starts at the start
  // screen), and the next visit asks for the microphone again.
  if (StartScreen::IsRestarting()) {
    StartScreen::IsRestarting() = false;
    if (stored::restartStart.get()) stored::restartStart.set(false);
    if (stored::restartEnter.get()) stored::restartEnter.set(false);
  }
  shell::Service::ForgetRecordingAsked();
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
  microphoneDetectionThreshold = 400;
  // Voice mode without a microphone (none, or refused) would leave the bird unliftable; judged
  // only while no host screen (the permission question) covers the game.
  // Not in a restart's first frame either: the start screen then restores the stored mode.
  if (!IsTouching() && !StartScreen::IsRestarting() && !engine::host::current().covering()) {
    const MicrophoneLevel* mic = microphone.get();
    if (!mic || !mic->hearing()) FallBackToTouch();
  }
  if (engine::input().actionDown(Action::SoundSwitch))
    if (StartScreen* s = startScreen.get()) s->Mute();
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
      if (TouchTapCounts() && StartScreen::IsCklicked()) {
        lift();
        if (IsPLaying()) GameStateManager::GameState() = SGameState::Playing;
        show(IntroGUI, false);
        shared().Score = 0;
      }
      if (!IsTouching() && StartScreen::IsCklicked() && tapThisFrame(nullptr)) {
        lift();
        if (IsPLaying()) {
          GameStateManager::GameState() = SGameState::Playing;
          show(IntroGUI, false);
          stored::restartStart.set(false);
        }
        shared().Score = 0;
      }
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
      if (MicrophoneLevel::MicLoudness() >
          MicrophoneLevel::Threshold(float(microphoneDetectionThreshold)))
        lift();
      break;
    case SGameState::Dead:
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
  GameStateManager::GameState() = SGameState::Dead;
  playClip(DeathAudioClip);
  if (engine::Animator* a = an.get()) a->setEnabled(false);
  startRoutine(Freeze());
  show(Dead, true);
  shell::Service::CallShowAds();
  const int deaths = stored::deathCount.add(1);
  if (deaths > 5) {
    stored::deathCount.add(-deaths);
    engine::log("Death Count reset");
  }
}

void BirdManager::RestartGame() {
  startRoutine(Restart());
}

void BirdManager::IsTouch() {
  stored::whatMode.set(2);
  IsTouching() = true;
  show(SoundText, false);
  show(ClickText, true);
}

void BirdManager::VoiceControll() {
  stored::whatMode.set(1);
  IsTouching() = false;
  show(SoundText, true);
  show(ClickText, false);
  // Once a visit: the hub asks on the way in, and a restart is the same visit.
  if (!shell::Service::RecordingAsked()) shell::Service::Show_Need_Recording_Permission_Dialog();
}

void BirdManager::selectMode(bool touch) {
  engine::ui::Toggle* voiceToggle = VoiceButton.get();
  engine::ui::Toggle* touchToggle = TouchButton.get();
  if (touch) {
    if (touchToggle) touchToggle->setIsOnWithoutNotify(true);
    if (voiceToggle) voiceToggle->setIsOnWithoutNotify(false);
    IsTouch();
  } else {
    VoiceControll();
    if (voiceToggle) voiceToggle->setIsOnWithoutNotify(true);
    if (touchToggle) touchToggle->setIsOnWithoutNotify(false);
  }
}

void BirdManager::VoiceControllCheck() {
  // Any other stored value selects voice, the mode of a first visit: one mode always shows.
  selectMode(stored::whatMode.get() == 2);
}

void BirdManager::FallBackToTouch() {
  selectMode(true);
  show(NoMicNotice, true);
  stopRoutine(hideNotice_);
  hideNotice_ = startRoutine(HideNotice());
  engine::log("Bird: no microphone to be had; touch mode");
}

engine::Routine BirdManager::HideNotice() {
  co_await engine::wait::seconds(noticeSeconds);
  show(NoMicNotice, false);
}

engine::Routine BirdManager::Arm() {
  // Taps count from a second into the intro; one a frame may use canStart up (a tap outside
  // the band), so it is set again at every frame's end.
  co_await engine::wait::seconds(kArmSeconds);
  while (GameStateManager::GameState() == SGameState::Intro) {
    canStart = true;
    co_await engine::wait::nextFrame();
  }
}

engine::Routine BirdManager::ResetCandyCounter() {
  co_await engine::wait::seconds(kCandyRunSeconds);
  CandyCounter = 0;
}

engine::Routine BirdManager::DestroyLatestEffect() {
  co_await engine::wait::seconds(kEffectSeconds);
  if (Object* effect = latestEffect_.get()) engine::destroy(effect);
}

engine::Routine BirdManager::Freeze() {
  co_await engine::wait::seconds(kFreezeSeconds);
  if (engine::Rigidbody2D* body = rb.get()) {
    body->setVelocity({0, 0});
    body->setAngularVelocity(0);
    body->setConstraints(engine::RigidbodyConstraints2D::FreezeAll);
  }
}

engine::Routine BirdManager::Restart() {
  if (engine::AudioSource* click = DieSoundButton.get()) click->play();
  co_await engine::wait::seconds(kRestartSeconds);
  GameStateManager::GameState() = SGameState::Intro;
  IsTouching() = false;
  IsPLaying() = false;
  StartScreen::IsRestarting() = true;
  reloading_ = true;
  engine::world().loadScene(engine::world().activeSceneName());
}

// --- VoiceMeter ----------------------------------------------------------------------------------

void VoiceMeter::update() {
  const bool listening =
      !BirdManager::IsTouching() && GameStateManager::GameState() != SGameState::Dead;
  if (Object* p = panel.get(); p && p->activeSelf() != listening) p->setActive(listening);
  if (!listening) return;
  const float level = MicrophoneLevel::MicLoudness();
  const float threshold = MicrophoneLevel::Threshold(400);
  const float full = std::max(fullScale, 2 * threshold);
  if (engine::ui::Image* f = fill.get()) {
    f->setFillAmount(engine::mathf::clamp(level / full, 0.0f, 1.0f));
    f->setColor(level > threshold ? heard : quiet);
  }
  if (engine::ui::RectTransform* mark = line.get()) {
    const engine::Vec2 at = mark->anchoredPosition();
    mark->setAnchoredPosition(
        {barLeft + barWidth * threshold / full - mark->sizeDelta().x / 2, at.y});
  }
}

}  // namespace bird
