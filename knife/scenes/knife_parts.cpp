// The knife scenes' shared parts.
#include "knife/scenes/knife_parts.h"

#include "engine/anim/particles.h"
#include "engine/audio/audio.h"
#include "engine/physics2d/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/picture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/strings/strings.h"
#include "kit/base_controller.h"
#include "kit/scene_parts.h"
#include "knife/home.h"
#include "knife/knife.h"
#include "knife/shop.h"
#include "knife/sound.h"
#include "knife/wheel.h"
#include "shell/hubs.h"
#include "shell/service.h"

namespace playbox::knife_scenes {

using engine::Vec3;

namespace {

// Knife geometry in the knife's own units: the origin sits 0.72 below the tip, so a knife
// stopped by its blade collider shows its tip inside the wood.
constexpr float kSpriteOffsetY = -0.74f;
// Used for the circle collider in wheelTemplate, in the wheel's local units, so it has to follow
// the drawn rim of the wood picture if that changes.
constexpr float kWheelRadius = 2.92f;

// Every knife burst is spinning pieces the game plays on a hit, fading late; a call gives what
// differs.
engine::ParticleSystem* burst(Object* o, engine::BurstDesc desc) {
  // desc is a by-value copy, and these six assignments replace whatever the caller put there. To
  // vary spin, end size or order for one effect, the setting has to move out of this function.
  desc.rotation = {0, 360};
  desc.spin = {-400, 400};
  desc.fadeFrom = 0.7f;
  desc.endSize = 0.4f;
  // Draws the pieces over the knives at 5, the wheel at 10 and the apples at 11.
  desc.order = 30;
  // Creating the object shows nothing by itself; whoever instantiates the template has to play it.
  desc.playOnAwake = false;
  return engine::makeBurst(o, desc);
}

// Takes the height alone and derives the width from the blade picture's 80 to 300 proportion, so a
// height of 300 gives a width of 80 and the knife is never stretched.
eui::Image* knifePicture(Object* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                         float height) {
  return build::image(parent, name, "knife_blade_0", anchor, pos, {height * 80 / 300, height});
}

}  // namespace

// Adds the folder, so "gift" loads "knife/gift"; callers pass the bare name.
engine::Clip clip(const std::string& name) {
  return engine::audio::clip("knife/" + name);
}

// Besides the view, this object carries the audio listener, the music source and the shell
// service, so destroying the camera takes all of them away. It stands at z -10, back from the
// sprites at z 0.
Object* buildCamera() {
  Object* cam = engine::world().createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 0, -10});
  auto* c = cam->addComponent<engine::Camera>();
  c->setOrthographic(true);
  c->setOrthographicSize(5);
  c->setBackgroundColor(kNight);
  cam->addComponent<engine::AudioListener>();
  auto* music = cam->addComponent<engine::AudioSource>();
  music->setLoop(true);
  // The source gets no clip here and does not start on its own, so there is no music until other
  // code supplies a clip and plays it.
  music->setPlayOnAwake(false);
  music->setVolume(0.25f);
  cam->addComponent<shell::Service>();
  return cam;
}

// Any name other than "1.Home" produces a GameController, including a misspelt one, since there is
// no check for unknown names.
void buildController(const std::string& sceneName) {
  bool home = sceneName == "1.Home";
  Object* o = engine::world().createObject(home ? "HomeController" : "GameController");
  // The two controller pointer types do not convert to each other, so the conditional needs one
  // side cast to the shared base; the other side then converts by itself.
  kit::KBaseController* c =
      home ? static_cast<kit::KBaseController*>(o->addComponent<kit::KHomeController>())
           : o->addComponent<kit::GameController>();
  c->sceneName = sceneName;
  // A template rather than an object: the lambda creates the GameMaster when it is run, not while
  // the scene is being built.
  c->gameMaster = {"GameMaster", [] {
                     Object* keeper = engine::world().createObject("GameMaster");
                     keeper->addComponent<kit::GameMaster>();
                     return keeper;
                   }};
}

