// Scene "Chicken": a farmyard under a bright sky, the hen, the egg and chick templates, the two
// counters at the top and the back button.
//
// The camera shows 10 units top to bottom (192 reference pixels per unit); pictures are drawn
// at 100 pixels per unit, so sprites are scaled to about half to show at their drawn size.
// Eggs hatch on their own (HatchTimer): a tap anywhere lays an egg, so a tap on an egg cannot
// also mean "hatch now".
//
// Sections: drawing orders and sizes - sprites and birds - templates - farmyard - UI - the scene.
#include "chicken/scenes/chicken_scenes.h"

#include <string>
#include <vector>

#include "chicken/c_game_manager.h"
#include "chicken/egg_manager.h"
#include "chicken/manager.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/strings/strings.h"
#include "engine/ui/ui.h"
#include "kit/game.h"
#include "shell/main_camera.h"
#include "shell/service.h"
#include "shell/ui_kit.h"

namespace playbox {

using engine::Color;
using engine::Object;
using engine::Ref;
using engine::SpriteRenderer;
using engine::Vec2;
using engine::Vec3;
namespace kit = shell::ui;
namespace eui = engine::ui;
namespace build = engine::ui::build;
namespace style = engine::ui::style;

namespace {

// --- drawing orders and sizes --------------------------------------------------------------------

// Back to front. Chicks walk over the eggs; the hen stands over everything she lays.
enum Order {
  kSky = -100,
  kSun = -95,
  kCloud = -90,
  kFarm = -80,
  kGround = -70,
  kYard = -60,
  kNest = 0,
  kEgg = 1,
  kNestFront = 2,
  kChick = 10,  // shadow, legs, body, beak: kChick + 0..3
  kHen = 20,    // likewise
};

constexpr float kOrthographicSize = 5;
// Scale that shows a picture at its drawn size.
constexpr float kNative = 100.0f / (1920.0f / (2 * kOrthographicSize));
constexpr float kHenScale = 0.5f;
constexpr float kChickScale = 0.3f;
constexpr float kEggPartScale = 0.5f;
constexpr Vec3 kHenStart{0, -1.6f, 0};
constexpr float kLegRestY = -0.95f;

constexpr Color kAccent = Color::hex(0xff8c42);
constexpr Color kAccentEdge = Color::hex(0xd9651f);
constexpr Color kCaption = Color::hex(0x5b5870);

// --- sprites and birds ---------------------------------------------------------------------------

// Where a bird's parts sit, in its own units (100 pixels of its pictures per unit).
struct BirdLook {
  const char* body;
  bool facesLeft;
  float legLeftX, legRightX;
  Vec2 beak;
  Vec2 shadow;  // centre of the shadow under the feet
  int order;
};

constexpr BirdLook kHenLook{"chicken_hen",  false,           -0.45f, 0.25f,
                            {1.36f, 0.38f}, {-0.1f, -1.66f}, kHen};
constexpr BirdLook kChickLook{"chicken_chick", true,  -0.28f, 0.52f, {-1.3f, 0.26f},
                              {0.12f, -1.66f}, kChick};

// A bird with stepping legs (CGameManager) and a beak that can open.
chicken::CGameManager* buildBird(const std::string& name, const BirdLook& look, float scale) {
  Object* root = engine::world().createObject(name);
  root->transform().setLocalScale({scale, scale, 1});
  engine::makeSprite(root, {.name = "Shadow",
                            .picture = "shadow",
                            .position = {look.shadow.x, look.shadow.y, 0},
                            .scale = {2.6f, 0.8f},
                            .order = look.order});
  SpriteRenderer* legLeft = engine::makeSprite(root, {.name = "LegLeft",
                                                      .picture = "chicken_leg",
                                                      .position = {look.legLeftX, kLegRestY, 0},
                                                      .order = look.order + 1,
                                                      .flipX = look.facesLeft});
  SpriteRenderer* legRight = engine::makeSprite(root, {.name = "LegRight",
                                                       .picture = "chicken_leg",
                                                       .position = {look.legRightX, kLegRestY, 0},
                                                       .order = look.order + 1,
                                                       .flipX = look.facesLeft});
  engine::makeSprite(root, {.name = "Body", .picture = look.body, .order = look.order + 2});
  SpriteRenderer* beak = engine::makeSprite(root, {.name = "Beak",
                                                   .picture = "chicken_beak_closed",
                                                   .position = {look.beak.x, look.beak.y, 0},
                                                   .order = look.order + 3,
                                                   .flipX = look.facesLeft});
  auto* legs = root->addComponent<chicken::CGameManager>();
  legs->left = &legLeft->object();
  legs->right = &legRight->object();
  legs->mouth = beak;
  legs->mouthOpen = engine::picture("chicken_beak_open");
  return legs;
}

std::vector<engine::Clip> chickenSounds() {
  return {engine::audio::clip("chicken/cluck"), engine::audio::clip("chicken/lay"),
          engine::audio::clip("chicken/crack"), engine::audio::clip("chicken/hatch")};
}

// --- templates -----------------------------------------------------------------------------------

const engine::Template& chickTemplate() {
  static const engine::Template t{
      "Chicken", [] {
        return &buildBird(chicken::CGameManager::kChickName, kChickLook, kChickScale)->object();
      }};
  return t;
}

// An egg on straw: the nest's bowl, the shell on a pivot at its bottom (it rocks from there),
// and the nest's front rim over the shell.
const engine::Template& eggTemplate() {
  static const engine::Template t{
      "Egg", [] {
        Object* egg = engine::world().createObject("Egg");
        const Vec2 part{kEggPartScale, kEggPartScale};
        engine::makeSprite(egg, {.name = "Nest",
                                 .picture = "chicken_nest",
                                 .position = {0, -0.17f, 0},
                                 .scale = part,
                                 .order = kNest});
        Object* pivot = engine::world().createObject("Pivot", &egg->transform());
        pivot->transform().setLocalPosition({0, -0.24f, 0});
        SpriteRenderer* shell = engine::makeSprite(pivot, {.name = "Shell",
                                                           .picture = "chicken_egg",
                                                           .position = {0, 0.24f, 0},
                                                           .scale = part,
                                                           .order = kEgg});
        engine::makeSprite(egg, {.name = "NestFront",
                                 .picture = "chicken_nest_front",
                                 .position = {0, -0.17f, 0},
                                 .scale = part,
                                 .order = kNestFront});

        auto* manager = egg->addComponent<chicken::EggManager>();
        manager->audioGroup = chickenSounds();
        manager->Chicken = chickTemplate();
        manager->shell = shell;
        auto* timer = egg->addComponent<chicken::HatchTimer>();
        timer->rocker = pivot;
        return egg;
      }};
  return t;
}

// --- farmyard ------------------------------------------------------------------------------------

struct Decoration {
  const char* picture;
  Vec2 at;
  float scale;
};

// Tufts and daisies on the grass, far (top) to near (bottom).
const std::vector<Decoration>& yardDecorations() {
  static const std::vector<Decoration> d = {
      {"chicken_tuft", {-2.1f, -0.35f}, 0.8f}, {"chicken_flower", {1.5f, -0.6f}, 0.8f},
      {"chicken_tuft", {2.3f, -1.2f}, 0.9f},   {"chicken_flower", {-1.4f, -1.5f}, 0.9f},
      {"chicken_tuft", {-2.5f, -2.6f}, 1.0f},  {"chicken_flower", {2.0f, -2.9f}, 1.0f},
      {"chicken_tuft", {0.9f, -3.6f}, 1.1f},   {"chicken_flower", {-0.8f, -4.2f}, 1.1f},
      {"chicken_tuft", {2.45f, -4.5f}, 1.15f}, {"chicken_flower", {-2.3f, -4.6f}, 1.1f},
  };
  return d;
}

void buildFarmyard() {
  Object* yard = engine::world().createObject("Farmyard");
  // Sky and grass are gradients, stretched well past a portrait view's sides.
  engine::makeSprite(yard,
                     {.name = "Sky", .picture = "chicken_sky", .scale = {25, 2.1f}, .order = kSky});
  engine::makeSprite(yard, {.name = "Sun",
                            .picture = "chicken_sun",
                            .position = {1.75f, 3.7f, 0},
                            .scale = {kNative, kNative},
                            .order = kSun});
  engine::makeSprite(yard, {.name = "Cloud",
                            .picture = "chicken_cloud",
                            .position = {-1.5f, 3.75f, 0},
                            .scale = {kNative, kNative},
                            .order = kCloud});
  engine::makeSprite(yard, {.name = "Cloud",
                            .picture = "chicken_cloud",
                            .position = {0.9f, 2.95f, 0},
                            .scale = {kNative * 0.7f, kNative * 0.7f},
                            .order = kCloud});
  // The farm's bottom edge sits at y 0.1; the grass reaches a little above it.
  engine::makeSprite(yard, {.name = "Farm",
                            .picture = "chicken_farm",
                            .position = {0, 0.1f + 620 * kNative / 200, 0},
                            .scale = {kNative, kNative},
                            .order = kFarm});
  engine::makeSprite(yard, {.name = "Ground",
                            .picture = "chicken_ground",
                            .position = {0, -2.675f, 0},
                            .scale = {25, 5.65f / 5.12f},
                            .order = kGround});
  for (const Decoration& d : yardDecorations())
    engine::makeSprite(yard, {.name = d.picture,
                              .picture = d.picture,
                              .position = {d.at.x, d.at.y, 0},
                              .scale = {kNative * d.scale, kNative * d.scale},
                              .order = kYard});
}

// --- UI ------------------------------------------------------------------------------------------

struct Pill {
  Object* pill;
  eui::Text* counter;
};

// A white pill in the top bar, `left` reference units from the left edge, with room for an
// icon at its left, then a caption and a counter. (Placed nodes are pinned by their anchor.)
Pill counterPill(Object* canvas, const std::string& name, float left, float width,
                 const std::string& caption, const std::string& counterName) {
  Object* pill =
      &kit::panel(canvas, name, {0, 1}, {left, -54}, {width, 120}, Color(1, 1, 1, 0.92f))->object();
  build::label(pill, {.name = "Caption",
                      .text = caption,
                      .size = 40,
                      .colour = kCaption,
                      .bold = true,
                      .anchor = {0, 0.5f},
                      .position = {132, 0},
                      .box = {124, 80},
                      .align = engine::text::Anchor::MiddleLeft});
  eui::Text* counter = build::label(pill, {.name = counterName,
                                           .text = "0",
                                           .size = 64,
                                           .colour = style::ink,
                                           .bold = true,
                                           .anchor = {1, 0.5f},
                                           .position = {-24, 0},
                                           .box = {120, 100},
                                           .align = engine::text::Anchor::MiddleRight});
  counter->setTabularDigits(true);
  return {pill, counter};
}

void icon(Object* parent, const std::string& name, const char* picture, Vec2 anchor, Vec2 at,
          Vec2 size) {
  build::image(parent, name, picture, anchor, at, size)->setRaycastTarget(false);
}

void buildUi(chicken::Manager* manager) {
  Ref<chicken::Manager> ref = manager;
  auto goBack = [ref] {
    if (chicken::Manager* m = ref.get()) m->OnBackBtnClick();
  };
  Object* canvas = kit::canvas();

  Pill laid = counterPill(canvas, "LaidPill", 212, 400, engine::tr("chicken.laid"), "countEgg");
  icon(laid.pill, "Icon", "chicken_egg", {0, 0.5f}, {22, 0}, {84, 92});
  manager->countEgg = laid.counter;

  // The nest icon: an egg sitting in straw.
  Pill waiting =
      counterPill(canvas, "NestPill", 636, 396, engine::tr("chicken.waiting"), "TimeCount");
  Object* nest = build::node(waiting.pill, "Icon", {0, 0.5f}, {10, -4}, {112, 84});
  icon(nest, "Nest", "chicken_nest", {0.5f, 0}, {0, 6}, {112, 52});
  icon(nest, "Egg", "chicken_egg", {0.5f, 0.5f}, {0, 8}, {58, 64});
  icon(nest, "NestFront", "chicken_nest_front", {0.5f, 0}, {0, 6}, {112, 52});
  manager->TimeCount = waiting.counter;

  eui::Button* back = kit::button(canvas, "BackBtn", "", {0, 1}, {48, -48}, {132, 132}, goBack,
                                  {kAccent, kAccentEdge, Color::white(), 52});
  icon(build::face(back), "Arrow", "chicken_back", {0.5f, 0.5f}, {0, 0}, {72, 72});
  back->object().addComponent<chicken::ChickenBack>()->ChickenMain = manager;

  canvas->addComponent<kit::BackKey>()->onBack = goBack;
}

// --- the scene -----------------------------------------------------------------------------------

void buildChicken() {
  Object* cameraObject = shell::AddMainCamera(Color::hex(0x6cc3f5));
  cameraObject->getComponent<engine::Camera>()->setOrthographicSize(kOrthographicSize);
  buildFarmyard();

  Object* eggs = engine::world().createObject("EggGroup");

  chicken::CGameManager* henLegs = buildBird("Hen", kHenLook, kHenScale);
  Object* hen = &henLegs->object();
  hen->transform().setPosition(kHenStart);
  auto* voice = hen->addComponent<engine::AudioSource>();
  voice->setPlayOnAwake(false);

  auto* manager = hen->addComponent<chicken::Manager>();
  manager->Chicken = hen;
  manager->Egg = eggTemplate();
  manager->EggGroup = eggs;
  manager->audioGroup = chickenSounds();
  manager->audiosource = voice;
  manager->mouth = henLegs->mouth;
  manager->mouthOpen = henLegs->mouthOpen;

  if (engine::Transform* shadow = hen->transform().find("Shadow"))
    shadow->object().addComponent<chicken::HopShadow>()->hen = manager;

  buildUi(manager);
}

}  // namespace

void registerChickenScenes() {
  engine::registerScene({"Chicken", ::kit::buildIndexOf("Chicken"), buildChicken});
}

}  // namespace playbox
