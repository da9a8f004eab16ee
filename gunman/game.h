// The game's conductor: scene set-up, duels armed and judged, the climb between them, bosses
// with their sign and health bar, coins, score, levels (one per scene load) and game over;
// and the camera that rises with the player and shakes on headshots.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"
#include "engine/ui/ui.h"

namespace gunman {

/// The development keys (S, I and B on the game engine, R and K on every character) and the
/// log lines that list them: on in debug builds, off in release builds.
bool developmentKeys();
void setDevelopmentKeys(bool on);

class GameEngine : public engine::Component {
 public:
  static GameEngine* instance();

  engine::Ref<engine::Object> playerObject;
  engine::Template coin;
  /// Where coins fly once they have burst: the in-game panel's coin icon.
  engine::Ref<engine::Object> coinWallet;
  engine::Vec2 randomCoinOnWin{20, 40};

  bool levelCompleted() const { return levelCompleted_; }

  void SetUpScene();
  void OnBeginGame();
  void EnemyReady();
  void OnCharacterShot();
  void OnEnemyHit(bool headshot);
  void OnPlayerMiss();
  void OnPlayerCompletedShots();
  void OnPlayerClimbing();
  void OnPlayerFinishedClimbing();
  void OnLevelCompleted();

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  bool levelCompleted_ = false;
};

class GameEventsCollection : public engine::Component {
 public:
  static GameEventsCollection* instance();
  /// The full-screen fade (its object is inactive at load).
  engine::Ref<engine::Animation> screenFadeToBlackAnimation;
  bool GameStarted = false;
  /// Seconds the level-end routine waits after the fade clip before the reload.
  float waitAfterFade = 0.75f;

  bool finished() const { return finished_; }
  void StartGame();
  void GetCoin(int val);
  void IncreaseScore(int val);
  void GameFinished(bool isDeath);
  void NewLevel();

  void awake() override;
  void onDestroy() override;

 private:
  engine::Routine levelEnd();
  bool finished_ = false;
};

class ExpLevelManager : public engine::Component {
 public:
  static ExpLevelManager* instance();
  /// The stored level, read as 1 when the stored value is below 1.
  static int level();
  static void setLevel(int value);
  /// One level up, stored at once (the highest level stays where it is).
  static void NextLevel();
  engine::Ref<engine::ui::Text> levelText;
  void awake() override;
  void update() override;
  void onDestroy() override;
};

class BossManager : public engine::Component {
 public:
  static BossManager* instance();
  int enemyCount = 0;
  int BossSpawnAfterXEnemy = 3;
  int StartingBossLifeAtLevel1 = 5;
  int maxBossLife = 100;
  int maxEnemyCount = 15;
  engine::Ref<engine::Object> bossSignCanvas;
  std::vector<engine::Template> bossGraphics;
  engine::Ref<engine::ui::Slider> slider;
  engine::Ref<engine::Object> levelLabel;

  /// Enemies per level, the boss included.
  int enemiesPerLevel() const;
  int GetBossLife() const;
  bool haveToSpawnBoss();
  const engine::Template* GetRandomChar() const;
  void IncreaseEnemyCount() { enemyCount += 1; }

  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  void showProgressFill(bool on);
};

/// The boss banner: its intro animation, the boss's name and its health bar.
class BossSign : public engine::Component {
 public:
  engine::Ref<engine::Object> healthBar;
  engine::Ref<engine::Animation> startAnimation;
  engine::Ref<engine::ui::Slider> slider;
  engine::Ref<engine::ui::Text> bossName;
  float startValue() const { return startValue_; }
  /// The intro has ended and the bar follows the boss's life.
  bool introDone() const { return introDone_; }

  void onEnable() override;
  void update() override;

 private:
  engine::Routine intro();
  float startValue_ = 0;
  bool introDone_ = false;
};

/// A coin credited the moment it appears. It bursts out inside the view, then flies to the
/// wallet (`GameEngine::coinWallet`) and is gone there; without a wallet shown it falls away.
class ChijiCoin : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody2D> rigid;
  float burstSeconds = 0.5f;
  float flySeconds = 0.45f;
  /// How far inside the view's side edges a coin starts (its burst carries it about this far).
  float sideMargin = 1.5f;
  void start() override;
  void update() override;

 private:
  float age_ = 0;
  bool flying_ = false;
  bool arrived_ = false;
  engine::Vec3 from_;
};

class ScoreHandler : public engine::Component {
 public:
  static ScoreHandler* instance();
  int score() const { return score_; }
  void setScore(int v);
  static int highScore();
  static int specialPoints();
  static void addSpecialPoints(int delta);
  static int lifeTimeScore();
  int secondaryScore = 0;
  bool highscoreScoredInThisSession = false;
  std::vector<std::function<void(int)>> OnScoredHighscore;

  void awake() override;
  void onDestroy() override;

 private:
  int score_ = 0;
};

class GameFlowManager : public engine::Component {
 public:
  enum class GameState { menu = 0, game = 1, gameover = 2, shop = 3 };
  static GameFlowManager* instance();
  GameState gameState = GameState::menu;
  bool oneMoreChanceUsed = false;
  static int numberOfGames();

  void StartGame();
  /// Play once the game has ended (the menu shown again after the shop was opened from the
  /// game-over panel): the staircase and player are spent, so the scene is loaded again and
  /// play starts at once on the fresh one.
  void StartGameOnFreshScene();
  void GameOver(float delay);
  void ResetGame(bool resetScore, bool resetOneMoreChance);

  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  engine::Routine gameOver(float delay);
};
using GameState = GameFlowManager::GameState;

class CCameraFollow : public engine::Component {
 public:
  static CCameraFollow* instance();
  float followSpeed = 1;
  bool vibrate = false;
  engine::Ref<engine::Animation> vibrationAnimation;
  engine::Vec3 distanceOffset() const { return distanceOffset_; }

  void VibrateCamera();
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  engine::Routine follow();
  engine::Routine shake();
  engine::Vec3 distanceOffset_;
};

}  // namespace gunman
