// The bird shop, the game's own wallet "Bill" and the scores: buy panels and select buttons of
// the 20 birds, the look of the bird in use, the wallet labels, the in-flight digits and the
// game-over panel with the best score.
//
// Sections: shop - wallet - scores.
#pragma once

#include <string>
#include <vector>

#include "bird/game_state.h"
#include "engine/audio/audio.h"
#include "engine/core/object.h"
#include "engine/render/picture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"

namespace engine {
class Animator;
}

namespace bird {

/// Birds 0..19; bird 0 is owned from the start, bird k > 0 is stored under "BS" + (k + 1).
constexpr int kBirds = 20;
std::string birdKey(int index);

// --- shop ----------------------------------------------------------------------------------------

/// Keeps the bird's look on the bird in use and plays the shop's sounds.
class ShopManger : public engine::Component {
 public:
  engine::Ref<engine::Animator> Myan;
  engine::Ref<engine::AudioSource> source;
  engine::Clip CashBuying, CantPurchaseSound;
  /// The scene's shop manager, or null.
  static ShopManger* find();
  void BuyingPlaySound();
  void NotBuyingPlaySound();
  void update() override;
};

/// The buy panel of one bird: pays from "Bill", or asks for a video when the coins do not
/// suffice and videos are offered (reward 11), or refuses.
class ShopPanelOne : public engine::Component {
 public:
  int BirdPrice = 0;
  std::string Key;
  engine::Ref<engine::Object> BirdPriceText;
  engine::Ref<engine::Object> Button2;  // the bird's select button
  void OnClickButton();
  /// The host bridge's answer to a watched video (reward 11), for the panel whose Key matches.
  void VideoOnClick();
  void awake() override;
  void update() override;

 private:
  void Unlock();
};

/// The select button of one bird: owning it is recorded when it first shows.
class ShopPanel2 : public engine::Component {
 public:
  std::string Key;
  int BirdIndex = 0;
  void OnClickButton();
  void onEnable() override;

 private:
  bool recorded_ = false;
};

/// The shop's labels and backgrounds: which bird is in use, which can be selected.
class BirdsText : public engine::Component {
 public:
  std::vector<engine::Ref<engine::ui::Text>> BT;  // B1T..B20T: the use labels of birds 0..19
  std::vector<engine::Ref<engine::ui::Image>> BackGroundColor;  // one per bird
  engine::Color BirdUseColor = engine::Color::white();
  engine::Color BirdUsingColor = engine::Color::hex(0xffc93c);
  std::vector<engine::Ref<engine::Object>> birdsButtonShop;  // select buttons of birds 1..19
  engine::Ref<engine::Object> NoAds;
  void start() override;
  void update() override;
};

// --- wallet --------------------------------------------------------------------------------------

/// The wallet display: pays one coin into "Bill" for each candy taken, shows the wallet.
class MoneyManger : public engine::Component {
 public:
  static int& Money() { return shared().Money; }
  static bool& IsTakin() { return shared().IsTakin; }
  engine::Ref<engine::ui::Text> text;
  void awake() override;
  void update() override;
};

/// The shop's wallet label: the coins owned, in words.
class Money : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> text;
  void update() override;
};

// --- scores --------------------------------------------------------------------------------------

/// The in-flight score in digit pictures, centred on the display's place.
class ScoreManagerScript : public engine::Component {
 public:
  static int& Score() { return shared().Score; }
  std::vector<const engine::Picture*> numberSprites;  // 0..9
  engine::Ref<engine::SpriteRenderer> Units, Tens, Hundreds;
  float digitSpacing = 0.6f;  // world units between digit centres
  void update() override;
};

/// The game-over panel: the final score, the best score (and the new-record mark), the wallet.
class Score : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> BestScore, FinalScore, YourMoney;
  engine::Ref<engine::Object> NewScore;
  int BESTscore = 0;
  void onEnable() override;
  void update() override;

 private:
  bool shown_ = false;
};

}  // namespace bird
