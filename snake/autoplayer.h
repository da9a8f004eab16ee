// The snake autoplayer (--autoplay): starts a run from the start menu, steers the head to the
// cheapest way through the next row (a gap, a token, else the smallest block) within the lanes
// the walls beside it leave open, lets a revive offer run out and starts again from the
// game-over panel, so demos and the benchmark play like a good player.
#pragma once

#include <vector>

#include "engine/core/object.h"

namespace snake {

class PlayerMovment;

/// What one lane of the next row costs the snake: balls lost (negative for a token's gain).
struct LaneChoice {
  float x = 0;
  int cost = 0;
};

/// The lane to take: the cheapest; among equals the nearest to `headX`. `lanes` must not be empty.
LaneChoice cheapestLane(const std::vector<LaneChoice>& lanes, float headX);

class SnakeAutoplayer : public engine::Component {
 public:
  /// Seconds the start menu and the game-over panel stay before the autoplayer acts.
  float menuDelay = 1.0f;

  int runs() const { return runs_; }
  void update() override;

 private:
  void steer(PlayerMovment& p);
  float waited_ = 0;
  int runs_ = 0;
};

}  // namespace snake
