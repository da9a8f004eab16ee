// The course: rows of slots filled at random with numbered blocks, walls and tokens, and the
// trigger that moves passed rows ahead so a fixed set of rows never runs out.
//
// Every block finds the player through the scene object "PlayerManager" and the camera
// through "Main Camera".
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/vec.h"

namespace snake {

class PlayerMovment;

/// A box the head may not pass through, on the ground plane (x across, z forward).
struct Solid {
  float minX, maxX, minZ, maxZ;
};

/// One row of the course (its object is tagged "BlockSpwan").
class BlockScript : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> _SpwanPoint;  // slots, filled in order
  std::vector<engine::Ref<engine::Object>> _BlockSet;    // what the row made last time
  engine::Template _NormalBlock_Prefab;
  engine::Template _CapBlock_Prefab;
  engine::Template _LineBlock_Prefab;
  int _BlockType = 0;
  engine::Ref<engine::Object> _ResetPositionObj;

  /// Clears the row and fills every slot anew (types by the difficulty clock).
  void RandomBlockType();
  /// Moves the row to `_ResetPositionObj` and refills it.
  void _ResetPosition();

  void awake() override;
  void start() override;
};

/// A block that costs the snake one ball per point and breaks on the touch after its last.
class NormalBlock : public engine::Component {
 public:
  engine::Ref<engine::Object> _TextCount;
  int _Count = 0;
  int _MaxCount = 0;
  std::vector<engine::Ref<engine::Object>> _SideBlock;  // two decorations
  engine::Template _Effect;                             // burst at the break
  /// The palette the colours are drawn from (set by the scene).
  std::vector<engine::Color> palette;

  void _InitObject();
  /// A palette colour whose index differs from the last one drawn (`pre_random`).
  engine::Color getTargetColorBasedOnLife();
  /// The colour after one more hit: 1/_MaxCount of the way further to white.
  engine::Color getTargetColorFadedOnLife();
  /// The block breaks: hidden, no longer solid, a burst and the break sound.
  void Break();

  int pre_random() const { return pre_random_; }
  engine::Color targetColor() const { return targetColor_; }
  /// The block stands in the way (its collider is on).
  bool solid() const;

  void onEnable() override;
  void onCollisionEnter(const engine::Collision& c) override;

 private:
  void setColor(engine::Color c);
  engine::Color color() const;
  engine::Color targetColor_{1, 1, 1, 1};
  engine::Color colorMedium_{1, 1, 1, 1};
  int pre_random_ = 0;
};

/// A token: the snake grows by its count.
class IncreseBlock : public engine::Component {
 public:
  engine::Ref<engine::Object> _TextCount;
  int _Count = 0;
  engine::Template _Effect;  // the pick-up burst (the taking answered at once)

  void _InitObject();
  void onEnable() override;
  void onTriggerEnter(const engine::Collision& c) override;
  void onCollisionEnter(const engine::Collision& c) override;

 private:
  void touched(const engine::Collision& c);
};

/// Wall pieces: one of two variants is shown; they stand in the way through their colliders.
class LineBlock : public engine::Component {
 public:
  int _Count = 0;
  std::vector<engine::Ref<engine::Object>> _LineSet;  // at least 3

  void _InitObject();
  void onEnable() override;
};

/// The recycling trigger: a row entering it jumps to `_SpwanPoint` and is refilled.
class BlockDestroy : public engine::Component {
 public:
  engine::Ref<engine::Object> _SpwanPoint;
  void onTriggerEnter(const engine::Collision& c) override;
};

/// On the recycling target: keeps itself one row spacing past the furthest row, so recycled
/// rows keep their even spacing however far the course has run.
class CourseEnd : public engine::Component {
 public:
  float rowSpacing = 7;
  void fixedUpdate() override;
  void start() override { fixedUpdate(); }
};

/// Every row of the scene.
std::vector<BlockScript*> rows();
/// What stands in the way now: numbered blocks that are not broken and the shown walls.
void collectSolids(std::vector<Solid>& out);
/// The player on "PlayerManager", or null.
PlayerMovment* player();

}  // namespace snake
