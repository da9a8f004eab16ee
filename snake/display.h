// The snake scene's camera and its small display helpers: the skin refresh on start, a label
// that swings in colour and position, a cube split into six faces with a picture on one, the
// bursts and the play area.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/render/picture.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

namespace snake {

/// On "Main Camera" (orthographic): follows the head along z, pauses while the head pushes.
class CameraMove : public engine::Component {
 public:
  engine::Ref<engine::Object> _Ball;  // followed: the snake's head
  float _z = -2.5f;                   // kept behind the head along z
  bool _isStop = false;
  float _i = 2.8f;  // with _y: half the visible width is _i / _y
  float _y = 1;
  /// Seconds a step back (a new head behind the old one) takes to ease in; forward is at once.
  float backEaseSeconds = 0.12f;

  void lateUpdate() override;
};

/// Reapplies the chosen skin to the snake when it starts.
class CallTexture : public engine::Component {
 public:
  void start() override;

 private:
  engine::Ref<engine::Component> playerMovement_;
};

/// Beside a UI text: swings its colour from colorStart to colorEnd and its x from minimum to
/// maximum and back, once per `duration` each way.
class ColorC : public engine::Component {
 public:
  engine::Color colorStart{1, 0, 0, 1};
  engine::Color colorEnd{0, 1, 0, 1};
  float duration = 1;
  float minimum = -100;
  float maximum = 100;
  void update() override;
};

/// Gives the object's cube mesh six sub-meshes (one face each) and six material slots, the
/// third showing ItemTexture.
class BoxShaderDivided : public engine::Component {
 public:
  const engine::Picture* ItemTexture = nullptr;
  void start() override;
};

/// A flat burst on the ground: a few dots fly out from the object and shrink away.
class Burst : public engine::Component {
 public:
  const engine::Picture* picture = nullptr;
  engine::Color colour = engine::Color::white();
  int count = 10;
  float speed = 4;  // units per second, outwards
  float lifetime = 0.3f;
  float size = 0.16f;  // world size of a dot at the start
  void start() override;
  void update() override;

 private:
  struct Dot {
    engine::Ref<engine::Object> object;
    engine::Vec3 velocity;
  };
  std::vector<Dot> dots_;
  float age_ = 0;
};

class PlayerMovment;

/// The play area under the HUD: a press and a release there steer the snake.
class PlayArea : public engine::Component,
                 public engine::ui::PointerDownHandler,
                 public engine::ui::PointerUpHandler {
 public:
  void onPointerDown(const engine::ui::PointerEvent& e) override;
  void onPointerUp(const engine::ui::PointerEvent& e) override;
};

}  // namespace snake
