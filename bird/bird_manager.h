// The bird and its flight: the start screen, the choice between voice and touch control, the
// microphone level that drives voice control, lifts, candies, death and restart.
//
// Sections: MicrophoneLevel - StartScreen - BirdManager - VoiceMeter.
#pragma once

#include <algorithm>
#include <limits>

#include "bird/game_state.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Animator;
}

namespace bird {

// ---------------------------------------------------------------------------------------------
/// Records the first microphone into a 999 s looping clip at 44.1 kHz and publishes, once a
/// frame, the loudness (shared().Loudness): the largest squared sample x 100000 over every
/// sample captured since the previous frame, after the room's rumble (sound below about
/// 350 Hz: fans, traffic, handling) is taken out, so a voice is heard in every syllable and a
/// noisy room much less. It also measures the room: the loudest frame while `roomScreen`
/// (the start screen) shows, which raises the flight threshold (Threshold). Stops on focus loss
/// and starts again when focus returns.
class MicrophoneLevel : public engine::Component {
 public:
  static constexpr float kScale = 100000;
  /// Samples of the running mean taken out of each sample (1.45 ms).
  static constexpr int kRumbleWindow = 64;
  /// The most samples one frame reads (0.5 s); older ones are skipped after a long stall.
  static constexpr int kMaxRead = 22050;
  /// The room's level is multiplied by this to give the threshold in flight.
  static constexpr float kRoomMargin = 1.6f;

  engine::Ref<engine::Object> roomScreen;  // the room is measured while it shows

  static float MicLoudness() { return shared().Loudness; }
  /// The loudest frame of the room measured (0 before any, and without a microphone).
  static float RoomLevel() { return shared().RoomLevel; }
  static float RoomSeconds() { return shared().RoomSeconds; }
  /// The loudness a sound must pass to lift the bird: `floor`, or the room's level with its
  /// margin when that is higher.
  static float Threshold(float floor) { return std::max(floor, kRoomMargin * RoomLevel()); }
  /// Forgets the room (a new visit measures it again).
  static void ForgetRoom() { shared().RoomLevel = shared().RoomSeconds = 0; }
  bool running() const { return running_; }
  /// True while a microphone records (false without a device or without permission).
  bool hearing() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void update() override;
  void onApplicationFocus(bool focused) override;

 private:
  void startRecording();
  void stopRecording();
  /// The next sample with the rumble taken out.
  float withoutRumble(float sample);
  engine::Clip clip_;
  bool running_ = false;
  int readPosition_ = 0;  // the clip frame the next read starts at
  float recent_[kRumbleWindow] = {};
  int recentAt_ = 0;
  double recentSum_ = 0;
};

// ---------------------------------------------------------------------------------------------
class BirdManager;

/// Lives on the start screen object, so its frame step stops once that is hidden.
class StartScreen : public engine::Component {
 public:
  static bool& IsCklicked() { return shared().IsCklicked; }
  static bool& IsMute() { return shared().IsMute; }
  static bool& IsRestarting() { return shared().IsRestarting; }

  engine::Ref<engine::Object> StartScreenGame, ButtonStart, logo, logo_Shine, Canvesn;
  engine::Ref<engine::Object> MuteButton, MuteButtonShadow, SoundButton;
  engine::Ref<BirdManager> bird;

  /// The start button.
  void GameStarting();
  /// The restart button (with BirdManager::RestartGame on the same button).
  void GameRestart();
  /// The mute button and the sound key: everything silent, or sound again.
  void Mute();

  void awake() override;
  void update() override;
  void lateUpdate() override;
  void onDestroy() override;
};

// ---------------------------------------------------------------------------------------------
/// The bird: forward flight, gravity, lifts by tap or by voice, candies, death and restart.
class BirdManager : public engine::Component {
 public:
  enum class FlappyYAxisTravelState { GoingUp = 0, GoingDown = 1 };

  static bool& IsTouching() { return shared().IsTouching; }
  static bool& IsPLaying() { return shared().IsPLaying; }

