// Tweens: values animated over time with an ease, a delay, loops and callbacks.
//
//   Tween t = tween::localMoveY(wheel, 0.1f, 0.05f).setLoops(2, LoopType::Yoyo);
//   tween::fade(knife, getAlpha, setAlpha, 0, 2.0f).onComplete([k = Ref<Object>(knife)] {
//     destroy(k.get());
//   });
//   tween::kill(wheel);  // every tween of the wheel, where it stands
//
// Sections: options (Ease, LoopType, RotateMode) - the Tween handle - creating tweens - tweens
// by target.
//
// A tween belongs to its target object's world and is stepped once a frame after the frame
// steps (a per-world system, see the frame order in engine/core/world.h). Its start value is read
// when it starts (after its delay), so a tween made now and played later starts from where the
// target is then. A tween whose target (or guard component) is destroyed ends silently, with
// no callbacks. A Tween is a weak handle: once the tween has been killed or has completed and
// auto-killed itself, every call on it does nothing and every query reads as inactive.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/tween/curve.h"
#include "engine/tween/ease.h"

namespace engine {

/// What a tween does after each loop. Restart jumps back to the start; Yoyo plays the next
/// loop backwards (ping-pong); Incremental starts the next loop where the last one ended.
enum class LoopType { Restart, Yoyo, Incremental };

/// Shortest turns each Euler axis the short way (at most 180 degrees); Beyond360 takes the
/// angles literally, so 0 -> 720 spins twice.
enum class RotateMode { Shortest, Beyond360 };

class Tween {
 public:
  Tween() = default;

  // --- settings (chainable; each returns this handle) ----------------------------------------
  /// The default ease is OutQuad.
  Tween setEase(Ease e) const;
  /// `overshoot` shapes the back easings.
  Tween setEase(Ease e, float overshoot) const;
  /// A keyframed curve as the ease: sampled over its own key span, so keys from (0, 0) to
  /// (1, 1) map the elapsed fraction straight to the fraction done.
  Tween setEase(const Curve& curve) const;
  /// Seconds before the first start (and again on restart with its delay).
  Tween setDelay(float seconds) const;
  /// Plays `count` times in all (-1 = forever).
  Tween setLoops(int count, LoopType type = LoopType::Restart) const;
  /// The end value is added to the start value instead of replacing it.
  Tween setRelative(bool relative = true) const;
  /// Plays from the given end value back to the current one; the target jumps there at once.
  Tween from() const;
  /// With false the tween stays after completing (paused at its end), so it can be replayed
  /// backwards or restarted; kill it when done. Default true.
  Tween setAutoKill(bool autoKill) const;
  /// Steps with real (unscaled) frame time, so it runs while the time scale is 0.
  Tween setUnscaledTime(bool unscaled = true) const;

  // --- callbacks (one of each kind; setting again replaces it) --------------------------------
  Tween onStart(std::function<void()> f) const;         // once, when the delay ends
  Tween onUpdate(std::function<void()> f) const;        // after every step that moved it
  Tween onStepComplete(std::function<void()> f) const;  // at the end of each loop
  Tween onComplete(std::function<void()> f) const;      // when the last loop ends, going forward
  Tween onRewind(std::function<void()> f) const;        // when playing backwards reaches the start
  Tween onKill(std::function<void()> f) const;          // when killed (not when the target died)

  // --- control ---------------------------------------------------------------------------
  void play() const;  // resumes in its current direction
  /// Returns the handle, so a tween can be made paused: `t = tween::scale(...).pause();`.
  Tween pause() const;
  void playForward() const;
  void playBackwards() const;
  /// Back to the start and playing forward.
  void restart(bool includeDelay = true) const;
  /// Back to the start and paused.
  void rewind() const;
  /// Jumps to `seconds` (loops included, delay excluded); no callbacks run.
  void gotoTime(float seconds, bool andPlay = false) const;
  /// Jumps to the end and completes (callbacks included). Infinite loops: does nothing.
  void complete() const;
  /// Ends it where it stands, or at its end value with its completion callbacks.
  void kill(bool complete = false) const;

  // --- state -----------------------------------------------------------------------------
  /// True while the tween exists (playing, paused or kept after completion).
  bool isActive() const;
  explicit operator bool() const { return isActive(); }
  bool isPlaying() const;
  bool isComplete() const;
  bool isBackwards() const;
  /// Seconds played, loops included, delay excluded.
  float elapsed() const;
  /// One loop's length in seconds.
  float duration() const;
  int completedLoops() const;
  bool operator==(const Tween&) const = default;

  // Internal: the system makes handles.
  Tween(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
  uint32_t index() const { return index_; }
  uint32_t generation() const { return generation_; }

 private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;  // 0 never names a tween
};

namespace tween {

// --- transforms: world and local position (all axes or one), Euler rotation, scale ----------
Tween move(Ref<Object> target, Vec3 to, float duration);
Tween moveX(Ref<Object> target, float to, float duration);
Tween moveY(Ref<Object> target, float to, float duration);
Tween moveZ(Ref<Object> target, float to, float duration);
Tween localMove(Ref<Object> target, Vec3 to, float duration);
Tween localMoveX(Ref<Object> target, float to, float duration);
Tween localMoveY(Ref<Object> target, float to, float duration);
Tween localMoveZ(Ref<Object> target, float to, float duration);
/// Euler angles in degrees.
Tween rotate(Ref<Object> target, Vec3 toEuler, float duration,
             RotateMode mode = RotateMode::Shortest);
Tween localRotate(Ref<Object> target, Vec3 toEuler, float duration,
                  RotateMode mode = RotateMode::Shortest);
/// Local scale.
Tween scale(Ref<Object> target, Vec3 to, float duration);
Tween scale(Ref<Object> target, float uniform, float duration);
Tween scaleX(Ref<Object> target, float to, float duration);
Tween scaleY(Ref<Object> target, float to, float duration);
Tween scaleZ(Ref<Object> target, float to, float duration);

// --- any value through a getter and a setter ------------------------------------------------
// `target` is whose tween it is (killed with it, ended when it is destroyed; may be null for a
// tween of no object). `guard`, when given, is the component the getter and setter reach into:
// the tween ends when it is destroyed too, so the callbacks never touch a dead component.
Tween value(Ref<Object> target, std::function<float()> get, std::function<void(float)> set,
            float to, float duration, Ref<Component> guard = {});
Tween vec3(Ref<Object> target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
           float duration, Ref<Component> guard = {});
Tween color(Ref<Object> target, std::function<Color()> get, std::function<void(Color)> set,
            Color to, float duration, Ref<Component> guard = {});
/// An alpha (a float) by name, for sprites, images, texts and group faders.
Tween fade(Ref<Object> target, std::function<float()> getAlpha, std::function<void(float)> setAlpha,
           float to, float duration, Ref<Component> guard = {});

// --- by target (the object's world) ---------------------------------------------------------
/// Kills every tween of `target`, where it stands or completed; returns how many.
int kill(Ref<Object> target, bool complete = false);
/// Every tween of the current world.
int killAll(bool complete = false);
int pause(Ref<Object> target);
int play(Ref<Object> target);
bool isTweening(Ref<Object> target);
/// Tweens alive in the current world (playing, paused or kept).
int activeCount();

}  // namespace tween
}  // namespace engine
