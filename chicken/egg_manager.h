// Eggs: EggManager cracks an egg and hatches a chick out of it; HatchTimer is what calls it,
// so every egg hatches on its own a few seconds after it is laid, rocking in its nest just
// before it cracks.
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/picture.h"
#include "engine/render/sprite_renderer.h"

namespace chicken {

class EggManager : public engine::Component {
 public:
  std::vector<engine::Clip> audioGroup;  // [2] the shell breaking, [3] the hatching
  engine::Template Chicken;              // the chick
  const engine::Picture* egg_broke = nullptr;
  /// The picture that breaks (the egg's shell, a child so the nest under it keeps still).
  engine::Ref<engine::SpriteRenderer> shell;

  static constexpr float kHatchSeconds = 0.3f;  // from the crack to the chick

  /// Loads the broken-egg picture.
  void awake() override;
  /// Shows the broken shell, then hatches a chick 0.3 s later and removes the egg. An egg
  /// hatches once: later calls do nothing.
  void BrokeEgg();
  bool broken() const { return broken_; }

 private:
  engine::Routine Hatch();
  bool broken_ = false;
};

/// Hatches its egg: waits a random time between minSeconds and maxSeconds, rocks the shell
/// for rockSeconds, then calls BrokeEgg.
class HatchTimer : public engine::Component {
 public:
  engine::Ref<engine::Object> rocker;  // what rocks (the shell's object when not set)
  float minSeconds = 2.5f;
  float maxSeconds = 4.0f;
  float rockSeconds = 0.6f;
  float rockDegrees = 12.0f;
  float rocksPerSecond = 3.0f;

  void start() override;

 private:
  engine::Routine Run();
};

}  // namespace chicken