void buildSoundPlayers() {
  Object* a = engine::world().createObject("AudioController");
  auto* src = a->addComponent<engine::AudioSource>();
  src->setPlayOnAwake(false);
  // The source above shares this object but is not passed in as a field, whereas Sound2Manager
  // below is handed its source explicitly.
  auto* audio = a->addComponent<knife::AudioController>();
  audio->btnSfx = clip("button");
  audio->timeSfx = clip("tick");
  audio->StartClip = clip("boss_start_1");
  audio->FailClip = clip("game_over");
  audio->IconClip = clip("select");

  Object* s = engine::world().createObject("Sound2Manager");
  auto* efx = s->addComponent<engine::AudioSource>();
  efx->setPlayOnAwake(false);
  auto* sound2 = s->addComponent<knife::Sound2Manager>();
  sound2->efxSource = efx;
  // The button and tick clips are the same ones AudioController holds, so a changed clip name has
  // to be changed in both places.
  sound2->btnSfx = clip("button");
  sound2->timeSfx = clip("tick");
}

// --- templates ---------------------------------------------------------------------------------

engine::Template knifeTemplate(int skin) {
  // The name is built now and captured by value, so the template outlives this call. Skin 3 gives
  // "knife_blade_3"; the number is not checked against the knife table here.
  std::string picture = "knife_blade_" + std::to_string(skin);
  return {"Knife", [picture] {
            Object* k = engine::world().createObject("Knife");
            k->setTag("Knife");
            Object* pic = engine::world().createObject("Sprite", &k->transform());
            // The picture child repeats the root's tag, so a tag test gives the same answer on
            // either object.
            pic->setTag("Knife");
            // The shift is on the child, leaving the root's origin as the reference point for the
            // body and both colliders.
            pic->transform().setLocalPosition({0, kSpriteOffsetY, 0});
            auto* sprite = pic->addComponent<engine::SpriteRenderer>();
            sprite->setPicture(engine::picture(picture));
            sprite->setSortingOrder(5);
            auto* body = k->addComponent<engine::Rigidbody2D>();
            // A kinematic body ignores gravity and forces. The mass, gravity scale and rotation
            // freeze below are set in advance and matter once the body is switched to dynamic.
            body->setBodyType(engine::RigidbodyType2D::Kinematic);
            body->setMass(3);
            body->setGravityScale(1);
            body->setConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
            auto* blade = k->addComponent<engine::BoxCollider2D>();
            blade->setSize({0.36f, 1.08f});
            // The box spans y from -0.90 to 0.18. The tip lies at 0.72, so when the top of the box
            // meets the rim, 0.54 of the blade is already inside the wood.
            blade->setOffset({0, -0.36f});
            // Both colliders start disabled, so a newly made knife touches nothing until other
            // code enables them.
            blade->setEnabled(false);
            auto* handle = k->addComponent<engine::BoxCollider2D>();
            handle->setSize({0.32f, 1.3f});
            // Spans y from -2.20 to -0.90, meeting the lower edge of the blade box exactly.
            // Changing the size or offset of one box without the other opens a gap or makes them
            // overlap.
            handle->setOffset({0, -1.55f});
            handle->setEnabled(false);
            auto* knife = k->addComponent<knife::Knife>();
            knife->speed = 90;
            knife->knifeHitsfx = clip("knife_clash");
            knife->ThrowKnifeSfx = clip("throw");
            return k;
          }};
}

engine::Template appleTemplate() {
  return {"Apple", [] {
            Object* a = engine::world().createObject("Apple");
            a->setTag("Apple");
            auto* sprite = a->addComponent<engine::SpriteRenderer>();
            sprite->setPicture(engine::picture("knife_apple"));
            // One above the wheel's 10, so the apple is drawn in front of the wood where they
            // overlap.
            sprite->setSortingOrder(11);
            // Held by the wheel until it breaks: a body the physics never moves, but a dynamic
            // one, so a knife arriving in the same step as it strikes the wood still cuts it.
            auto* body = a->addComponent<engine::Rigidbody2D>();
            // No body type is set, which leaves the default; setting it to kinematic would lose
            // the behaviour described above.
            body->setGravityScale(0);
            body->setConstraints(engine::RigidbodyConstraints2D::FreezeAll);
            auto* col = a->addComponent<engine::CircleCollider2D>();
            col->setRadius(0.38f);
            // As a trigger it reports the knife's contact without stopping or deflecting it.
            col->setIsTrigger(true);
            auto* apple = a->addComponent<knife::Apple>();
            // A nested template: the juice is instantiated when the apple needs it, not along with
            // each apple.
            apple->splatApple = juiceEffect();
            apple->Sprite = sprite;
            apple->appleHitSfx = clip("apple_cut");
            apple->rb = body;
            return a;
          }};
}

