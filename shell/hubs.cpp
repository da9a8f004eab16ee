// Hub behaviour: buttons, lock, coin labels and the small hub components.
#include "shell/hubs.h"

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/strings/strings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/number_label.h"
#include "kit/game.h"
#include "shell/global_value.h"
#include "shell/service.h"
#include "shell/ui_kit.h"

namespace shell {
namespace {

// Both hubs send card taps through openCard, which finds the scene's card in the game descriptors
// and then asks for a rating, questions the host or loads the scene. Pages and panels are switched
// by activating objects, while coins, locks and offers are read from GlobalValue. Hub "Main" reads
// its lock and coins again each frame; hub "Main1" reads its own just once, when it opens. Refs
// are resolved at each use, so an unset or vanished object is skipped.
void setActive(const engine::Ref<engine::Object>& o, bool on) {
  if (engine::Object* p = o.get()) p->setActive(on);
}

// An empty Ref counts as not shown, so on a hub whose Lock was never set a lockable card opens
// normally.
bool shown(const engine::Ref<engine::Object>& o) {
  engine::Object* p = o.get();
  return p && p->activeSelf();
}

// A hub card's tap, by the rules its game's descriptor gives it: a card under the shown lock
// asks for the rating instead; some ask the host something on the way.
void openCard(std::string_view hub, std::string_view scene,
              const engine::Ref<engine::Object>& lock) {
  // Stays null when no descriptor lists this scene on this hub; the scene then loads with no lock
  // check and no host question.
  const kit::HubCard* card = nullptr;
  for (const kit::GameDescriptor* g : kit::games())
    for (const kit::HubCard& c : g->cards)
      if (hub == c.hub && scene == c.scene) card = &c;
  // What decides is the lock object on screen, not the stored values, so the tap agrees with what
  // the player sees.
  if (card && card->lockable && shown(lock)) {
    Service::CallComment(2);
    return;
  }
  using Opens = kit::HubCard::Opens;
  // AskingMicrophone differs from Scene as well, so such a card makes both host calls. Neither
  // answer is awaited: the scene is requested in the same call.
  if (card && card->opens != Opens::Scene) Service::CallUIType();
  if (card && card->opens == Opens::AskingMicrophone)
    Service::Show_Need_Recording_Permission_Dialog();
  engine::world().loadScene(scene);
}

}  // namespace

namespace {
struct NoticeState {
  bool shown = false;
};
engine::Static<NoticeState> notice;
}  // namespace

void NoticeUnsavedProgress() {
  // While the store saves, the flag stays unset, so a loss that begins later is still reported at
  // the next hub start.
  if (notice->shown || !engine::store().losingChanges()) return;
  notice->shown = true;
  engine::log("Progress is not being saved: the settings cannot be written in " +
              engine::store().path().parent_path().string());
  Service::CallShowToast(engine::tr(kUnsavedProgressToast));
}

bool MainLockShown() {
  // Both values count: once Record(6) is no longer 0 the lock goes, even if the rating is still
  // offered.
  return GlobalValue::CommentAppear() == 1 && GlobalValue::Record(6) == 0;
}

// --- hub "Main" ----------------------------------------------------------------------------------

void MainManager::Open(std::string_view scene) {
  openCard("Main", scene, Lock);
}
void MainManager::Chicken() {
  Open("Chicken");
}
void MainManager::Brid() {
  Open("SoundBird");
}
void MainManager::Chiji() {
  Open("chiji");
}
void MainManager::Qiuqiu() {
  Open("VodUdid");
}
void MainManager::Knife() {
  Open("1.Home");
}
void MainManager::Snake() {
  Open("Snake");
}

// Turns to page two. Both OtherBtn and BackBtn hide `other`, so turning back does not bring it up
// again.
void MainManager::OtherBtn() {
  for (const auto& card : games) setActive(card, true);
  setActive(back, true);
  setActive(sound, false);
  setActive(other, false);
}

void MainManager::BackBtn() {
  for (const auto& card : games) setActive(card, false);
  setActive(back, false);
  setActive(sound, true);
  setActive(other, false);
}

void MainManager::start() {
  NoticeUnsavedProgress();
}

void MainManager::update() {
  setActive(Lock, MainLockShown());
  int coins = GlobalValue::Coin();
  engine::ui::setCount(coinText.get(), coins);
  // The -1 start keeps the first frame silent. Going from 100 to 150 plays the sound once, as the
  // mark then moves to 150; spending down to 50 is silent but lowers the mark, so the next gain is
  // heard.
  if (shownCoins_ >= 0 && coins > shownCoins_) ui::playSound("shell/coins");
  shownCoins_ = coins;
}

// --- hub "Main1" ---------------------------------------------------------------------------------

void MainGameManager::Open(std::string_view scene) {
  openCard("Main1", scene, Lock);
}
void MainGameManager::OnPaokuxiaBtnClick() {
  Open("Loading");
}
void MainGameManager::OnKnifeBtnClick() {
  Open("1.Home");
}
void MainGameManager::OnBlockBtnClick() {
  Open("Block");
}
void MainGameManager::OnSnakeBtnClick() {
  Open("Snake");
}
void MainGameManager::OnJumpBtnClick() {
  Open("2.StartJump");
}

void MainGameManager::OnRewardBtnClick() {
  setActive(Reward, true);
  setActive(BG, false);
}

void MainGameManager::OnCloseBtnClick() {
  setActive(Reward, false);
  setActive(BG, true);
}

// Also called by start, so the hub opens on this page whatever state the groups were built in.
void MainGameManager::OnViewGroupViewBtnClick() {
  setActive(viewGroup, true);
  setActive(view2Group, false);
}

void MainGameManager::OnView2GroupViewBtnClick() {
  setActive(viewGroup, false);
  setActive(view2Group, true);
}

void MainGameManager::awake() {
  if (engine::Object* o = cointext.get())
    engine::ui::setCount(o->getComponent<engine::ui::Text>(), GlobalValue::Coin());
}

void MainGameManager::start() {
  NoticeUnsavedProgress();
  setActive(Lock, GlobalValue::CommentAppear() == 1);
  OnViewGroupViewBtnClick();
}

void PageTab::update() {
  engine::ui::Image* f = face.get();
  if (!f) return;
  bool current = shown(page);
  engine::Color c = current ? engine::Color::hex(0xffc93c) : engine::Color::white();
  if (!(f->color() == c)) f->setColor(c);
}

// --- small hub components ------------------------------------------------------------------------

void FreeMoneyManager::start() {
  // Exactly 1 is needed here, while ShowADs accepts anything but 0: with a stored 2 this button
  // hides and the advert row shows.
  object().setActive(GlobalValue::VideoAppear() == 1);
}

void FreeMoneyManager::OnVideoRewardBtnClick() {
  Service::CallVideo(2);
}

void ShowADs::awake() {
  service = Service::Find();
}

void ShowADs::start() {
  if (engine::Transform* parent = transform().parent())
    parent->object().setActive(GlobalValue::VideoAppear() != 0);
}

void ShowADs::OnADsBtnClick() {
  Service::CallVideo(2);
}

void CrossPromoButton::start() {
  // Only sends the question; update picks up the stored answer on whichever frame it changes.
  Service::CallHutuiAppeared();
}

void CrossPromoButton::update() {
  setActive(button, GlobalValue::HutuiAppear() == 1);
}

void CrossPromoButton::OnClick() {
  Service::CallHutui();
}

void InfoPopup1::awake() {
  if (engine::Object* c = engine::world().find("Canvas"))
    m_canvas = c->getComponent<engine::ui::Canvas>();
}

void InfoPopup1::OpenPopup() {
  engine::Object* canvasObject = engine::world().find("Canvas");
  if (canvasObject)
    if (engine::Transform* backBtn = canvasObject->transform().find("BackBtn"))
      backBtn->object().setActive(false);
  if (!popup) return;
  engine::Object* copy = engine::world().instantiate(*popup);
  copy->setActive(true);
  copy->transform().setLocalScale({0, 0, 0});
  // Without a canvas the copy is still made but keeps no parent.
  if (engine::ui::Canvas* c = m_canvas.get()) copy->transform().setParent(&c->transform(), false);
}

}  // namespace shell
