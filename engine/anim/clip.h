// Animation clips: property curves over time, built in code by scene builders and sampled
// onto an object tree by the Animation and Animator components.
//
//   auto shake = std::make_shared<AnimationClip>("Shake");
//   shake->addCurve("", ClipProperty::LocalPositionX, Curve{{0, 0}, {0.05f, 0.2f}, {0.1f, 0}});
//   shake->addFloat("Panel", [](Object& o, float a) { /* set a group fader's alpha */ },
//                   Curve::linear(0, 0, 0.25f, 1));
//
// Paths name a child below the animated object ("A/B"; "" is the object itself). A path that
// names nothing is skipped (one log line the first time).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/tween/curve.h"

namespace engine {

/// What a clip does at its end: stop (Once), hold the last pose and keep playing
/// (ClampForever), start over (Loop) or run back and forth (PingPong).
enum class WrapMode { Once, ClampForever, Loop, PingPong };

enum class ClipProperty {
  LocalPositionX,
  LocalPositionY,
  LocalPositionZ,
  LocalScaleX,
  LocalScaleY,
  LocalScaleZ,
  LocalEulerX,  // degrees
  LocalEulerY,
  LocalEulerZ,
  Active,  // the object is active while the curve is above 0.5
};

class AnimationClip {
 public:
  explicit AnimationClip(std::string name, WrapMode wrap = WrapMode::Once)
      : name_(std::move(name)), wrapMode_(wrap) {}

  const std::string& name() const { return name_; }
  WrapMode wrapMode() const { return wrapMode_; }
  void setWrapMode(WrapMode m) { wrapMode_ = m; }
  /// Seconds: the set length, else the last key time of all curves.
  float length() const;
  void setLength(float seconds) { length_ = seconds; }

  void addCurve(std::string path, ClipProperty property, Curve curve);
  /// Any float (an alpha, a fill amount) through a setter given the path's object.
  void addFloat(std::string path, std::function<void(Object&, float)> set, Curve curve);
  /// A colour from four channel curves through a setter.
  void addColor(std::string path, std::function<void(Object&, Color)> set, Curve r, Curve g,
                Curve b, Curve a);

  /// Applies every curve at `seconds` (clip time, already wrapped) to the tree under `root`.
  void sample(Object& root, float seconds) const;
  /// Clip time for `playedSeconds` of playback under its wrap mode.
  float wrapTime(float playedSeconds) const;

 private:
  struct Binding {
    std::string path;
    enum class Kind { Transform, Float, Color } kind = Kind::Transform;
    ClipProperty property = ClipProperty::LocalPositionX;
    Curve curves[4];
    std::function<void(Object&, float)> setFloat;
    std::function<void(Object&, Color)> setColor;
    mutable bool warned = false;  // missing path logged
  };
  void applyBinding(const Binding& b, Object& root, float t) const;

  std::string name_;
  WrapMode wrapMode_;
  float length_ = -1;  // < 0: from the keys
  std::vector<Binding> bindings_;
};

using ClipRef = std::shared_ptr<const AnimationClip>;

}  // namespace engine
