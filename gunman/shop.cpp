// ShopItem, ScrollHandler, ShopItemContainer, ShopCamera and ShopHandler.
#include "gunman/shop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/math/mathf.h"
#include "engine/store/store.h"
#include "gunman/gui.h"
#include "gunman/stored_values.h"
#include "shell/global_value.h"

namespace gunman {

namespace {
// A locked gun shows dimmed, its shape still readable against the shop's night background.
constexpr engine::Color kLockedTint = engine::Color(0.55f, 0.52f, 0.78f, 1);

// An exact match against whole names, so a gun is not taken as bought because its name is part of
// a longer one.
bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The width is measured at originalScale, not at the scale of the moment, so a gun shown enlarged
// would not push its neighbours apart. The absolute value keeps a mirrored gun's width positive,
// and a gun with no picture counts as one unit wide.
float spriteWidth(const ShopItem& item) {
  if (!item.sprite || !item.sprite->picture()) return 1;
  return item.sprite->picture()->worldSize().x * std::fabs(item.originalScale.x);
}

// Each name is stored with a comma after it, the form GetBoughtItemsNames splits: "A," with B
// added becomes "A,B,".
void appendBought(const std::string& name) {
  std::string bought = stored::boughtItems.get();
  if (bought.find(name) == std::string::npos) stored::boughtItems.set(bought + name + ",");
}
}  // namespace

// --- ShopItem --------------------------------------------------------------------------------

void ShopItem::awake() {
  // Taken here, before the shop enlarges anything: the row's spacing, resizeAllItems and
  // enlargeSelectedItem all measure from this value.
  originalScale = transform().localScale();
  if (!sprite) sprite = object().getComponentInChildren<engine::SpriteRenderer>(true);
}

void ShopItem::start() {
  // The object's name is the key of a purchase in the store, so renaming a gun's object loses what
  // the player bought under the old name.
  unlocked = contains(ShopHandler::GetBoughtItemsNames(), object().name()) || unlockedByDefault;
  if (sprite) sprite->setColor(unlocked ? engine::Color::white() : kLockedTint);
}

// Coins that exactly meet the price still count as enough: at price 50, 49 points ask for a video
// and 50 do not.
bool ShopItem::unlocksByVideo() const {
  return ScoreHandler::specialPoints() < price && shell::GlobalValue::VideoAppear() == 1;
}

// Runs after the frame's updates, so the badge is fitted to the scale ShopHandler::update has just
// given the gun.
void ShopItem::lateUpdate() {
  if (!lockBadge) return;
  if (lockBadge->activeSelf() != !unlocked) lockBadge->setActive(!unlocked);
  if (unlocked) return;
  const bool byVideo = unlocksByVideo();
  if (priceTag) priceTag->setActive(!byVideo);
  if (videoTag) videoTag->setActive(byVideo);
  if (priceText && priceText->text() != std::to_string(price))
    priceText->setText(std::to_string(price));
  const engine::Vec3 s = transform().localScale();
  // Both scales are divisors below; a gun flattened to zero keeps the badge's last placement.
  if (s.x == 0 || s.y == 0) return;
  const float halfHeight =
      sprite && sprite->picture() ? sprite->picture()->worldSize().y * 0.5f : 0.0f;
  // The inverse scale cancels the gun's own: at scale 3 the badge gets 1/3 and keeps its size.
  lockBadge->transform().setLocalScale({1 / s.x, 1 / s.y, 1});
  // Local lengths are multiplied by the gun's scale, so only the drop is divided by it. With half
  // height 0.5, drop 0.4 and scale 3, local y is about -0.633, which is 1.9 below the centre: 1.5
  // of gun and 0.4 of gap.
  lockBadge->transform().setLocalPosition({0, -halfHeight - badgeDrop / s.y, 0});
}

void ShopItem::showUnlocked() {
  unlocked = true;
  if (sprite) sprite->setColor(engine::Color::white());
}

void ShopItem::Buy() {
  showUnlocked();
  if (ShopHandler* h = ShopHandler::instance()) h->UnlockShopItem(this);
}

// Stores the gun like Buy, but through the handler's path that takes no coins.
void ShopItem::VideoBuy() {
  showUnlocked();
  if (ShopHandler* h = ShopHandler::instance()) h->VideoUnlockShopItem(this);
}

// --- ScrollHandler ---------------------------------------------------------------------------

ScrollHandler* ScrollHandler::instance() {
  return engine::SceneInstance<ScrollHandler>::get();
}
void ScrollHandler::awake() {
  engine::SceneInstance<ScrollHandler>::claim(this);
}
void ScrollHandler::onDestroy() {
  engine::SceneInstance<ScrollHandler>::release(this);
}

// The glide loses 3 per frame, not per second, and is cut to exactly zero once it rounds below 5:
// 11, 8, 5, then 2 becomes 0. ShopHandler::update waits for that exact zero before it snaps a gun
// to the centre.
void ScrollHandler::update() {
  if (scrollPower > 0) {
    scrollPower -= 3;
    if (engine::mathf::roundHalfEven(scrollPower) < 5) scrollPower = 0;
  } else if (scrollPower < 0) {
    scrollPower += 3;
    if (engine::mathf::roundHalfEven(scrollPower) > -5) scrollPower = 0;
  }
  const engine::Input& in = engine::input();
  if (in.getMouseButton(0)) {
    newMousePosition = in.mousePosition().x;
    // The first frame of a press only records the pointer; measuring from the previous drag's end
    // would make the row jump. Later frames set the glide too, so on release it starts from the
    // last drag step.
    if (isScrolling)
      positionVariation = scrollPower =
          (newMousePosition - previousMousePosition) * scrollSensibility;
    previousMousePosition = newMousePosition;
    isScrolling = true;
  } else {
    isScrolling = false;
  }
}

ShopItemContainer* ShopItemContainer::instance() {
  return engine::SceneInstance<ShopItemContainer>::get();
}
void ShopItemContainer::awake() {
  engine::SceneInstance<ShopItemContainer>::claim(this);
}
void ShopItemContainer::onDestroy() {
  engine::SceneInstance<ShopItemContainer>::release(this);
}

ShopCamera* ShopCamera::instance() {
  return engine::SceneInstance<ShopCamera>::get();
}
void ShopCamera::awake() {
  engine::SceneInstance<ShopCamera>::claim(this);
  if (!currentCamera) currentCamera = getComponent<engine::Camera>();
}
void ShopCamera::onDestroy() {
  engine::SceneInstance<ShopCamera>::release(this);
}

// --- ShopHandler -----------------------------------------------------------------------------

ShopHandler* ShopHandler::instance() {
  return engine::SceneInstance<ShopHandler>::get();
}

void ShopHandler::awake() {
  engine::SceneInstance<ShopHandler>::claim(this);
  // The bridge's reward 9 (a video watched for the selected gun).
  expose("selectedItem.VideoBuy", [this](const std::string&) {
    // This acts on the gun selected when the reward arrives.
    if (selectedItem) selectedItem->VideoBuy();
  });
}
void ShopHandler::onDestroy() {
  engine::SceneInstance<ShopHandler>::release(this);
}

// Splits the stored text at commas and drops empty pieces, so "A,B," gives A and B, and an empty
// text gives an empty list.
std::vector<std::string> ShopHandler::GetBoughtItemsNames() {
  std::vector<std::string> out;
  std::string text = stored::boughtItems.get();
  size_t from = 0;
  // After a trailing comma, from equals the text's size, where substr still validly returns an
  // empty piece.
  while (from <= text.size()) {
    size_t comma = text.find(',', from);
    std::string part =
        text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (!part.empty()) out.push_back(part);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return out;
}

void ShopHandler::UnlockShopItem(ShopItem* item) {
  if (!item) return;
  // The gun and its price are one change: a crash keeps both or neither.
  engine::Store::Batch purchase(engine::store());
  // Both writes must stay within the batch's scope, which lasts to the end of the function.
  appendBought(item->object().name());
  ScoreHandler::addSpecialPoints(-item->price);
}

void ShopHandler::VideoUnlockShopItem(ShopItem* item) {
  if (item) appendBought(item->object().name());
}

// The reference serves the running scene, while the stored name lets start find the same gun again
// next time.
void ShopHandler::SetShopItemToUse(ShopItem* item) {
  if (!item) return;
  shopItemToUse = item;
  stored::shopItemToUse.set(item->object().name());
}

ShopItem* ShopHandler::GetShopItemToUseFromStore() const {
  ShopItemContainer* c = ShopItemContainer::instance();
  std::string name = stored::shopItemToUse.get();
  ShopItem* first = nullptr;
  if (c && c->transform().childCount() > 0)
    first = c->transform().child(0)->object().getComponent<ShopItem>();
  if (name.empty()) return first;
  for (ShopItem* item : GetShopItems())
    if (item->object().name() == name) return item;
  // A stored name that matches no gun of the row falls back to the first gun.
  return first;
}

// Sibling order is the row's order from left to right, and update relies on it to take the front
// and back of shopItems as the row's ends.
std::vector<ShopItem*> ShopHandler::GetShopItems() const {
  std::vector<ShopItem*> items = engine::world().findObjectsOfType<ShopItem>(true);
  std::stable_sort(items.begin(), items.end(), [](ShopItem* a, ShopItem* b) {
    return a->transform().siblingIndex() < b->transform().siblingIndex();
  });
  return items;
}

void ShopHandler::SpawnShopItems(const std::vector<ShopItem*>& items) {
  ShopItemContainer* c = ShopItemContainer::instance();
  engine::Vec3 at = c ? c->transform().position() : engine::Vec3{};
  const ShopItem* previous = nullptr;
  for (ShopItem* item : items) {
    // Centres lie half of each width apart plus a gap of 1: widths 2 and 4 give 1 + 2 + 1 = 4.
    if (previous) at.x += spriteWidth(*previous) * 0.5f + spriteWidth(*item) * 0.5f + 1;
    item->transform().setPosition(at);
    previous = item;
  }
}

void ShopHandler::start() {
  shopItemToUse = GetShopItemToUseFromStore();
  shopItems.clear();
  for (ShopItem* item : GetShopItems()) shopItems.push_back(item);
  if (ShopCamera* cam = ShopCamera::instance(); cam && cam->currentCamera) {
    engine::Camera* camera = cam->currentCamera.get();
    engine::Vec2 size{float(engine::screen().width), float(engine::screen().height)};
    // Measured once, at start. getNearestItem and moveNearestItemToCenter both work from this
    // point.
    centerScreen =
        camera->screenToWorldPoint({size.x * 0.5f, size.y * 0.5f, camera->nearClipPlane()});
    centerScreen.x += camera->transform().localPosition().x;
  }
  std::vector<ShopItem*> items;
  for (auto& i : shopItems) items.push_back(i.get());
  SpawnShopItems(items);
  selectedItem = shopItems.empty() ? nullptr : shopItems.front().get();
}

void ShopHandler::Activate() {
  // Must be read before the state is set to shop below, since Deactivate puts this value back.
  gameStateBeforeOpen =
      GameFlowManager::instance() ? GameFlowManager::instance()->gameState : GameState::menu;
  if (GameFlowManager* f = GameFlowManager::instance()) f->gameState = GameState::shop;
  if (ShopCamera* cam = ShopCamera::instance(); cam && cam->currentCamera)
    cam->currentCamera->setEnabled(true);
  if (ScrollHandler* s = ScrollHandler::instance()) s->setEnabled(true);
  open_ = true;
}

void ShopHandler::Deactivate() {
  if (GameFlowManager* f = GameFlowManager::instance()) f->gameState = gameStateBeforeOpen;
  if (ShopCamera* cam = ShopCamera::instance(); cam && cam->currentCamera)
    cam->currentCamera->setEnabled(false);
  if (ScrollHandler* s = ScrollHandler::instance()) s->setEnabled(false);
  if (GUIManager* g = GUIManager::instance()) g->HideShopGUI();
  open_ = false;
}

// The guns are laid out with the same y and z, so x decides which is nearest. On a tie the earlier
// gun wins; null is returned if the row has none left.
ShopItem* ShopHandler::getNearestItem() const {
  ShopItem* nearest = nullptr;
  float best = 0;
  for (auto& i : shopItems) {
    if (!i) continue;
    engine::Vec3 d = i->transform().position() - centerScreen;
    float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!nearest || dist < best) {
      nearest = i.get();
      best = dist;
    }
  }
  return nearest;
}

// Moves the guns rather than their container, all by the same amount, so the spacing holds. The
// step is a share of what remains, which eases the motion: a shift of 2 at 0.02 s moves 0.4 and
// leaves 1.6. Unscaled time keeps it independent of the game's time scale.
void ShopHandler::moveNearestItemToCenter(ShopItem* nearest) {
  if (!nearest) return;
  float shift = centerScreen.x - nearest->transform().position().x;
  float step = 10 * std::fabs(shift) * engine::time().unscaledDeltaTime();
  for (auto& i : shopItems) {
    if (!i) continue;
    engine::Vec3 p = i->transform().position();
    p.x = engine::mathf::moveTowards(p.x, p.x + shift, step);
    i->transform().setPosition(p);
  }
}

void ShopHandler::resizeAllItems() {
  for (auto& i : shopItems)
    if (i) i->transform().setLocalScale(i->originalScale);
}

// Scales from originalScale, so calling this every frame cannot make the gun grow beyond three
// times.
void ShopHandler::enlargeSelectedItem() {
  if (selectedItem && selectedItem->transform().localScale() == selectedItem->originalScale)
    selectedItem->transform().setLocalScale(selectedItem->originalScale * 3.0f);
}

void ShopHandler::update() {
  if (!open_) return;
  ScrollHandler* scroll = ScrollHandler::instance();
  ShopItemContainer* container = ShopItemContainer::instance();
  if (!scroll || !container) return;
  const engine::Input& in = engine::input();
  engine::Transform& row = container->transform();
  // A new press shrinks the enlarged gun before the row moves, so the next snap starts with all
  // guns at their own size.
  if (in.getMouseButtonDown(0)) resizeAllItems();
  if (in.getMouseButton(0)) {
    row.setPosition(row.position() + engine::Vec3{scroll->positionVariation / 50, 0, 0});
    // No gliding or snapping while the pointer is held, or the row would pull against the finger.
    return;
  }
  ShopItem* nearest = getNearestItem();
  if (!nearest) return;
  // Reaching either end stops the glide, so a flick cannot carry the row far past its last gun;
  // the snap then begins in this same frame.
  if (nearest == shopItems.front().get() || nearest == shopItems.back().get())
    scroll->scrollPower = 0;
  // The same divisor as in the drag, so the glide begins at the drag's pace: a power of 100 moves
  // the row 2 units.
  row.setPosition(row.position() + engine::Vec3{scroll->scrollPower / 50, 0, 0});
  if (scroll->scrollPower == 0) {
    selectedItem = nearest;
    moveNearestItemToCenter(nearest);
    enlargeSelectedItem();
  }
}

}  // namespace gunman
