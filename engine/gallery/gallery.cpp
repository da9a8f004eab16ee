// The gallery scene: one of everything the engine draws, in the house look, as a living sample
// of how scenes are built. Top to bottom (1080 x 1920 reference): the title, a row of sprites
// with shadows and sparkles, a row of lit turning meshes with world-space labels, Chinese text
// in three sizes, and a panel of controls (button, switch, slider, radial and linear fills, a
// fading badge). The button clicks with a sound, a burst of particles and a rising score.
//
// Sections: small behaviours - building blocks - the scene.
#include "engine/gallery/gallery.h"

#include <cmath>
#include <string>

#include "engine/anim/particles.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/render.h"
#include "engine/strings/strings.h"
#include "engine/ui/build.h"

namespace engine {
namespace {

// World units per reference pixel: the camera shows 19.2 units over 1920 pixels.
constexpr float kUnitsPerPixel = 0.01f;
constexpr float kOrthoSize = 9.6f;

// Reference pixels from the top of the screen to world y.
float worldY(float pixelsFromTop) {
  return kOrthoSize - pixelsFromTop * kUnitsPerPixel;
}

// The palette (look: saturated colours on a calm blue-violet).
constexpr Color kInk = ui::style::ink;
constexpr Color kSoftInk = Color::hex(0xc9c3ff);
constexpr Color kAccent = Color::hex(0x6c4cf1);
constexpr Color kAccentEdge = Color::hex(0x4a2fc4);
constexpr Color kGold = ui::style::gold;
constexpr Color kGreen = ui::style::green;
constexpr Color kCoral = Color::hex(0xff6b6b);
constexpr Color kBlue = Color::hex(0x4d9dff);
constexpr Color kPanel = Color::hex(0xf4f1ff);
constexpr Color kTrack = Color::hex(0xe2ddf5);

// --- small behaviours --------------------------------------------------------------------------

// Turns its object steadily (degrees per second about each axis, in its own frame).
class Spinner : public Component {
 public:
  Vec3 degreesPerSecond;
  void update() override { transform().rotate(degreesPerSecond * time().deltaTime()); }
};

// Bobs up and down about where it started; its shadow shrinks as it rises.
class Bobber : public Component {
 public:
  float height = 0.15f, period = 2.4f, phase = 0;
  Ref<Object> shadow;
  void start() override {
    base_ = transform().localPosition();
    if (Object* s = shadow.get()) shadowScale_ = s->transform().localScale();
  }
  void update() override {
    const float wave = std::sin((time().time() / period + phase) * 2 * mathf::kPi);
    transform().setLocalPosition(base_ + Vec3{0, height * wave, 0});
    if (Object* s = shadow.get()) s->transform().setLocalScale(shadowScale_ * (1 - 0.12f * wave));
  }

 private:
  Vec3 base_, shadowScale_{1, 1, 1};
};

// Eases a pop of scale back to rest (the star's answer to a click).
class Pop : public Component {
 public:
  void pop() { amount_ = 0.35f; }
  void update() override {
    amount_ = mathf::moveTowards(amount_, 0, time().deltaTime() * 1.4f);
    const float s = 1 + amount_ * amount_ * 2;
    transform().setLocalScale({s, s, 1});
  }

 private:
  float amount_ = 0;
};

// Fills an image over and over (a loading bar).
class FillLoop : public Component {
 public:
  float seconds = 3;
  void update() override {
    if (auto* image = getComponent<ui::Image>())
      image->setFillAmount(mathf::repeat(time().time() / seconds, 1.2f));
  }
};

// Fades a group in and out.
class GroupPulse : public Component {
 public:
  float period = 2;
  void update() override {
    if (auto* group = getComponent<ui::CanvasGroup>())
      group->setAlpha(0.15f + 0.85f * mathf::pingPong(time().time() / (period / 2), 1));
  }
};

// Ties the controls to the rest of the scene.
class GalleryDriver : public Component {
 public:
  Ref<ui::Text> scoreText, percentText;
  Ref<ui::Image> ring;
  Ref<ParticleSystem> burst, sparkles;
  Ref<Pop> starPop;
  Ref<AudioSource> sound;
  int score = 345;
  bool soundOn = true;

