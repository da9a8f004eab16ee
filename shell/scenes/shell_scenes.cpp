// Scene builders of the shell: start-up screen, both hubs, the coin shop, the information
// popup and the placeholders of games not in this version.
//
// Sections: shared pieces - "Launch" - the coin shop - hub "Main" - hub "Main1" - placeholders
// - registration.
#include "shell/scenes/shell_scenes.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/strings/strings.h"
#include "engine/ui/ui.h"
#include "kit/game.h"
#include "shell/global_value.h"
#include "shell/hubs.h"
#include "shell/main_camera.h"
#include "shell/navigation.h"
#include "shell/service.h"
#include "shell/shop.h"
#include "shell/ui_kit.h"

namespace playbox {

using engine::Color;
using engine::Object;
using engine::Ref;
using engine::Vec2;
using engine::ui::style::gold;
using engine::ui::style::ink;
namespace sui = shell::ui;
namespace eui = engine::ui;
namespace build = engine::ui::build;
namespace style = engine::ui::style;

namespace {

// Builds the shell's scenes in code: a builder makes the camera and a canvas, lays out pictures,
// labels and buttons, and wires the taps to components such as the hub managers, CoinShop and
// BackManager. Hub cards are read from the game descriptors, and their taps go through the
// manager's Open, where the lock rules are applied. Handlers that reach a component hold a Ref and
// do nothing once it is gone. Later siblings lie over earlier ones, so the order of creation
// matters. registerShellScenes is the way in: it hands the builders to the engine by name and
// build index.
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Color kSoftText = Color::hex(0xd6d2f5);

// --- shared pieces -------------------------------------------------------------------------------

Object* background(Object* canvas, const char* name, const char* picture) {
  eui::Image* bg = build::image(canvas, name, picture, kCentre, {0, 0}, {1080, 1920});
  // Stretching makes the picture fill its parent, so the 1080 by 1920 given above does not limit
  // it on a screen of another shape.
  eui::rectOf(bg->object())->stretch();
  return &bg->object();
}

// The wallet pill at the top left: coin picture and balance.
eui::Text* coinPill(Object* parent, const std::function<void()>& openShop) {
  Object* pill =
      &sui::panel(parent, "CoinPill", {0, 1}, {48, -48}, {360, 100}, Color(0, 0, 0, 0.28f))
           ->object();
  build::image(pill, "Coin", "coin", {0, 0.5f}, {14, 0}, {84, 84});
  eui::Text* text = build::label(pill, {.name = "CoinText",
                                        .text = "0",
                                        .size = 52,
                                        .bold = true,
                                        .anchor = {0, 0.5f},
                                        .position = {110, 0},
                                        .box = {170, 90},
                                        .align = engine::text::Anchor::MiddleLeft});
  // Digits of equal width keep the number from shifting sideways while the balance changes.
  text->setTabularDigits(true);
  // An empty function leaves the plus button out and makes the pill a plain display; buildMain1
  // passes nullptr for this.
  if (openShop)
    sui::button(pill, "ShopBtn", "+", {1, 0.5f}, {-10, 0}, {76, 76}, openShop,
                {style::green, style::greenEdge, ink, 56});
  return text;
}

// `y` is measured from the parent's top edge, so a title inside the screen needs a negative value.
void title(Object* parent, const std::string& text, float y) {
  build::label(parent, {.name = "Title",
                        .text = text,
                        .size = 96,
                        .bold = true,
                        .anchor = {0.5f, 1},
                        .position = {0, y},
                        .box = {900, 130}});
}

// --- "Launch" ------------------------------------------------------------------------------------

void buildLaunch() {
  shell::AddMainCamera();
  Object* canvas = sui::canvas();
  background(canvas, "Background", "shell_splash_bg");
  build::image(canvas, "Logo", "shell_logo", kCentre, {0, 300}, {440, 440});
  build::label(canvas, {.name = "ProductName",
                        .text = engine::tr("shell.start.product"),
                        .size = 120,
                        .bold = true,
                        .anchor = kCentre,
                        .position = {0, -40},
                        .box = {900, 160}});
  build::label(canvas, {.name = "Tagline",
                        .text = engine::tr("shell.start.tagline"),
                        .size = 40,
                        .colour = kSoftText,
                        .anchor = kCentre,
                        .position = {0, -150},
                        .box = {900, 70}});
  // The size equals LoadingBar's default width and height, 720 by 48. Change them together, or the
  // full bar will end short of the track or run past it.
  sui::panel(canvas, "BarTrack", kCentre, {0, -560}, {720, 48}, Color(1, 1, 1, 0.18f));
  // Anchored at the track's left end, so it grows to the right.
  eui::Image* bar =
      build::image(canvas, "BarFill", "shell_bar", kCentre, {-360, -560}, {48, 48}, gold);
  bar->setType(eui::Image::Type::Sliced);
  // The two 24-unit borders keep the round ends whole while the middle stretches. Together they
  // make 48, the starting width, so the bar begins as just its two ends.
  bar->setBorder({24, 24, 24, 24});
  // With the pivot on the left edge, the x of -360 is where the bar begins: half of the 720 track,
  // left of centre. A centred pivot would let it grow both ways.
  eui::rectOf(bar->object())->setPivot({0, 0.5f});
  bar->object().addComponent<shell::LoadingBar>();
  build::label(canvas, {.name = "LoadingText",
                        .text = engine::tr("shell.start.loading"),
                        .size = 36,
                        .colour = kSoftText,
                        .anchor = kCentre,
                        .position = {0, -640},
                        .box = {600, 60}});
  // The screen has no button, so this component alone moves the game on to a hub.
  engine::world().createObject("Launcher")->addComponent<shell::LoadingUIType>();
}

// --- the coin shop -------------------------------------------------------------------------------

// Canvas/MainMenuBackground/Shop/MainMenuShop(Clone)/Commodity<N>/Buy<N>: the bridge hides
// Commodity1/Buy1 once the one-time pack is delivered.
shell::CoinShop* buildShop(Object* menuBackground) {
  Object* shop = build::fill(menuBackground, "Shop");
  // CoinShop sits on the menu background and not on the panel it controls, so hiding the shop does
  // not deactivate the component itself.
  auto* coinShop = menuBackground->addComponent<shell::CoinShop>();
  coinShop->panel = shop;
  Ref<shell::CoinShop> shopRef = coinShop;
  // Added before the panel so that the dimming lies behind it and over the hub.
  build::dim(shop);

  Object* panel =
      &sui::panel(shop, "MainMenuShop(Clone)", kCentre, {0, 0}, {960, 1460}, style::panel)
           ->object();
  panel->addComponent<sui::PopupGrow>();
  build::label(panel, {.name = "Title",
                       .text = engine::tr("shell.shop.title"),
                       .size = 80,
                       .colour = ink,
                       .bold = true,
                       .anchor = {0.5f, 1},
                       .position = {0, -50},
                       .box = {860, 110}});
  std::vector<shell::ShopPack> packs = shell::LoadShopPacks();
  for (size_t i = 0; i < packs.size(); ++i) {
    const shell::ShopPack& pack = packs[i];
    // Names follow the pack's order number and not its row: a pack of order 3 listed first still
    // gives "Commodity3" and "Buy3", so sorting the list cannot break a lookup by path.
    std::string n = std::to_string(pack.order);
    // Rows are 160 high at a step of 175, which leaves 15 between them: the first starts 200 below
    // the panel's top, the second 375, the third 550.
    Object* row = &sui::panel(panel, "Commodity" + n, {0.5f, 1}, {0, -200 - 175 * float(i)},
                              {880, 160}, Color::white())
                       ->object();
    build::image(row, "Coin", "coin", {0, 0.5f}, {40, 0}, {100, 100});
    build::label(row, {.name = "Name",
                       .text = engine::tr(pack.title),
                       .size = 40,
                       .colour = Color::hex(0x6b6880),
                       .anchor = {0, 0.5f},
                       .position = {170, 28},
                       .box = {420, 56},
                       .align = engine::text::Anchor::MiddleLeft});
    // The amount is asked of Service by order number, so a change there shows here without an
    // edit.
    build::label(
        row, {.name = "Coins",
              .text = engine::tr("shell.shop.coins",
                                 {{"n", std::to_string(shell::Service::PayPackCoins(pack.order))}}),
              .size = 52,
              .colour = ink,
              .bold = true,
              .anchor = {0, 0.5f},
              .position = {170, -26},
              .box = {420, 64},
              .align = engine::text::Anchor::MiddleLeft});
    // Copied out as plain ints, because `pack` refers into the local vector, which is gone by the
    // time the button is tapped.
    int order = pack.order, product = pack.product;
    sui::button(row, "Buy" + n, pack.price, {1, 0.5f}, {-30, 0}, {220, 120},
                [shopRef, order, product] {
                  if (shell::CoinShop* s = shopRef.get()) s->Buy(order, product);
                });
  }
  sui::button(panel, "Close", engine::tr("shell.shop.close"), {0.5f, 0}, {0, 50}, {420, 130},
              [shopRef] {
                if (shell::CoinShop* s = shopRef.get()) s->Close();
              },
              {style::grey, style::greyEdge, ink, 52});
  // The shop starts closed; in buildMain the plus button of the coin pill is wired to
  // CoinShop::Open.
  shop->setActive(false);
  return coinShop;
}

// The information popup: a template the hub's info button copies under the canvas.
const engine::Template& infoPopupTemplate() {
  // Static because InfoPopup1 keeps a bare pointer to it: a template local to one build would
  // leave that pointer dangling.
  static const engine::Template t{
      "InfoPopup", [] {
        Object* root = engine::world().createObject("InfoPopup");
        eui::rectOf(*root)->stretch();
        build::dim(root);
        root->addComponent<sui::PopupGrow>();
        // On desktop the card grows to list the keys under the text.
        const bool keys = engine::platform::hasKeyboard();
        // The Keys label takes 890 to 1090 below the card's top. In the 1100 card the Close button
        // takes 880 to 1010, right where the keys would go; at 1360 it moves down with the bottom
        // edge to start at 1140, which clears them. Lengthening the key list means raising this
        // height too.
        Object* card = &sui::panel(root, "Card", kCentre, {0, 0}, {900, keys ? 1360.0f : 1100.0f},
                                   style::panel)
                            ->object();
        build::image(card, "Art", "shell_info", {0.5f, 1}, {0, -40}, {820, 340});
        build::label(card, {.name = "Title",
                            .text = engine::tr("shell.about.title"),
                            .size = 72,
                            .colour = ink,
                            .bold = true,
                            .anchor = {0.5f, 1},
                            .position = {0, -440},
                            .box = {820, 100}});
        eui::Text* body = build::label(card, {.name = "Body",
                                              .text = engine::tr("shell.about.body"),
                                              .size = 40,
                                              .colour = ink,
                                              .anchor = {0.5f, 1},
                                              .position = {0, -570},
                                              .box = {780, 300}});
        body->setLineSpacing(1.2f);
        if (keys)
          build::label(card, {.name = "Keys",
                              .text = engine::tr("shell.about.keys"),
                              .size = 34,
                              .colour = ink,
                              .anchor = {0.5f, 1},
                              .position = {0, -890},
                              .box = {820, 200}})
              ->setLineSpacing(1.3f);
        Ref<Object> rootRef = root;
        sui::button(card, "Close", engine::tr("shell.about.close"), {0.5f, 0}, {0, 90}, {440, 130},
                    [rootRef] {
                      // Closing undoes InfoPopup1::OpenPopup: the info button's node comes back at
                      // once, while the popup is still leaving. The Ref is tested because the root
                      // may already have been destroyed.
                      Object* r = rootRef.get();
                      if (!r) return;
                      if (Object* canvas = engine::world().find("Canvas"))
                        if (engine::Transform* back = canvas->transform().find("BackBtn"))
                          back->object().setActive(true);
                      sui::hidePanel(r);
                      engine::world().destroy(r, 0.5f);  // once it has left
                    });
        return root;
      }};
  return t;
}

// The info button (top right); InfoPopup1 hides "Canvas/BackBtn" while the popup is open.
void infoButton(Object* canvas) {
  // The node has to be called "BackBtn" and hang directly on the canvas, because OpenPopup and the
  // popup's Close both look it up there by that name. The visible button is its child, so the two
  // hide together.
  Object* holder = build::node(canvas, "BackBtn", {1, 1}, {-48, -48}, {100, 100});
  auto* opener = holder->addComponent<shell::InfoPopup1>();
  opener->popup = &infoPopupTemplate();
  Ref<shell::InfoPopup1> ref = opener;
  sui::button(holder, "Info", "i", kCentre, {0, 0}, {100, 100},
              [ref] {
                if (shell::InfoPopup1* p = ref.get()) p->OpenPopup();
              },
              {Color::white(), style::cardEdge, style::violet, 60});
}

// Declared ahead of its definition because crossPromoButton already uses it.
template <class C>
std::function<void()> call(C* component, void (C::*method)());

// The cross-promotion button beside the info button, shown while the host offers it.
void crossPromoButton(Object* canvas) {
  // Placed left of the info button: its margin of 48, its width of 100 and a gap of 20 make 168.
  Object* holder = build::node(canvas, "CrossPromo", {1, 1}, {-168, -48}, {100, 100});
  // The component lives on the holder and switches only the child button, so it never deactivates
  // its own object.
  auto* promo = holder->addComponent<shell::CrossPromoButton>();
  eui::Button* b = sui::button(holder, "Promo", "", kCentre, {0, 0}, {100, 100},
                               call(promo, &shell::CrossPromoButton::OnClick),
                               {Color::white(), style::cardEdge, ink, 40});
  // The icon ignores taps, so they land on the button beneath it.
  build::image(build::face(b), "Icon", "shell_logo", kCentre, {0, 0}, {76, 76})
      ->setRaycastTarget(false);
  promo->button = &b->object();
}

// Makes a click handler from a component and one of its methods. The Ref is resolved at each tap,
// so a handler that outlives its component does nothing, where a captured raw pointer would
// dangle.
template <class C>
std::function<void()> call(C* component, void (C::*method)()) {
  Ref<C> ref = component;
  return [ref, method] {
    if (C* c = ref.get()) (c->*method)();
  };
}

// The lock mark over a game card.
Object* lockMark(eui::Button* card) {
  // As a child of the card the mark moves and scales with it. The caller gets the object back
  // because the hub's manager has to switch it on and off.
  Object* lock = build::fill(&card->object(), "Lock");
  // Over the picture only, so the game's name stays readable.
  sui::panel(lock, "Shade", kCentre, {0, 30}, {268, 268}, Color(0.12f, 0.1f, 0.3f, 0.6f))
      ->setRaycastTarget(false);
  // Shade and mark both let taps through to the card's button; openCard then sees the lock and
  // asks for the rating.
  build::image(lock, "Mark", "shell_lock", kCentre, {0, 56}, {130, 130})->setRaycastTarget(false);
  build::label(lock, {.name = "Hint",
                      .text = engine::tr("shell.hub.lock"),
                      .size = 38,
                      .bold = true,
                      .anchor = kCentre,
                      .position = {0, -50},
                      .box = {260, 56}});
  return lock;
}

// The cards of one hub page from the game descriptors, in reading order.
std::vector<const kit::HubCard*> cardsOf(const char* hub, int page) {
  // Holds pointers into the descriptors' own card lists, not copies, so it must not outlive them.
  std::vector<const kit::HubCard*> cards;
  for (const kit::GameDescriptor* g : kit::games())
    for (const kit::HubCard& c : g->cards)
      if (std::string_view(c.hub) == hub && c.page == page) cards.push_back(&c);
  // Larger y is higher on the screen and comes first, then smaller x: cards at (-200, 300), (200,
  // 300) and (0, 0) come out in that order. The y values are compared exactly, so cards meant as
  // one row need the very same y. Cards at one spot keep their descriptor order.
  std::stable_sort(cards.begin(), cards.end(), [](const kit::HubCard* a, const kit::HubCard* b) {
    return a->at.y != b->at.y ? a->at.y > b->at.y : a->at.x < b->at.x;
  });
  return cards;
}

// A card: its scene's face, and a tap that opens the scene through the hub's manager.
template <class Hub>
eui::Button* card(Object* parent, const kit::HubCard& c, Hub* manager) {
  kit::Face face = kit::faceOf(c.scene);
  Ref<Hub> ref = manager;
  // The handler captures its own string, so it does not depend on the descriptor's text.
  std::string scene = c.scene;
  eui::Button* b =
      sui::gameButton(parent, c.button, face.picture, engine::tr(face.title), c.at, [ref, scene] {
        if (Hub* m = ref.get()) m->Open(scene);
      });
  // Scaling the whole button takes its picture, name and lock mark along.
  if (c.scale != 1) b->object().transform().setLocalScale({c.scale, c.scale, 1});
  // A manager has one Lock slot, so a hub should have at most one lockable card: a second would
  // take the slot, and the first card's mark would no longer be switched.
  if (c.lockable) manager->Lock = lockMark(b);
  return b;
}

// --- hub "Main" ----------------------------------------------------------------------------------

void buildMain() {
  shell::AddMainCamera();
  Object* canvas = sui::canvas();
  auto* manager = canvas->addComponent<shell::MainManager>();
  manager->service = shell::Service::Find();
  Object* bg = background(canvas, "MainMenuBackground", "shell_hub_bg");
  // Built before the coin pill, whose plus button needs the CoinShop to call.
  shell::CoinShop* shop = buildShop(bg);
  manager->coinText = coinPill(bg, call(shop, &shell::CoinShop::Open));
  bg->transform().find("Shop")->setAsLastSibling();
  title(bg, engine::tr("shell.start.product"), -200);

  // Page one ("sound"): the featured voice game, the free-coin video and the way to the rest.
  Object* page1 = build::fill(bg, "Featured");
  manager->sound = page1;
  build::label(page1, {.name = "Pick",
                       .text = engine::tr("shell.hub.pick"),
                       .size = 44,
                       .colour = kSoftText,
                       .bold = true,
                       .anchor = kCentre,
                       .position = {0, 540},
                       .box = {600, 70}});
  for (const kit::HubCard* c : cardsOf("Main", 1)) card(page1, *c, manager);
  // The click handler is left empty here because it belongs to FreeMoneyManager, which is added to
  // this very button and so cannot exist yet; it is attached two steps below.
  Object* free = &sui::button(page1, "FreeMoney", engine::tr("shell.hub.free_money"), kCentre,
                              {0, -390}, {640, 140}, {}, {gold, style::goldRim, ink, 48})
                      ->object();
  auto* freeMoney = free->addComponent<shell::FreeMoneyManager>();
  free->getComponent<eui::Button>()->onClick.add(
      call(freeMoney, &shell::FreeMoneyManager::OnVideoRewardBtnClick));
  sui::button(page1, "More", engine::tr("shell.hub.more"), kCentre, {0, -580}, {640, 150},
              call(manager, &shell::MainManager::OtherBtn),
              {style::violet, style::violetEdge, Color::white(), 56});
  // "other": the hint beside the way in, gone once the player has looked.
  Object* hint =
      &sui::panel(bg, "NewHint", kCentre, {250, -500}, {200, 70}, style::apple)->object();
  build::label(hint, {.name = "Text",
                      .text = engine::tr("shell.hub.count"),
                      .size = 36,
                      .bold = true,
                      .anchor = kCentre,
                      .box = {200, 70}});
  // The hint hangs on the background and not on page one, so hiding page one does not hide it;
  // OtherBtn has to do that separately.
  manager->other = hint;

  // Page two: the other games and the way back.
  for (const kit::HubCard* c : cardsOf("Main", 2)) {
    eui::Button* b = card(bg, *c, manager);
    // These cards have no group object of their own, so OtherBtn and BackBtn switch them one by
    // one through this list. A card left out of it would stay hidden for good.
    manager->games.push_back(&b->object());
    b->object().setActive(false);
  }
  Object* back = &sui::button(bg, "Back", engine::tr("shell.hub.back"), kCentre, {0, -560},
                              {420, 140}, call(manager, &shell::MainManager::BackBtn),
                              {Color::white(), style::cardEdge, ink, 52})
                      ->object();
  // Hidden along with the page-two cards, to match the hub opening on page one.
  back->setActive(false);
  manager->back = back;
  // Moved to the end a second time, because page one, the hint, the cards and the back button have
  // joined the background since the first move and would otherwise lie over the open shop.
  // Anything added to the background later has to go above this line.
  bg->transform().find("Shop")->setAsLastSibling();
  infoButton(canvas);
  crossPromoButton(canvas);
  // The key calls GameExit from either page; turning back to page one is left to the Back button.
  canvas->addComponent<sui::BackKey>()->onBack = [] { shell::Service::GameExit(); };
}

// --- hub "Main1" ---------------------------------------------------------------------------------

void buildMain1() {
  shell::AddMainCamera(Color::hex(0x123a5a));
  Object* canvas = sui::canvas();
  auto* manager = canvas->addComponent<shell::MainGameManager>();
  manager->service = shell::Service::Find();
  Object* bg = background(canvas, "MainMenuBackground", "shell_hub1_bg");
  // OnRewardBtnClick hides this object, and with it the pages, tabs and coin pill on it; what
  // hangs on the canvas itself stays.
  manager->BG = bg;
  // No shop here: this hub's coin label is set once, so a purchase would not show.
  manager->cointext = &coinPill(bg, nullptr)->object();
  title(bg, engine::tr("shell.start.product"), -200);

  Object* page1 = build::fill(bg, "ViewGroup");
  for (const kit::HubCard* c : cardsOf("Main1", 1)) card(page1, *c, manager);
  Object* page2 = build::fill(bg, "View2Group");
  for (const kit::HubCard* c : cardsOf("Main1", 2)) card(page2, *c, manager);
  // Both groups are still active here. MainGameManager::start picks the first page, so the builder
  // does not hide either.
  manager->viewGroup = page1;
  manager->view2Group = page2;

  build::ButtonStyle tab{Color::white(), style::cardEdge, ink, 48};
  // One row per tab keeps the two alike except for name, text, position, page and handler.
  struct Tab {
    const char* name;
    const char* text;
    float x;
    Object* page;
    void (shell::MainGameManager::*click)();
  };
  for (const Tab& t : {Tab{"Page1", "shell.hub.page1", -175, page1,
                           &shell::MainGameManager::OnViewGroupViewBtnClick},
                       Tab{"Page2", "shell.hub.page2", 175, page2,
                           &shell::MainGameManager::OnView2GroupViewBtnClick}}) {
    // At x of -175 and 175 with a width of 300, the tabs end 25 short of the centre on each side,
    // a gap of 50.
    eui::Button* b = sui::button(bg, t.name, engine::tr(t.text), kCentre, {t.x, -260}, {300, 120},
                                 call(manager, t.click), tab);
    // The tab watches its page's active flag, so the click handlers only switch pages and need not
    // recolour anything.
    auto* marker = b->object().addComponent<shell::PageTab>();
    marker->page = t.page;
    marker->face = build::face(b)->getComponent<eui::Image>();
  }
  sui::button(bg, "RewardBtn", engine::tr("shell.hub.reward"), kCentre, {0, -560}, {640, 150},
              call(manager, &shell::MainGameManager::OnRewardBtnClick),
              {gold, style::goldRim, ink, 56});

  // The reward panel, shown instead of the background.
  Object* reward = background(canvas, "Reward", "shell_reward_bg");
  build::label(reward, {.name = "Title",
                        .text = engine::tr("shell.hub.reward"),
                        .size = 96,
                        .bold = true,
                        .anchor = {0.5f, 1},
                        .position = {0, -200},
                        .box = {900, 130}});
  build::image(reward, "Chest", "shell_chest", kCentre, {0, 330}, {420, 420});
  Object* free = &sui::button(reward, "FreeMoney", engine::tr("shell.hub.free_money"), kCentre,
                              {0, -40}, {640, 140}, {}, {gold, style::goldRim, ink, 48})
                      ->object();
  auto* freeMoney = free->addComponent<shell::FreeMoneyManager>();
  free->getComponent<eui::Button>()->onClick.add(
      call(freeMoney, &shell::FreeMoneyManager::OnVideoRewardBtnClick));
  // ShowADs switches its parent, so the button gets a row of its own. Placed directly on the
  // reward panel, it would show or hide the whole panel instead.
  Object* adsRow = build::node(reward, "AdsRow", kCentre, {0, -230}, {640, 140});
  Object* ads = &sui::button(adsRow, "Ads", engine::tr("shell.hub.ads_money"), kCentre, {0, 0},
                             {640, 140}, {}, {style::green, style::greenEdge, ink, 48})
                     ->object();
  auto* showAds = ads->addComponent<shell::ShowADs>();
  ads->getComponent<eui::Button>()->onClick.add(call(showAds, &shell::ShowADs::OnADsBtnClick));
  sui::button(reward, "Close", engine::tr("shell.hub.back"), kCentre, {0, -560}, {420, 140},
              call(manager, &shell::MainGameManager::OnCloseBtnClick),
              {Color::white(), style::cardEdge, ink, 52});
  // Starts closed, since Reward and BG take turns on screen.
  reward->setActive(false);
  manager->Reward = reward;
  // Added after both full-screen panels, so it lies over whichever one is active.
  infoButton(canvas);
  canvas->addComponent<sui::BackKey>()->onBack = [] { shell::Service::GameExit(); };
}

// --- placeholders --------------------------------------------------------------------------------

void buildPlaceholder(const PlaceholderGame& game) {
  shell::AddMainCamera();
  Object* canvas = sui::canvas();
  background(canvas, "Background", "shell_splash_bg");
  Object* card =
      &sui::panel(canvas, "Card", kCentre, {0, 120}, {880, 1000}, style::panel)->object();
  build::image(card, "Picture", game.picture, {0.5f, 1}, {0, -60}, {360, 360});
  build::label(card, {.name = "Game",
                      .text = engine::tr(game.title),
                      .size = 72,
                      .colour = ink,
                      .bold = true,
                      .anchor = {0.5f, 1},
                      .position = {0, -500},
                      .box = {800, 100}});
  build::label(card, {.name = "Notice",
                      .text = engine::tr("shell.placeholder.notice"),
                      .size = 56,
                      .colour = style::violet,
                      .bold = true,
                      .anchor = {0.5f, 1},
                      .position = {0, -640},
                      .box = {800, 90}});
  build::label(card, {.name = "More",
                      .text = engine::tr("shell.placeholder.more"),
                      .size = 40,
                      .colour = Color::hex(0x6b6880),
                      .anchor = {0.5f, 1},
                      .position = {0, -740},
                      .box = {800, 70}});
  // One component serves both the on-screen button and the back key, so either way out leads to
  // the stored hub.
  auto* back = canvas->addComponent<shell::BackManager>();
  back->service = shell::Service::Find();
  sui::button(canvas, "BackBtn", engine::tr("shell.placeholder.back"), kCentre, {0, -640},
              {520, 150}, call(back, &shell::BackManager::OnBackBtnClick));
  canvas->addComponent<sui::BackKey>()->onBack = call(back, &shell::BackManager::OnBackBtnClick);
}

}  // namespace

// --- registration --------------------------------------------------------------------------------

const std::vector<PlaceholderGame>& placeholderGames() {
  // Collected on the first call and then kept, so a game has to be among kit::games() before that
  // to get a placeholder.
  static const std::vector<PlaceholderGame> games = [] {
    std::vector<PlaceholderGame> list;
    // Only a scene with a face has the title and picture a placeholder shows; the others are
    // passed over.
    for (const kit::GameDescriptor* g : kit::games())
      for (const kit::GameScene& scene : g->scenes)
        if (kit::Face face = kit::faceOf(scene.name))
          list.push_back({scene.name, face.title, face.picture});
    // Ordered by build index instead of by descriptor, with ties left in descriptor order.
    std::stable_sort(list.begin(), list.end(),
                     [](const PlaceholderGame& a, const PlaceholderGame& b) {
                       return kit::buildIndexOf(a.scene) < kit::buildIndexOf(b.scene);
                     });
    return list;
  }();
  return games;
}

// Has to run before the games register their own scenes: a later registration wins, so in the
// other order a placeholder would take the place of the real game.
void registerShellScenes() {
  // Every build index comes from the descriptors (kit::problemsOf checks that they are sound).
  engine::registerScene({"Launch", kit::buildIndexOf("Launch"), buildLaunch});
  engine::registerScene({"Main", kit::buildIndexOf("Main"), buildMain});
  engine::registerScene({"Main1", kit::buildIndexOf("Main1"), buildMain1});
  // Games registered later replace these under the same name and keep the build index.
  for (const PlaceholderGame& g : placeholderGames())
    engine::registerScene({g.scene, kit::buildIndexOf(g.scene), [g] { buildPlaceholder(g); }});
}

}  // namespace playbox
