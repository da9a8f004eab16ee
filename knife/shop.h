// The knife shop: a grid of every knife, buying the shown knife for apples, a random unlock
// (a roulette over the locked knives, paid by apples or by a video) and the chosen knife.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/render/picture.h"
#include "engine/ui/ui.h"

namespace knife {

class KnifeShop;

class KnifeShopItem : public engine::Component {
 public:
  int index = 0;
  engine::Ref<engine::ui::Image> bgImage;
  engine::Ref<engine::ui::Image> knifeImage;  // its first child is the locked silhouette
  engine::Ref<engine::ui::Text> knifeName;
  engine::Ref<engine::Object> selectIamge;
  engine::Color unlockKnifeBGColor = engine::Color::white();
  engine::Color lockKnifeBGColor = engine::Color::gray();
  engine::Color unlockKnifeColor = engine::Color::white();
  engine::Color lockKnifeColor = engine::Color::black();
  engine::Clip unlockKnifesfx, lockKnifesfx, confirmKnifeSfx;

  /// Owned: knife 0 always; others when "KnifeUnlock_<index>" holds 1.
  bool KnifeUnlock() const;
  void setKnifeUnlock(bool on);
  bool selected() const;
  void setSelected(bool on);

  void setup(int i, KnifeShop& shop);
  void UpdateUIColor();
  void OnClick();

 private:
  engine::Ref<KnifeShop> shopRef_;
  int knifeRef_ = -1;
};

class KnifeShop : public engine::Component {
 public:
  static KnifeShop* intance();
  static KnifeShopItem* selectedItem();
  static void setSelectedItem(KnifeShopItem* item);

  engine::Ref<engine::Object> shopUIParent;
  engine::Ref<engine::Object> AdsBtn;
  engine::Template shopKnifePrefab;
  engine::Ref<engine::Object> shopPageContent;
  engine::Ref<engine::ui::Text> unlockKnifeCounterLbl;
  engine::Ref<engine::ui::Button> unlockNowBtn, unlockRandomBtn;
  engine::Ref<engine::ui::Image> selectedKnifeImageUnlock, selectedKnifeImageLock;
  engine::Ref<engine::ui::Text> selectedKnifeImageName;
  engine::Ref<engine::Object> knifeBackeffect1, knifeBackeffect2;
  int UnlockPrice = 250;
  int UnlockRandomPrice = 250;
  std::vector<engine::Template> shopKnifeList;
  std::vector<const engine::Picture*> shopKnifePictures;  // the picture of each knife
  std::vector<std::string> shopKnifeName;
  engine::Clip onUnlocksfx, RandomUnlockSfx;
  /// The grid: cells per row and the distance between cell centres (reference units).
  int gridColumns = 4;
  engine::Vec2 cellStep{230, 220};

  void showShop();
  void hideShop();
  /// Closes the panel at once, with no exit animation (a new game starts with it closed).
  void closeShop();
  void UpdateUI();
  void UnlockKnife();
  void UnlockRandomKnife();
  void VideoUnlock();
  void addApple();
  void AddApple();
  void ClearStoredSettings();

  const std::vector<engine::Ref<KnifeShopItem>>& items() const { return shopItems_; }
  bool unlockingRandom() const { return unlockingRandom_; }
  /// The cell that the shop shows large (the first highlighted one), or null.
  KnifeShopItem* highlighted() const;
  const engine::Picture* pictureOf(int knife) const;

  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  engine::Routine UnlockRandomCoKnife();
  void makeOwnedAndChosen(KnifeShopItem& item);
  std::vector<engine::Ref<KnifeShopItem>> shopItems_;
  bool unlockingRandom_ = false;
};

}  // namespace knife
