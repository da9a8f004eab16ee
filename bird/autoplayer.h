// The bird autoplayer (--autoplay): picks touch control, presses start, and taps like a good
// player: it steers for the gap of the next obstacle column (keeping clear of a moving part's
// sweep), takes a gate's lock first, and restarts from the game-over panel.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/controls.h"

namespace bird {

class BirdManager;
class StartScreen;

class BirdAutoplayer : public engine::Component {
 public:
  engine::Ref<BirdManager> bird;
  engine::Ref<StartScreen> startScreen;
  engine::Ref<engine::ui::Button> restartButton;
  float birdRadius = 0.32f;
  float lookAhead = 3.2f;     // units ahead of the bird that count as the next column
  float floorTop = -3.55f;    // the floor's top edge (world y)
  float ceiling = 4.6f;       // stays below the top of the view
  float restartDelay = 1.0f;  // seconds on the game-over panel before the restart
  /// The height the bird steers for now.
  float goal() const { return goal_; }
  int taps() const { return taps_; }

  void update() override;

 private:
  struct Box {
    float left, right, bottom, top;
  };
  struct Column {
    float left, right;
    std::vector<std::pair<Box, const engine::Object*>> boxes;
  };
  float chooseGoal(float birdX, float birdY) const;
  std::vector<std::pair<float, float>> freeBands(const Column& column, float birdX,
                                                 float speed) const;
  float dead_ = 0;
  float goal_ = 0;
  bool tapHeld_ = false;
  int taps_ = 0;
};

}  // namespace bird
