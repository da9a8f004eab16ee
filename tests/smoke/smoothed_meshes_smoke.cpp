// Smoke test of what a frame with meshes leaves out, in a real window: meshes wholly off screen
// and fully clear sprites are not drawn while a mesh half on screen is, the frame is
// multisampled only over the meshes' rectangle when they cover little of it, and the edges
// inside that rectangle are still smoothed over the plainly drawn backdrop.
//
//   smoothed_meshes_smoke <screenshot.png>
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no DISPLAY to open a window on).
#include <cstdio>
#include <string>

#include "engine/assets/image.h"
#include "engine/core/world.h"
#include "engine/render/render.h"
#include "tests/support/scene_shot.h"

namespace {

using namespace engine;

Object* mesh(const char* name, Mesh::Primitive shape, Vec3 pos, float size, float turn, Color c) {
  Object* o = world().createObject(name);
  o->transform().setPosition(pos);
  o->transform().setRotation(Quat::euler(0, 0, turn));
  o->transform().setLocalScale({size, size, size});
  o->addComponent<MeshFilter>()->setSharedMesh(Mesh::primitive(shape));
  auto m = Material::make(c);
  m->setUnlit(true);  // exact colours to compare
  o->addComponent<MeshRenderer>()->setSharedMaterial(m);
  return o;
}

// The camera sees 10 units from top to bottom (x from -2.81 to 2.81) over a blue backdrop
// sprite: a red cube turned on its corner in the middle, a green ball half over the left edge,
// a cube far off to the right.
void build() {
  playbox::testing::orthographicMainCamera(5);

  Object* backdrop = world().createObject("Backdrop");
  backdrop->transform().setPosition({0, 0, 5});
  backdrop->transform().setLocalScale({1200, 1200, 1});
  auto* s = backdrop->addComponent<SpriteRenderer>();
  s->setPicture(whitePicture());
  s->setColor(Color::blue());

  // A fully clear sprite over everything (a flash waiting to be faded in).
  Object* flash = world().createObject("Flash");
  flash->transform().setLocalScale({600, 600, 1});
  auto* f = flash->addComponent<SpriteRenderer>();
  f->setPicture(whitePicture());
  f->setColor({1, 1, 1, 0});
  f->setSortingOrder(10);

  mesh("Diamond", Mesh::Primitive::Cube, {0, 0, 0}, 1.5f, 45, Color::red());
  mesh("Edge Ball", Mesh::Primitive::Sphere, {-2.81f, -3, 0}, 2, 0, Color::green());
  mesh("Far Cube", Mesh::Primitive::Cube, {12, 0, 0}, 1, 0, Color::white());
}

// The same backdrop under one cube that covers more than half of the frame: the whole frame is
// multisampled and must be resolved whole, backdrop included.
void buildBig() {
  playbox::testing::orthographicMainCamera(5);
  Object* backdrop = world().createObject("Backdrop");
  backdrop->transform().setPosition({0, 0, 5});
  backdrop->transform().setLocalScale({1200, 1200, 1});
  auto* s = backdrop->addComponent<SpriteRenderer>();
  s->setPicture(whitePicture());
  s->setColor(Color::blue());
  mesh("Big Cube", Mesh::Primitive::Cube, {0, 0, 0}, 6, 0, Color::red());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: smoothed_meshes_smoke <screenshot.png>\n");
    return 2;
  }
  if (!playbox::testing::haveDisplay()) return 77;
  render::FrameStats last;
  auto img = playbox::testing::shootScene("SmoothedMeshes", 903, build, argv[1], &last);
  if (!img) {
    std::fprintf(stderr, "No picture of the scene\n");
    return 1;
  }
  bool ok = true;
  auto fail = [&ok](const char* what) {
    std::fprintf(stderr, "Wrong: %s\n", what);
    ok = false;
  };
  if (last.meshes != 2) fail("the diamond and the half-seen ball are drawn, and only they");
  if (last.meshesCulled != 1) fail("the cube off screen is left out");
  if (last.sprites != 1) fail("the backdrop is drawn and the fully clear sprite is not");
  const long picture = long(img->width) * long(img->height);
  if (last.multisampledArea <= 0 || last.multisampledArea * 2 >= picture)
    fail("only the meshes' part of the frame is multisampled");

  using playbox::testing::at;
  const auto ball = at(*img, 0.04f, 0.8f);
  if (ball.g < 200 || ball.r > 40) fail("the ball shows where it is on screen");
  const auto backdrop = at(*img, 0.5f, 0.05f);
  if (backdrop.b < 200 || backdrop.r > 40) fail("the backdrop is drawn outside the meshes");
  // Across the diamond's middle row its slanted edges are blends of red and blue.
  int blended = 0, red = 0;
  const int row = img->height / 2;
  for (int x = 0; x < img->width; ++x) {
    const uint8_t* p = &img->rgba[size_t(row * img->width + x) * 4];
    if (p[0] > 215 && p[2] < 40) ++red;
    if (p[0] > 40 && p[0] < 215 && p[2] > 40 && p[2] < 215) ++blended;
  }
  if (red < 20) fail("the diamond is drawn in the middle");
  if (blended < 2) fail("the diamond's edges are smoothed");

  render::FrameStats big;
  const std::string bigShot = std::string(argv[1]) + "-big.png";
  auto whole = playbox::testing::shootScene("BigMesh", 904, buildBig, bigShot.c_str(), &big);
  if (!whole) {
    fail("no picture of the big mesh");
  } else {
    if (big.multisampledArea != long(whole->width) * long(whole->height))
      fail("a mesh over half the frame multisamples all of it");
    const auto top = at(*whole, 0.5f, 0.05f);
    if (top.b < 200 || top.r > 40) fail("the backdrop above the big mesh is resolved too");
    const auto middle = at(*whole, 0.5f, 0.5f);
    if (middle.r < 200 || middle.b > 40) fail("the big mesh is drawn");
  }
  std::printf(ok ? "Meshes are culled and smoothed where they are\n" : "Some mesh rules fail\n");
  return ok ? 0 : 1;
}
