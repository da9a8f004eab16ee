// The gun shop: a row of guns in world space, seen by its own camera, scrolled by dragging
// (a flick glides on and the gun nearest the centre snaps there, shown three times larger);
// guns are bought with the game's coins or unlocked by a video; the chosen gun is stored.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "gunman/game.h"

namespace gunman {

class ShopItem : public engine::Component {
 public:
  int price = 0;
  engine::Ref<engine::SpriteRenderer> sprite;
  engine::Vec3 originalScale{1, 1, 1};
  bool unlocked = false;
  bool unlockedByDefault = false;
  engine::Template LinkedGun;
  /// A locked gun's badge, a child kept one size and just under the gun however large the gun
  /// is shown: the lock with the price, or with the video sign where a video unlocks it.
  engine::Ref<engine::Object> lockBadge, priceTag, videoTag;
  engine::Ref<engine::TextMesh> priceText;
  /// World units between the gun's lower edge and the badge's centre.
  float badgeDrop = 0.4f;

  /// What unlocking does for this gun: a video where the coins fall short and videos are offered.
  bool unlocksByVideo() const;
  void Buy();
  void VideoBuy();
  void awake() override;
  void start() override;
  void lateUpdate() override;

 private:
  void showUnlocked();
};

class ScrollHandler : public engine::Component {
 public:
  static ScrollHandler* instance();
  float previousMousePosition = 0, newMousePosition = 0, positionVariation = 0;
  bool isScrolling = false;
  float scrollPower = 0;
  float scrollSensibility = 1;
  void update() override;
  void awake() override;
  void onDestroy() override;
};

class ShopItemContainer : public engine::Component {
 public:
  static ShopItemContainer* instance();
  void awake() override;
  void onDestroy() override;
};

class ShopCamera : public engine::Component {
 public:
  static ShopCamera* instance();
  engine::Ref<engine::Camera> currentCamera;
  void awake() override;
  void onDestroy() override;
};

class ShopHandler : public engine::Component {
 public:
  static ShopHandler* instance();
  engine::Vec3 centerScreen;
  std::vector<engine::Ref<ShopItem>> shopItems;
  engine::Ref<ShopItem> selectedItem;
  engine::Ref<ShopItem> shopItemToUse;
  GameState gameStateBeforeOpen = GameState::menu;
  /// Whether the shop is open (its panel shown).
  bool isOpen() const { return open_; }

  void Activate();
  void Deactivate();
  static std::vector<std::string> GetBoughtItemsNames();
  void UnlockShopItem(ShopItem* item);
  void VideoUnlockShopItem(ShopItem* item);
  void SetShopItemToUse(ShopItem* item);
  ShopItem* GetShopItemToUseFromStore() const;
  std::vector<ShopItem*> GetShopItems() const;
  void SpawnShopItems(const std::vector<ShopItem*>& items);
  ShopItem* getNearestItem() const;
  void moveNearestItemToCenter(ShopItem* nearest);
  void resizeAllItems();
  void enlargeSelectedItem();

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  bool open_ = false;
};

}  // namespace gunman
