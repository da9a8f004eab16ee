// Shop panels, the bird in use, the wallet and the scores.
#include "bird/shop.h"

#include <algorithm>

#include "bird/stored_values.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/strings/strings.h"
#include "engine/ui/number_label.h"
#include "shell/global_value.h"
#include "shell/service.h"

namespace bird {

using engine::Object;

// Shop panels, wallet and scores, tied together by stored values rather than by calls to each
// other. A purchase or a watched video ends in Unlock, which shows the bird's select button; that
// button's first onEnable records the bird as owned. Selecting a bird only stores its index. The
// update methods poll the store and the shared game state, so labels, colours and the animator
// follow a change without being told.
std::string birdKey(int index) {
  return index <= 0 ? std::string() : stored::birdOwned.at(index + 1).key;
}

// --- shop ----------------------------------------------------------------------------------------

ShopManger* ShopManger::find() {
  return engine::world().findObjectOfType<ShopManger>(true);
}

void ShopManger::BuyingPlaySound() {
  if (engine::AudioSource* s = source.get(); s && CashBuying) s->playOneShot(CashBuying);
}

void ShopManger::NotBuyingPlaySound() {
  if (engine::AudioSource* s = source.get(); s && CantPurchaseSound)
    s->playOneShot(CantPurchaseSound);
}

// The animator has no flag for bird 0: with it in use, "Bird2" to "Bird20" are all false. With 3
// stored, only "Bird4" is true.
void ShopManger::update() {
  engine::Animator* a = Myan.get();
  if (!a || !a->enabled()) return;
  const int k = stored::whatBird.get();
  if (k < 0 || k >= kBirds) return;
  for (int i = 1; i < kBirds; ++i) a->setBool("Bird" + std::to_string(i + 1), i == k);
}

void ShopPanelOne::awake() {
  expose("VideoOnClick", [this](const std::string&) { VideoOnClick(); });
  exposeText("Key", [this] { return Key; });
}

void ShopPanelOne::OnClickButton() {
  if (stored::bill.get() < BirdPrice) {
    if (shell::GlobalValue::VideoAppear() == 1) {
      // Stored before the video is requested, so the key is in place however soon the answer
      // comes.
      stored::unClickBirdKey.set(Key);
      shell::Service::CallVideo(11);
    } else if (ShopManger* shop = ShopManger::find()) {
      shop->NotBuyingPlaySound();
    }
    return;
  }
  // The price and the bird are one change: a crash keeps both or neither.
  engine::Store::Batch purchase(engine::store());
  stored::bill.add(-BirdPrice);
  // Ownership is written by the select button's onEnable, not here, so this has to run while the
  // batch is still in scope.
  Unlock();
}

void ShopPanelOne::VideoOnClick() {
  Unlock();
}

// Shared by the paid and the video route, so it never touches the coins.
void ShopPanelOne::Unlock() {
  if (Object* select = Button2.get()) select->setActive(true);
  if (Object* price = BirdPriceText.get()) engine::destroy(price);
  engine::destroy(&object());
  if (ShopManger* shop = ShopManger::find()) shop->BuyingPlaySound();
}

// Clears away the panel of a bird that is already owned, for example one bought in an earlier
// session.
void ShopPanelOne::update() {
  if (!Key.empty() && stored::birdOwned.withKey(Key).get()) {
    if (Object* price = BirdPriceText.get()) engine::destroy(price);
    engine::destroy(&object());
  }
}

// Only the first showing writes to the store. An empty Key, as birdKey gives for bird 0, has
// nothing to record.
void ShopPanel2::onEnable() {
  if (recorded_) return;
  recorded_ = true;
  if (!Key.empty()) stored::birdOwned.withKey(Key).set(true);
}

void ShopPanel2::OnClickButton() {
  stored::whatBird.set(BirdIndex);
}

void BirdsText::start() {
  // The button list starts at bird 1, so it runs one behind the index: bird 5 has key "BS6" and
  // slot 4.
  for (int k = 1; k < kBirds; ++k)
    if (stored::birdOwned.withKey(birdKey(k)).get() && size_t(k - 1) < birdsButtonShop.size())
      if (Object* b = birdsButtonShop[size_t(k - 1)].get()) b->setActive(true);
}

void BirdsText::update() {
  const int k = stored::whatBird.get();
  if (k >= 0 && k < kBirds) {
    // All cells are reset first and the chosen one is coloured after; the other way round the
    // highlight would be lost.
    for (const auto& image : BackGroundColor)
      if (engine::ui::Image* i = image.get()) i->setColor(BirdUseColor);
    if (size_t(k) < BackGroundColor.size())
      if (engine::ui::Image* i = BackGroundColor[size_t(k)].get()) i->setColor(BirdUsingColor);
    for (const auto& label : BT)
      if (engine::ui::Text* t = label.get(); t && t->text() == "Used")
        t->setText(engine::tr("bird.shop.use"));
    if (size_t(k) < BT.size())
      if (engine::ui::Text* t = BT[size_t(k)].get()) t->setText(engine::tr("bird.shop.use"));
  }
  if (stored::ads.get())
    if (Object* noAds = NoAds.get()) engine::destroy(noAds);
}

// --- wallet --------------------------------------------------------------------------------------

void MoneyManger::awake() {
  Money() = stored::bill.get();
}

void MoneyManger::update() {
  if (IsTakin()) {
    // One coin onto the wallet as it is now: a purchase or a video reward made meanwhile
    // stays.
    Money() = stored::bill.add(1);
    // Without this reset every later update would pay another coin.
    IsTakin() = false;
  }
  engine::ui::setCount(text.get(), stored::bill.get());
}

void Money::update() {
  engine::ui::setCountIn(text.get(), stored::bill.get(), engine::tr("bird.shop.wallet"));
}

// --- scores --------------------------------------------------------------------------------------

void ScoreManagerScript::update() {
  // The digits index this list directly, so fewer than ten pictures would be read out of range.
  if (numberSprites.size() < 10) return;
  // Three places: a score past 999 shows 999.
  const int s = std::clamp(Score(), 0, 999);
  auto digit = [this](const engine::Ref<engine::SpriteRenderer>& r, int d, float x) {
    if (engine::SpriteRenderer* sprite = r.get()) {
      sprite->setPicture(numberSprites[size_t(d)]);
      engine::Vec3 p = sprite->transform().localPosition();
      sprite->transform().setLocalPosition({x, p.y, p.z});
    }
  };
  const int places = s < 10 ? 1 : s < 100 ? 2 : 3;
  // Centres the number on x = 0. At a spacing of 0.6, 47 puts its units at 0.3 and its tens at
  // -0.3; 347 uses 0.6, 0 and -0.6.
  const float unitsX = float(places - 1) * digitSpacing / 2;
  digit(Units, s % 10, unitsX);
  if (places >= 2) {
    if (engine::SpriteRenderer* t = Tens.get()) t->object().setActive(true);
    digit(Tens, (s % 100) / 10, unitsX - digitSpacing);
  }
  if (places == 3) {
    if (engine::SpriteRenderer* h = Hundreds.get()) h->object().setActive(true);
    digit(Hundreds, s / 100, unitsX - 2 * digitSpacing);
  }
}

void Score::onEnable() {
  if (shown_) return;
  shown_ = true;
  const int score = ScoreManagerScript::Score();
  // Read before offer, which may replace the stored best. With 12 stored, a score of 15 is a
  // record and another 12 is not.
  BESTscore = stored::bestScore.get();
  // A first result (or one after a best of 0) is no record.
  const bool record = BESTscore != 0 && BESTscore < score;
  BESTscore = stored::bestScore.offer(score);
  if (Object* mark = NewScore.get()) mark->setActive(record);
}

void Score::update() {
  engine::ui::setCount(BestScore.get(), BESTscore);
  engine::ui::setCount(FinalScore.get(), ScoreManagerScript::Score());
  engine::ui::setCount(YourMoney.get(), MoneyManger::Money());
}

}  // namespace bird
