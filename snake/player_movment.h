// The snake player on "PlayerManager": the snake of balls (head first) that runs forward and
// is steered sideways, loses a ball per block point and grows by tokens, the difficulty clock,
// the one revive per run, the game-over panel with its coins, best score and rank, and the
// skin shop.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/picture.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "snake/blocks.h"
#include "snake/rank.h"

namespace shell {
class Service;
}

namespace snake {

class CameraMove;

class PlayerMovment : public engine::Component {
 public:
  static constexpr int kSkins = 6;
  static constexpr int kReviveCoins = 200;
  static constexpr int kMinPaidScore = 6;

  std::vector<engine::Ref<engine::Object>> BodyPart;  // head first
  float mindistance = 0.25f;
  int beginsize = 4;
  float speed = 1;
  engine::Template bodayprefab;
  engine::Ref<engine::Object> curBodyPart, PrevBodypart;
  float dis = 0;
  engine::Ref<engine::Object> _Text;  // the ball count in front of the head
  bool _isPlay = false;
  bool _isStart = false;
  engine::Ref<engine::Object> _StartMainMenu, _Relife, _GameOver;
  engine::Ref<engine::ui::Text> _ScoreText, _ScoreTextOnOver, _HighScoreTextOver;
  float _TimeCountSpeed = 0;  // the difficulty clock, 0 to 40
  bool _Touch = false;
  engine::Vec3 offset;
  engine::Ref<engine::Object> _TempHead;
  engine::Ref<engine::Object> _Camera;
  engine::Template _Effect;
  engine::Ref<engine::ui::Text> _GetCoin;
  std::vector<const engine::Picture*> _HeadTexture, _BodyTexture, _TailTexture;
  const engine::Picture* _SelectedHeadSprite = nullptr;
  const engine::Picture* _SelectedBodySprtie = nullptr;
  const engine::Picture* _SelectedTailSprtie = nullptr;
  engine::Ref<engine::ui::Image> _StartMenuHeadImage, _StartMenuTailImage;
  std::vector<engine::Ref<engine::ui::Image>> _StartMenuBodyImage;  // at least 3
  std::vector<int> _PriceOnShop;
  std::vector<int> _UnlockItem;
  std::vector<engine::Ref<engine::ui::Button>> _BuyBtm, _SelectedBtm;
  int _SelectedID = 0;
  engine::Ref<engine::Object> Shop, ShopVideoBtn;
  int _BuyId = 0;
  engine::Ref<engine::Object> _BuyPanel;
  int _Coin = 0;
  std::vector<engine::Ref<engine::ui::Text>> _CoinText;
  engine::Ref<engine::ui::Button> RelifeBtn;
  std::array<const engine::Picture*, 2> relifeBtnSprite{};  // [0] coin offer, [1] video offer
  engine::Ref<engine::ui::Text> showRelifeCoin, showRelifeScore, showRelifeHighScore, timeOutText;
  float relifeTimer = -1;
  engine::Ref<engine::ui::Image> adTimerImage;
  engine::Ref<engine::ui::Button> VideoBtn, CommentBtn;
  engine::Ref<engine::ui::Text> RankText;
  RankTable rank;  // periodBasedScore, periodUpLimit, scoredPeriod
  float RankPercent = 0;

  /// The confirmation panel's view of the skin on offer: its balls, its name and its price.
  engine::Ref<engine::ui::Image> buyHeadImage, buyBodyImage, buyTailImage;
  engine::Ref<engine::ui::Text> buyNameText, buyPriceText;
  std::vector<std::string> skinNames;  // by skin, as the shop lists them
  /// The revive panel's line under the button: what the revive costs.
  engine::Ref<engine::ui::Text> reviveHint;
  /// The HUD's top bar (score and wallet), shown during a run.
  engine::Ref<engine::Object> hudBar;
  /// The on-screen sound switch (its picture follows the stored switch).
  engine::Ref<engine::ui::Image> soundSwitchImage;
  const engine::Picture* soundOnPicture = nullptr;
  const engine::Picture* soundOffPicture = nullptr;
  /// Sideways speed of the steering keys, units per second (a steady drag).
  float keySteerSpeed = 6;
  /// Half the width the head may use (the board's edge minus nothing: the ball stays on it).
  float boardHalfWidth = 2.5f;
  /// On a revive, numbered blocks whose front lies this close ahead of the head break, so the
  /// revived snake does not start pressed against the block that ended it.
  float reviveClearance = 1.5f;
  /// Set by the autoplayer: the head is steered to autoSteerX as a finger there would.
  bool autoSteer = false;
  float autoSteerX = 0;

  // --- bound to buttons --------------------------------------------------------------------
  void _StartGame();
  void _OnMouseDown();
  void _MouseUp();
  void OpenShop();
  void ExitShop();
  /// Shows the confirmation panel for skin i with its balls, name and price (its yes button
  /// runs _BuyThis(_BuyId)).
  void AskToBuy(int i);
  void CloseBuyPanel();
  void _BuyThis(int i);
  void _ConfirmBuy();
  void _SelectedPicture(int i);
  void SpendCoinOrWatchAdToContinue();
  void OnVideoBtnClick();
  void OnCommentBtnClick();
  void Back();
  void BackToMap();
  void FlipSound();

  // --- called by the blocks ----------------------------------------------------------------
  void _RemoveFirstIndex();
  void AddBodyPartByInt(int i);
  void _PlaythisSound(int i);
  void CheckPlayerSprite();

  // --- called by the host bridge (reward 7) ------------------------------------------------
  void _Continue();

  void AddBodyPart();
  void ShowRelife();
  void ShowGameOver();
  void ShowBeyond();
  bool SoundOn() const;

  int score() const { return _Score; }
  int increseCount() const { return _increseCount; }
  engine::Object* head() const { return BodyPart.empty() ? nullptr : BodyPart[0].get(); }
  /// Radius of a ball in world units (what the head keeps from blocks and walls).
  float ballRadius() const;

  void awake() override;
  void start() override;
  void fixedUpdate() override;
  void update() override;

 private:
  void Move();
  void _Move();
  void loadData();
  void refreshCoinLabels();
  void attachText();
  /// Puts the ball count beside the head on the side where it stays whole on screen.
  void placeCount();
  void showHead(bool on);
  void clearAhead();
  void refreshSoundSwitch();
  float steerTowards(float x0, float x1, float z, const std::vector<Solid>& solids) const;
  float advance(float z0, float z1, float x, const std::vector<Solid>& solids) const;
  CameraMove* camera() const;
  engine::Routine RelifeCountDown();

  int _Score = 0;
  int _increseCount = 0;
  float _TimeCount = 0;
  engine::Ref<engine::Object> Canvas, MainMenu, GamePlay;
  engine::Ref<shell::Service> service;
  engine::RoutineHandle countDown_;
  bool countDownRunning_ = false;
  float followRadius_ = 0.5f;
  bool countOnLeft_ = false;
  std::vector<Solid> solids_;
};

}  // namespace snake
