// YGameManager runs scene "VodUdid": the game state and its announcements, the lane of path
// pieces with their coins and obstacles (all from pools that grow on demand and never shrink),
// the widening band, the colour sweeps and the continue after a revive. The lane's pieces
// (PathController), fading grounds, coins and obstacles are here too.
//
// Sections: YGameManager - PathController - FadingGroundController - CoinController -
// ObstacleController - RecycleFollower.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "zigzag/game_state.h"

namespace zigzag {

class PathController;
class FadingGroundController;
class CoinController;

class YGameManager : public engine::Component {
 public:
  struct Statics {
    Event<GameState> GameStateChanged;
    bool isRestart = false;
  };
  static inline engine::Static<Statics> statics;
  static YGameManager* Instance() { return engine::SceneInstance<YGameManager>::get(); }
  static bool& isRestart() { return statics->isRestart; }

  // --- path settings ---------------------------------------------------------------------
  int pathSpace = 5;
  int groundNumber = 10;
  float originalXPathDistance = 1;
  float maxXPathDistance = 4;
  float xPathDistanceIncreaseFactor = 0.1f;
  float xPathDistanceIncreaseDuration = 1;
  float coinFrequency = 0.5f;
  float obstacleFrequency = 0.2f;
  float normalGrowingScale = 2;
  float centerGrowingScale = 4;
  float objectFadingTime = 1;
  float colorBlendingTime = 0.5f;
  int centerPointCount = 5;
  float moveToCenterTime = 1;
  std::vector<engine::Color> groundColors;
  engine::Ref<engine::Object> firstGround;
  int reviveWaitTime = 3;

  // Templates, and the shared material of the path piece template.
  engine::Template pathTemplate, fadingGroundTemplate, coinTemplate, obstacleTemplate,
      coinExplodeTemplate;
  engine::MaterialRef pathSharedMaterial;

  // --- run-time path state -----------------------------------------------------------------
  float GroundBottomPosition() const { return groundBottomPosition_; }
  float currentZPos = 0;
  float xPathDistance = 0;
  int previousColorIndex = 0;
  std::vector<engine::Ref<PathController>> listPathControl;
  std::vector<engine::Ref<FadingGroundController>> listFadingGroundControl;
  std::vector<engine::Ref<CoinController>> listCoinControl;
  std::vector<engine::Ref<engine::Object>> listObstacle;
  std::vector<engine::Ref<engine::Object>> listCoinExplode;

  // --- states -----------------------------------------------------------------------------
  zigzag::GameState GameState() const { return gameState_; }
  void SetGameState(zigzag::GameState s);
  bool IsRevived() const { return isRevived_; }

  void PrepareGame();
  void PlayGame();
  void Revive();
  void GameOver();
  void SetContinueGame();
  void LoadScene(const std::string& sceneName, float delay);

  // --- path operations --------------------------------------------------------------------
  void CreatePath();
  PathController* GetPathControl();
  FadingGroundController* GetFadingGround();
  CoinController* GetCoinControl();
  engine::Object* GetObstacle();
  engine::Object* GetCoinExplode();
  void CreateFadingGround(engine::Vec3 pos, engine::Color color, float scaleFactor);
  void PlayCoinExplode(engine::Vec3 pos);
  std::vector<PathController*> ArrangedList() const;
  void ChangeGroundsColor();

  /// Colour sweeps and widening routines started so far (for the screens and tests).
  int sweepsStarted() const { return sweepsStarted_; }

  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  void layStart();
  engine::Object* takeFree(std::vector<engine::Ref<engine::Object>>& pool,
                           const engine::Template& t);
  engine::Routine ChangingGroundColor();
  engine::Routine IncreaseXPathDistance();
  engine::Routine MovePathToCenter();
  engine::Routine PlayingCoinExplodeEffect(engine::Vec3 pos);
  engine::Routine LoadingScene(std::string sceneName, float delay);

  zigzag::GameState gameState_ = zigzag::GameState::GameOver;
  bool isRevived_ = false;
  float groundBottomPosition_ = 0;
  int sweepsStarted_ = 0;
};

class PathController : public engine::Component {
 public:
  engine::Ref<engine::Object> centerPoint;
  engine::Ref<engine::Object> rightPoint, leftPoint;
  engine::MaterialRef groundRender, centerPointRender;
  engine::Color groundOriginalColor = engine::Color::white();
  engine::Color centerPointOriginalColor = engine::Color::white();

  void FadeCenterPoint();
  void ChangeGroundColor(engine::Color targetColor);
  void MoveToCenter();
  /// Back to the pool: colours and the centre point restored, inactive at the origin.
  void Recycle();

  void awake() override;
  void onTriggerEnter(const engine::Collision& c) override;

 private:
  engine::Routine FadingCenterPoint();
  engine::Routine ChangingGroundColor(engine::Color target);
  engine::Routine MovingToCenter();
};

class FadingGroundController : public engine::Component {
 public:
  engine::MaterialRef render;
  void FadingGround(engine::Color color, float scaleFactor);

 private:
  engine::Routine Fading(engine::Color color, float scaleFactor);
};

class CoinController : public engine::Component {
 public:
  void update() override;
  void onTriggerEnter(const engine::Collision& c) override;
};

class ObstacleController : public engine::Component {
 public:
  void onTriggerEnter(const engine::Collision& c) override;
};

/// Keeps the recycle area (a trigger tagged "Respawn") a fixed distance behind the ball.
class RecycleFollower : public engine::Component {
 public:
  engine::Ref<engine::Object> target;
  float zOffset = -14;
  void lateUpdate() override;
};

/// The lane's distance fog, on while this component is (so it ends with the scene and never
/// tints another scene's meshes).
class LaneFog : public engine::Component {
 public:
  engine::Color color;
  float start = 20, end = 50;
  void onEnable() override;
  void onDisable() override;
};

}  // namespace zigzag
