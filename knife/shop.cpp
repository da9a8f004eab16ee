// KnifeShop and KnifeShopItem.
#include "knife/shop.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/store/store.h"
#include "engine/strings/strings.h"
#include "engine/ui/number_label.h"
#include "knife/bridge.h"
#include "knife/game2_manager.h"
#include "knife/home.h"
#include "knife/sound.h"
#include "knife/stored_values.h"

namespace knife {

namespace {
// Fills a grid of knife cells, shows each as owned or locked, and sells knives for apples or
// through a random draw. Two states run side by side: the highlight, which may rest on a locked
// knife, and the stored chosen index, which this code writes only for owned knives. The reference
// held here is shared by all cells, so highlighting one can switch off the one before. Taps and
// purchases change these states and then call UpdateUI, which refreshes the preview and counter
// and hands the chosen knife to the game and the home menu.
struct Instances {
  engine::Ref<KnifeShopItem> selectedItem;
};
engine::Static<Instances> live;

void play(const engine::Clip& clip) {
  if (AudioController* a = AudioController::instance()) a->PlaySingle(clip, 1);
}
void clickSound() {
  if (AudioController* a = AudioController::instance()) a->PlaybtnSfx();
}
}  // namespace

// --- KnifeShopItem -----------------------------------------------------------------------------

bool KnifeShopItem::KnifeUnlock() const {
  // Knife 0 is answered before the store is read, so a fresh install already owns one knife.
  return index == 0 || stored::knifeUnlock.at(index).get();
}
void KnifeShopItem::setKnifeUnlock(bool on) {
  stored::knifeUnlock.at(index).set(on);
}

// No separate flag is kept: the highlight object's active state is the selection, so a cell
// without that object never counts as selected.
bool KnifeShopItem::selected() const {
  return selectIamge && selectIamge->activeSelf();
}

void KnifeShopItem::setSelected(bool on) {
  if (on) {
    // The previous cell goes dark before this one takes over the shared reference, which keeps a
    // single cell highlighted.
    KnifeShopItem* previous = KnifeShop::selectedItem();
    if (previous && previous != this && previous->selectIamge)
      previous->selectIamge->setActive(false);
    KnifeShop::setSelectedItem(this);
  }
  if (selectIamge) selectIamge->setActive(on);
}

void KnifeShopItem::setup(int i, KnifeShop& shop) {
  index = i;
  shopRef_ = &shop;
  knifeRef_ = i;
  if (knifeImage) knifeImage->setPicture(shop.pictureOf(i));
  // The silhouette needs the same picture as the knife, because UpdateUIColor only tints it and
  // switches it on or off.
  if (knifeImage && knifeImage->transform().childCount() > 0)
    if (auto* silhouette =
            knifeImage->transform().child(0)->object().getComponent<engine::ui::Image>())
      silhouette->setPicture(shop.pictureOf(i));
  if (knifeName && i < int(shop.shopKnifeName.size()))
    knifeName->setText(engine::tr(shop.shopKnifeName[size_t(i)]));
  UpdateUIColor();
}

void KnifeShopItem::UpdateUIColor() {
  bool owned = KnifeUnlock();
  if (bgImage) bgImage->setColor(owned ? unlockKnifeBGColor : lockKnifeBGColor);
  if (!knifeImage) return;
  if (auto* mask = knifeImage->getComponent<engine::ui::Mask>()) mask->setEnabled(!owned);
  if (knifeImage->transform().childCount() > 0) {
    engine::Object& silhouette = knifeImage->transform().child(0)->object();
    if (auto* img = silhouette.getComponent<engine::ui::Image>())
      img->setColor(owned ? unlockKnifeColor : lockKnifeColor);
    silhouette.setActive(!owned);
  }
}

void KnifeShopItem::OnClick() {
  KnifeShop* shop = shopRef_.get();
  if (!shop) return;
  // Tested before the highlight moves, so the first tap on an owned knife chooses it and a second
  // tap on the same cell closes the shop.
  if (KnifeUnlock() && selected()) {
    shop->hideShop();
    play(confirmKnifeSfx);
  }
  if (!selected()) {
    setSelected(true);
    if (!KnifeUnlock()) play(lockKnifesfx);
  }
  // A locked knife can be highlighted for a look or a purchase, but the stored choice stays on an
  // owned one.
  if (KnifeUnlock()) {
    Game2Manager::setSelectedKnifeIndex(index);
    play(unlockKnifesfx);
  }
  shop->UpdateUI();
}

// --- KnifeShop ---------------------------------------------------------------------------------

KnifeShop* KnifeShop::intance() {
  return engine::SceneInstance<KnifeShop>::get();
}
KnifeShopItem* KnifeShop::selectedItem() {
  return live->selectedItem.get();
}
void KnifeShop::setSelectedItem(KnifeShopItem* item) {
  live->selectedItem = item;
}

const engine::Picture* KnifeShop::pictureOf(int knife) const {
  // An index outside the list gives null instead of reading past the end.
  return knife >= 0 && knife < int(shopKnifePictures.size()) ? shopKnifePictures[size_t(knife)]
                                                             : nullptr;
}

void KnifeShop::start() {
  // Cells and button handlers are made only by the shop that wins the instance, so another copy
  // builds no second grid.
  if (engine::SceneInstance<KnifeShop>::claimIfNone(this)) {
    expose("VideoUnlock", [this](const std::string&) { VideoUnlock(); });
    auto priceText = [](engine::ui::Button* b, int price) {
      if (!b) return;
      engine::ui::setCount(b->object().getComponentInChildren<engine::ui::Text>(true), price);
    };
    priceText(unlockNowBtn.get(), UnlockPrice);
    priceText(unlockRandomBtn.get(), UnlockRandomPrice);
    if (unlockNowBtn) unlockNowBtn->onClick.add([this] { UnlockKnife(); });
    if (unlockRandomBtn) unlockRandomBtn->onClick.add([this] { UnlockRandomKnife(); });
    int count = int(shopKnifeList.size());
    int columns = std::max(1, gridColumns);
    // Rounds up so a part-filled row counts: 10 knives in 4 columns give (10 + 3) / 4 = 3 rows.
    int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count && shopKnifePrefab.build && shopPageContent; ++i) {
      engine::Object* cell = engine::instantiate(shopKnifePrefab, &shopPageContent->transform());
      cell->setName(std::to_string(i));
      // Centres the grid on the content object. With 4 columns and a 230 step, column 0 sits at
      // -1.5 * 230 = -345 and column 3 at 345; with 3 rows and a 220 step, the rows sit at 220, 0
      // and -220.
      if (auto* rt = cell->getComponent<engine::ui::RectTransform>())
        rt->setAnchoredPosition({(float(i % columns) - float(columns - 1) / 2) * cellStep.x,
                                 (float(rows - 1) / 2 - float(i / columns)) * cellStep.y});
      KnifeShopItem* item = cell->getComponent<KnifeShopItem>();
      if (!item) continue;
      item->setup(i, *this);
      // The handler holds a checked reference, so a click after the cell is gone does nothing.
      engine::Ref<KnifeShopItem> ref(item);
      if (auto* button = cell->getComponent<engine::ui::Button>())
        button->onClick.add([ref] {
          if (ref) ref->OnClick();
        });
      // Lookups by chosen index use the position in this list, so it must match the knife index;
      // that holds while every cell carries a KnifeShopItem.
      shopItems_.push_back(item);
    }
    // Runs after the loop because OnClick ends in UpdateUI, which counts all cells. A stored index
    // outside the grid is skipped.
    int chosen = Game2Manager::SelectedKnifeIndex();
    if (chosen >= 0 && chosen < int(shopItems_.size()) && shopItems_[size_t(chosen)])
      shopItems_[size_t(chosen)]->OnClick();
  }
  if (AdsBtn) AdsBtn->setActive(bridge::videoAppear() == 1);
}