  void click() {
    if (AudioSource* s = sound.get(); s && soundOn) s->playOneShot(audio::clip("engine/click"));
    if (ParticleSystem* b = burst.get()) b->emit(28);
    if (Pop* p = starPop.get()) p->pop();
    ++score;
    if (ui::Text* t = scoreText.get())
      t->setText(tr("engine.gallery.best", {{"n", std::to_string(score)}}));
  }
  void setSound(bool on) {
    soundOn = on;
    if (ParticleSystem* s = sparkles.get()) on ? s->play() : s->stop();
  }
  void setLevel(float value) {
    if (ui::Image* r = ring.get()) r->setFillAmount(value);
    if (ui::Text* t = percentText.get())
      t->setText(std::to_string(int(std::lround(value * 100))) + "%");
  }
};

// --- building blocks -----------------------------------------------------------------------------

Object* spriteObject(const char* name, const char* pictureName, Vec3 position, float scale,
                     int order, Color color = Color::white()) {
  return &makeSprite(nullptr, {.name = name,
                               .picture = pictureName,
                               .position = position,
                               .scale = {scale, scale},
                               .order = order,
                               .colour = color})
              ->object();
}

// A soft drop shadow (look: a 6-12 % black ellipse under objects).
Object* shadowUnder(Vec3 position, float width) {
  Object* o = spriteObject("Shadow", "shadow", position, 1, 0, Color(1, 1, 1, 0.45f));
  o->transform().setLocalScale({width / 0.96f, width / 0.96f * 0.7f, 1});
  return o;
}

Object* meshObject(const char* name, Mesh::Primitive shape, Vec3 position, float scale,
                   MaterialRef material) {
  Object* o = world().createObject(name);
  o->transform().setPosition(position);
  o->transform().setLocalScale({scale, scale, scale});
  o->transform().setEulerAngles({-18, 0, 0});
  o->addComponent<MeshFilter>()->setSharedMesh(Mesh::primitive(shape));
  o->addComponent<MeshRenderer>()->setSharedMaterial(std::move(material));
  o->addComponent<Spinner>()->degreesPerSecond = {0, 36, 0};
  return o;
}

void worldLabel(const char* text, Vec3 position) {
  Object* o = world().createObject(std::string("Label ") + text);
  o->transform().setPosition(position);
  auto* t = o->addComponent<TextMesh>();
  t->setText(text);
  t->setSize(0.34f);
  t->setAnchor(engine::text::Anchor::MiddleCenter);
  t->setAlignment(engine::text::HAlign::Center);
  t->setColor(kSoftInk);
  t->setSortingOrder(5);
}

// Gallery positions name the centre of each box, whatever its anchor.
Object* centred(Object* o) {
  ui::rectOf(*o)->setPivot({0.5f, 0.5f});  // keeps the anchored position: it now names the centre
  return o;
}

Object* node(Object* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
  return centred(ui::build::node(parent, name, anchor, position, size));
}

ui::Image* panel(Object* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                 Color color) {
  ui::Image* image = ui::build::panel(parent, name, anchor, position, size, color);
  centred(&image->object());
  return image;
}

ui::Image* roundImage(Object* parent, const std::string& name, const char* pictureName, Vec2 anchor,
                      Vec2 position, float size, Color color) {
  ui::Image* image =
      ui::build::image(parent, name, pictureName, anchor, position, {size, size}, color);
  centred(&image->object());
  return image;
}

// A label placed by its centre, as every box here.
ui::Text* label(Object* parent, const ui::build::LabelDesc& desc) {
  ui::Text* t = ui::build::label(parent, desc);
  centred(&t->object());
  return t;
}

// --- the scene -----------------------------------------------------------------------------------

void buildWorld(GalleryDriver& driver) {
  Object* cam = world().createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 0, -10});
  auto* camera = cam->addComponent<Camera>();
  camera->setOrthographic(true);
  camera->setOrthographicSize(kOrthoSize);
  camera->setBackgroundColor(Color::hex(0x241c4a));
  camera->setClipPlanes(0.3f, 100);
  cam->addComponent<AudioListener>();
  driver.sound = cam->addComponent<AudioSource>();

  // One light from the top left, a little in front.
  Object* sun = world().createObject("Light");
  sun->transform().setEulerAngles({42, 28, 0});
  sun->addComponent<Light>()->setIntensity(0.85f);
  renderSettings().ambientLight = {0.42f, 0.42f, 0.55f, 1};

  // A sky bigger than any window shape.
  Object* sky = spriteObject("Sky", "gallery_sky", {0, 0, 20}, 1, -100);
  sky->transform().setLocalScale({24 / 0.9f, 24 / 1.6f, 1});

  // Sprites: a spinning star, a bobbing gem, a tinted disc, each over its shadow.
  const float spriteY = worldY(400);
  Object* star = spriteObject("Star", "gallery_star", {-3.2f, spriteY, 0}, 1, 2);
  star->addComponent<Spinner>()->degreesPerSecond = {0, 0, -24};
  driver.starPop = star->addComponent<Pop>();
  shadowUnder({-3.2f, spriteY - 1.1f, 0}, 1.5f);