// The lambda copies the whole WheelData, so the template stays valid after the caller's record is
// gone, and later edits to that record do not reach it.
engine::Template wheelTemplate(const knife::WheelData& data, bool boss) {
  return {boss ? "Boss" : "Circle", [data, boss] {
            Object* o = engine::world().createObject(boss ? "Boss" : "Circle");
            o->setTag("Wood");
            auto* sprite = o->addComponent<engine::SpriteRenderer>();
            sprite->setSortingOrder(10);
            // A boss wheel takes its picture from the data. For an ordinary wheel data.picture is
            // ignored and the plain wood is used.
            sprite->setPicture(engine::picture(boss ? data.picture : "knife_wood"));
            auto* col = o->addComponent<engine::CircleCollider2D>();
            // Not a trigger, in contrast to the apple's collider.
            col->setRadius(kWheelRadius);
            auto* c = o->addComponent<knife::Circle>();
            // The fields are filled after the component is attached, so nothing that Circle does
            // during addComponent itself can count on them.
            c->totalKnife = data.totalKnife;
            c->RandomRotation = data.rotation;
            c->RandomLevels = data.layouts;
            c->isBoss = boss;
            // Both wood pictures, and the splinters for both colours below, go to bosses and
            // ordinary wheels alike; choosing between them is left to Circle.
            c->woodSprite = engine::picture("knife_wood");
            c->blueWoodSprite = engine::picture("knife_wood_blue");
            c->hitParticle = chipsEffect(Color::hex(0xe8b070));
            c->splashParticle = dustEffect();
            c->WoodSplatParticle =
                splinterEffect("WoodSplinters", Color::hex(0xf0c48a), Color::hex(0x8a5428));
            c->BlueWoodSplatParticle =
                splinterEffect("BlueSplinters", Color::hex(0x9fd0ff), Color::hex(0x2a5a9a));
            c->woodHitSfx = clip("wood_hit");
            c->LasthitSfx = clip("last_hit");
            return o;
          }};
}

engine::Template chipsEffect(Color colour) {
  return {"HitChips", [colour] {
            Object* o = engine::world().createObject("HitChips");
            // The second colour is the first at 80 percent brightness. The multiplication scales
            // alpha too, so the added 0.2 brings an opaque colour back from 0.8 to 1.
            burst(o, {.count = 9,
                      .radius = 0.15f,
                      .speed = {2, 5},
                      .life = {0.25f, 0.45f},
                      .size = {0.12f, 0.2f},
                      .colour = {colour, colour * 0.8f + Color(0, 0, 0, 0.2f)},
                      .picture = "knife_chip",
                      .gravity = 1.5f});
            return o;
          }};
}

engine::Template dustEffect() {
  return {"HitDust", [] {
            Object* o = engine::world().createObject("HitDust");
            // Wide and slow, in contrast to the chips: a mote at top speed for its longest life
            // drifts about 1.4 * 0.4 = 0.56 units, while a chip can fly 5 * 0.45 = 2.25. No
            // gravity is given, so the default of BurstDesc applies.
            burst(o, {.count = 14,
                      .radius = 1.35f,
                      .speed = {0.6f, 1.4f},
                      .life = {0.25f, 0.4f},
                      .size = {0.08f, 0.14f},
                      .colour = {Color(1, 1, 1, 0.7f), Color(1, 0.9f, 0.7f, 0.5f)},
                      .picture = "knife_dot"});
            return o;
          }};
}

