// Panel entrance effects: a panel (GUICanvas) starts every animated piece (GUIElement) when it
// is shown; a piece runs its chain of effects, the common one a grow-in that overshoots and
// settles (Enlarge); Pulsate breathes; FadeText fades a text in and out forever; the like
// button's caption pulses until the player has visited the game's page.
//
// Effects run on real time: the pause and tutorial panels open with the game stopped.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace gunman {

class GUIEffect : public engine::Component {
 public:
  engine::Ref<GUIEffect> startAfterThisEffect;
  float secondsToWaitToStart = 0;

  engine::ui::RectTransform* rect() const { return rect_.get(); }
  void setRect(engine::ui::RectTransform* r) { rect_ = r; }
  bool isExecuting() const { return isExecuting_; }
  void setIsExecuting(bool v) { isExecuting_ = v; }
  bool isFinished() const { return isFinished_; }
  void setIsFinished(bool v) { isFinished_ = v; }

  void Initialize() { rect_ = getRect(); }
  virtual void EffectUpdate() {}
  virtual engine::Routine startEffect();
  virtual void reset() {}
  virtual engine::Routine effect();
  virtual engine::ui::RectTransform* getRect() const;

  void update() override;
  void onDisable() override;

 private:
  engine::Ref<engine::ui::RectTransform> rect_;
  bool isExecuting_ = false;
  bool isFinished_ = false;
};

/// Grows the piece from nothing past its size by `maxDilatationOffset`, then back to it.
class Enlarge : public GUIEffect {
 public:
  engine::Vec3 finalSize{1, 1, 1};
  float enlargmentVelocity = 8;
  float maxDilatationOffset = 0.15f;
  bool reachedMaxDilatation = false;

  engine::Routine startEffect() override;
  void EffectUpdate() override;
  void awake() override;
  void onEnable() override;

 private:
  // The size is taken once, before anything zeroes it: a panel shown for the first time may
  // start its pieces' effects before the pieces themselves have woken.
  void captureFinalSize();
  bool captured_ = false;
};

/// Breathes between the piece's size and its size plus `maxDilatationOffset`.
class Pulsate : public GUIEffect {
 public:
  engine::Vec3 finalSize{1, 1, 1};
  engine::Vec2 originalSize{1, 1};
  float enlargmentVelocity = 0.5f;
  float maxDilatationOffset = 0.08f;
  bool reachedMaxDilatation = false;

  engine::Routine startEffect() override;
  void EffectUpdate() override;
  void awake() override;
};

class GUIElement : public engine::Component {
 public:
  float secondsToWaitToStart = 0;
  std::vector<engine::Ref<GUIEffect>> spawnEffects;
  std::vector<engine::Ref<GUIEffect>> disappearEffects;
  bool spawnStarted = false;
  float originalAlpha = 1;
  engine::Ref<engine::ui::Graphic> canvasRenderer;

  engine::Routine spawn();
  void awake() override;
  void onDisable() override;
};

class GUICanvas : public engine::Component {
 public:
  std::vector<engine::Ref<GUIElement>> guiElements;
  bool isDeactivating = false;
  float secondsToWaitBeforeDeactivating = 0;
  float elapsedSecondsSinceDeactivating = 0;

  void activateCanvas();
  void deactivateCanvasButtons();
  void activateCanvasButtons();
  void awake() override;
  void onEnable() override;

 private:
  void setButtons(bool interactable);
};

class FadeText : public engine::Component {
 public:
  float effectTime = 1;
  void onEnable() override;

 private:
  engine::Routine fade();
};

class LikePage;

/// Hidden once the page was visited, and wherever there is no page to visit.
class LikeUsButton : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> descriptionText;
  engine::Ref<LikePage> page;
  float animationVelocity = 0.4f;
  engine::Vec3 initialScale{0, 0, 0};
  void onEnable() override;
  void update() override;

 private:
  engine::Routine pulse();
};

/// The like button's page: opened once, then remembered as visited. Without a link there is
/// nothing to visit and nothing is remembered.
class LikePage : public engine::Component {
 public:
  std::string pageUrl;
  void Visit();

 private:
  engine::Routine visit();
};

}  // namespace gunman