void KnifeShop::onDestroy() {
  engine::SceneInstance<KnifeShop>::release(this);
}

void KnifeShop::update() {
#ifndef NDEBUG
  // Development keys, never in a release build: F2 adds 500 apples, F3 erases every setting.
  if (engine::input().getKeyDown(engine::Key::F2)) AddApple();
  if (engine::input().getKeyDown(engine::Key::F3)) ClearStoredSettings();
#endif
  // The host reports its offer after the shop has started, and the shop outlives the scene:
  // the video button follows the switch as it changes.
  if (AdsBtn) AdsBtn->setActive(bridge::videoAppear() == 1);
  if (!unlockRandomBtn || unlockRandomBtn->transform().childCount() == 0) return;
  // The button's first child shows only while the draw is paid in apples, the same test
  // UnlockRandomKnife makes.
  unlockRandomBtn->transform().child(0)->object().setActive(bridge::videoAppear() != 1);
}

void KnifeShop::showShop() {
  popIn(shopUIParent.get());
  int chosen = Game2Manager::SelectedKnifeIndex();
  // Brings the highlight back to the chosen knife if it was left on another. It uses setSelected,
  // since OnClick would also play a sound.
  if (chosen >= 0 && chosen < int(shopItems_.size()))
    if (KnifeShopItem* item = shopItems_[size_t(chosen)].get(); item && !item->selected())
      item->setSelected(true);
  UpdateUI();
}

void KnifeShop::hideShop() {
  popOut(shopUIParent.get());
}

void KnifeShop::closeShop() {
  if (shopUIParent) shopUIParent->setActive(false);
}

KnifeShopItem* KnifeShop::highlighted() const {
  for (auto& item : shopItems_)
    if (item && item->selected()) return item.get();
  return nullptr;
}