// The name serves both the template and the object it creates, which lets wheelTemplate tell its
// two colours apart. Everything is captured by value.
engine::Template splinterEffect(const std::string& name, Color light, Color dark) {
  return {name, [name, light, dark] {
            Object* o = engine::world().createObject(name);
            burst(o, {.count = 36,
                      .radius = 1.2f,
                      .speed = {2, 7},
                      .life = {0.7f, 1.2f},
                      .size = {0.1f, 0.26f},
                      .colour = {light, dark},
                      .picture = "knife_chip",
                      .gravity = 1.4f});
            // A burst has one picture and one colour range, so the white flash needs a system of
            // its own. As a child it moves and is destroyed with the splinters, and its longest
            // life, 0.5, ends before their shortest, 0.7.
            Object* flash = engine::world().createObject("Flash", &o->transform());
            burst(flash, {.count = 10,
                          .radius = 0.6f,
                          .speed = {1, 3},
                          .life = {0.3f, 0.5f},
                          .size = {0.25f, 0.5f},
                          .colour = {Color(1, 1, 1, 0.8f), Color(1, 0.95f, 0.8f, 0.6f)},
                          .picture = "knife_spark"});
            return o;
          }};
}

engine::Template juiceEffect() {
  return {"Juice", [] {
            Object* o = engine::world().createObject("Juice");
            burst(o, {.count = 14,
                      .radius = 0.2f,
                      .speed = {1.5f, 4.5f},
                      .life = {0.3f, 0.6f},
                      .size = {0.08f, 0.18f},
                      .colour = {style::apple, Color::hex(0xfff4d6)},
                      .picture = "knife_dot",
                      .gravity = 1.2f});
            Object* halves = engine::world().createObject("Halves", &o->transform());
            // Exactly two pieces, one for each half of the apple. They live at least 0.6 seconds,
            // as long as the longest-lived drop, and fall under stronger gravity than the juice.
            burst(halves, {.count = 2,
                           .radius = 0.1f,
                           .speed = {1.5f, 2.5f},
                           .life = {0.6f, 0.8f},
                           .size = {0.35f, 0.4f},
                           .picture = "knife_apple_half",
                           .gravity = 2.0f});
            return o;
          }};
}

engine::Template sparkleEffect() {
  return {"Sparkle", [] {
            Object* o = engine::world().createObject("Sparkle");
            // Has the weakest gravity of the bursts here that set one, so the sparks hang in the
            // air longer before they sink.
            burst(o, {.count = 40,
                      .radius = 0.5f,
                      .speed = {2, 6},
                      .life = {0.6f, 1.2f},
                      .size = {0.15f, 0.35f},
                      .colour = {style::gold, Color::white()},
                      .picture = "knife_spark",
                      .gravity = 0.5f});
            return o;
          }};
}

// --- GeneralFunction: apple counter and shop ------------------------------------------------

namespace {

// The cell is built without a parent, so whoever instantiates it has to place it under the shop's
// content node.
engine::Template shopCellTemplate() {
  return {"ShopCell", [] {
            Object* cell = build::node(nullptr, "Cell", {0.5f, 0.5f}, {0, 0}, {200, 200});
            auto* bg = cell->addComponent<eui::Image>();
            bg->setPicture(engine::picture("knife_cell"));
            cell->addComponent<eui::Button>();
            eui::Image* k =
                build::image(cell, "Knife", "knife_blade_0", {0.5f, 0.5f}, {0, 14}, {40, 150});
            // Turning the knife turns the silhouette and the mask with it, since they belong to
            // the same object.
            k->object().transform().setLocalEulerAngles({0, 0, -35});
            k->setRaycastTarget(false);
            // The mask clips children to the knife's outline. The silhouette below has the same
            // size and picture, so it lines up with the knife exactly.
            k->object().addComponent<eui::Mask>();
            eui::Image* silhouette = build::image(&k->object(), "Silhouette", "knife_blade_0",
                                                  {0.5f, 0.5f}, {0, 0}, {40, 150});
            silhouette->setRaycastTarget(false);
            eui::Text* name = build::label(cell, {.name = "Name",
                                                  .size = 26,
                                                  .colour = style::ink,
                                                  .bold = true,
                                                  .anchor = {0.5f, 0},
                                                  .position = {0, 22},
                                                  .box = {190, 36}});
            eui::Image* frame = build::image(cell, "Frame", "knife_frame", {0.5f, 0.5f}, {0, 0},
                                             {216, 216}, kAccent);
            frame->setRaycastTarget(false);
            // The selection frame starts off. The item gets the object rather than the image
            // because showing it means activating the object.
            frame->object().setActive(false);
            auto* item = cell->addComponent<knife::KnifeShopItem>();
            item->bgImage = bg;
            item->knifeImage = k;
            item->knifeName = name;
            item->selectIamge = &frame->object();
            // The lock and unlock colours are handed over as data; no tint is applied here, so a
            // fresh cell looks unlocked until the item sets its state.
            item->unlockKnifeBGColor = Color::white();
            item->lockKnifeBGColor = Color::hex(0xb9b4d6);
            item->unlockKnifeColor = Color::white();
            item->lockKnifeColor = Color::hex(0x3a3558);
            item->unlockKnifesfx = clip("select");
            item->lockKnifesfx = clip("lock");
            item->confirmKnifeSfx = clip("confirm");
            return cell;
          }};
}

}  // namespace

