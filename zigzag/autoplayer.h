// The zig-zag autoplayer (--autoplay): presses play, steers the ball for the centre of the next
// piece with finger-sized moves (the centre is clear of the side-point obstacles, and it lines
// up before the ball comes down), leans towards a coin on that piece while still landing on
// its centre point, keeps to the middle while low over a piece with obstacles, and restarts from
// the game-over screen, so demos and the benchmark play like a good player.
#pragma once

#include "engine/core/object.h"

namespace zigzag {

class PathController;

class ZigzagAutoplayer : public engine::Component {
 public:
  /// The most a finger moves in one frame, world units at the drag depth.
  float maxFingerStep = 0.8f;
  /// Seconds the game-over screen stays before the autoplayer restarts.
  float restartDelay = 1.5f;

  /// The piece the ball comes down on next, or null.
  static PathController* NextPiece();
  int restarts() const { return restarts_; }

  void update() override;

 private:
  float onGameOver_ = 0;
  int restarts_ = 0;
};

}  // namespace zigzag
