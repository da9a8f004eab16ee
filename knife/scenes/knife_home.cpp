// Scene "1.Home": the knife game's home screen with the title wheel, the chosen knife, the
// play button, the timed apple gift, the shop and settings buttons and the rating button.
#include <cmath>

#include "engine/render/picture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/strings/strings.h"
#include "engine/tween/tween.h"
#include "kit/scene_parts.h"
#include "knife/button_effect.h"
#include "knife/home.h"
#include "knife/scenes/knife_parts.h"
#include "knife/scenes/knife_scenes.h"
#include "shell/service.h"

namespace playbox::knife_scenes {

namespace {

// Assembles the home screen object by object and registers the function that does so as a scene.
// buildHome makes the shared objects first (camera, controller, sound players, apple counter and
// shop), then the wheel, then a canvas carrying a MainMenu2, and fills that menu's fields as each
// widget appears. Most buttons reach the menu through callMenu, which looks up the current menu at
// the moment of the click and does nothing if there is none, so the click lambdas hold no pointer
// into the scene. The star button calls the shell service directly.
void callMenu(void (knife::MainMenu2::*method)()) {
  if (knife::MainMenu2* m = knife::MainMenu2::intance()) (m->*method)();
}

// The title wheel: a slowly turning wood disc with a few knives in it.
void buildShowWheel() {
  Object* wheel = engine::world().createObject("ShowWheel");
  wheel->transform().setPosition({0, 0.8f, 0});
  wheel->transform().setLocalScale({0.36f, 0.36f, 1});
  auto* s = wheel->addComponent<engine::SpriteRenderer>();
  s->setPicture(engine::picture("knife_wood"));
  s->setSortingOrder(10);
  // Three knives, 120 degrees apart: the angles are 20, 140 and 260, with blade pictures 1, 5 and
  // 9.
  for (int i = 0; i < 3; ++i) {
    float angle = 20.0f + 120.0f * float(i);
    Object* k = engine::world().createObject("Knife" + std::to_string(i), &wheel->transform());
    // Sine for x and cosine for y measure the angle clockwise from straight up. For i = 0, 110
    // degrees gives about (3.66, -1.33), and the z rotation of 70 turns the tip, which points up
    // in the knife's own space, back to the hub.
    float rad = (angle + 90) * 3.14159265f / 180;
    k->transform().setLocalPosition({std::sin(rad) * 3.9f, std::cos(rad) * 3.9f, 0});
    k->transform().setLocalEulerAngles({0, 0, -angle + 90});
    k->transform().setLocalScale({0.85f, 0.85f, 1});
    auto* ks = k->addComponent<engine::SpriteRenderer>();
    ks->setPicture(engine::picture("knife_blade_" + std::to_string(i * 4 + 1)));
    // Below the wheel's 10, so the part of each blade that overlaps the disc is hidden as if stuck
    // in the wood.
    ks->setSortingOrder(5);
  }
  // One turn takes 14 seconds, about 26 degrees a second. Linear easing keeps the speed even where
  // one loop meets the next, and the knives turn along as children.
  engine::tween::localRotate(wheel, {0, 0, 360}, 14, engine::RotateMode::Beyond360)
      .setEase(engine::Ease::Linear)
      .setLoops(-1, engine::LoopType::Incremental);
  // Kept out of the wheel's children so that it neither turns nor shrinks with it.
  Object* glow = engine::world().createObject("Backdrop");
  glow->transform().setPosition({0, 0.8f, 0});
  glow->transform().setLocalScale({1.5f, 1.5f, 1});
  auto* g = glow->addComponent<engine::SpriteRenderer>();
  g->setPicture(engine::picture("knife_backdrop"));
  g->setSortingOrder(0);
}

void buildHome() {
  buildCamera();
  kit::addKitObjects();
  // The exact text matters: buildController compares it to choose the home controller.
  buildController("1.Home");
  buildSoundPlayers();
  buildGeneralFunction();
  buildShowWheel();

  Object* canvas = build::canvas("HomeCanvas", 10);
  auto* menu = canvas->addComponent<knife::MainMenu2>();

  build::label(canvas, {.name = "Title",
                        .text = engine::tr("knife.home.title"),
                        .size = 110,
                        .bold = true,
                        .anchor = {0.5f, 1},
                        .position = {0, -190},
                        .box = {900, 150}});
  build::label(canvas, {.name = "Subtitle",
                        .text = engine::tr("knife.home.subtitle"),
                        .size = 40,
                        .colour = Color::hex(0xa59ee0),
                        .bold = true,
                        .anchor = {0.5f, 1},
                        .position = {0, -345},
                        .box = {900, 60}});

  // The chosen knife, under the wheel.
  eui::Image* chosen =
      build::image(canvas, "SelectedKnife", "knife_blade_0", {0.5f, 0.5f}, {0, -250}, {46, 172});
  chosen->setRaycastTarget(false);
  menu->selectedKnifeImage = chosen;

  eui::Button* play =
      sui::button(canvas, "Play", engine::tr("knife.home.play"), {0.5f, 0}, {0, 470}, {640, 190},
                  [] { callMenu(&knife::MainMenu2::OnPlayClick); },
                  {style::green, style::greenEdge, Color::white(), 72});
  play->object().setTag("ButtonScale2");
  // A pressed scale of 1 keeps the button's own press handling from changing its size.
  play->setPressedScale(1);
  play->object().addComponent<knife::ButtonEffect>();

  // The gift: a box over its count-down label.
  Object* gift = build::node(canvas, "Gift", {0, 0}, {80, 110}, {260, 300});
  eui::Image* box = build::image(gift, "Box", "knife_gift", {0.5f, 1}, {0, 0}, {220, 220});
  // The picture stays a raycast target, unlike the decorative images here, because it is what
  // takes the tap.
  auto* giftButton = box->object().addComponent<eui::Button>();
  giftButton->onClick.add([] { callMenu(&knife::MainMenu2::OnGiftClick); });
  box->object().setTag("ButtonScale1");
  box->object().addComponent<knife::ButtonEffect>();
  Object* labelObj = build::node(gift, "Label", {0.5f, 0}, {0, 0}, {260, 70});
  // Sits on the parent of the back panel and the text, so one alpha fades both together.
  auto* group = labelObj->addComponent<eui::CanvasGroup>();
  sui::panel(labelObj, "Back", {0.5f, 0.5f}, {0, 0}, {260, 70}, Color(0, 0, 0, 0.3f))
      ->setRaycastTarget(false);
  eui::Text* giftText = build::label(labelObj, {.name = "Text",
                                                .text = engine::tr("knife.home.gift_ready"),
                                                .size = 40,
                                                .colour = style::gold,
                                                .bold = true,
                                                .box = {250, 64}});
  // Equal-width digits keep the count-down from shifting sideways as it ticks.
  giftText->setTabularDigits(true);
  menu->giftButton = giftButton;
  menu->giftLable = giftText;
  menu->giftLableCanvasGroup = group;

  sui::iconButton(canvas, "Shop", "knife_cart", {1, 0}, {-90, 180}, 180, style::violet,
                  style::violetEdge, [] { callMenu(&knife::MainMenu2::OpenShopUI); });
  build::label(canvas, {.name = "ShopLabel",
                        .text = engine::tr("knife.home.shop"),
                        .size = 40,
                        .bold = true,
                        .anchor = {1, 0},
                        .position = {-90, 110},
                        .box = {200, 60}});
  sui::iconButton(canvas, "Settings", "knife_gear", {0, 1}, {220, -60}, 130, style::violet,
                  style::violetEdge, [] { callMenu(&knife::MainMenu2::OpenSettingUI); });
  eui::Button* star = sui::iconButton(canvas, "Star", "knife_star", {0, 1}, {380, -60}, 130,
                                      kAccent, kAccentEdge, [] { shell::Service::CallComment(1); });
  menu->starBtn = &star->object();
  sui::iconButton(canvas, "Back", "knife_back", {0, 1}, {60, -60}, 130, style::violet,
                  style::violetEdge, [] { callMenu(&knife::MainMenu2::Back); });

  // Two seconds of glow after a claim.
  Object* blackCanvas = build::canvas("GiftCanvas", 85);
  // Its canvas, at order 85, covers the home canvas at 10.
  Object* black = build::fill(blackCanvas, "GiftBlackScreen");
  build::dim(black);
  eui::Image* shine =
      build::image(black, "Glow", "knife_glow", {0.5f, 0.5f}, {0, 100}, {900, 900}, style::gold);
  shine->setRaycastTarget(false);
  build::image(black, "Box", "knife_gift", {0.5f, 0.5f}, {0, 100}, {360, 360})
      ->setRaycastTarget(false);
  // Hidden once its children are built; the menu keeps a pointer to switch it on.
  black->setActive(false);
  menu->giftBlackScreen = black;
  // This is a template, so no particles exist until it is instantiated.
  menu->giftParticle = sparkleEffect();
  menu->giftSfx = clip("gift");

  buildSettings();
}

}  // namespace

// Passes buildHome as a function without calling it, under the same name that buildHome gives its
// controller.
void registerHome(int buildIndex) {
  engine::registerScene({"1.Home", buildIndex, buildHome});
}

}  // namespace playbox::knife_scenes
