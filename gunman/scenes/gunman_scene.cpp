// Scene "chiji": the stair gunman game. The camera shows 10 units top to bottom and rises with
// the player; the staircase, characters and shots are world sprites; the shop row sits far to
// the right, seen only by its own camera; the panels are one overlay canvas.
//
// Sections: helpers - world (camera, backdrop, bounds, managers) - panels (menu, HUD, pause,
// tutorial, game over, shop, boss sign, headshot banner, flash, fade) - shop row - the scene.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/strings/strings.h"
#include "engine/ui/ui.h"
#include "gunman/autoplayer.h"
#include "gunman/characters.h"
#include "gunman/effects.h"
#include "gunman/game.h"
#include "gunman/gui.h"
#include "gunman/scenes/gunman_parts.h"
#include "gunman/scenes/gunman_scenes.h"
#include "gunman/shooting.h"
#include "gunman/shop.h"
#include "gunman/sound.h"
#include "gunman/stairs.h"
#include "gunman/tables.h"
#include "kit/game.h"
#include "shell/main_camera.h"
#include "shell/ui_kit.h"

namespace playbox {

using engine::Color;
using engine::Object;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;
namespace eui = engine::ui;
namespace build = engine::ui::build;
namespace style = engine::ui::style;
namespace sui = shell::ui;
using namespace gunman_scenes;

namespace {

// --- helpers ---------------------------------------------------------------------------------

constexpr float kOrthographicSize = 5;
// The player's feet on the bottom flight sit this far below the camera's centre.
constexpr float kCameraAbovePlayer = 2.4f;
constexpr Vec3 kShopRowAt{100, 0.6f, 0};

constexpr Color kAccent = Color::hex(0xff6b4a);
constexpr Color kAccentEdge = Color::hex(0xcc4a2e);
constexpr Color kNight = Color::hex(0x1e1b4b);
constexpr Color kPanel = Color::hex(0x2a2660);
constexpr Color kPanelEdge = Color::hex(0x17143d);
constexpr Color kMuted = Color::hex(0xb9b4e8);

// Three ranks of button. Gold marks the main step of a panel (play, resume, close, use), the
// accent colour an offer beside it (shop, video, unlock), and the quiet violet the rest, including
// the icon buttons.
const build::ButtonStyle kPrimary{style::gold, style::goldRim, style::ink, 56};
const build::ButtonStyle kSecondary{kAccent, kAccentEdge, Color::white(), 52};
const build::ButtonStyle kQuiet{Color::hex(0x4a448f), Color::hex(0x342f70), Color::white(), 44};

// Runs `call` on the component of type T found on the object when the button is pressed.
template <class T>
std::function<void()> on(T* target, void (T::*method)()) {
  // The callback keeps a Ref rather than the raw pointer and asks it again at each press. If the
  // component is gone by then, get() gives null and the press does nothing, so a button may
  // outlive the object it calls.
  Ref<T> ref = target;
  return [ref, method] {
    if (T* t = ref.get()) (t->*method)();
  };
}

// Builds a square button with an empty caption and puts the picture on its face. The icon takes
// 55% of the side, so a button of 140 gets an icon of 77.
eui::Button* iconButton(Object* parent, const std::string& name, const std::string& icon,
                        Vec2 anchor, Vec2 at, float size, const build::ButtonStyle& look,
                        std::function<void()> onClick) {
  eui::Button* b =
      sui::button(parent, name, "", anchor, at, {size, size}, std::move(onClick), look);
  // The icon hangs on the button's face, so it moves and scales with it. It is no raycast target,
  // which leaves the press to the button underneath.
  build::image(build::face(b), "Icon", icon, {0.5f, 0.5f}, {0, 0}, {size * 0.55f, size * 0.55f})
      ->setRaycastTarget(false);
  return b;
}

// A panel piece that grows in when its panel is shown, `delay` seconds after the panel.
void growIn(Object* piece, float delay, float offset = 0.12f) {
  // Two components share the work: Enlarge is the growing effect, and GUIElement holds the delay
  // and the list of effects to start. The effect has to be added first, because its pointer goes
  // into that list.
  auto* e = piece->addComponent<gunman::Enlarge>();
  e->enlargmentVelocity = 7;
  e->maxDilatationOffset = offset;
  auto* el = piece->addComponent<gunman::GUIElement>();
  el->secondsToWaitToStart = delay;
  el->spawnEffects = {e};
}

// The common base of the six full-screen panels. Pause, tutorial and game over ask for the dimming
// layer; menu, HUD and shop do not, so the world behind them stays clear. The caller adds the
// panel's own component and hands the root to the GUIManager.
Object* panelRoot(Object* canvas, const std::string& name, bool dim) {
  Object* root = build::fill(canvas, name);
  if (dim) build::dim(root);
  root->addComponent<gunman::GUICanvas>();
  return root;
}

// A coin icon and its counter in a dark pill.
eui::Text* coinPill(Object* parent, const std::string& name, Vec2 anchor, Vec2 at) {
  // Builds the pill and returns its number label, not the pill itself. buildHud climbs from that
  // label to its parent and looks up the child named "Coin", so the name and the nesting of these
  // pieces must stay as they are.
  Object* pill = &sui::panel(parent, name, anchor, at, {300, 110}, Color(0, 0, 0, 0.35f))->object();
  build::image(pill, "Coin", "gunman_coin", {0, 0.5f}, {18, 0}, {76, 76})->setRaycastTarget(false);
  eui::Text* t = build::label(pill, {.name = "Count",
                                     .text = "0",
                                     .size = 56,
                                     .bold = true,
                                     .anchor = {1, 0.5f},
                                     .position = {-26, 0},
                                     .box = {190, 90},
                                     .align = engine::text::Anchor::MiddleRight});
  // Digits of equal width keep the number from jittering sideways while it counts.
  t->setTabularDigits(true);
  return t;
}

eui::Slider* bar(Object* parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size,
                 Color fillColour) {
  // A display-only bar made from a slider without a handle. Neither track nor fill takes presses.
  // The range is 0 to 1, so whoever drives it must pass a fraction: 30 health left of 120 is 0.25.
  Object* o = build::node(parent, name, anchor, at, size);
  eui::Image* track = build::panel(o, "Track", {0.5f, 0.5f}, {0, 0}, size, Color(0, 0, 0, 0.4f));
  track->setRaycastTarget(false);
  eui::Image* fill =
      build::panel(&track->object(), "Fill", {0, 0.5f}, {0, 0}, {0, size.y}, fillColour);
  fill->setRaycastTarget(false);
  // The fill is created with width 0 and then stretched over the track; from there on the slider
  // decides how much of it shows.
  eui::rectOf(fill->object())->stretch();
  auto* slider = o->addComponent<eui::Slider>();
  slider->setFillRect(eui::rectOf(fill->object()));
  slider->setMinValue(0);
  slider->setMaxValue(1);
  return slider;
}

// --- world -----------------------------------------------------------------------------------

// A shake of the camera: x is the camera's own (always 0), y is moved relative to where the
// follow left it, so the shake ends where it began.
std::shared_ptr<engine::AnimationClip> shakeClip() {
  auto clip = std::make_shared<engine::AnimationClip>("shake");
  // This curve sets x outright, which works because the camera's own x is 0. It starts and ends on
  // 0, so the view is centred again after 0.25 s.
  clip->addCurve(
      "", engine::ClipProperty::LocalPositionX,
      engine::Curve(
          {{0, 0}, {0.05f, 0.14f}, {0.1f, -0.12f}, {0.15f, 0.08f}, {0.2f, -0.04f}, {0.25f, 0}}));
  // The y offset applied so far. Each sample moves the camera only by the difference to it, so
  // whatever the follow adds in between is kept. Going from -0.1 at 0.05 s to 0.08 at 0.1 s adds
  // up to +0.18, and the final 0 takes out the rest. If the clip restarts halfway, its first
  // sample of 0 removes the leftover. The value lives on the heap so that copies of the callback
  // share it; it belongs to one camera, so the clip must not be shared between objects.
  auto last = std::make_shared<float>(0);
  clip->addFloat(
      "",
      [last](Object& o, float v) {
        Vec3 p = o.transform().localPosition();
        o.transform().setLocalPosition({p.x, p.y + v - *last, p.z});
        *last = v;
      },
      engine::Curve({{0, 0}, {0.05f, -0.1f}, {0.1f, 0.08f}, {0.15f, -0.05f}, {0.25f, 0}}));
  return clip;
}

// Sets up the main camera with its follow and shake, then hangs the sky, the moon and the walls on
// it as children. They travel with the view without any code of their own, and they take part in
// the shake too.
Object* buildCamera() {
  Object* cam = shell::AddMainCamera(kNight);
  auto* camera = cam->getComponent<engine::Camera>();
  // The orthographic size is half the visible height, so 5 shows 10 units.
  camera->setOrthographicSize(kOrthographicSize);
  // Every layer but the shop's: bit 14 is cleared from a full mask. The shop camera uses the
  // opposite mask, so neither camera draws the other's objects.
  camera->setCullingMask(~(1u << kShopLayer));
  // The player starts on the bottom flight's last step; the camera starts above him.
  cam->transform().setPosition({0, -3.1f + 1.6f + kCameraAbovePlayer, -10});
  auto* follow = cam->addComponent<gunman::CCameraFollow>();
  auto* anim = cam->addComponent<engine::Animation>();
  anim->addClip(shakeClip());
  // The follow gets the shake to play. Both then write the same camera position, which is why the
  // clip's y part works with differences and not with fixed values.
  follow->vibrationAnimation = anim;

  // The sky moves with the camera.
  Object* sky = engine::world().createObject("Sky", &cam->transform());
  // Local z 10 cancels the camera's -10, so the sky lies in the plane z 0 with the world sprites.
  // Depth does not put it behind them; the sorting order does, with the sky at -1000 and the moon
  // just over it at -990.
  sky->transform().setLocalPosition({0, 0, 10});
  sky->transform().setLocalScale({3.0f, 2.8f, 1});
  auto* backdrop = sky->addComponent<engine::SpriteRenderer>();
  backdrop->setPicture(engine::picture("gunman_backdrop"));
  backdrop->setSortingOrder(kBackdrop);
  Object* moon = engine::world().createObject("Moon", &cam->transform());
  moon->transform().setLocalPosition({1.9f, 2.3f, 10});
  moon->transform().setLocalScale({0.9f, 0.9f, 1});
  auto* moonSprite = moon->addComponent<engine::SpriteRenderer>();
  moonSprite->setPicture(engine::picture("gunman_moon"));
  moonSprite->setSortingOrder(kMoon);

  // Walls around the view: a stray bullet ends there.
  Object* bounds = engine::world().createObject("Bounds", &cam->transform());
  // The walls stand just outside the view. The top one is centred at 5.6 and 0.6 thick, so its
  // inner face is at 5.3, a little above the view's edge at 5. The side walls have their inner
  // faces at x -3.2 and 3.2 and reach 8 units up and down. The list has no bottom wall.
  bounds->transform().setLocalPosition({0, 0, 10});
  struct Wall {
    const char* name;
    Vec2 at, size;
  };
  for (const Wall& w : {Wall{"Left", {-3.5f, 0}, {0.6f, 16}}, Wall{"Right", {3.5f, 0}, {0.6f, 16}},
                        Wall{"Top", {0, 5.6f}, {8, 0.6f}}}) {
    Object* o = engine::world().createObject(w.name, &bounds->transform());
    o->transform().setLocalPosition({w.at.x, w.at.y, 0});
    o->setTag("Bounds");
    o->setLayer(kBoundsLayer);
    // Kinematic, because the walls are carried by the camera above them: gravity and hits must not
    // push them out of place.
    o->addComponent<engine::Rigidbody2D>()->setBodyType(engine::RigidbodyType2D::Kinematic);
    o->addComponent<engine::BoxCollider2D>()->setSize(w.size);
  }
  return cam;
}

// Switches off contacts between whole layers, so it holds for objects spawned later as well.
// Bullets against walls is deliberately not in the list, since that contact is what stops a stray
// shot.
void configurePhysics() {
  engine::physics2d::ignoreLayerCollision(gunman::kBulletLayer, gunman::kPlayerLayer);
  engine::physics2d::ignoreLayerCollision(gunman::kBulletLayer, kCoinLayer);
  // The walls rise with the camera through a world full of other things. Without this pair and the
  // next, objects on layer 0 and the player could catch on them at the edge of the view.
  engine::physics2d::ignoreLayerCollision(kBoundsLayer, 0);
  engine::physics2d::ignoreLayerCollision(kBoundsLayer, gunman::kPlayerLayer);
  // Coins pass through one another, so several dropped at one spot do not push each other apart.
  engine::physics2d::ignoreLayerCollision(kCoinLayer, kCoinLayer);
}

// Plain pointers to components that live on world objects; the struct owns nothing. It exists only
// while the scene is built, so that the panel builders can plug their labels, bars and animations
// into the managers.
struct Managers {
  gunman::GameEngine* game;
  gunman::GameEventsCollection* events;
  gunman::ExpLevelManager* levels;
  gunman::BossManager* bosses;
  gunman::GameFlowManager* flow;
  gunman::GUIManager* gui;
  gunman::SoundsManager* sounds;
  gunman::BackgroundMusic* music;
  // Still null when buildManagers returns: buildShopRow fills it in, so read it only after that.
  gunman::ShopHandler* shop;
  gunman::HeadshotManager* headshots;
  gunman::CharacterHitsManager* hits;
};

// Creates one object for each area of the game and puts its managers on it. The templates for
// flights, looks, particles and coins are handed over here. References to panel parts are set
// later by the panel builders, so a manager is only complete once buildChiji has run to its end.
Managers buildManagers() {
  Managers m{};
  const gunman::Tables& data = gunman::tables();

  Object* stairs = engine::world().createObject("StairsManager");
  stairs->addComponent<gunman::StairsSpawner>();
  auto* sm = stairs->addComponent<gunman::StairsManager>();
  for (const FlightShape& f : flightShapes()) sm->stairsTemplates.push_back(flightTemplate(f));
  sm->OrderLayer = kFlightOrder;
  // If the table has no level colours, a single default stands in, so the list has at least one
  // entry for whoever picks from it.
  sm->levelColors =
      data.levelColors.empty() ? std::vector<Color>{Color::hex(0xe8614d)} : data.levelColors;
  auto* props = stairs->addComponent<gunman::PropsManager>();
  for (const char* p :
       {"gunman_prop_lamp", "gunman_prop_plant", "gunman_prop_crate", "gunman_prop_barrel"})
    props->PropsList.push_back(engine::picture(p));
  props->propScale = 0.5f;

  Object* characters = engine::world().createObject("CharacterManager");
  auto* cm = characters->addComponent<gunman::CharacterManager>();
  // Called without an order, so the looks take kCharacter: body 100, head 101. The boss looks
  // below do the same, which keeps enemies and bosses alike behind the player at 110.
  for (const Look& l : enemyLooks()) cm->CharactersGraphics.push_back(lookTemplate(l));
  cm->walkPuff = walkPuffTemplate();
  characters->addComponent<gunman::EnemySpawner>()->enemyTemplate = enemyTemplate();
  m.hits = characters->addComponent<gunman::CharacterHitsManager>();
  m.hits->damageTextEffect = damageTextTemplate();
  characters->addComponent<gunman::PlayerStatusHandler>();

  Object* bullets = engine::world().createObject("BulletsManager");
  auto* bm = bullets->addComponent<gunman::BulletsManager>();
  bm->bloodParticle = bloodTemplate();
  bm->stairHitParticle = stairHitTemplate();
  m.headshots = bullets->addComponent<gunman::HeadshotManager>();

  Object* game = engine::world().createObject("GameEngine");
  m.game = game->addComponent<gunman::GameEngine>();
  m.game->coin = coinTemplate();
  m.events = game->addComponent<gunman::GameEventsCollection>();
  m.levels = game->addComponent<gunman::ExpLevelManager>();
  m.bosses = game->addComponent<gunman::BossManager>();
  for (const Look& l : bossLooks()) m.bosses->bossGraphics.push_back(lookTemplate(l));
  game->addComponent<gunman::ScoreHandler>();
  m.flow = game->addComponent<gunman::GameFlowManager>();
  game->addComponent<gunman::GunmanAutoplayer>();

  Object* sounds = engine::world().createObject("SoundsManager");
  m.sounds = sounds->addComponent<gunman::SoundsManager>();
  // A template made of a name and a build function: each copy is a new object with a silent
  // source. It has no clip yet and does not play on creation, so the user of a copy must give it a
  // clip and start it.
  m.sounds->baseSource = {"AudioSource", [] {
                            Object* o = engine::world().createObject("AudioSource");
                            o->addComponent<engine::AudioSource>()->setPlayOnAwake(false);
                            return o;
                          }};
  m.sounds->gameSounds = {engine::audio::clip("gunman/click"),
                          engine::audio::clip("gunman/game_over")};
  // Builds a source with one fixed clip as a child of the sounds object. Headshot and coin each
  // get their own, so one does not need to swap out the other's clip. Play on awake is off, or
  // both would sound as the scene opens.
  auto effect = [sounds](const char* name, const char* clip) {
    Object* o = engine::world().createObject(name, &sounds->transform());
    auto* s = o->addComponent<engine::AudioSource>();
    s->setPlayOnAwake(false);
    s->setClip(engine::audio::clip(clip));
    return s;
  };
  m.sounds->HeadshotSound = effect("HeadshotSound", "gunman/headshot");
  m.sounds->CoinSound = effect("CoinSound", "gunman/coin");

  Object* music = engine::world().createObject("BackgroundMusic");
  auto* source = music->addComponent<engine::AudioSource>();
  source->setClip(engine::audio::clip("gunman/music"));
  source->setVolume(0.8f);
  // The music, unlike the effects, is meant to start with the scene, so play on awake is on here.
  source->setPlayOnAwake(true);
  m.music = music->addComponent<gunman::BackgroundMusic>();
  m.music->bgMusicAudiosource = source;

  Object* gui = engine::world().createObject("GUIManager");
  m.gui = gui->addComponent<gunman::GUIManager>();
  return m;
}

// --- shop row --------------------------------------------------------------------------------

// A locked gun's badge: a dark pill with the lock, then the coin and price or the video sign.
void lockBadge(Object* item, gunman::ShopItem& shopItem) {
  // Makes one part of the badge. Each part gets the shop layer itself, because the cameras choose
  // by layer: a part left on layer 0 would be missing from the shop view. With a null picture the
  // part is an empty holder that only groups or places others, and its order is not used.
  auto piece = [](Object* parent, const std::string& name, const char* picture, Vec2 at,
                  float scale, int order) {
    Object* o = engine::world().createObject(name, &parent->transform());
    o->setLayer(kShopLayer);
    o->transform().setLocalPosition({at.x, at.y, 0});
    o->transform().setLocalScale({scale, scale, 1});
    if (picture) {
      auto* s = o->addComponent<engine::SpriteRenderer>();
      s->setPicture(engine::picture(picture));
      s->setSortingOrder(order);
    }
    return o;
  };
  // Positions and scales here are relative to the gun, which buildShopRow scales to 0.3. The lock
  // icon's offset of -0.48 is therefore only 0.144 world units as built.
  Object* badge = piece(item, "Lock", nullptr, {0, 0}, 1, 0);
  // A sprite is sure to be there because a picture was passed. The orders stack up from the gun at
  // 10: the pill at 11 darkens it, and lock, coin, amount and video sign at 12 lie on the pill.
  piece(badge, "Pill", "gunman_badge", {0, 0}, 0.46f, 11)
      ->getComponent<engine::SpriteRenderer>()
      ->setColor(Color(0, 0, 0, 0.5f));
  piece(badge, "Icon", "gunman_icon_lock", {-0.48f, 0.02f}, 0.36f, 12);
  // Coin and amount share this holder, so one switch shows or hides the whole price. The video
  // sign takes up the same part of the pill and starts hidden; ShopItem receives both and can swap
  // them.
  Object* price = piece(badge, "Price", nullptr, {0, 0}, 1, 0);
  piece(price, "Coin", "gunman_coin", {-0.1f, 0}, 0.28f, 12);
  Object* amount = piece(price, "Amount", nullptr, {0.08f, -0.01f}, 1, 0);
  // No text is set here: the label goes to the shop item as priceText, next to the price it
  // already has.
  auto* text = amount->addComponent<engine::TextMesh>();
  text->setSize(0.32f);
  text->setBold(true);
  text->setAnchor(engine::text::Anchor::MiddleLeft);
  text->setColor(style::gold);
  text->setSortingOrder(12);
  Object* video = piece(badge, "Video", "gunman_icon_video", {0.14f, 0}, 0.36f, 12);
  video->setActive(false);
  shopItem.lockBadge = badge;
  shopItem.priceTag = price;
  shopItem.priceText = text;
  shopItem.videoTag = video;
}

void buildShopRow(Managers& m) {
  // The shop camera sits at local x 0 of its rig: the shop adds the camera's local x to the
  // centre of its view.
  Object* rig = engine::world().createObject("ShopRig");
  // The rig ends up at y 0, which leaves the row 0.6 above the middle of the view. Its x equals
  // the row's, so a local camera x of 0 looks at the row's origin.
  rig->transform().setPosition({kShopRowAt.x, kShopRowAt.y - 0.6f, -10});
  Object* camObject = engine::world().createObject("ShopCamera", &rig->transform());
  auto* cam = camObject->addComponent<engine::Camera>();
  cam->setOrthographic(true);
  cam->setOrthographicSize(kOrthographicSize);
  cam->setBackgroundColor(kNight);
  cam->setCullingMask(1u << kShopLayer);
  cam->setDepth(1);
  // Starts switched off, so the scene opens on the staircase and not on the shop row.
  cam->setEnabled(false);
  camObject->addComponent<gunman::ShopCamera>()->currentCamera = cam;
  // A soft spotlight behind the gun in the middle.
  Object* glow = engine::world().createObject("Glow", &camObject->transform());
  // The glow is a child of the camera and not of the row, so it stays in the middle while the guns
  // scroll past. Its height of 0.6 matches the row's, and order -10 keeps it behind the guns at
  // 10.
  glow->setLayer(kShopLayer);
  glow->transform().setLocalPosition({0, 0.6f, 10});
  glow->transform().setLocalScale({6, 6, 1});
  auto* g = glow->addComponent<engine::SpriteRenderer>();
  g->setPicture(engine::picture("gunman_pie"));
  g->setColor(Color(1, 1, 1, 0.16f));
  g->setSortingOrder(-10);

  Object* row = engine::world().createObject("ShopItemContainer");
  row->transform().setPosition(kShopRowAt);
  row->addComponent<gunman::ShopItemContainer>();
  // One item per gun, in table order. They are all created at the row's origin; this loop does not
  // space them out.
  for (const gunman::GunData& gun : gunman::tables().guns) {
    Object* item = engine::world().createObject(gun.name, &row->transform());
    item->setLayer(kShopLayer);
    item->transform().setLocalScale({0.3f, 0.3f, 1});
    auto* s = item->addComponent<engine::SpriteRenderer>();
    s->setPicture(engine::picture(gun.picture));
    s->setSortingOrder(10);
    auto* shopItem = item->addComponent<gunman::ShopItem>();
    shopItem->price = gun.price;
    shopItem->sprite = s;
    shopItem->unlockedByDefault = gun.unlockedByDefault;
    // The gun template comes from the same table entry as the item's picture and price, so the
    // three always belong together.
    shopItem->LinkedGun = gunTemplate(gun);
    lockBadge(item, *shopItem);
  }
  Object* handler = engine::world().createObject("ShopHandler");
  m.shop = handler->addComponent<gunman::ShopHandler>();
  auto* scroll = handler->addComponent<gunman::ScrollHandler>();
  scroll->scrollSensibility = 1.2f;
  // Off at the start, so that drags in the menu or during play do not scroll the shop row.
  scroll->setEnabled(false);
}

// --- panels ----------------------------------------------------------------------------------

void buildMenu(Object* canvas, Managers& m) {
  // The only panel whose root is left active, so it is the one on screen when the scene opens. The
  // pieces appear one after another: the title at once, then play at 0.1 s, shop at 0.18 s and
  // rate at 0.24 s.
  Object* root = panelRoot(canvas, "MainMenuGUI", false);
  auto* menu = root->addComponent<gunman::MainMenuGUI>();
  m.gui->mainMenuGUI = root;

  Object* title = build::node(root, "Title", {0.5f, 1}, {0, -250}, {900, 300});
  build::label(title, {.name = "Name",
                       .text = engine::tr("gunman.menu.title"),
                       .size = 150,
                       .bold = true,
                       .position = {0, 30},
                       .box = {900, 180}});
  build::label(title, {.name = "Tagline",
                       .text = engine::tr("gunman.menu.tagline"),
                       .size = 44,
                       .colour = kMuted,
                       .position = {0, -95},
                       .box = {900, 60}});
  growIn(title, 0, 0.08f);

  menu->highscoreText = build::label(root, {.name = "HighScore",
                                            .text = engine::tr("gunman.menu.best"),
                                            .size = 48,
                                            .bold = true,
                                            .anchor = {0.5f, 1},
                                            .position = {0, -640},
                                            .box = {800, 70}});
  menu->gamesPlayedText = build::label(root, {.name = "GamesPlayed",
                                              .text = engine::tr("gunman.menu.games"),
                                              .size = 38,
                                              .colour = kMuted,
                                              .anchor = {0.5f, 1},
                                              .position = {0, -720},
                                              .box = {800, 60}});
  menu->coinText = coinPill(root, "Coins", {1, 1}, {-48, -48});

  eui::Button* play =
      sui::button(root, "PlayButton", engine::tr("gunman.menu.play"), {0.5f, 0}, {0, 640},
                  {620, 170}, on(menu, &gunman::MainMenuGUI::OnPlayButtonClick), kPrimary);
  growIn(&play->object(), 0.1f);
  // Its face breathes once the button has grown in.
  Object* face = build::face(play);
  // The breathing sits on the face while growIn works on the button around it. On one object both
  // effects would fight over the same scale; on parent and child the two scales multiply.
  auto* breathe = face->addComponent<gunman::Pulsate>();
  breathe->enlargmentVelocity = 0.25f;
  breathe->maxDilatationOffset = 0.05f;
  auto* faceElement = face->addComponent<gunman::GUIElement>();
  faceElement->secondsToWaitToStart = 0.8f;
  faceElement->spawnEffects = {breathe};
  // Shop and rate form one row under play. With centres at -160 and 160 and widths of 300 they
  // span -310 to -10 and 10 to 310, which is exactly the 620 of the play button with a gap of 20.
  eui::Button* shop =
      sui::button(root, "ShopButton", engine::tr("gunman.menu.shop"), {0.5f, 0}, {-160, 440},
                  {300, 140}, on(menu, &gunman::MainMenuGUI::OnShopButtonClick), kSecondary);
  growIn(&shop->object(), 0.18f);
  eui::Button* rate =
      sui::button(root, "RateButton", engine::tr("gunman.menu.rate"), {0.5f, 0}, {160, 440},
                  {300, 140}, on(menu, &gunman::MainMenuGUI::OnRateButtonClick), kQuiet);
  growIn(&rate->object(), 0.24f);

  iconButton(root, "BackButton", "gunman_icon_back", {0, 1}, {48, -48}, 132, kQuiet,
             on(m.gui, &gunman::GUIManager::OnBackBtnClick));

  // The like button: its caption pulses until the page has been visited once.
  Object* like =
      &sui::button(root, "LikeButton", "", {0.5f, 0}, {0, 250}, {360, 120}, {}, kQuiet)->object();
  // The page component sits on the button's own object, so it cannot exist before the button does.
  // That is why the button is made with an empty handler and the real one is added afterwards.
  auto* page = like->addComponent<gunman::LikePage>();
  like->getComponent<eui::Button>()->onClick.add(on(page, &gunman::LikePage::Visit));
  build::image(build::face(like->getComponent<eui::Button>()), "Icon", "gunman_icon_thumb",
               {0, 0.5f}, {34, 0}, {60, 60})
      ->setRaycastTarget(false);
  eui::Text* caption = build::label(build::face(like->getComponent<eui::Button>()),
                                    {.name = "Caption",
                                     .text = engine::tr("gunman.menu.like"),
                                     .size = 42,
                                     .bold = true,
                                     .position = {30, 0},
                                     .box = {240, 80}});
  auto* likeButton = like->addComponent<gunman::LikeUsButton>();
  likeButton->descriptionText = caption;
  likeButton->animationVelocity = 0.5f;
  likeButton->page = page;

  // The game's page in the store, for rating and liking alike.
  menu->androidAppStoreUrl = "https://play.google.com/store/apps/details?id=com.playbox.games";
  // Takes the address from the menu, so this line has to stay below the one that sets it.
  page->pageUrl = menu->androidAppStoreUrl;
}

void buildHud(Object* canvas, Managers& m) {
  Object* root = panelRoot(canvas, "InGameGUI", false);
  // Switched off before the children are added, so none of them is active while the scene is being
  // built. The other hidden panels do the same.
  root->setActive(false);
  auto* hud = root->addComponent<gunman::InGameGUI>();
  m.gui->inGameGUI = root;

  iconButton(root, "PauseButton", "gunman_icon_pause", {0, 1}, {48, -48}, 120, kQuiet,
             on(hud, &gunman::InGameGUI::OnPauseButtonClick));
  // The 150 is the pause button's width of 120 plus a gap of 30; if that button changes size,
  // change this too.
  iconButton(root, "TutorialButton", "gunman_icon_help", {0, 1}, {48 + 150, -48}, 120, kQuiet,
             on(hud, &gunman::InGameGUI::OnTutorialButtonClick));
  hud->specialPointsText = coinPill(root, "Coins", {1, 1}, {-48, -48});
  // Coins fly into the pill's coin icon.
  m.game->coinWallet = &hud->specialPointsText->transform().parent()->find("Coin")->object();

  // A holder for the level text and the progress bar. The BossManager gets it as levelLabel, so
  // both can be hidden together when the boss sign needs their place.
  Object* level = build::node(root, "LevelLabel", {0.5f, 1}, {0, -200}, {560, 150});
  m.levels->levelText = build::label(level, {.name = "LevelText",
                                             .text = engine::tr("gunman.hud.level", {{"n", "1"}}),
                                             .size = 56,
                                             .bold = true,
                                             .anchor = {0.5f, 1},
                                             .position = {0, -30},
                                             .box = {500, 70}});
  // The bar goes to the BossManager although the text above goes to the ExpLevelManager: the two
  // halves of this label have different owners.
  m.bosses->slider = bar(level, "Progress", {0.5f, 1}, {0, -105}, {460, 30}, style::gold);
  m.bosses->levelLabel = level;

  eui::Text* score = build::label(root, {.name = "Score",
                                         .size = 120,
                                         .bold = true,
                                         .anchor = {0.5f, 1},
                                         .position = {0, -380},
                                         .box = {700, 150}});
  score->setTabularDigits(true);
  hud->scoreText = score;
}

// The pause and tutorial panels have different types but the same three fields, so the results go
// out through reference parameters into the caller's component. The button starts with the
// sound-on icon; changing it is left to the panel. Inside this function `on` is a picture pointer
// and hides the helper of that name, so handlers have to be built by the caller.
void soundButton(Object* parent, Vec2 anchor, Vec2 at, std::function<void()> onClick,
                 Ref<eui::Image>& image, const engine::Picture*& on, const engine::Picture*& off) {
  eui::Button* b =
      sui::button(parent, "SoundButton", "", anchor, at, {140, 140}, std::move(onClick), kQuiet);
  image =
      build::image(build::face(b), "Icon", "gunman_icon_sound_on", {0.5f, 0.5f}, {0, 0}, {84, 84});
  image->setRaycastTarget(false);
  on = engine::picture("gunman_icon_sound_on");
  off = engine::picture("gunman_icon_sound_off");
}

// The card and its contents grow in as one piece, because they are all children of the card. The
// dimming layer belongs to the root and does not scale with them.
void buildPause(Object* canvas, Managers& m) {
  Object* root = panelRoot(canvas, "PauseGUI", true);
  root->setActive(false);
  auto* pause = root->addComponent<gunman::PauseGUI>();
  m.gui->pauseGUI = root;
  Object* card = &sui::panel(root, "Card", {0.5f, 0.5f}, {0, 40}, {760, 760}, kPanel)->object();
  growIn(card, 0);
  build::label(card, {.name = "Title",
                      .text = engine::tr("gunman.pause.title"),
                      .size = 96,
                      .bold = true,
                      .anchor = {0.5f, 1},
                      .position = {0, -110},
                      .box = {600, 120}});
  sui::button(card, "ResumeButton", engine::tr("gunman.pause.resume"), {0.5f, 0.5f}, {0, 40},
              {520, 150}, on(pause, &gunman::PauseGUI::OnCloseButtonClick), kPrimary);
  eui::Button* home = sui::button(card, "HomeButton", "", {0.5f, 0.5f}, {-110, -190}, {140, 140},
                                  on(pause, &gunman::PauseGUI::onHomeButtonClick), kQuiet);
  build::image(build::face(home), "Icon", "gunman_icon_home", {0.5f, 0.5f}, {0, 0}, {84, 84})
      ->setRaycastTarget(false);
  soundButton(card, {0.5f, 0.5f}, {110, -190}, on(pause, &gunman::PauseGUI::OnSoundButtonClick),
              pause->soundButton, pause->soundEnabledImage, pause->soundDisabledImage);
}

void buildTutorial(Object* canvas, Managers& m) {
  Object* root = panelRoot(canvas, "TutorialGUI", true);
  root->setActive(false);
  auto* tutorial = root->addComponent<gunman::TutorialGUI>();
  m.gui->tutorialGUI = root;
  Object* card = &sui::panel(root, "Card", {0.5f, 0.5f}, {0, 40}, {880, 1120}, kPanel)->object();
  growIn(card, 0);
  build::label(card, {.name = "Title",
                      .text = engine::tr("gunman.help.title"),
                      .size = 96,
                      .bold = true,
                      .anchor = {0.5f, 1},
                      .position = {0, -110},
                      .box = {600, 120}});
  const char* lines[] = {"gunman.help.1", "gunman.help.2", "gunman.help.3", "gunman.help.4",
                         "gunman.help.5"};
  // The lines sit 100 apart, from -250 down to -650, and each box is 90 high, which leaves 10
  // between them. The loop count has to match the number of keys in the array above.
  for (int i = 0; i < 5; ++i) {
    eui::Text* t = build::label(card, {.name = "Line" + std::to_string(i),
                                       .text = engine::tr(lines[i]),
                                       .size = 44,
                                       .anchor = {0.5f, 1},
                                       .position = {0, -250 - 100.0f * float(i)},
                                       .box = {780, 90}});
    if (i == 1) t->setColor(style::gold);
  }
  Object* hint = &build::label(card, {.name = "Hint",
                                      .text = engine::tr("gunman.help.hint"),
                                      .size = 36,
                                      .colour = kMuted,
                                      .anchor = {0.5f, 0},
                                      .position = {0, 290},
                                      .box = {600, 60}})
                      ->object();
  hint->addComponent<gunman::FadeText>();
  // The bottom row shares one anchor: close spans -320 to 20, home 40 to 180 and sound 200 to 340.
  // The gaps are 20 each, so widening one button means moving its neighbours.
  sui::button(card, "CloseButton", engine::tr("gunman.help.close"), {0.5f, 0}, {-150, 120},
              {340, 140}, on(tutorial, &gunman::TutorialGUI::OnCloseButtonClick), kPrimary);
  eui::Button* home = sui::button(card, "HomeButton", "", {0.5f, 0}, {110, 120}, {140, 140},
                                  on(tutorial, &gunman::TutorialGUI::onHomeButtonClick), kQuiet);
  build::image(build::face(home), "Icon", "gunman_icon_home", {0.5f, 0.5f}, {0, 0}, {80, 80})
      ->setRaycastTarget(false);
  soundButton(card, {0.5f, 0}, {270, 120}, on(tutorial, &gunman::TutorialGUI::OnSoundButtonClick),
              tutorial->soundButton, tutorial->soundEnabledImage, tutorial->soundDisabledImage);
}

// Builds the result card, with the video button and a row of small buttons below it on the root.
// Those lie outside the card, so each has its own growIn with a later start than the card's.
void buildGameOver(Object* canvas, Managers& m) {
  Object* root = panelRoot(canvas, "GameOverGUI", true);
  root->setActive(false);
  auto* over = root->addComponent<gunman::GameOverGUI>();
  m.gui->gameOverGUI = root;
  Object* card = &sui::panel(root, "Card", {0.5f, 0.5f}, {0, 180}, {860, 1000}, kPanel)->object();
  growIn(card, 0);
  build::label(card, {.name = "Title",
                      .text = engine::tr("gunman.over.title"),
                      .size = 96,
                      .bold = true,
                      .anchor = {0.5f, 1},
                      .position = {0, -60},
                      .box = {700, 120}});
  build::label(card, {.name = "ScoreCaption",
                      .text = engine::tr("gunman.over.score"),
                      .size = 40,
                      .colour = kMuted,
                      .anchor = {0.5f, 1},
                      .position = {0, -200},
                      .box = {400, 60}});
  over->scoreText = build::label(card, {.name = "Score",
                                        .text = "0",
                                        .size = 140,
                                        .bold = true,
                                        .anchor = {0.5f, 1},
                                        .position = {0, -260},
                                        .box = {600, 160}});
  build::label(card, {.name = "BestCaption",
                      .text = engine::tr("gunman.over.best"),
                      .size = 38,
                      .colour = kMuted,
                      .anchor = {0.5f, 1},
                      .position = {-200, -450},
                      .box = {300, 60}});
  over->highScoreText = build::label(card, {.name = "HighScore",
                                            .text = "0",
                                            .size = 64,
                                            .bold = true,
                                            .anchor = {0.5f, 1},
                                            .position = {-200, -510},
                                            .box = {300, 80}});
  build::label(card, {.name = "CoinCaption",
                      .text = engine::tr("gunman.over.coins"),
                      .size = 38,
                      .colour = kMuted,
                      .anchor = {0.5f, 1},
                      .position = {200, -450},
                      .box = {300, 60}});
  over->diamondText = build::label(card, {.name = "Coins",
                                          .text = "0",
                                          .size = 64,
                                          .colour = style::gold,
                                          .bold = true,
                                          .anchor = {0.5f, 1},
                                          .position = {200, -510},
                                          .box = {300, 80}});
  // Both fields name the same label. A value written through either one shows in the same place,
  // and the later write wins.
  over->coinText = over->diamondText;
  sui::button(card, "PlayButton", engine::tr("gunman.over.again"), {0.5f, 0}, {0, 70}, {560, 160},
              on(over, &gunman::GameOverGUI::OnPlayButtonClick), kPrimary);

  // The card ends at y -320 (centre 180, height 1000). This button covers -410 to -550 and the
  // small ones below -590 to -730, so a taller card soon runs into them.
  eui::Button* video = sui::button(
      root, "VideoButton", engine::tr("gunman.over.video"), {0.5f, 0.5f}, {0, -480}, {560, 140},
      on(m.gui, &gunman::GUIManager::OnGameOverVideoIsRewardBtnClick), kSecondary);
  growIn(&video->object(), 0.15f);
  // The GUIManager also receives the button's object, so it can show or hide the offer, not just
  // answer the press.
  m.gui->GameOverVideoIsReward = &video->object();

  // Each row holds a pointer to the method to call, which lets one loop build and connect all
  // three buttons. The handler is bound to the panel component inside the loop.
  struct Small {
    const char* name;
    const char* icon;
    void (gunman::GameOverGUI::*click)();
    float x;
  };
  for (const Small& s :
       {Small{"ShopButton", "gunman_icon_shop", &gunman::GameOverGUI::OnBallShopClick, -330},
        Small{"ShareButton", "gunman_icon_share", &gunman::GameOverGUI::OnShareButtonClick, -110},
        Small{"LeaderboardButton", "gunman_icon_trophy",
              &gunman::GameOverGUI::OnLeaderboardButtonClick, 110}}) {
    eui::Button* b =
        iconButton(root, s.name, s.icon, {0.5f, 0.5f}, {s.x, -660}, 140, kQuiet, on(over, s.click));
    growIn(&b->object(), 0.2f);
  }
  // Completes the row: the centres run from -330 to 330 in steps of 220. It stays out of the table
  // because its handler belongs to the GUIManager, while the table takes only methods of
  // GameOverGUI.
  eui::Button* home = iconButton(root, "HomeButton", "gunman_icon_home", {0.5f, 0.5f}, {330, -660},
                                 140, kQuiet, on(m.gui, &gunman::GUIManager::OnBackBtnClick));
  growIn(&home->object(), 0.2f);
}

// The root carries no dimming, because the guns are not part of this canvas: they are world
// sprites that the shop camera shows behind it. The panel only adds the texts and buttons around
// them.
void buildShopPanel(Object* canvas, Managers& m) {
  Object* root = panelRoot(canvas, "ShopGUI", false);
  root->setActive(false);
  auto* shop = root->addComponent<gunman::ShopGUI>();
  m.gui->shopGUI = root;
  build::label(root, {.name = "Title",
                      .text = engine::tr("gunman.menu.shop"),
                      .size = 88,
                      .bold = true,
                      .anchor = {0.5f, 1},
                      .position = {0, -250},
                      .box = {800, 120}});
  shop->specialPointsText = coinPill(root, "Coins", {1, 1}, {-48, -48});
  iconButton(root, "BackButton", "gunman_icon_back", {0, 1}, {48, -48}, 132, kQuiet,
             on(shop, &gunman::ShopGUI::OnBackButtonClick));
  build::label(root, {.name = "Hint",
                      .text = engine::tr("gunman.shop.hint"),
                      .size = 36,
                      .colour = kMuted,
                      .position = {0, 420},
                      .box = {600, 60}})
      ->object()
      .addComponent<gunman::FadeText>();
  Object* info = build::node(root, "Info", {0.5f, 0}, {0, 600}, {800, 200});
  shop->selectedItemText = build::label(
      info, {.name = "Name", .size = 72, .bold = true, .position = {0, 50}, .box = {700, 100}});
  eui::Image* coin =
      build::image(info, "CoinIcon", "gunman_coin", {0.5f, 0.5f}, {-70, -50}, {64, 64});
  coin->setRaycastTarget(false);
  shop->bottomSpecialPointImage = &coin->object();
  eui::Text* price = build::label(info, {.name = "Price",
                                         .text = "0",
                                         .size = 60,
                                         .colour = style::gold,
                                         .bold = true,
                                         .position = {110, -50},
                                         .box = {200, 80},
                                         .align = engine::text::Anchor::MiddleLeft});
  shop->selectedItemPriceText = price;
  // Unlock and use have the same anchor, position and size, so each fills the same spot. Both are
  // built active and passed to ShopGUI, which can switch between them. Move or resize them
  // together.
  shop->unlockButton =
      &sui::button(root, "UnlockButton", engine::tr("gunman.shop.unlock"), {0.5f, 0}, {0, 330},
                   {520, 160}, on(shop, &gunman::ShopGUI::onUnlockButtonClick), kSecondary)
           ->object();
  shop->playButton =
      &sui::button(root, "UseButton", engine::tr("gunman.shop.use"), {0.5f, 0}, {0, 330},
                   {520, 160}, on(shop, &gunman::ShopGUI::onPlayButtonClick), kPrimary)
           ->object();
}

// The boss banner: slides down with the name, then shows the health bar.
void buildBossSign(Object* canvas, Managers& m) {
  // In the level label's place (hidden while a boss stands) and above the score: lower down it
  // would cover the boss's head on the flight above and the damage numbers over it.
  Object* root = build::node(canvas, "BossSign", {0.5f, 1}, {0, -190}, {900, 190});
  // This root is a plain node without GUICanvas, since the sign is not one of the panels. It stays
  // inactive until a boss needs it.
  root->setActive(false);
  Object* banner = &sui::panel(root, "Banner", {0.5f, 0.5f}, {0, 0}, {820, 180},
                               Color(0.55f, 0.08f, 0.12f, 0.9f))
                        ->object();
  build::label(banner, {.name = "Caption",
                        .text = engine::tr("gunman.boss.caption"),
                        .size = 40,
                        .colour = style::gold,
                        .bold = true,
                        .anchor = {0.5f, 1},
                        .position = {0, -10},
                        .box = {700, 50}});
  auto* sign = root->addComponent<gunman::BossSign>();
  sign->bossName = build::label(banner, {.name = "BossName",
                                         .size = 64,
                                         .bold = true,
                                         .anchor = {0.5f, 1},
                                         .position = {0, -52},
                                         .box = {760, 76}});
  eui::Slider* health =
      bar(banner, "HealthBar", {0.5f, 0}, {0, 22}, {640, 30}, Color::hex(0xff4d4d));
  // The same bar is passed twice: as an object, to show or hide it, and as a slider, to set its
  // fraction.
  sign->healthBar = &health->object();
  sign->slider = health;
  auto clip = std::make_shared<engine::AnimationClip>("bossIntro");
  // The banner pops up from nothing to 1.15 at 0.25 s and settles at 1 by 0.4 s. The last key
  // repeats 1 only to make the clip last 1.2 s. "Banner" is a path below the animated root, so
  // renaming that child would leave the curves without a target.
  clip->addCurve("Banner", engine::ClipProperty::LocalScaleX,
                 engine::Curve({{0, 0}, {0.25f, 1.15f}, {0.4f, 1}, {1.2f, 1}}));
  clip->addCurve("Banner", engine::ClipProperty::LocalScaleY,
                 engine::Curve({{0, 0}, {0.25f, 1.15f}, {0.4f, 1}, {1.2f, 1}}));
  auto* anim = root->addComponent<engine::Animation>();
  anim->addClip(clip);
  sign->startAnimation = anim;
  m.bosses->bossSignCanvas = root;
}

void buildHeadshot(Object* canvas, Managers& m) {
  // Low on the screen: the player's feet never come below a quarter of its height (the camera
  // follows without overshooting), the next enemy stands above him and the in-game panel has
  // no buttons there, so the banner hides neither character while the player climbs on.
  Object* root = build::node(canvas, "Headshot", {0.5f, 0}, {0, 230}, {1000, 200});
  eui::Text* t = build::label(root, {.name = "Text",
                                     .text = "HEADSHOT",
                                     .size = 120,
                                     .colour = style::gold,
                                     .bold = true,
                                     .box = {1000, 180}});
  // A dark rim and a drop keep the gold letters readable over any flight colour.
  t->setEffects({.outlineColor = Color::hex(0x5a3a00),
                 .outlineWidth = 5,
                 .shadowColor = Color(0, 0, 0, 0.5f),
                 .shadowOffset = {0, 10}});
  // Only the label is hidden, not the root. The animation sits on the root and must stay active to
  // be able to switch the label on.
  t->object().setActive(false);
  auto clip = std::make_shared<engine::AnimationClip>("headshot");
  // Shows the label at the start and hides it after 1.1 s, so the banner cleans up after itself.
  // Steps are used because on and off have nothing in between. The scale curves below end at the
  // same 1.1 s; keep the times equal.
  clip->addCurve("Text", engine::ClipProperty::Active, engine::Curve::steps({{0, 1}, {1.1f, 0}}));
  for (auto axis : {engine::ClipProperty::LocalScaleX, engine::ClipProperty::LocalScaleY})
    clip->addCurve("Text", axis, engine::Curve({{0, 0.2f}, {0.15f, 1.3f}, {0.3f, 1}, {1.1f, 1}}));
  auto* anim = root->addComponent<engine::Animation>();
  anim->addClip(clip);
  m.headshots->headshotText = t;
  m.headshots->headshotAnimation = anim;
}

// Two full-screen images whose alpha is driven by a clip. The flash fades out, the fade closes to
// black.
void buildFlashAndFade(Object* canvas, Managers& m) {
  Object* flash = build::fill(canvas, "Flash");
  auto* white = flash->addComponent<eui::Image>();
  white->setColor(Color(1, 1, 1, 0));
  // The flash stays active and covers the whole screen even when it is invisible, so it must let
  // presses through or no button beneath it would work.
  white->setRaycastTarget(false);
  auto flashClip = std::make_shared<engine::AnimationClip>("flash");
  // The curve value goes straight into the alpha: 0.7 at the start, 0.35 at 0.15 s and 0 at 0.3 s.
  // Ending on 0 leaves the image invisible again without switching it off.
  flashClip->addFloat(
      "", [](Object& o, float a) { o.getComponent<eui::Image>()->setColor(Color(1, 1, 1, a)); },
      engine::Curve::linear(0, 0.7f, 0.3f, 0));
  auto* flashAnim = flash->addComponent<engine::Animation>();
  flashAnim->addClip(flashClip);
  flash->addComponent<gunman::ScreenFlasher>()->flashAnim = flashAnim;

  Object* fade = build::fill(canvas, "Fade");
  auto* black = fade->addComponent<eui::Image>();
  black->setColor(Color(0, 0, 0, 0));
  auto fadeClip = std::make_shared<engine::AnimationClip>("fadeToBlack");
  // Alpha rises from 0 to 1 in 0.6 s, so it is 0.5 at 0.3 s. It ends fully black and nothing in
  // the clip brings it back.
  fadeClip->addFloat(
      "", [](Object& o, float a) { o.getComponent<eui::Image>()->setColor(Color(0, 0, 0, a)); },
      engine::Curve::linear(0, 0, 0.6f, 1));
  auto* fadeAnim = fade->addComponent<engine::Animation>();
  fadeAnim->addClip(fadeClip);
  // Inactive until it is needed. Unlike the flash, this image does not give up being a raycast
  // target, so while active it can catch presses meant for the panels below.
  fade->setActive(false);
  m.events->screenFadeToBlackAnimation = fadeAnim;
}

// The aim pie: a world-space canvas that follows the gun.
void buildAimPie() {
  Object* root = engine::world().createObject("AimCanvas");
  auto* canvas = root->addComponent<eui::Canvas>();
  canvas->setRenderMode(eui::Canvas::RenderMode::WorldSpace);
  // Turns canvas units into world units: the 400 wide picture becomes 400 x 0.0075 = 3 units
  // across, a radius of 1.5 around the gun.
  root->transform().setLocalScale({0.0075f, 0.0075f, 1});
  eui::Image* pie = build::image(root, "AimImage", "gunman_pie", {0.5f, 0.5f}, {0, 0}, {400, 400},
                                 Color(1, 1, 1, 0.22f));
  // A radial fill shows only a slice of the disc, and the amount is the slice's share of the full
  // turn: 0.125 is 45 degrees. It starts at 0, so no pie is seen until an aim sets it.
  pie->setType(eui::Image::Type::Filled);
  pie->setFillMethod(eui::Image::FillMethod::Radial360);
  pie->setFillAmount(0);
  pie->setRaycastTarget(false);
  auto* aim = root->addComponent<gunman::AimCanvas>();
  aim->aimImage = pie;
  aim->yOffset = 0;
}

// --- the scene -------------------------------------------------------------------------------

void buildChiji() {
  // The order matters. The managers come before everything that writes into them, such as the
  // player, the shop row and the panels. On the canvas later siblings are drawn over earlier ones,
  // so the flash lies lowest, then headshot and boss sign, then the HUD and the other panels, with
  // pause and tutorial on top.
  configurePhysics();
  buildCamera();
  Managers m = buildManagers();
  m.game->playerObject = buildPlayer();
  buildAimPie();
  buildShopRow(m);

  Object* canvas = sui::canvas(10);
  canvas->setName("Canvas");
  buildFlashAndFade(canvas, m);
  buildHeadshot(canvas, m);
  buildBossSign(canvas, m);
  buildHud(canvas, m);
  buildMenu(canvas, m);
  buildShopPanel(canvas, m);
  buildGameOver(canvas, m);
  buildPause(canvas, m);
  buildTutorial(canvas, m);
  // The fade covers every panel.
  if (engine::Transform* fade = canvas->transform().find("Fade")) fade->setAsLastSibling();
  // The back key has its own handler in the GUIManager, apart from OnBackBtnClick, which the back
  // and home buttons on screen use.
  canvas->addComponent<sui::BackKey>()->onBack = on(m.gui, &gunman::GUIManager::OnBackKey);
}

}  // namespace

// Hands over buildChiji as a function without calling it, so registering creates no objects. The
// name is written twice, once for the scene and once to look up its build index, and the two must
// match.
void registerGunmanScenes() {
  engine::registerScene({"chiji", kit::buildIndexOf("chiji"), buildChiji});
}

}  // namespace playbox