// Builds the apple counter and the shop on one canvas shared by the scenes. The root stays active
// while both visible parts start inactive, so components on the root can open them.
void buildGeneralFunction() {
  // Above the game-over panel and the continue offer (80), which open the shop, and below the
  // kit's dimming layer (90) and dialogs.
  Object* root = build::canvas("GeneralFunction", kShopOrder);
  // Apple counter.
  Object* corner = build::node(root, "TopRightCorner", {1, 1}, {-40, -40}, {300, 110});
  sui::panel(corner, "Back", {0.5f, 0.5f}, {0, 0}, {300, 100}, Color(0, 0, 0, 0.28f))
      ->setRaycastTarget(false);
  build::image(corner, "Apple", "knife_apple", {0, 0.5f}, {14, 4}, {84, 84})
      ->setRaycastTarget(false);
  // Anchored and aligned to the right, so a longer number grows to the left towards the apple and
  // keeps its right edge still.
  eui::Text* count = build::label(corner, {.name = "Text",
                                           .text = "0",
                                           .size = 60,
                                           .bold = true,
                                           .anchor = {1, 0.5f},
                                           .position = {-26, 0},
                                           .box = {180, 90},
                                           .align = engine::text::Anchor::MiddleRight});
  count->setTabularDigits(true);
  corner->setActive(false);

  // The shop panel.
  Object* shopUI = build::fill(root, "ShopUI");
  build::dim(shopUI);
  eui::Image* bg =
      sui::panel(shopUI, "ParentBG", {0.5f, 0.5f}, {0, -20}, {1000, 1640}, style::panel);
  Object* parent = &bg->object();
  // The grow effect goes on the panel rather than on shopUI, so the dimming behind it covers the
  // screen at full size from the start.
  knifePanelGrow(parent);
  build::label(parent, {.name = "Title",
                        .text = engine::tr("knife.shop.title"),
                        .size = 80,
                        .colour = style::ink,
                        .bold = true,
                        .anchor = {0.5f, 1},
                        .position = {0, -40},
                        .box = {600, 110}});
  // Placed on the root instead of the panel: hiding the panel then leaves the shop component
  // itself active.
  auto* shop = root->addComponent<knife::KnifeShop>();
  sui::iconButton(parent, "Close", "knife_close", {1, 1}, {-30, -30}, 120, kAccent, kAccentEdge,
                  [] {
                    // Both objects are looked up at click time and tested separately, so a missing
                    // sound controller does not keep the shop from closing.
                    if (knife::AudioController* a = knife::AudioController::instance())
                      a->PlaybtnSfx();
                    if (knife::KnifeShop* s = knife::KnifeShop::intance()) s->hideShop();
                  });
  // The shown knife, large, over a glow.
  eui::Image* glow1 =
      build::image(parent, "Glow1", "knife_glow", {0.5f, 1}, {0, -150}, {380, 380}, style::gold);
  eui::Image* glow2 =
      build::image(parent, "Glow2", "knife_glow", {0.5f, 1}, {0, -210}, {260, 260}, Color::white());
  glow1->setRaycastTarget(false);
  glow2->setRaycastTarget(false);
  eui::Image* bigOwned = knifePicture(parent, "KnifeOwned", {0.5f, 1}, {0, -150}, 300);
  bigOwned->object().transform().setLocalEulerAngles({0, 0, -30});
  // Same place, size and tilt as the owned picture and drawn after it, so it covers that one
  // completely while both are shown. The shop receives both in order to switch between them.
  eui::Image* bigLocked = knifePicture(parent, "KnifeLocked", {0.5f, 1}, {0, -150}, 300);
  bigLocked->object().transform().setLocalEulerAngles({0, 0, -30});
  bigLocked->setColor(Color::hex(0x3a3558));
  eui::Text* name = build::label(parent, {.name = "KnifeName",
                                          .size = 56,
                                          .colour = style::ink,
                                          .bold = true,
                                          .anchor = {0.5f, 1},
                                          .position = {0, -470},
                                          .box = {800, 80}});
  eui::Text* counter = build::label(parent, {.name = "Counter",
                                             .text = "1/12",
                                             .size = 40,
                                             .colour = Color::hex(0x6b6790),
                                             .bold = true,
                                             .anchor = {0.5f, 1},
                                             .position = {0, -540},
                                             .box = {400, 60}});
  Object* content = build::node(parent, "Content", {0.5f, 1}, {0, -600}, {940, 660});

  // Each unlock button: its face, then the price tag (the first child), then its title.
  auto priceButton = [&](const std::string& buttonName, const std::string& title, float x,
                         Color face) {
    Object* b = build::node(parent, buttonName, {0.5f, 0}, {x, 200}, {420, 150});
    build::addSliced(b, {"knife_button", 48})->setColor(face);
    // Has to be created before the title below, because the order of creation is what makes the
    // tag the first child.
    Object* tag = build::node(b, "Price", {0.5f, 0.5f}, {0, -30}, {300, 60});
    build::image(tag, "Apple", "knife_apple", {0.5f, 0.5f}, {-60, 0}, {52, 52})
        ->setRaycastTarget(false);
    build::label(tag, {.name = "Value",
                       .text = "250",
                       .size = 44,
                       .bold = true,
                       .position = {30, 0},
                       .box = {140, 60}})
        ->setTabularDigits(true);
    build::label(b, {.name = "Title",
                     .text = title,
                     .size = 46,
                     .bold = true,
                     .position = {0, 28},
                     .box = {380, 60}});
    return b->addComponent<eui::Button>();
  };
  // With a width of 420 at x -230 and 230, the two buttons cover -440 to -20 and 20 to 440,
  // leaving a gap of 40. No click action is added here; the shop is handed the buttons.
  eui::Button* now = priceButton("UnlockNow", engine::tr("knife.shop.unlock"), -230, style::green);
  eui::Button* random =
      priceButton("UnlockRandom", engine::tr("knife.shop.random"), 230, style::violet);
  eui::Button* ads =
      sui::button(parent, "AdsBtn", engine::tr("knife.shop.video"), {0.5f, 0}, {0, 50}, {560, 110},
                  [] {}, {style::gold, style::goldRim, style::ink, 44});

  shop->shopUIParent = shopUI;
  shop->AdsBtn = &ads->object();
  // The shop gets the recipe for a cell and the node to put cells in; no cell exists yet.
  shop->shopKnifePrefab = shopCellTemplate();
  shop->shopPageContent = content;
  shop->unlockKnifeCounterLbl = counter;
  shop->unlockNowBtn = now;
  shop->unlockRandomBtn = random;
  shop->selectedKnifeImageUnlock = bigOwned;
  shop->selectedKnifeImageLock = bigLocked;
  shop->selectedKnifeImageName = name;
  shop->knifeBackeffect1 = &glow1->object();
  shop->knifeBackeffect2 = &glow2->object();
  shop->onUnlocksfx = clip("unlock");
  shop->RandomUnlockSfx = clip("roulette");
  // The three lists run in parallel, so index i means the same knife in each. The thrown knife
  // takes its picture from the index, "knife_blade_2" for i = 2, while the shop picture comes from
  // the table, so reordering the table needs the blade pictures renumbered to match.
  const auto& knives = knife::tables().knives;
  for (int i = 0; i < int(knives.size()); ++i) {
    shop->shopKnifeList.push_back(knifeTemplate(i));
    shop->shopKnifePictures.push_back(engine::picture(knives[size_t(i)].picture));
    shop->shopKnifeName.push_back(knives[size_t(i)].name);
  }
  // Hidden last, after the shop has been given pointers to everything inside.
  shopUI->setActive(false);
  // Attached once the counter and the shop are complete, and given no pointers to them.
  root->addComponent<knife::GeneralFunction>();
}

