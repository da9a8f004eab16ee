// Smoke test of text outlines and drop shadows in a real window: four white "工" on a grey
// backdrop, one per quarter of the picture. UI text plain (top left: no dark pixel at all),
// UI text with a black outline (top right: dark pixels round the letter), UI text with a black
// drop shadow (bottom left: dark pixels, lying right of and below the letter) and world text
// with a black outline (bottom right).
//
//   text_effects_smoke <screenshot.png>
//
// Exit codes: 0 passed, 1 failed, 77 skipped (no DISPLAY to open a window on).
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/assets/image.h"
#include "engine/core/world.h"
#include "engine/render/render.h"
#include "engine/ui/build.h"
#include "engine/ui/ui.h"
#include "tests/support/scene_shot.h"

namespace {

using namespace engine;

void build() {
  playbox::testing::orthographicMainCamera(5);
  world().find("Main Camera")->getComponent<Camera>()->setBackgroundColor({0.5f, 0.5f, 0.5f, 1});
  Object* canvas = ui::build::canvas("Canvas");
  auto glyph = [&](const char* name, Vec2 at, TextEffects effects) {
    ui::Text* t = ui::build::label(
        canvas,
        {.name = name, .text = "工", .size = 300, .bold = true, .position = at, .box = {400, 400}});
    t->setEffects(effects);
  };
  glyph("Plain", {-270, 480}, {});
  glyph("Outlined", {270, 480}, {.outlineColor = Color::black(), .outlineWidth = 14});
  glyph("Shadowed", {-270, -480}, {.shadowColor = Color::black(), .shadowOffset = {24, 24}});
  Object* w = world().createObject("WorldText");
  w->transform().setPosition({1.4f, -2.5f, 0});
  auto* t = w->addComponent<TextMesh>();
  t->setText("工");
  t->setSize(1.6f);
  t->setBold(true);
  t->setAnchor(engine::text::Anchor::MiddleCenter);
  t->setAlignment(engine::text::HAlign::Center);
  t->setEffects({.outlineColor = Color::black(), .outlineWidth = 0.07f});
}

struct Quarter {
  int dark = 0, white = 0;
  double darkX = 0, darkY = 0, whiteX = 0, whiteY = 0;  // sums, for the centres
};

Quarter look(const assets::Image& img, int qx, int qy) {
  Quarter q;
  const int w = img.width / 2, h = img.height / 2;
  for (int y = qy * h; y < (qy + 1) * h; ++y)
    for (int x = qx * w; x < (qx + 1) * w; ++x) {
      const uint8_t* p = &img.rgba[size_t(y * img.width + x) * 4];
      const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
      if (hi < 60) {
        ++q.dark;
        q.darkX += x;
        q.darkY += y;
      } else if (lo > 235) {
        ++q.white;
        q.whiteX += x;
        q.whiteY += y;
      }
    }
  return q;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: text_effects_smoke <screenshot.png>\n");
    return 2;
  }
  if (!playbox::testing::haveDisplay()) return 77;
  auto img = playbox::testing::shootScene("RenderTextEffects", 905, build, argv[1]);
  if (!img) return 1;
  bool ok = true;
  auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "Wrong: %s\n", what.c_str());
    ok = false;
  };
  const Quarter plain = look(*img, 0, 0), outlined = look(*img, 1, 0), shadowed = look(*img, 0, 1),
                worldText = look(*img, 1, 1);
  for (const Quarter* q : {&plain, &outlined, &shadowed, &worldText})
    if (q->white < 500) fail("a letter is missing (" + std::to_string(q->white) + " white pixels)");
  if (plain.dark != 0) fail("plain text has dark pixels: " + std::to_string(plain.dark));
  // An outline of 14 reference units (7 pixels here) round a letter of this size.
  if (outlined.dark < 2000) fail("the UI outline is missing: " + std::to_string(outlined.dark));
  if (worldText.dark < 1000)
    fail("the world outline is missing: " + std::to_string(worldText.dark));
  if (shadowed.dark < 1000) {
    fail("the shadow is missing: " + std::to_string(shadowed.dark));
  } else if (shadowed.darkX / shadowed.dark <= shadowed.whiteX / shadowed.white ||
             shadowed.darkY / shadowed.dark <= shadowed.whiteY / shadowed.white) {
    fail("the shadow is not right of and below its letter");
  }
  std::printf(ok ? "Text effects hold\n" : "Text effects fail\n");
  return ok ? 0 : 1;
}
