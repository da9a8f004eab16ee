// The staircase: flights placed alternately right and left of the centre, each one 17 % darker
// than the one below and all brightening at every climb, and the props that stand on some of
// their top landings. Everything here lives for one scene load.
#pragma once

#include <vector>

#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/sprite_renderer.h"

namespace gunman {

struct ColorUtility {
  /// Each of r, g, b moved by `percentage` % of itself (up or down); alpha kept; no clamping.
  static engine::Color ChangeColorLuminosity(engine::Color rgb, float percentage, bool increase);
};

/// One flight: its sprite, step points (bottom to top), top landing and collider.
class Stairs : public engine::Component {
 public:
  engine::Ref<engine::SpriteRenderer> spriteRend;
  engine::Ref<engine::Object> topPoint;
  std::vector<engine::Ref<engine::SpriteRenderer>> debugSprites;
  std::vector<engine::Ref<engine::Object>> steps;
  engine::Color targetColor = engine::Color::white();
  engine::Ref<engine::PolygonCollider2D> collider;

  bool isActive() const { return isActive_; }
  void SetUp();
  void DecreaseOrderingLayer();
  void DecreaseFade();
  void HideDebugSprites();
  void EnableCollider();
  void update() override;

 private:
  bool isActive_ = false;
};

class StairsSpawner;

class StairsManager : public engine::Component {
 public:
  static StairsManager* instance();
  static StairsSpawner* spawner();

  std::vector<engine::Template> stairsTemplates;
  int OrderLayer = 0;
  engine::Color currentColor = engine::Color::white();
  engine::Color baseColor = engine::Color::white();
  std::vector<engine::Color> levelColors;
  std::vector<engine::Ref<Stairs>> spawnedStairs;

  static constexpr float luminosityChangePercentage = 17;

  const engine::Template* getRandomStairs() const;
  void GetRandomColor();
  void DecreaseOrderingLayer() { OrderLayer -= 1; }
  void DecreaseCurrentColorByTick();
  void IncreaseStairsColorsByTick();
  /// The flight of that stair number, or null past the placed ones.
  Stairs* stair(int number) const;
  int stairCount() const { return int(spawnedStairs.size()); }
  /// Places more flights when stair `number` is not yet placed, so no character ever runs
  /// past the top of the staircase (a boss that keeps retreating needs more than the first 30).
  void EnsureStairs(int number);
  static constexpr int kFlightsPerExtension = 10;

  void awake() override;
  void onDestroy() override;
};

class StairsSpawner : public engine::Component {
 public:
  engine::Ref<Stairs> lastSpawnedStair;

  void SpawnNewStair(int val);
  /// Toggles the side and tells the x and mirroring the next flight would get.
  void getDirection(float& returnPos, float& returnScale);
  float lastYposition() const { return lastYposition_; }
  bool directionTrigger() const { return directionTrigger_; }

 private:
  float XPositionLeft_ = 0.5f;
  float XPositionRight_ = -0.5f;
  float lastYposition_ = -3.1f;
  bool directionTrigger_ = false;
};

/// A decorative prop standing on a flight's top landing; takes the flight's colour each frame.
class Prop : public engine::Component {
 public:
  engine::Ref<engine::SpriteRenderer> spriteRend;
  engine::Ref<Stairs> stair;
  void Assign(Stairs* sta, engine::SpriteRenderer* sprite);
  void update() override;
};

class PropsManager : public engine::Component {
 public:
  static PropsManager* instance();
  std::vector<const engine::Picture*> PropsList;
  /// Scale of a prop sprite (pictures are drawn at 100 pixels per unit).
  float propScale = 1;

  const engine::Picture* randomProp() const;
  void SpawnPropOnStair(Stairs* stair);
  void awake() override;
  void onDestroy() override;
};

}  // namespace gunman
