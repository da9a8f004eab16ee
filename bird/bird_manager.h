// The bird and its flight: the start screen, the choice between voice and touch control, the
// microphone level that drives voice control, lifts, candies, death and restart.
//
// Sections: MicrophoneLevel - StartScreen - BirdManager - VoiceMeter.
#pragma once

#include <limits>

#include "bird/game_state.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace engine {
class Animator;
}

namespace bird {

// ---------------------------------------------------------------------------------------------
/// Records the first microphone into a 999 s looping clip at 44.1 kHz and publishes, once a
/// frame, the loudness: the largest squared sample of the 128 before the recording position,
/// x 100000 (shared().Loudness). Stops on focus loss and starts again when focus returns.
class MicrophoneLevel : public engine::Component {
 public:
  static constexpr int kWindow = 128;
  static constexpr float kScale = 100000;
  static float MicLoudness() { return shared().Loudness; }
  bool running() const { return running_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void update() override;
  void onApplicationFocus(bool focused) override;

 private:
  void startRecording();
  void stopRecording();
  engine::Clip clip_;
  bool running_ = false;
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

  /// Seconds the bird has been shown lifting: the last lift's game time (tests and the
  /// autoplayer read it).
  float lastLiftTime() const { return lastLift_; }
  int lifts() const { return lifts_; }

  void awake() override;
  void update() override;
  void fixedUpdate() override;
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
  void playClip(const engine::Clip& clip);

  engine::Ref<engine::Object> latestEffect_;
  float lastLift_ = -1;
  int lifts_ = 0;
};

// ---------------------------------------------------------------------------------------------
/// The voice meter while voice mode listens: a bar filled by the loudness, with the line the
/// loudness must pass to lift the bird.
class VoiceMeter : public engine::Component {
 public:
  engine::Ref<engine::Object> panel;    // shown while voice mode listens
  engine::Ref<engine::ui::Image> fill;  // filled horizontally
  float fullScale = 2000;               // the loudness shown as a full bar
  engine::Color quiet = engine::Color::hex(0x9fd8ff), heard = engine::Color::hex(0x3ddc84);
  void update() override;
};

}  // namespace bird
