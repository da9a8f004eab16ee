// The ball (YPlayerController) and the camera that follows it (CameraController). The ball
// bounces forward one path spacing per bounce without pause, is steered sideways by a drag (or
// the steering keys), and at the bottom of each bounce a short downward ray decides the
// landing: centre point, piece or void.
#pragma once

#include <vector>
#include "engine/core/object.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"

#include "engine/physics3d/physics3d.h"
#include "engine/render/mesh_renderer.h"
#include "zigzag/game_state.h"

namespace zigzag {

class CameraController : public engine::Component {
 public:
  float smoothTime = 0.2f;
  engine::Vec3 velocity;
  float originalZDistance = 0;
  /// The ball it follows.
  engine::Ref<engine::Object> ball;

  void MoveToCenter();

  void awake() override;
  void lateUpdate() override;

 private:
  engine::Routine MovingToCenter();
};

class YPlayerController : public engine::Component {
 public:
  struct Statics {
    Event<PlayerState> PlayerStateChanged;
  };
  static inline engine::Static<Statics> statics;
  static YPlayerController* Instance() { return engine::SceneInstance<YPlayerController>::get(); }

  // --- settings -------------------------------------------------------------------------
  float firstBouncingUpSpeed = 12;
  float firstBouncingDownSpeed = 17;
  float limitBouncingUp = 25;
  float limitBouncingDown = 30;
  float bouncingSpeedIncreaseFactor = 0.1f;
  float bouncingSpeedIncreaseDuration = 2;
  float limitTop = 0;
  float thresholdSpeed = 30;
  /// World units per second a held steering key moves the ball, whatever the frame rate.
  float keySteerSpeed = 9;
  engine::Ref<CameraController> camControl;
  engine::Template explosionTemplate;
  engine::Ref<engine::MeshFilter> meshFilter;
  engine::Ref<engine::MeshRenderer> meshRenderer;
  engine::Ref<engine::Rigidbody> body;
  engine::Ref<engine::SphereCollider> sphere;

  // --- run-time state -------------------------------------------------------------------
  float bouncingUpSpeed = 0, bouncingDownSpeed = 0;
  float firstX = 0;
  int centerPointCount = 0;
  float originalYPos = 0;

  zigzag::PlayerState PlayerState() const { return playerState_; }
  void SetPlayerState(zigzag::PlayerState s);

  void PlayerPrepare();
  void PlayerLiving();
  void PlayerDie() { SetPlayerState(zigzag::PlayerState::Die); }
  void CheckFallDown();
  /// Steers as a drag of `fingerDx` world units on one side of the lane would this frame.
  void SteerBy(float fingerDx);

  /// Half-bounce times at the current speeds.
  float UpTime() const;
  float DownTime() const;
  /// True from a fall or an obstacle hit until the next life.
  bool dying() const { return dying_; }

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void update() override;
  void onTriggerEnter(const engine::Collision& c) override;

 private:
  engine::Routine MoveForward();
  engine::Routine Bouncing();
  engine::Routine Rotating();
  engine::Routine IncreaseBouncingSpeed();
  engine::Routine ForcePlayerFallDown(float lastZPos);
  engine::Routine SetGamestate();
  bool living() const { return playerState_ == zigzag::PlayerState::Living; }
  float fingerWorldX(engine::Vec2 screen) const;

  zigzag::PlayerState playerState_ = zigzag::PlayerState::Die;
  int listener_ = 0;
  bool dying_ = false;
  bool dragging_ = false;
  bool pushDown_ = false;
};

/// A soft shadow on the piece under the ball, so the player reads where it will land: smaller
/// and fainter the higher the ball is, fading out over gaps and while the ball is hidden.
class BallShadow : public engine::Component {
 public:
  engine::Ref<YPlayerController> ball;
  /// Its discs; their own materials' alphas are scaled by the shadow's strength.
  std::vector<engine::Ref<engine::MeshRenderer>> discs;
  std::vector<float> discAlphas;
  float restHeight = 0.5f;    // the ball's middle above the surface at a landing
  float pieceTop = 0.3f;      // a piece's top above its middle
  float surfaceLift = 0.05f;  // over the piece's top and its centre disc
  float fadeRate = 14;        // strength per second towards shown or hidden

  void lateUpdate() override;

 private:
  float strength_ = 0;
};

}  // namespace zigzag
