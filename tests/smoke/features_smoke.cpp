// Smoke test of the drawing rules the games rely on, in a real window: depth between solid
// meshes, see-through meshes over them, sprites ordered by sorting order before distance, a
// second camera drawing into a corner, mirrored sprites, a world-space canvas, and UI clipped
// by a rectangle mask and by a shaped (stencil) mask. Each rule is checked at a few pixels of a
// screenshot.
//
//   features_smoke <screenshot.png>
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no DISPLAY to open a window on).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/assets/image.h"
#include "engine/core/world.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "tests/support/scene_shot.h"

namespace {

using namespace engine;

using Rgb = playbox::testing::Pixel;
using playbox::testing::at;

Object* sprite(const char* name, Color c, Vec3 pos, float size, int order) {
  Object* o = world().createObject(name);
  o->transform().setPosition(pos);
  o->transform().setLocalScale({size, size, 1});
  auto* s = o->addComponent<SpriteRenderer>();
  s->setPicture(whitePicture());  // one pixel at 100 per unit: scale it up
  s->setColor(c);
  s->setSortingOrder(order);
  return o;
}

Object* mesh(const char* name, Mesh::Primitive shape, Vec3 pos, Vec3 scale, Color c) {
  Object* o = world().createObject(name);
  o->transform().setPosition(pos);
  o->transform().setLocalScale(scale);
  o->addComponent<MeshFilter>()->setSharedMesh(Mesh::primitive(shape));
  auto* r = o->addComponent<MeshRenderer>();
  auto m = Material::make(c);
  m->setUnlit(true);  // exact colours to compare
  r->setSharedMaterial(m);
  return o;
}

ui::Image* uiBox(Object* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, Color c,
                 const char* pictureName = nullptr) {
  Object* o = world().createObject(name, &parent->transform());
  ui::rectOf(*o)->place(anchor, pos, size);
  auto* img = o->addComponent<ui::Image>();
  img->setColor(c);
  if (pictureName) img->setPicture(picture(pictureName));
  return img;
}

// The main camera sees 10 units from top to bottom (x from -2.81 to 2.81): solid and
// see-through meshes at the top, sprites in the middle, a world-space canvas below them, the
// screen UI at the bottom; a second camera draws the top-right corner.
void build() {
  playbox::testing::orthographicMainCamera(5);

  // Depth: a red cube in front of a green one at the same place on screen.
  mesh("Far", Mesh::Primitive::Cube, {-2, 3, 2}, {1.5f, 1.5f, 1.5f}, Color::green());
  mesh("Near", Mesh::Primitive::Cube, {-2, 3, -2}, {1, 1, 1}, Color::red());
  // See-through: a half-clear blue quad over a white cube.
  mesh("Solid", Mesh::Primitive::Cube, {1.5f, 3, 1}, {1.5f, 1.5f, 1.5f}, Color::white());
  mesh("Glass", Mesh::Primitive::Quad, {1.5f, 3, -1}, {1.5f, 1.5f, 1}, {0, 0, 1, 0.5f});
  // Sorting order beats distance: yellow is nearer but drawn under magenta.
  sprite("Under", Color::yellow(), {-2, 0, -5}, 100, 0);
  sprite("Over", Color(1, 0, 1), {-2, 0, 5}, 50, 1);
  // A mirrored sprite is still drawn (no face culling for sprites).
  Object* mirrored = sprite("Mirrored", Color(0, 1, 1), {1.5f, 0, 0}, 100, 0);
  mirrored->transform().setLocalScale({-100, 100, 1});

  // A second camera, drawn after the first, into the top-right corner, white background.
  Object* corner = world().createObject("Corner Camera");
  corner->transform().setPosition({100, 0, -10});
  auto* cc = corner->addComponent<Camera>();
  cc->setOrthographic(true);
  cc->setDepth(1);
  cc->setRect({0.8f, 0.8f, 0.2f, 0.2f});
  cc->setBackgroundColor(Color::white());

  // A world-space canvas: one unit square (100 x 100 at scale 0.01), drawn by the camera.
  Object* board = world().createObject("Board");
  board->addComponent<ui::Canvas>()->setRenderMode(ui::Canvas::RenderMode::WorldSpace);
  ui::rectOf(*board)->setSizeDelta({100, 100});
  board->transform().setPosition({0, -2, 0});
  board->transform().setLocalScale({0.01f, 0.01f, 0.01f});
  Object* face = world().createObject("Face", &board->transform());
  ui::rectOf(*face)->stretch();
  face->addComponent<ui::Image>()->setColor(Color::green());

  // UI at the bottom: a red box half hidden by a rectangle mask; a blue box inside a round
  // mask (the disc picture), so its corners are cut away.
  Object* canvas = world().createObject("Canvas");
  canvas->addComponent<ui::Canvas>();
  ui::Image* clip = uiBox(canvas, "Clip", {0, 0}, {40, 40}, {400, 300}, {1, 1, 1, 0});
  clip->object().addComponent<ui::RectMask2D>();
  uiBox(&clip->object(), "Clipped", {0, 0}, {0, 0}, {800, 300}, Color::red());
  ui::Image* round =
      uiBox(canvas, "Round", {1, 0}, {-40, 40}, {400, 400}, Color::white(), "circle");
  round->object().addComponent<ui::Mask>()->setShowMaskGraphic(false);
  uiBox(&round->object(), "Masked", {0, 0}, {0, 0}, {400, 400}, Color::blue());
}

struct Check {
  const char* what;
  float fx, fy;  // fractions of the picture from its top-left corner
  bool (*ok)(Rgb);
};

bool close(int v, int want) {
  return v >= want - 40 && v <= want + 40;
}

const Check kChecks[] = {
    {"the near red cube hides the far green one", 0.144f, 0.2f,
     [](Rgb c) { return close(c.r, 255) && close(c.g, 0) && close(c.b, 0); }},
    {"the far cube shows around the near one", 0.144f, 0.26f,
     [](Rgb c) { return close(c.r, 0) && close(c.g, 255) && close(c.b, 0); }},
    {"the half-clear quad tints the white cube", 0.767f, 0.2f,
     [](Rgb c) { return close(c.r, 128) && close(c.g, 128) && close(c.b, 255); }},
    {"the higher sorting order draws on top", 0.144f, 0.5f,
     [](Rgb c) { return close(c.r, 255) && close(c.g, 0) && close(c.b, 255); }},
    {"the lower sorting order shows around it", 0.144f, 0.54f,
     [](Rgb c) { return close(c.r, 255) && close(c.g, 235) && close(c.b, 4); }},
    {"a mirrored sprite is drawn", 0.767f, 0.5f,
     [](Rgb c) { return close(c.r, 0) && close(c.g, 255) && close(c.b, 255); }},
    {"a world-space canvas is drawn where its transform puts it", 0.5f, 0.7f,
     [](Rgb c) { return c.r < 40 && close(c.g, 255) && c.b < 40; }},
    {"a world-space canvas covers only its rect", 0.5f, 0.76f,
     [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; }},
    {"the second camera fills its corner", 0.95f, 0.05f,
     [](Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; }},
    {"inside the rectangle mask", 0.1f, 0.92f,
     [](Rgb c) { return close(c.r, 255) && c.g < 40 && c.b < 40; }},
    {"outside the rectangle mask", 0.5f, 0.92f,
     [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; }},
    {"inside the round mask", 0.778f, 0.875f,
     [](Rgb c) { return c.r < 40 && c.g < 40 && close(c.b, 255); }},
    {"a corner cut by the round mask", 0.62f, 0.97f,
     [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; }},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: features_smoke <screenshot.png>\n");
    return 2;
  }
  if (!playbox::testing::haveDisplay()) return 77;
  auto img = playbox::testing::shootScene("RenderFeatures", 901, build, argv[1]);
  if (!img) return 1;
  bool ok = true;
  for (const Check& c : kChecks) {
    const Rgb p = at(*img, c.fx, c.fy);
    if (!c.ok(p)) {
      std::fprintf(stderr, "Wrong: %s (%d, %d, %d at %.2f, %.2f)\n", c.what, p.r, p.g, p.b, c.fx,
                   c.fy);
      ok = false;
    }
  }
  std::printf(ok ? "Every drawing rule holds\n" : "Some drawing rules fail\n");
  return ok ? 0 : 1;
}
