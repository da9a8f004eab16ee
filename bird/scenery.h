// The scenery around the flight: the two leapfrogging backdrop panels, the recycled cloud
// layers, the looping floor strip, the random backdrop, the camera that follows the bird, the
// eye that looks at the bird and the intro music.
#pragma once

#include <vector>

#include "bird/game_state.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace bird {

/// Two panels take turns jumping ahead of (or back behind) the camera.
class BackGroundMove : public engine::Component {
 public:
  engine::Ref<engine::Object> BackGround1, BackGround2;
  bool Which = true;
  float CurrentNumber = 0;                   // the camera x at which the next move happens
  float CurrentNumber2 = 0;                  // the distance between moves
  float XNumber = 0;                         // how far a panel jumps
  engine::Ref<engine::Object> cameraObject;  // the camera whose x is followed (main if none)
  void update() override;
};

/// Cloud layers, children in order, recycled from one end to the other as the camera moves.
class ScrollinGlouds : public engine::Component {
 public:
  float BackGroundSize = 0;
  float viewzone = 10;
  std::vector<engine::Ref<engine::Object>> layers;
  int leftIndex = 0, rightIndex = 0;
  engine::Ref<engine::Object> cameraObject;
  void awake() override;
  void update() override;
};

/// The floor strip: 1 unit per second to the left, back to 0 past -3.9 (a seamless pattern).
class FloorMoveScript : public engine::Component {
 public:
  void update() override;
};

/// Places one of its backdrops, chosen at random, under itself at the backdrop's own place.
class RandomBackgroundScript : public engine::Component {
 public:
  std::vector<engine::Template> Backgrounds;
  void awake() override;
};

/// Keeps the camera half a unit ahead of the bird, at height 0.
class CameraFollow : public engine::Component {
 public:
  engine::Ref<engine::Object> Player;
  void awake() override;
  void lateUpdate() override;

 private:
  float z_ = 0;
};

/// A pupil that looks towards the bird: moved from its resting place by the bird's offset
/// from `reference`, x factor, at most `limit`.
class Eye : public engine::Component {
 public:
  engine::Ref<engine::Object> reference;
  engine::Ref<engine::Object> bird;  // found by its tag "Flappy" when not set
  float factor = 0.1f;
  float limit = 0.5f;
  void awake() override;
  void update() override;

 private:
  engine::Vec3 centre_;
};

/// The intro music: plays in the intro, stops in flight.
class PlayMusicOrNot : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> music;
  bool musicOn = true;
  void awake() override;
  void update() override;
};

}  // namespace bird