  Object* gemShadow = shadowUnder({0, spriteY - 1.1f, 0}, 1.3f);
  Object* gem = spriteObject("Gem", "gallery_gem", {0, spriteY, 0}, 1, 2);
  auto* bob = gem->addComponent<Bobber>();
  bob->shadow = gemShadow;

  shadowUnder({3.2f, spriteY - 1.1f, 0}, 1.3f);
  Object* disc = spriteObject("Disc", "circle", {3.2f, spriteY, 0}, 2.2f, 2, kCoral);
  auto* discBob = disc->addComponent<Bobber>();
  discBob->phase = 0.5f;
  discBob->height = 0.08f;
  spriteObject("DiscShine", "circle", {3.0f, spriteY + 0.22f, 0}, 0.7f, 3, Color(1, 1, 1, 0.35f))
      ->transform()
      .setParent(&disc->transform());

  // Sparkles drift up from the star; a burst answers each click.
  Object* sparkObject = world().createObject("Sparkles");
  sparkObject->transform().setPosition({-3.2f, spriteY, -0.5f});
  auto* sparkles = sparkObject->addComponent<ParticleSystem>();
  sparkles->picture = picture("gallery_spark");
  sparkles->sortingOrder = 4;
  sparkles->emission.rateOverTime = 9;
  sparkles->startLifetime = {1.0f, 1.8f};
  sparkles->startSpeed = {0.2f, 0.6f};
  sparkles->startSize = {0.12f, 0.3f};
  sparkles->startColor = {kGold, Color::white()};
  sparkles->gravityModifier = -0.03f;
  sparkles->shape = {.type = ParticleShape::Circle, .radius = 1.1f};
  sparkles->simulationSpace = SimulationSpace::World;
  sparkles->colorOverLifetime.keys = {
      {0, Color(1, 1, 1, 0)}, {0.2f, Color::white()}, {1, Color(1, 1, 1, 0)}};
  driver.sparkles = sparkles;

  Object* burstObject = world().createObject("Burst");
  burstObject->transform().setPosition({-3.2f, spriteY, -0.6f});
  auto* burst = burstObject->addComponent<ParticleSystem>();
  burst->picture = picture("gallery_spark");
  burst->sortingOrder = 6;
  burst->looping = false;
  burst->playOnAwake = false;
  burst->emission.rateOverTime = 0;
  burst->startLifetime = {0.5f, 0.9f};
  burst->startSpeed = {2.5f, 5.0f};
  burst->startSize = {0.2f, 0.45f};
  burst->startColor = {kGold, kCoral};
  burst->gravityModifier = 0.5f;
  burst->shape = {.type = ParticleShape::Circle, .radius = 0.3f};
  burst->simulationSpace = SimulationSpace::World;
  burst->colorOverLifetime.keys = {
      {0, Color::white()}, {0.7f, Color::white()}, {1, Color(1, 1, 1, 0)}};
  burst->sizeOverLifetime = Curve::linear(0, 1, 1, 0.3f);
  driver.burst = burst;

  // Meshes, lit from the top left, turning; the cube wears a texture.
  const float meshY = worldY(760);
  auto checker = Material::make(kCoral, "Checker");
  checker->setMainTexture(picture("checker"));
  meshObject("Cube", Mesh::Primitive::Cube, {-3.6f, meshY, 0}, 1.3f, checker);
  meshObject("Sphere", Mesh::Primitive::Sphere, {-1.2f, meshY, 0}, 1.5f, Material::make(kGreen));
  meshObject("Cylinder", Mesh::Primitive::Cylinder, {1.2f, meshY, 0}, 0.75f, Material::make(kBlue));
  meshObject("Capsule", Mesh::Primitive::Capsule, {3.6f, meshY, 0}, 0.75f, Material::make(kGold));
  const float labelY = worldY(905);
  worldLabel(tr("engine.gallery.cube").c_str(), {-3.6f, labelY, 0});
  worldLabel(tr("engine.gallery.sphere").c_str(), {-1.2f, labelY, 0});
  worldLabel(tr("engine.gallery.cylinder").c_str(), {1.2f, labelY, 0});
  worldLabel(tr("engine.gallery.capsule").c_str(), {3.6f, labelY, 0});
}