// --- settings ------------------------------------------------------------------------------

void knifePanelGrow(Object* body) {
  auto* grow = body->addComponent<sui::PopupGrow>();
  // The body starts at 60 percent of its size.
  grow->from = 0.6f;
  // Runs on real time, so the panel still opens while the game's time scale is zero.
  grow->unscaledTime = true;
  grow->sound = nullptr;
}

// As with the shop, SettingUI sits on the canvas and the part that gets hidden is a child, so the
// component stays active while the panel is closed.
void buildSettings() {
  Object* canvas = build::canvas("SettingsCanvas", kSettingsOrder);
  Object* ui = build::fill(canvas, "Settings");
  build::dim(ui);
  Object* panelObj = build::node(ui, "Panel", {0.5f, 0.5f}, {0, 0}, {860, 760});
  knifePanelGrow(panelObj);
  sui::panel(panelObj, "Back", {0.5f, 0.5f}, {0, 0}, {860, 760}, style::panel);
  build::label(panelObj, {.name = "Title",
                          .text = engine::tr("knife.settings.title"),
                          .size = 80,
                          .colour = style::ink,
                          .bold = true,
                          .anchor = {0.5f, 1},
                          .position = {0, -50},
                          .box = {500, 110}});
  // The label hangs from the left edge and the switch from the right, joined by the same y. The
  // rows are 160 apart and a switch is 100 high, which leaves 60 between switches.
  auto toggleRow = [&](const std::string& name, const std::string& title, float y) {
    build::label(panelObj, {.name = name + "Label",
                            .text = title,
                            .size = 56,
                            .colour = style::ink,
                            .bold = true,
                            .anchor = {0, 1},
                            .position = {230, y},
                            .box = {300, 90}});
    Object* t = build::node(panelObj, name, {1, 1}, {-200, y}, {200, 100});
    // The off picture stays drawn underneath and takes the tap. The on picture has the same size
    // and covers it, so showing or hiding that one graphic is enough to flip the look.
    auto* off = t->addComponent<eui::Image>();
    off->setPicture(engine::picture("knife_toggle_off"));
    eui::Image* on = build::image(t, "On", "knife_toggle_on", {0.5f, 0.5f}, {0, 0}, {200, 100});
    on->setRaycastTarget(false);
    auto* toggle = t->addComponent<eui::Toggle>();
    toggle->setTargetGraphic(off);
    toggle->setGraphic(on);
    return toggle;
  };
  auto* settings = canvas->addComponent<knife::SettingUI>();
  settings->soundToggle = toggleRow("Sound", engine::tr("knife.settings.sound"), -240);
  settings->vibrationToggle = toggleRow("Vibration", engine::tr("knife.settings.vibration"), -400);
  sui::button(panelObj, "Close", engine::tr("knife.settings.ok"), {0.5f, 0}, {0, 60}, {420, 140},
              [] {
                // Looked up at click time, like the shop's close button, so the lambda needs no
                // captured pointer.
                if (knife::SettingUI* s = knife::SettingUI::intance()) s->hideUI();
              },
              {style::green, style::greenEdge, Color::white(), 52});
  settings->UIParent = ui;
  ui->setActive(false);
}

}  // namespace playbox::knife_scenes
