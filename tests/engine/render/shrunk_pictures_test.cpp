// Which atlas pages the renderer asks a mipmap chain for: a page is sampled trilinearly only
// where a picture on it is drawn well under the size the page is held at (so it does not
// shimmer), and bilinearly everywhere else (trilinear sampling costs software GL a third of the
// frame). Read back from the batcher as the UI is recorded, before anything reaches the GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/gl/batch.h"
#include "engine/render/gl/textures.h"
#include "engine/render/gl/ui_draw.h"
#include "engine/testing/sim.h"
#include "engine/ui/ui.h"

using namespace engine;
using render::gl::Batcher;
using render::gl::Textures;
using render::gl::UiDrawer;

namespace {

// A 540 x 960 screen: the overlay canvas shows reference units at half size, and the pages are
// held at half size, so a picture placed at its own size is drawn at one pixel per texel.
class ShrunkPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = sim.world().createObject("Canvas");
    canvas->addComponent<ui::Canvas>();
    textures.setPictureScale(0.5f);
  }

  ui::Image* image(const char* pictureName, Vec2 size) {
    Object* o = sim.world().createObject("Image", &canvas->transform());
    ui::rectOf(*o)->place({0.5f, 0.5f}, {0, 0}, size);
    auto* img = o->addComponent<ui::Image>();
    img->setPicture(picture(pictureName));
    return img;
  }

  // The pages the recorded UI wants a chain for.
  std::vector<int> record(bool withTextures = true) {
    sim.frame();  // the canvas fits itself to the screen
    ui::buildDrawList(sim.world(), list);
    if (withTextures)
      batcher.begin(Mat4::ortho(0, 540, 0, 960, -100000, 100000), 540, 960, &textures);
    else
      batcher.begin();
    drawer.emitOverlayCanvases(list, batcher);
    return batcher.shrunkPages();
  }

  static bool wants(const std::vector<int>& pages, const char* pictureName) {
    return std::find(pages.begin(), pages.end(), picture(pictureName)->page) != pages.end();
  }

  Sim sim;
  Object* canvas = nullptr;
  ui::DrawList list;
  Batcher batcher;
  UiDrawer drawer;
  Textures textures;
};

TEST_F(ShrunkPictures, APageGetsAChainOnlyWhenAPictureIsDrawnWellUnderItsHeldSize) {
  // gallery_star: 200 x 200 reference pixels, 100 x 100 texels on the page as held.
  struct Case {
    const char* what;
    Vec2 size;  // reference units (half as many screen pixels)
    bool chain;
  };
  const Case cases[] = {
      {"at its size: one pixel per texel", {200, 200}, false},
      {"a little smaller (0.8)", {160, 160}, false},
      {"just over the line (0.76)", {152, 152}, false},
      {"just under it (0.74)", {148, 148}, true},
      {"at half size", {100, 100}, true},
      {"an icon at a tenth", {20, 20}, true},
      {"magnified twice", {400, 400}, false},
      {"squashed in one direction only", {200, 100}, true},
      {"stretched wide but squashed tall", {600, 120}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object* holder = sim.world().createObject("Holder", &canvas->transform());
    ui::rectOf(*holder)->place({0.5f, 0.5f}, {0, 0}, {1080, 1920});
    Object* o = sim.world().createObject("Image", &holder->transform());
    ui::rectOf(*o)->place({0.5f, 0.5f}, {0, 0}, c.size);
    o->addComponent<ui::Image>()->setPicture(picture("gallery_star"));
    EXPECT_EQ(wants(record(), "gallery_star"), c.chain);
    sim.world().destroyImmediate(holder);
  }
}

TEST_F(ShrunkPictures, NineSlicePanelsAndFillsAreJudgedByWhatTheyDraw) {
  {
    // Corners keep their size while the middle stretches: nothing shrinks.
    ui::Image* panel = image("gallery_round", {600, 300});
    panel->setType(ui::Image::Type::Sliced);
    panel->setBorder({32, 32, 32, 32});
    EXPECT_FALSE(wants(record(), "gallery_round"));
    sim.world().destroyImmediate(&panel->object());
  }
  {
    // A bar whose middle is squeezed but whose corners keep their size samples like its
    // corners: the whole panel stays one batch, bilinear.
    ui::Image* bar = image("gallery_round", {600, 70});
    bar->setType(ui::Image::Type::Sliced);
    bar->setBorder({32, 32, 32, 32});
    EXPECT_FALSE(wants(record(), "gallery_round"));
    sim.world().destroyImmediate(&bar->object());
  }
  {
    // A button smaller than its corners shrinks them.
    ui::Image* pill = image("gallery_round", {24, 24});
    pill->setType(ui::Image::Type::Sliced);
    pill->setBorder({32, 32, 32, 32});
    EXPECT_TRUE(wants(record(), "gallery_round"));
    sim.world().destroyImmediate(&pill->object());
  }
  {
    // A radial fill is drawn as triangles: judged by the whole picture's rect.
    ui::Image* ring = image("gallery_ring", {60, 60});
    ring->setType(ui::Image::Type::Filled);
    ring->setFillMethod(ui::Image::FillMethod::Radial360);
    ring->setFillAmount(0.6f);
    EXPECT_TRUE(wants(record(), "gallery_ring"));
    ring->object().transform().setLocalScale({4, 4, 1});
    EXPECT_FALSE(wants(record(), "gallery_ring"));
  }
}

TEST_F(ShrunkPictures, HeldSizeFollowsThePictureScale) {
  // At the reference size the pages are held whole: a picture at its size is drawn at one
  // pixel per texel only in a 1080 x 1920 picture, so in this 540 x 960 one it is shrunk.
  image("gallery_star", {200, 200});
  textures.setPictureScale(1.0f);
  EXPECT_TRUE(wants(record(), "gallery_star"));
  textures.setPictureScale(0.5f);
  EXPECT_FALSE(wants(record(), "gallery_star"));
  // Without page sizes (a geometry check) nothing is marked.
  image("gallery_gem", {10, 10});
  EXPECT_TRUE(record(false).empty());
}

TEST_F(ShrunkPictures, TextAndPlainRectanglesNeverWantAChain) {
  Object* o = sim.world().createObject("Rect", &canvas->transform());
  ui::rectOf(*o)->place({0.5f, 0.5f}, {0, 0}, {10, 10});
  o->addComponent<ui::Image>();  // no picture: the white pixel
  if (text::fonts().available()) {
    Object* t = sim.world().createObject("Label", &canvas->transform());
    ui::rectOf(*t)->place({0.5f, 0.5f}, {0, 0}, {800, 200});
    t->addComponent<ui::Text>()->setText("12");
  }
  EXPECT_TRUE(record().empty());
}

}  // namespace
