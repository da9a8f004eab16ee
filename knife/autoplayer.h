// The knife autoplayer (--autoplay): throws when the knife's path to the wheel is clear of
// stuck knives and waits otherwise, lets a continue offer run out, and restarts from the
// game-over panel, so demos and the benchmark play like a good player.
#pragma once

#include "engine/core/object.h"

namespace knife {

class Circle;

class KnifeAutoplayer : public engine::Component {
 public:
  /// Seconds the thrown knife takes to reach the wheel.
  float flightSeconds = 0.1f;
  /// Degrees around the landing point that must be free of stuck knives.
  float clearance = 16;
  /// Shortest gap between two throws, seconds.
  float minInterval = 0.3f;
  /// Seconds the game-over panel stays before the autoplayer restarts.
  float restartDelay = 1.0f;

  /// True when a knife thrown now would land clear of every knife on the wheel.
  bool pathClear(const Circle& wheel) const;
  int throws() const { return throws_; }
  int restarts() const { return restarts_; }

  void update() override;

 private:
  float lastAngle_ = 0;
  float angularSpeed_ = 0;  // degrees per second, world z
  bool haveAngle_ = false;
  float sinceThrow_ = 0;
  float onPanel_ = 0;
  int throws_ = 0;
  int restarts_ = 0;
};

}  // namespace knife
