// The hen of the chicken-and-egg toy. Every touch (but one on the back button) moves the hen
// there and lays an egg under her; half a second after the last touch she hops up, to the
// right and down again. Every few seconds she clucks and opens her beak. Two counters show
// the eggs laid so far and the eggs still waiting in the nest. Her shadow stays on the ground
// while she hops.
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/picture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

namespace chicken {

/// Sits on the hen: the hop moves its own object.
class Manager : public engine::Component {
 public:
  engine::Ref<engine::Object> Chicken;   // the hen, moved to each touch
  engine::Template Egg;                  // laid at each touch
  engine::Ref<engine::Object> EggGroup;  // parent of the laid eggs; its child count is shown
  std::vector<engine::Clip> audioGroup;  // [0] the cluck, [1] the laying sound
  engine::Ref<engine::AudioSource> audiosource;
  engine::Ref<engine::SpriteRenderer> mouth;  // the beak
  const engine::Picture* mouthOpen = nullptr;
  const engine::Picture* mouthOld = nullptr;  // taken from `mouth` on creation
  engine::Ref<engine::ui::Text> countEgg;     // eggs laid so far
  engine::Ref<engine::ui::Text> TimeCount;    // eggs now in EggGroup

  int count = 0;
  float cold = 0.5f;  // seconds after a touch before the hop
  float coldTime = 0;
  bool isDown = false;      // a touch waits for its hop
  bool isComplete = false;  // the hop runs
  bool IsSound = false;     // the cluck routine runs
  bool IsBackBtnDown = false;
  engine::Tween tweenerTop, tweenerRight, tweenerDown;

  // Tuning of the hop and the cluck.
  static constexpr float kHopSeconds = 0.3f;
  static constexpr float kHopUp = 1.0f;
  static constexpr float kHopRight = 1.2f;
  static constexpr float kCluckEverySeconds = 5.0f;
  static constexpr float kBeakOpenSeconds = 0.3f;
  static constexpr float kEggBelowHen = 0.3f;
  static constexpr float kEggDepth = 0.015f;  // behind the hen

  /// Asks the host for the hub layout, then opens the hub of the stored one.
  void OnBackBtnClick();
  void UpdateIsBackBtnDown() { IsBackBtnDown = true; }
  void UpdateIsBackBtnUP() { IsBackBtnDown = false; }

  void awake() override;
  void update() override;

 private:
  void Touched(engine::Vec3 worldPoint);
  void HopUp();
  void HopRight();
  void HopDown();
  engine::Routine Cluck();
};

/// On the back button: tells the hen while the button is held, so the press lays no egg.
class ChickenBack : public engine::Component,
                    public engine::ui::PointerDownHandler,
                    public engine::ui::PointerUpHandler {
 public:
  engine::Ref<Manager> ChickenMain;
  void onPointerDown(const engine::ui::PointerEvent& e) override;
  void onPointerUp(const engine::ui::PointerEvent& e) override;
};

/// On the hen's shadow: keeps it on the ground while she hops, smaller the higher she is.
class HopShadow : public engine::Component {
 public:
  engine::Ref<Manager> hen;
  float shrinkPerUnit = 0.35f;  // of its size, per unit of height
  void start() override;
  void lateUpdate() override;

 private:
  engine::Vec3 restLocal_, restScale_;
  float groundY_ = 0;
};

}  // namespace chicken
