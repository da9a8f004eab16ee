// MainMenu2, SettingUI, GeneralFunction and the panel entrance helpers.
#include "knife/home.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/strings/strings.h"
#include "engine/tween/tween.h"
#include "engine/ui/number_label.h"
#include "kit/clock.h"
#include "kit/timer_text.h"
#include "kit/toast.h"
#include "kit/utils.h"
#include "knife/bridge.h"
#include "knife/game2_manager.h"
#include "knife/shop.h"
#include "knife/sound.h"
#include "knife/wheel.h"
#include "shell/ui_kit.h"

namespace knife {

namespace {
// Drives the knife home screen, its settings panel and the object that outlives scene changes.
// MainMenu2 polls the gift timer once a second and pays apples through the bridge. SettingUI binds
// its switches to the values stored in Game2Manager, so a change takes effect through the switch's
// listener. GeneralFunction survives loads between the two knife scenes and removes itself once
// another scene is active. The free helpers for panels and toasts serve other parts of the game as
// well.
void clickSound() {
  if (AudioController* a = AudioController::instance()) a->PlaybtnSfx();
}
// These two names decide how long GeneralFunction lives and whether its apple corner is shown.
// They must match the names passed to loadScene.
bool knifeScene(const std::string& name) {
  return name == "1.Home" || name == "1.Game";
}
}  // namespace

void popIn(engine::Object* panel) {
  if (!panel) return;
  if (!panel->activeSelf()) {
    panel->setActive(true);  // its PopupGrow grows it in
    return;
  }
  // An already active panel gets no fresh activation to start its entrance, so the growth is
  // restarted by hand.
  if (auto* grow = panel->getComponentInChildren<shell::ui::PopupGrow>()) grow->grow();
}

void popOut(engine::Object* panel) {
  shell::ui::hidePanel(panel);
}

// A scene without a toast bar gets the message in the log, so callers need no check of their own.
void toast(const std::string& message, float seconds) {
  if (kit::KToast* t = kit::KToast::instance())
    t->ShowMessage(message, seconds);
  else
    engine::log("toast: " + message);
}

// --- MainMenu2 ---------------------------------------------------------------------------------

MainMenu2* MainMenu2::intance() {
  return engine::SceneInstance<MainMenu2>::get();
}

void MainMenu2::awake() {
  engine::SceneInstance<MainMenu2>::claim(this);
}
void MainMenu2::onDestroy() {
  engine::SceneInstance<MainMenu2>::release(this);
}

// The gift is refreshed once right away because the repeating call first fires after a second. The
// callback holds a Ref, which lets it do nothing if the menu has gone.
void MainMenu2::start() {
  if (starBtn) starBtn->setActive(bridge::commentAppear() == 1);
  refreshGift();
  engine::Ref<MainMenu2> self(this);
  invokeRepeating("refreshGift", 1, 1, [self] {
    if (self) self->refreshGift();
  });
  if (KnifeShop* shop = KnifeShop::intance()) shop->UpdateUI();
}

void MainMenu2::update() {
  if (bridge::backKeyPressed()) Back();
}

// Switches between a live button with a pulsing label and a locked button with the time left. Both
// branches set the button state in full, so it can be called at any moment.
void MainMenu2::refreshGift() {
  if (Game2Manager::GiftAvalible()) {
    if (giftButton) giftButton->setInteractable(true);
    if (engine::ui::CanvasGroup* group = giftLableCanvasGroup.get()) {
      engine::Ref<engine::ui::CanvasGroup> g(group);
      auto get = [g] { return g ? g->alpha() : 0.0f; };
      auto set = [g](float a) {
        if (g) g->setAlpha(a);
      };
      // One pulse fades to 0 in 0.4 s and back to 1 in 0.4 s. That is 0.8 s in all, so it ends
      // before the next one-second refresh starts another.
      engine::tween::fade(&group->object(), get, set, 0, 0.4f, g).onComplete([g, get, set] {
        if (g) engine::tween::fade(&g->object(), get, set, 1, 0.4f, g);
      });
    }
    if (giftLable) giftLable->setText(engine::tr("knife.home.gift_ready"));
  } else {
    if (giftButton) giftButton->setInteractable(false);
    // A pulse may have left the label partly faded, so full opacity is restored for the countdown.
    if (giftLableCanvasGroup) giftLableCanvasGroup->setAlpha(1);
    // The cast drops the fraction, so 59.9 seconds left are formatted as 59.
    int left = int(Game2Manager::RemendingTimeSpanForGift());
    engine::ui::setNumberText(giftLable.get(), kit::KTimerText::FormatTime(left, true, true, true));
  }
}

void MainMenu2::OnGiftClick() {
  if (!Game2Manager::GiftAvalible()) return;  // the button is only live while it waits
  clickSound();
  int n = engine::random().range(minGiftApple, maxGiftApple);
  toast(engine::tr("knife.home.gift_got", {{"n", std::to_string(n)}}), 1.5f);
  bridge::addApple(n);
  // The setting is in minutes: 120 * 60 gives 7200 seconds from now. It is stored before
  // refreshGift, which then finds no gift and locks the button against a second tap.
  Game2Manager::setNextGiftTime(kit::clock::localSeconds() + timeForNextGift * 60.0);
  refreshGift();
  if (giftBlackScreen) giftBlackScreen->setActive(true);
  Circle::playParticle({0, 0.8f, 0}, giftParticle);
  if (AudioController* a = AudioController::instance()) a->PlaySingle(giftSfx, 1);
  // The delayed call captures the screen's reference rather than the menu, so it needs nothing
  // from MainMenu2 two seconds later.
  engine::Ref<engine::Object> black = giftBlackScreen;
  invoke("hideGiftBlackScreen", 2, [black] {
    if (black) black->setActive(false);
  });
}

void MainMenu2::OnPlayClick() {
  clickSound();
  engine::world().loadScene("1.Game");
}
void MainMenu2::OpenShopUI() {
  clickSound();
  if (KnifeShop* shop = KnifeShop::intance()) shop->showShop();
}
void MainMenu2::OpenSettingUI() {
  clickSound();
  if (SettingUI* s = SettingUI::intance()) s->showUI();
}
// Leaves the knife game. GeneralFunction notices the new scene name in its own update and destroys
// itself.
void MainMenu2::Back() {
  engine::world().loadScene("Main");
}

// --- SettingUI ---------------------------------------------------------------------------------

SettingUI* SettingUI::intance() {
  return engine::SceneInstance<SettingUI>::get();
}

void SettingUI::awake() {
  engine::SceneInstance<SettingUI>::claimIfNone(this);
}

void SettingUI::start() {
  if (engine::ui::Toggle* t = soundToggle.get()) {
    // The stored value is set without notifying and before the listener is added, so opening the
    // scene neither writes the setting back nor plays a click.
    t->onValueChanged.clear();
    t->setIsOnWithoutNotify(Game2Manager::Sound());
    t->onValueChanged.add([](bool on) {
      Game2Manager::setSound(on);
      // The click comes after the setting is stored, so switching sound on is confirmed by a
      // sound, and switching it off stays silent.
      if (on) clickSound();
    });
  }
  if (engine::ui::Toggle* t = vibrationToggle.get()) {
    t->onValueChanged.clear();
    t->setIsOnWithoutNotify(Game2Manager::Vibration());
    // Same order for vibration: store first, then give one buzz as a sample when it is switched
    // on.
    t->onValueChanged.add([](bool on) {
      Game2Manager::setVibration(on);
      if (on) vibrateOnce();
    });
  }
}

void SettingUI::update() {
  if (!engine::input().actionDown(engine::Action::SoundSwitch)) return;
  // Flipping the switch runs its listener, which stores the value. Without a switch in the scene
  // the stored value is flipped directly.
  if (engine::ui::Toggle* t = soundToggle.get())
    t->setIsOn(!t->isOn());
  else
    Game2Manager::setSound(!Game2Manager::Sound());
}

void SettingUI::showUI() {
  popIn(UIParent.get());
}
void SettingUI::hideUI() {
  clickSound();
  popOut(UIParent.get());
}

// --- GeneralFunction ---------------------------------------------------------------------------

GeneralFunction* GeneralFunction::intance() {
  return engine::SceneInstance<GeneralFunction>::get();
}

// The first copy stays through scene loads. A later copy destroys itself and returns before
// expose, so it doesn't register its own UpdateApple.
void GeneralFunction::awake() {
  if (!engine::SceneInstance<GeneralFunction>::claimIfNone(this)) {
    engine::destroy(&object());
    return;
  }
  engine::world().dontDestroyOnLoad(&object());
  expose("UpdateApple", [this](const std::string&) { UpdateApple(); });
}

// Looks up the label and buttons by path, so renaming these children in the scene breaks the link
// without an error. The apple corner is switched on in the knife scenes alone.
void GeneralFunction::start() {
  engine::Object* root = engine::find("GeneralFunction");
  if (!root) root = &object();
  if (engine::Transform* t = root->transform().find("TopRightCorner/Text"))
    appleLbl = t->object().getComponent<engine::ui::Text>();
  if (knifeScene(LoadedSceneName()))
    if (engine::Transform* corner = root->transform().find("TopRightCorner")) {
      corner->object().setActive(true);
      showApples(bridge::apple());
    }
  if (engine::Transform* t = transform().find("ShopUI/ParentBG/AdsBtn")) {
    adsButton = t->object().getComponent<engine::ui::Button>();
    if (adsButton) adsButton->onClick.add([] { bridge::callVideo(6); });
  }
}

// The object persists across loads, so it has to check for itself that it still belongs. Moving
// between home and game keeps it alive.
void GeneralFunction::update() {
  if (!knifeScene(LoadedSceneName())) engine::destroy(&object());
}

void GeneralFunction::UpdateApple() {
  showApples(bridge::apple());
}
void GeneralFunction::showApples(int apples) {
  engine::ui::setCount(appleLbl.get(), apples);
}
void GeneralFunction::LoadSceneByName(const std::string& name) {
  engine::world().loadScene(name);
}
void GeneralFunction::LoadSceneWithLoadingScreen(const std::string&) {
  kit::KCUtils::LoadScene(1, true);
}
std::string GeneralFunction::LoadedSceneName() {
  return engine::world().activeSceneName();
}

}  // namespace knife