  // Timings, in seconds of game time.
  static constexpr float kArmSeconds = 1;         // taps count from this far into the intro
  static constexpr float kCandyRunSeconds = 1;    // candies this close count up the sounds
  static constexpr float kEffectSeconds = 5;      // a pick-up effect's life
  static constexpr float kFreezeSeconds = 1;      // a dead bird falls this long, then is frozen
  static constexpr float kRestartSeconds = 0.5f;  // the restart's click before the reload

  // Tuning.
  float VelocityPerJump = 3;
  float XSpeed = 1;
  float RotateUpSpeed = 1;
  float RotateDownSpeed = 1;
  int microphoneDetectionThreshold = 400;
  /// The highest the bird's centre is lifted to (world height; the camera does not move up or
  /// down): near it a lift gives only the speed that peaks there.
  float ceiling = std::numeric_limits<float>::infinity();

  // State.
  bool canStart = false;
  int CandyCounter = 0;
  engine::Vec3 birdRotation;  // z: the nose angle in degrees
  FlappyYAxisTravelState flappyYAxisTravelState = FlappyYAxisTravelState::GoingDown;

  // Scene references.
  engine::Ref<engine::Rigidbody2D> rb;
  engine::Ref<engine::Animator> an;
  engine::Ref<engine::Object> IntroGUI, Score, Dead, SoundText, ClickText;
  engine::Ref<engine::ui::Toggle> VoiceButton, TouchButton;
  engine::Ref<engine::Object> MuteButton, MuteButtonShadow;
  engine::Ref<engine::AudioSource> DieSoundButton;
  engine::Ref<engine::AudioSource> audioSource;  // plays the bird's own clips
  engine::Ref<StartScreen> startScreen;
  engine::Ref<MicrophoneLevel> microphone;
  engine::Ref<engine::Object> NoMicNotice;  // says voice control has no microphone
  /// Seconds the no-microphone notice shows.
  float noticeSeconds = 4;
  engine::Template candyEffect;
  engine::Clip FlyAudioClip, DeathAudioClip, Score1, Score2, Score3;

  /// The restart button: the click sound, 0.5 s, then the scene again.
  void RestartGame();
  /// The mode toggles.
  void IsTouch();
  void VoiceControll();
  /// Restores the control mode stored in "WhatMode" (after a restart).
  void VoiceControllCheck();
  void FlappyDies();
  /// No microphone to be had: says so and plays in touch mode.
  void FallBackToTouch();

  /// Seconds the bird has been shown lifting: the last lift's game time (tests and the
  /// autoplayer read it).
  float lastLiftTime() const { return lastLift_; }
  int lifts() const { return lifts_; }

  void awake() override;
  void update() override;
  void fixedUpdate() override;
  void onDestroy() override;
  void onTriggerEnter2D(const engine::Collision& c) override;
  void onCollisionEnter2D(const engine::Collision& c) override;

 private:
  bool tapThisFrame(bool* fromPointer) const;
  bool TouchTapCounts();
  void lift();
  void setScoreShown(bool on);
  engine::Routine Arm();
  engine::Routine ResetCandyCounter();
  engine::Routine DestroyLatestEffect();
  engine::Routine Freeze();
  engine::Routine Restart();
  engine::Routine HideNotice();
  void selectMode(bool touch);
  void playClip(const engine::Clip& clip);

  engine::Ref<engine::Object> latestEffect_;
  engine::RoutineHandle hideNotice_;
  float lastLift_ = -1;
  int lifts_ = 0;
  bool reloading_ = false;  // the restart's own scene load is under way
};

// ---------------------------------------------------------------------------------------------
/// The voice meter while voice mode listens: a bar filled by the loudness, with the line the
/// loudness must pass to lift the bird.
class VoiceMeter : public engine::Component {
 public:
  engine::Ref<engine::Object> panel;            // shown while voice mode listens
  engine::Ref<engine::ui::Image> fill;          // filled horizontally
  engine::Ref<engine::ui::RectTransform> line;  // the threshold's mark on the bar
  float barLeft = 110, barWidth = 500;          // the bar's place (reference pixels)
  /// The loudness shown as a full bar: this, or twice the threshold when that is more.
  float fullScale = 2000;
  engine::Color quiet = engine::Color::hex(0x9fd8ff), heard = engine::Color::hex(0x3ddc84);
  void update() override;
};

}  // namespace bird