void KnifeShop::UpdateUI() {
  // The preview follows the highlight, while the template handed to the game below follows the
  // stored index.
  if (KnifeShopItem* shown = highlighted()) {
    bool owned = shown->KnifeUnlock();
    const engine::Picture* pic = pictureOf(shown->index);
    if (selectedKnifeImageUnlock) {
      selectedKnifeImageUnlock->setPicture(pic);
      selectedKnifeImageUnlock->object().setActive(owned);
    }
    if (selectedKnifeImageLock) {
      selectedKnifeImageLock->setPicture(pic);
      selectedKnifeImageLock->object().setActive(!owned);
    }
    if (selectedKnifeImageName && shown->index < int(shopKnifeName.size()))
      selectedKnifeImageName->setText(engine::tr(shopKnifeName[size_t(shown->index)]));
    if (knifeBackeffect1) knifeBackeffect1->setActive(owned);
    if (knifeBackeffect2) knifeBackeffect2->setActive(owned);
  }
  int owned = 0;
  for (auto& item : shopItems_)
    if (item && item->KnifeUnlock()) ++owned;
  int total = int(shopItems_.size());
  engine::ui::setNumberText(unlockKnifeCounterLbl.get(),
                            std::to_string(owned) + "/" + std::to_string(total));
  if (owned == total) {
    if (unlockNowBtn) unlockNowBtn->setInteractable(false);
    if (unlockRandomBtn) unlockRandomBtn->setInteractable(false);
  }
  int chosen = Game2Manager::SelectedKnifeIndex();
  if (chosen >= 0 && chosen < int(shopKnifeList.size())) {
    Game2Manager::setSelectedKnifePrefab(shopKnifeList[size_t(chosen)]);
    if (MainMenu2* menu = MainMenu2::intance(); menu && menu->selectedKnifeImage)
      menu->selectedKnifeImage->setPicture(pictureOf(chosen));
  }
}

// Both kinds of purchase end here, with payment left to the caller. The flag is set before the
// colours are refreshed and the index before UpdateUI, because each of those reads the value just
// written.
void KnifeShop::makeOwnedAndChosen(KnifeShopItem& item) {
  item.setKnifeUnlock(true);
  item.UpdateUIColor();
  item.setSelected(true);
  Game2Manager::setSelectedKnifeIndex(item.index);
  UpdateUI();
  play(onUnlocksfx);
}

void KnifeShop::UnlockKnife() {
  // During a draw the highlight jumps between cells, so a purchase now would hit whichever one it
  // was passing.
  if (unlockingRandom_) return;
  // The exact price is enough: at 250, a player with 249 apples gets the toast and one with 250
  // ends at 0.
  if (bridge::apple() < UnlockPrice) {
    toast(engine::tr("knife.shop.no_apples"), 1.5f);
    clickSound();
    return;
  }
  KnifeShopItem* shown = highlighted();
  if (!shown) return;
  if (!shown->KnifeUnlock()) {
    // The spend and the unlock are one change: a crash keeps both or neither.
    engine::Store::Batch purchase(engine::store());
    bridge::addApple(-UnlockPrice);
    makeOwnedAndChosen(*shown);
  } else {
    toast(engine::tr("knife.shop.unlocked"), 1.5f);
    clickSound();
  }
}

void KnifeShop::UnlockRandomKnife() {
  // With the video offer on, this only asks for the video; the draw itself starts from
  // VideoUnlock.
  if (bridge::videoAppear() == 1) {
    bridge::callVideo(8);
  } else if (bridge::apple() >= UnlockRandomPrice) {
    if (!unlockingRandom_) startRoutine(UnlockRandomCoKnife());
  } else {
    toast(engine::tr("knife.shop.no_apples"), 1.5f);
    bridge::callShowToast(engine::tr("knife.shop.no_apples_host"));
    clickSound();
  }
}

void KnifeShop::VideoUnlock() {
  if (!unlockingRandom_) startRoutine(UnlockRandomCoKnife());
}

engine::Routine KnifeShop::UnlockRandomCoKnife() {
  // Set before the first wait and cleared on both exits; meanwhile UnlockKnife returns early and
  // no second draw starts.
  unlockingRandom_ = true;
  std::vector<engine::Ref<KnifeShopItem>> locked;
  for (auto& item : shopItems_)
    if (item && !item->KnifeUnlock()) locked.push_back(item);
  if (locked.empty()) {
    unlockingRandom_ = false;  // nothing to draw: the shop stays usable
    co_return;
  }
  engine::Ref<KnifeShopItem> drawn;
  // The last cell drawn wins. Three locked knives give 6 draws 0.2 seconds apart, about 1.2
  // seconds in all; a repeat of the highlighted cell keeps its wait but makes no sound.
  for (size_t i = 0; i < 2 * locked.size(); ++i) {
    drawn = locked[size_t(engine::random().range(0, int(locked.size())))];
    if (drawn && !drawn->selected()) {
      drawn->setSelected(true);
      play(RandomUnlockSfx);
    }
    co_await engine::wait::seconds(0.2f);
  }
  {
    engine::Store::Batch purchase(engine::store());  // spend and unlock together
    // The price comes off only after the last draw, and not at all while the video switch is 1.
    if (bridge::videoAppear() != 1) bridge::addApple(-UnlockRandomPrice);
    if (drawn) makeOwnedAndChosen(*drawn);
  }
  unlockingRandom_ = false;
}

void KnifeShop::addApple() {
  bridge::addApple(500);
}
void KnifeShop::AddApple() {
  bridge::addApple(500);
}
void KnifeShop::ClearStoredSettings() {
  engine::store().deleteAll();
  engine::log("Stored settings cleared");
}

}  // namespace knife
