// Scene "Character": the ball characters in a row in 3D, lit, on a soft sky; the middle one on
// a pedestal, grown, forward and spinning. Flicks scroll the row and it snaps; the price tag,
// the buy and select buttons, the coin balance and the free-coins video below and above.
//
// The camera stands at -z looking along +z, so a finger moving right moves the row right; the
// middle character steps "forward" (+z) onto the pedestal, a little further from the camera,
// while it grows half as large again. The faces look back along -z, at the camera.
#include "engine/audio/audio.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/strings/strings.h"
#include "shell/service.h"
#include "shell/ui_kit.h"
#include "zigzag/characters.h"
#include "zigzag/scenes/zigzag_parts.h"
#include "zigzag/scenes/zigzag_scenes.h"
#include "zigzag/services.h"

namespace playbox::zigzag_scenes {

namespace {

// Finds the row by name at the moment of a click, so the button callbacks capture no pointer that
// could go stale. The result is null when no such object exists or it lacks the component, and
// each callback checks for that and then does nothing.
zigzag::CharacterScroller* scroller() {
  engine::Object* o = engine::world().find("CharacterScroller");
  return o ? o->getComponent<zigzag::CharacterScroller>() : nullptr;
}

// Builds the scene in dependency order. The services come first, since they fill the
// JCharacterManager with one ball per characterData() entry. The row comes before the canvas
// because the UI code below stores its labels and buttons in the row's fields.
void buildCharacter() {
  buildServices();

  Object* cam = engine::world().createObject("Main Camera");
  cam->setTag("MainCamera");
  // With a 10 degree downward pitch from 3.2 up and 16 back, the middle of the view crosses z = 0
  // at about 3.2 - 16 * tan(10) = 0.38, a little below the row's height of 0.8.
  cam->transform().setPosition({0, 3.2f, -16});
  cam->transform().setEulerAngles({10, 0, 0});
  auto* c = cam->addComponent<engine::Camera>();
  c->setFieldOfView(45);
  c->setBackgroundColor(laneData().background);
  cam->addComponent<engine::AudioListener>();
  auto* service = cam->addComponent<shell::Service>();

  Object* sun = engine::world().createObject("Sun");
  sun->transform().setEulerAngles({40, 20, 0});
  sun->addComponent<engine::Light>()->setIntensity(0.85f);
  engine::renderSettings().ambientLight = {0.55f, 0.55f, 0.66f, 1};

  // A pedestal under the middle of the row.
  Object* pedestal = engine::world().createObject("Pedestal");
  pedestal->transform().setPosition({0, -0.95f, 2});
  pedestal->transform().setLocalScale({4.0f, 0.2f, 4.0f});
  pedestal->addComponent<engine::MeshFilter>()->setSharedMesh(
      engine::Mesh::primitive(engine::Mesh::Primitive::Cylinder));
  pedestal->addComponent<engine::MeshRenderer>()->setSharedMaterial(
      engine::Material::make(Color::hex(0xeeeaff), "Pedestal"));

  // The name must stay the same as the one scroller() searches for, otherwise all the buttons
  // below silently stop working.
  Object* rowObject = engine::world().createObject("CharacterScroller");
  auto* row = rowObject->addComponent<zigzag::CharacterScroller>();
  // Ball meshes have radius 0.5, so at scale 2.2 a ball is 2.2 across and neighbours stand 2.3
  // apart. The planet's ring reaches 0.92 from its centre, about 4.05 across, which still fits in
  // 4.5.
  row->spaceBetweenCharacters = 4.5f;
  row->originalScale = {2.2f, 2.2f, 2.2f};
  row->originalAngles = {0, 0, 0};
  row->characterPosition = {0, 0.8f, 0};
  row->service = service;
  // The link goes both ways: the row holds the service and the service holds the row, so both must
  // exist before either is set.
  service->VodUdidCharacterScroller = row;

  Object* canvas = shell::ui::canvas(10);
  build::label(canvas, {.name = "Title",
                        .text = engine::tr("zigzag.characters.title"),
                        .size = 80,
                        .colour = kScoreInk,
                        .bold = true,
                        .anchor = {0.5f, 1},
                        .position = {0, -250},
                        .box = {900, 110}});
  build::label(canvas, {.name = "Hint",
                        .text = engine::tr("zigzag.characters.hint"),
                        .size = 40,
                        .colour = kScoreInk.withAlpha(0.75f),
                        .bold = true,
                        .anchor = {0.5f, 1},
                        .position = {0, -340},
                        .box = {900, 60}});
  iconButton(canvas, "BackBtn", "zigzag_back", {0, 1}, {110, -110}, 130, kAccent, kAccentEdge, [] {
    if (auto* s = scroller()) s->BackBtn();
  });
  // walletPill returns the number's label, not the pill around it, so the row can write the
  // balance directly. It reads "0" until then.
  row->totalCoinsTxt = walletPill(canvas, {1, 1}, {-200, -110});

  row->characterNameTxt = build::label(canvas, {.name = "Name",
                                                .size = 72,
                                                .colour = kScoreInk,
                                                .bold = true,
                                                .anchor = {0.5f, 1},
                                                .position = {0, -470},
                                                .box = {800, 100}});
  // An empty parent for the backing, coin and number, so the row can handle the whole tag as one
  // object while it sets the text separately.
  Object* price = build::node(canvas, "PriceTag", {0.5f, 0}, {0, 590}, {360, 90});
  build::panel(price, "Back", {0.5f, 0.5f}, {0, 0}, {320, 90}, Color(0.16f, 0.12f, 0.4f, 0.32f));
  build::image(price, "Coin", "coin", {0.5f, 0.5f}, {-90, 0}, {64, 64})->setRaycastTarget(false);
  eui::Text* priceText = build::label(price, {.name = "Price",
                                              .text = "0",
                                              .size = 52,
                                              .bold = true,
                                              .position = {40, 0},
                                              .box = {180, 70}});
  // Digits of equal width keep the number from shifting as the price changes.
  priceText->setTabularDigits(true);
  row->characterPriceUI = price;
  row->characterPriceTxt = priceText;

  // Select and unlock have the same anchor, position and size, so only one of them may be visible
  // at a time. The row gets both objects for that reason.
  row->selectButon =
      &textButton(canvas, "SelectBtn", engine::tr("zigzag.characters.select"), {0.5f, 0}, {0, 400},
                  {560, 160}, style::green, style::greenEdge, Color::white(), 60,
                  [] {
                    if (auto* s = scroller()) s->SelectBtn();
                  })
           ->object();
  // Built with build::button directly, so unlike the other buttons here its click is not wrapped
  // by withSound.
  eui::Button* unlock = build::button(canvas, "UnlockBtn", engine::tr("zigzag.characters.unlock"),
                                      {0.5f, 0}, {0, 400}, {560, 160},
                                      [] {
                                        if (auto* s = scroller()) s->UnlockBtn();
                                      },
                                      {style::gold, style::goldRim, kInk, 60});
  // The lock lies over the button's face, so it must not be a raycast target or it would catch
  // taps meant for the button.
  build::image(build::face(unlock), "Lock", "zigzag_lock", {0.5f, 0.5f}, {-150, 4}, {70, 70}, kInk)
      ->setRaycastTarget(false);
  row->unlockButton = &unlock->object();
  row->VideoIsReward =
      &textButton(canvas, "VideoIsReward", engine::tr("zigzag.characters.video"), {0.5f, 0},
                  {0, 210}, {480, 120}, Color::white(), style::cardEdge, kInk, 40,
                  [] {
                    if (auto* s = scroller()) s->OnVideoIsRewardBtnClick();
                  })
           ->object();
  // The back key takes the same path as the on-screen arrow, but without the click sound that
  // iconButton adds.
  canvas->addComponent<shell::ui::BackKey>()->onBack = [] {
    if (auto* s = scroller()) s->BackBtn();
  };
}

}  // namespace

// The only way in from outside, as buildCharacter is local to this file. It hands over the builder
// and the caller's index without calling the builder itself.
void registerCharacter(int buildIndex) {
  engine::registerScene({"Character", buildIndex, buildCharacter});
}

}  // namespace playbox::zigzag_scenes
