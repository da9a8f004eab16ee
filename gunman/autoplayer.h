// The gunman autoplayer (--autoplay): presses Play on the menu, fires when the aim line
// crosses the enemy's head (as a good player does), and starts again from the game-over panel,
// so demos and the benchmark play like a good player.
#pragma once

#include "engine/core/object.h"

namespace gunman {

class GunmanAutoplayer : public engine::Component {
 public:
  /// How close (world units) the aim line must pass the head's centre.
  float tolerance = 0.06f;
  /// Aim this far below the head's centre, so an upward spread still meets the head.
  float aimBelowHead = 0.05f;
  /// Seconds a panel stays before the autoplayer presses its button.
  float panelDelay = 1.0f;

  /// True when a bullet fired now along the aim line would pass through the enemy's head.
  bool lineCrossesHead() const;
  int volleys() const { return volleys_; }
  int restarts() const { return restarts_; }

  void update() override;

 private:
  float onPanel_ = 0;
  int volleys_ = 0;
  int restarts_ = 0;
};

}  // namespace gunman
