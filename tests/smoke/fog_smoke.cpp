// Smoke test of distance fog in a real window: a perspective camera looks down +z at flat
// quads and a lit sphere at known depths with fog from 10 to 30 units. The near quad keeps its
// colour, the one halfway is half fog, the lit sphere past the end is the fog colour, and a
// sprite past the end is not fogged (fog is for meshes). Each is checked at its middle pixel.
//
//   fog_smoke <screenshot.png>
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no DISPLAY to open a window on).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/assets/image.h"
#include "engine/core/world.h"
#include "engine/render/render.h"
#include "tests/support/scene_shot.h"

namespace {

using namespace engine;

using Rgb = playbox::testing::Pixel;
using playbox::testing::at;

constexpr float kFov = 60;
const Color kFog{0.2f, 0.4f, 0.8f, 1};

// Where a point `fy` of the picture's height from the top lies at depth z, straight ahead.
float heightAt(float fy, float z) {
  return (0.5f - fy) * 2 * z * std::tan(kFov * 0.5f * 3.14159265f / 180);
}

Object* mesh(const char* name, Mesh::Primitive shape, float fy, float z, float size, Color c,
             bool lit) {
  Object* o = world().createObject(name);
  o->transform().setPosition({0, heightAt(fy, z), z});
  o->transform().setLocalScale({size, size, size});
  o->addComponent<MeshFilter>()->setSharedMesh(Mesh::primitive(shape));
  auto m = Material::make(c);
  m->setUnlit(!lit);
  o->addComponent<MeshRenderer>()->setSharedMaterial(m);
  return o;
}

void build() {
  Object* cam = world().createObject("Main Camera");
  cam->setTag("MainCamera");
  auto* c = cam->addComponent<Camera>();
  c->setFieldOfView(kFov);
  c->setClipPlanes(0.3f, 100);
  c->setBackgroundColor(Color::black());
  Object* sun = world().createObject("Sun");
  sun->transform().setEulerAngles({30, 20, 0});
  sun->addComponent<Light>();
  RenderSettings& rs = renderSettings();
  rs.fog = true;
  rs.fogColor = kFog;
  rs.fogStart = 10;
  rs.fogEnd = 30;

  // Quads face the camera, so every pixel of one is at the same depth.
  mesh("Near", Mesh::Primitive::Quad, 0.15f, 5, 1.2f, Color::red(), false);
  mesh("Halfway", Mesh::Primitive::Quad, 0.38f, 20, 4.5f, Color::green(), false);
  mesh("Far", Mesh::Primitive::Sphere, 0.62f, 40, 9, Color::white(), true);
  Object* s = world().createObject("Sprite");
  s->transform().setPosition({0, heightAt(0.85f, 40), 40});
  s->transform().setLocalScale({900, 900, 1});
  auto* sr = s->addComponent<SpriteRenderer>();
  sr->setPicture(whitePicture());
  sr->setColor(Color::yellow());
}

struct Check {
  const char* what;
  float fy;
  Rgb want;
};

const Check kChecks[] = {
    {"a mesh before the fog starts keeps its colour", 0.15f, {255, 0, 0}},
    {"a mesh halfway through the fog is half fog", 0.38f, {26, 179, 102}},
    {"a lit mesh past the fog's end is the fog colour", 0.62f, {51, 102, 204}},
    {"a sprite is not fogged", 0.85f, {255, 235, 4}},
    {"the background is not fogged", 0.97f, {0, 0, 0}},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fog_smoke <screenshot.png>\n");
    return 2;
  }
  if (!playbox::testing::haveDisplay()) return 77;
  auto img = playbox::testing::shootScene("RenderFog", 902, build, argv[1]);
  if (!img) return 1;
  bool ok = true;
  for (const Check& c : kChecks) {
    const Rgb p = at(*img, 0.5f, c.fy);
    if (std::abs(p.r - c.want.r) > 10 || std::abs(p.g - c.want.g) > 10 ||
        std::abs(p.b - c.want.b) > 10) {
      std::fprintf(stderr, "Wrong: %s (%d, %d, %d, want %d, %d, %d)\n", c.what, p.r, p.g, p.b,
                   c.want.r, c.want.g, c.want.b);
      ok = false;
    }
  }
  std::printf(ok ? "Fog holds\n" : "Fog fails\n");
  return ok ? 0 : 1;
}