void buildUi(GalleryDriver& driver) {
  Object* root = world().createObject("Canvas");
  root->addComponent<ui::Canvas>();
  const Vec2 top{0.5f, 1};

  label(root, {.name = "Title",
               .text = tr("engine.gallery.title"),
               .size = 80,
               .bold = true,
               .anchor = top,
               .position = {0, -110},
               .box = {1000, 110}});
  label(root, {.name = "Subtitle",
               .text = tr("engine.gallery.subtitle"),
               .size = 30,
               .colour = kSoftInk,
               .anchor = top,
               .position = {0, -190},
               .box = {1000, 50}});

  label(root, {.name = "Level",
               .text = tr("engine.gallery.level"),
               .size = 96,
               .bold = true,
               .anchor = top,
               .position = {0, -1000},
               .box = {1000, 120}});
  driver.scoreText = label(root, {.name = "Score",
                                  .text = tr("engine.gallery.best", {{"n", "345"}}),
                                  .size = 48,
                                  .colour = kGold,
                                  .bold = true,
                                  .anchor = top,
                                  .position = {0, -1095},
                                  .box = {1000, 70}});
  label(root, {.name = "Body",
               .text = tr("engine.gallery.body"),
               .size = 36,
               .colour = Color::hex(0xe8e4ff),
               .anchor = top,
               .position = {0, -1160},
               .box = {1000, 56}});

  // The controls sit on a light card.
  ui::Image* card = panel(root, "Panel", {0.5f, 0}, {0, 110 + 290}, {984, 580}, kPanel);
  Object* p = &card->object();

  // Button: face over a darker bottom edge that goes while pressed.
  ui::Button* b = ui::build::button(p, "Button", tr("engine.gallery.button"), {0, 1},
                                    {48 + 210, -110}, {420, 132},
                                    [d = Ref<GalleryDriver>(&driver)] {
                                      if (GalleryDriver* g = d.get()) g->click();
                                    },
                                    {kAccent, kAccentEdge, Color::white(), 52});
  centred(&b->object());

  // Switch: a pill track, its knob slides and the track turns green when on.
  label(p, {.name = "SoundLabel",
            .text = tr("engine.gallery.sound"),
            .size = 40,
            .colour = kInk,
            .anchor = {1, 1},
            .position = {-48 - 230, -110},
            .box = {120, 60}});
  Object* toggleObject = node(p, "Switch", {1, 1}, {-48 - 90, -110}, {168, 88});
  ui::Image* trackImage = panel(toggleObject, "Track", {0.5f, 0.5f}, {0, 0}, {168, 88}, kGreen);
  ui::Image* knob = roundImage(&trackImage->object(), "Knob", "circle", {0.5f, 0.5f}, {40, 0}, 68,
                               Color::white());
  knob->setRaycastTarget(false);
  auto* toggle = toggleObject->addComponent<ui::Toggle>();
  toggle->setTargetGraphic(trackImage);
  toggle->onValueChanged.add([t = Ref<ui::Image>(trackImage), k = Ref<ui::Image>(knob),
                              d = Ref<GalleryDriver>(&driver)](bool on) {
    if (ui::Image* track = t.get()) track->setColor(on ? kGreen : Color::hex(0xbdb7d6));
    if (ui::Image* kn = k.get())
      ui::rectOf(kn->object())->setAnchoredPosition({on ? 40.0f : -40.0f, 0});
    if (GalleryDriver* g = d.get()) g->setSound(on);
  });

  // Slider: drives the ring's fill below.
  label(p, {.name = "VolumeLabel",
            .text = tr("engine.gallery.volume"),
            .size = 40,
            .colour = kInk,
            .anchor = {0, 1},
            .position = {48 + 60, -270},
            .box = {120, 60}});
  Object* sliderObject = node(p, "Slider", {0, 1}, {48 + 150 + 330, -270}, {660, 100});
  node(sliderObject, "HitArea", {0.5f, 0.5f}, {0, 0}, {660, 100})
      ->addComponent<ui::Image>()
      ->setColor(Color(1, 1, 1, 0));
  ui::Image* sliderTrack = panel(sliderObject, "Track", {0.5f, 0.5f}, {0, 0}, {600, 28}, kTrack);
  sliderTrack->setRaycastTarget(false);
  ui::Image* fill = panel(&sliderTrack->object(), "Fill", {0, 0.5f}, {0, 0}, {0, 28}, kAccent);
  fill->setRaycastTarget(false);
  ui::rectOf(fill->object())->stretch();
  Object* handleArea = node(&sliderTrack->object(), "HandleArea", {0.5f, 0.5f}, {0, 0}, {600, 28});
  ui::rectOf(*handleArea)->stretch();
  // The knob sits a little above its shadow, which shows as a crescent below it. The slider
  // stretches the handle over the track's height (28), so 44 more make it 72 tall.
  ui::Image* handleShadow =
      roundImage(handleArea, "Handle", "circle", {0, 0.5f}, {0, -3}, 72, Color(0, 0, 0, 0.14f));
  ui::rectOf(handleShadow->object())->setSizeDelta({72, 72 - 28});
  handleShadow->setRaycastTarget(false);
  ui::Image* handle = roundImage(&handleShadow->object(), "Knob", "circle", {0.5f, 0.5f}, {0, 4},
                                 72, Color::white());
  handle->setRaycastTarget(false);
  roundImage(&handle->object(), "Dot", "circle", {0.5f, 0.5f}, {0, 0}, 28, kAccent)
      ->setRaycastTarget(false);
  auto* slider = sliderObject->addComponent<ui::Slider>();
  slider->setTargetGraphic(handle);
  slider->setFillRect(ui::rectOf(fill->object()));
  slider->setHandleRect(ui::rectOf(handleShadow->object()));

  // Radial fill: a ring over a faint ring, with the percentage inside.
  roundImage(p, "RingBack", "gallery_ring", {0, 0}, {48 + 110, 48 + 110}, 200, kTrack)
      ->setRaycastTarget(false);
  ui::Image* ring =
      roundImage(p, "Ring", "gallery_ring", {0, 0}, {48 + 110, 48 + 110}, 200, kAccent);
  ring->setType(ui::Image::Type::Filled);
  ring->setFillMethod(ui::Image::FillMethod::Radial360);
  ring->setFillOrigin(ui::Image::FromTop);
  ring->setRaycastTarget(false);
  driver.ring = ring;
  driver.percentText = label(p, {.name = "Percent",
                                 .text = "75%",
                                 .size = 44,
                                 .colour = kInk,
                                 .bold = true,
                                 .anchor = {0, 0},
                                 .position = {48 + 110, 48 + 110},
                                 .box = {160, 70}});

  // Linear fill: a bar that fills over and over.
  label(p, {.name = "LoadingLabel",
            .text = tr("engine.gallery.loading"),
            .size = 36,
            .colour = kInk,
            .anchor = {0, 0},
            .position = {48 + 260 + 60, 48 + 150},
            .box = {200, 56},
            .align = engine::text::Anchor::MiddleLeft});
  roundImage(p, "BarBack", "gallery_bar", {0, 0}, {48 + 260 + 200, 48 + 80}, 0, kTrack)
      ->setNativeSize();
  ui::Image* bar =
      roundImage(p, "Bar", "gallery_bar", {0, 0}, {48 + 260 + 200, 48 + 80}, 0, kGreen);
  bar->setNativeSize();
  bar->setType(ui::Image::Type::Filled);
  bar->setFillMethod(ui::Image::FillMethod::Horizontal);
  bar->setRaycastTarget(false);
  bar->object().addComponent<FillLoop>();

  // Group fader: a badge whose whole group fades in and out.
  Object* badge = node(p, "Badge", {1, 0}, {-48 - 80, 48 + 110}, {150, 150});
  badge->addComponent<ui::CanvasGroup>()->setBlocksRaycasts(false);
  roundImage(badge, "Coin", "circle", {0.5f, 0.5f}, {0, 0}, 140, ui::style::goldRim);
  roundImage(badge, "CoinFace", "circle", {0.5f, 0.5f}, {0, 3}, 120, kGold);
  label(badge, {.name = "New",
                .text = tr("engine.gallery.new"),
                .size = 64,
                .colour = kInk,
                .bold = true,
                .position = {0, 2},
                .box = {120, 120}});
  badge->addComponent<GroupPulse>();
  label(p, {.name = "FadeLabel",
            .text = tr("engine.gallery.fade"),
            .size = 30,
            .colour = kInk,
            .anchor = {1, 0},
            .position = {-48 - 80, 30},
            .box = {150, 44}});

  label(root, {.name = "Footer",
               .text = tr("engine.gallery.footer"),
               .size = 30,
               .colour = kSoftInk,
               .anchor = {0.5f, 0},
               .position = {0, 55},
               .box = {1000, 44}});

  slider->setValue(0.75f);
  driver.setLevel(0.75f);
  slider->onValueChanged.add([d = Ref<GalleryDriver>(&driver)](float v) {
    if (GalleryDriver* g = d.get()) g->setLevel(v);
  });
}

void buildGallery() {
  auto* driver = world().createObject("Gallery")->addComponent<GalleryDriver>();
  buildWorld(*driver);
  buildUi(*driver);
}

}  // namespace

void registerGalleryScene() {
  registerScene({"Gallery", 100, buildGallery});
}

}  // namespace engine
