// Rect layout: anchors, pivot and size against the parent, the transform as the one source of
// position, and canvases fitted to the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "ui_scene.h"

namespace uitest {
namespace {

void expectNear(Vec2 got, Vec2 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what << " x";
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what << " y";
}

struct LayoutCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect wantRect;       // in the child's local units
  Vec2 wantLocal;      // the transform's local position
  Vec2 wantScreenMin;  // bottom-left screen corner
};

// Parent: 400 x 200 reference units at the centre of a 540 x 960 screen (scale 0.5), pivot
// at its centre, so its rect runs from (-200, -100) to (200, 100).
TEST(RectLayout, AnchorsPivotAndSizePlaceTheRect) {
  const LayoutCase cases[] = {
      {"fixed centre",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {10, 20},
       {100, 50},
       {-50, -25, 100, 50},
       {10, 20},
       {270 + 0.5f * (10 - 50), 480 + 0.5f * (20 - 25)}},
      {"top-left corner, pivot top-left",
       {0, 1},
       {0, 1},
       {0, 1},
       {16, -8},
       {60, 40},
       {0, -40, 60, 40},
       {-200 + 16, 100 - 8},
       {270 + 0.5f * (-184), 480 + 0.5f * (92 - 40)}},
      {"stretch both with insets",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {5, 0},
       {-20, -40},
       {-190, -80, 380, 160},
       {5, 0},
       {270 + 0.5f * (5 - 190), 480 + 0.5f * (-80)}},
      {"stretch horizontally along the bottom",
       {0, 0},
       {1, 0},
       {0.5f, 0},
       {0, 12},
       {0, 30},
       {-200, 0, 400, 30},
       {0, -100 + 12},
       {270 - 100, 480 + 0.5f * (-88)}},
      {"right edge, pivot right",
       {1, 0.5f},
       {1, 0.5f},
       {1, 0.5f},
       {-10, 0},
       {80, 80},
       {-80, -40, 80, 80},
       {190, 0},
       {270 + 0.5f * (190 - 80), 480 - 20}},
  };
  for (const LayoutCase& c : cases) {
    Sim sim;
    Object* canvas = makeCanvas(sim.world(), "Canvas");
    Object* parent = makeBox(canvas, "Parent", {0, 0}, {400, 200});
    Object* child = sim.world().createObject("Child", &parent->transform());
    RectTransform* rt = rectOf(*child);
    rt->setAnchors(c.anchorMin, c.anchorMax);
    rt->setPivot(c.pivot);
    rt->setSizeDelta(c.sizeDelta);
    rt->setAnchoredPosition(c.anchoredPosition);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rt->rect(), c.wantRect);
    expectNear(child->transform().localPosition().xy(), c.wantLocal, "local position");
    expectNear(rt->anchoredPosition(), c.anchoredPosition, "anchored position");
    auto screen = rt->screenCorners();
    ASSERT_TRUE(screen.has_value());
    expectNear((*screen)[0], c.wantScreenMin, "screen bottom-left");
    expectNear((*screen)[2] - (*screen)[0], c.wantRect.size() * 0.5f, "screen size");
  }
}

TEST(RectLayout, OffsetsAreTheCornersRelativeToTheAnchors) {
  Sim sim;
  Object* canvas = makeCanvas(sim.world(), "Canvas");
  Object* parent = makeBox(canvas, "Parent", {0, 0}, {400, 200});
  RectTransform* rt = rectOf(*sim.world().createObject("Child", &parent->transform()));
  rt->setAnchors({0, 0}, {1, 1});
  rt->setOffsetMin({10, 20});
  rt->setOffsetMax({-30, -40});
  expectNear(rt->offsetMin(), {10, 20}, "offsetMin");
  expectNear(rt->offsetMax(), {-30, -40}, "offsetMax");
  EXPECT_EQ(rt->rect().size(), (Vec2{360, 140}));
  // The rect sits inside the parent with those insets: parent (-200,-100)..(200,100).
  auto w = rt->worldCorners();
  auto p = rectOf(*parent)->worldCorners();
  expectNear(w[0].xy() - p[0].xy(), Vec2{10, 20} * 0.5f, "inset bottom-left (screen px)");
  expectNear(p[2].xy() - w[2].xy(), Vec2{30, 40} * 0.5f, "inset top-right (screen px)");

  rt->stretch({5, 5}, {5, 5});
  EXPECT_EQ(rt->rect().size(), (Vec2{390, 190}));
  expectNear(rt->offsetMin(), {5, 5}, "stretch offsetMin");
}

TEST(RectLayout, TheTransformIsTheOneSourceOfPosition) {
  Sim sim;
  Object* canvas = makeCanvas(sim.world(), "Canvas");
  Object* box = makeBox(canvas, "Box", {0, 300}, {100, 100}, {0.5f, 1});
  RectTransform* rt = rectOf(*box);
  // anchored (0, 300) under the top edge of the 1920-tall canvas: local y = 960 + 300.
  EXPECT_FLOAT_EQ(box->transform().localPosition().y, 1260);
  // A tween or game code moving the transform moves the rect.
  box->transform().setLocalPosition({40, 900, 0});
  expectNear(rt->anchoredPosition(), {40, -60}, "after moving the transform");
  box->transform().setPosition(box->transform().position() + Vec3{5, 0, 0});  // 5 screen px
  expectNear(rt->anchoredPosition(), {50, -60}, "after moving in world space");
}

TEST(RectLayout, ChildrenKeepTheirAnchoredPlaceWhenTheParentResizes) {
  Sim sim;
  Object* canvas = makeCanvas(sim.world(), "Canvas");
  Object* parent = makeBox(canvas, "Panel", {0, 0}, {400, 200});
  Object* corner = makeBox(parent, "Close", {-10, -10}, {40, 40}, {1, 1});
  Object* fill = sim.world().createObject("Fill", &parent->transform());
  rectOf(*fill)->stretch();

  rectOf(*parent)->setSizeDelta({600, 300});
  expectNear(rectOf(*corner)->anchoredPosition(), {-10, -10}, "corner keeps anchored");
  expectNear(corner->transform().localPosition().xy(), {290, 140}, "corner follows the corner");
  EXPECT_EQ(rectOf(*fill)->rect().size(), (Vec2{600, 300}));

  // The same through a grandchild: the fill's child anchored at the fill's right edge.
  Object* tag = makeBox(fill, "Tag", {0, 0}, {10, 10}, {1, 0.5f});
  rectOf(*parent)->setSizeDelta({200, 100});
  expectNear(tag->transform().localPosition().xy(), {100, 0}, "grandchild at the new edge");
}

TEST(RectLayout, ReparentingKeepsTheLocalPosition) {
  Sim sim;
  Object* canvas = makeCanvas(sim.world(), "Canvas");
  Object* a = makeBox(canvas, "A", {0, 0}, {400, 400});
  Object* b = makeBox(canvas, "B", {0, 0}, {200, 200});
  Object* item = makeBox(a, "Item", {20, 30}, {10, 10}, {0, 0});
  Vec3 before = item->transform().localPosition();
  item->transform().setParent(&b->transform(), false);
  EXPECT_EQ(item->transform().localPosition(), before);
  // Now measured against B's bottom-left (-100, -100) instead of A's (-200, -200).
  expectNear(rectOf(*item)->anchoredPosition(), {-80, -70}, "anchored under B");
  // And B resizing afterwards moves it with B's corner.
  rectOf(*b)->setSizeDelta({300, 300});
  expectNear(rectOf(*item)->anchoredPosition(), {-80, -70}, "kept through B's resize");
}

TEST(RectLayout, AUITreeBuiltFromATemplateLaysOutAsOneBuiltDirectly) {
  // Inside a template build the canvas wakes only after its children were placed, so it fits
  // the screen after them; the children must keep their anchored places through that.
  Sim sim;
  Template hud{"Hud", [&sim] {
                 Object* canvas = makeCanvas(sim.world(), "Hud");
                 makeBox(canvas, "Score", {0, -48}, {600, 120}, {0.5f, 1});
                 Object* bar = sim.world().createObject("Bar", &canvas->transform());
                 rectOf(*bar)->stretch({48, 0}, {48, 1760});
                 return canvas;
               }};
  Object* built = sim.world().instantiate(hud);
  sim.frame();
  Object* score =
      built->transform().find("Score") ? &built->transform().find("Score")->object() : nullptr;
  ASSERT_NE(score, nullptr);
  expectNear(centreOf(*score), {270, 960 - (48 + 60) * 0.5f}, "score under the top edge");
  Object* bar = &built->transform().find("Bar")->object();
  EXPECT_EQ(rectOf(*bar)->rect().size(), (Vec2{1080 - 96, 160}));
  auto corners = rectOf(*bar)->screenCorners().value();
  expectNear(corners[1], {24, 160 * 0.5f}, "bar: the bottom 160 units, inset 48 at the sides");
}

struct ScaleCase {
  int width, height;
  float match;
  float wantScale;
  Vec2 wantSize;
};

TEST(CanvasScaling, FitsTheReferenceToTheScreen) {
  const ScaleCase cases[] = {
      {540, 960, 0.5f, 0.5f, {1080, 1920}},  // the desktop window: exactly half
      {1080, 1920, 0.5f, 1.0f, {1080, 1920}},
      {1080, 2340, 0.0f, 1.0f, {1080, 2340}},  // tall phone, match width
      {1080, 2340, 1.0f, 2340.0f / 1920, {1080 * 1920.0f / 2340, 1920}},
      {1080,
       2340,
       0.5f,
       std::sqrt(2340.0f / 1920),
       {1080 / std::sqrt(2340.0f / 1920), 2340 / std::sqrt(2340.0f / 1920)}},
      {1536,
       2048,
       0.5f,
       std::sqrt(1536.0f / 1080 * 2048 / 1920),
       {1536 / std::sqrt(1536.0f / 1080 * 2048 / 1920),
        2048 / std::sqrt(1536.0f / 1080 * 2048 / 1920)}},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " match " +
                 std::to_string(c.match));
    Sim::Options options;
    options.screenWidth = c.width;
    options.screenHeight = c.height;
    Sim sim(options);
    Object* canvasObject = makeCanvas(sim.world(), "Canvas");
    Canvas* canvas = canvasObject->getComponent<Canvas>();
    canvas->setMatchWidthOrHeight(c.match);
    // A bar along the top edge, 160 units tall, and a button anchored at the bottom centre.
    Object* bar = sim.world().createObject("Bar", &canvasObject->transform());
    rectOf(*bar)->setAnchors({0, 1}, {1, 1});
    rectOf(*bar)->setPivot({0.5f, 1});
    rectOf(*bar)->setSizeDelta({0, 160});
    Object* button = makeBox(canvasObject, "Play", {0, 200}, {400, 160}, {0.5f, 0});
    sim.frame();

    EXPECT_NEAR(canvas->scaleFactor(), c.wantScale, 1e-4f);
    expectNear(canvas->rectTransform()->rect().size(), c.wantSize, "canvas size");
    auto barCorners = rectOf(*bar)->screenCorners().value();
    EXPECT_NEAR(barCorners[1].y, float(c.height), 1e-2f) << "bar top at the screen top";
    EXPECT_NEAR(barCorners[2].x - barCorners[1].x, float(c.width), 1e-2f) << "bar spans width";
    EXPECT_NEAR(barCorners[1].y - barCorners[0].y, 160 * c.wantScale, 1e-2f);
    Vec2 centre = centreOf(*button);
    EXPECT_NEAR(centre.x, c.width * 0.5f, 1e-2f);
    EXPECT_NEAR(centre.y, (200 + 80) * c.wantScale, 1e-2f);
  }
}

TEST(CanvasScaling, FollowsTheScreenWhenItChanges) {
  Sim sim;
  Object* canvas = makeCanvas(sim.world(), "Canvas");
  Object* top = makeBox(canvas, "Score", {0, -80}, {300, 120}, {0.5f, 1});
  sim.frame();
  EXPECT_NEAR(centreOf(*top).y, 960 - (80 + 60) * 0.5f, 1e-3f);  // top edge 80 down, 120 tall
  sim.world().screen().width = 1080;
  sim.world().screen().height = 2340;
  sim.frame();
  float scale = canvas->getComponent<Canvas>()->scaleFactor();
  EXPECT_NEAR(centreOf(*top).y, 2340 - (80 + 60) * scale, 1e-2f) << "still hangs from the top";
  EXPECT_NEAR(centreOf(*top).x, 540, 1e-2f);
}

// The scale factor is worked out once per screen size; a changed setting must still refit.
TEST(CanvasScaling, FollowsItsSettingsAfterTheFirstFit) {
  Sim sim;  // 540 x 960: half the reference either way
  Object* o = makeCanvas(sim.world(), "Canvas");
  Canvas* canvas = o->getComponent<Canvas>();
  sim.world().screen().width = 1080;  // width x1, height x0.5
  sim.frame();
  EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(0.5f), 1e-4f);
  canvas->setMatchWidthOrHeight(0);
  EXPECT_NEAR(canvas->scaleFactor(), 1.0f, 1e-4f);
  canvas->setReferenceResolution({540, 1920});
  EXPECT_NEAR(canvas->scaleFactor(), 2.0f, 1e-4f);
  canvas->setScaleMode(Canvas::ScaleMode::ConstantPixelSize);
  canvas->setScaleFactor(3);
  sim.frame();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 3);
  canvas->setScaleMode(Canvas::ScaleMode::ScaleWithScreenSize);
  EXPECT_NEAR(canvas->scaleFactor(), 2.0f, 1e-4f);
  canvas->setScaleFactor(5);  // ignored while it fits the screen
  sim.frame();
  EXPECT_NEAR(canvas->scaleFactor(), 2.0f, 1e-4f);
}

TEST(CanvasScaling, BadSettingsAreRefusedWithALogLine) {
  Sim sim;
  Canvas* canvas = makeCanvas(sim.world(), "Canvas")->getComponent<Canvas>();
  canvas->setReferenceResolution({0, 1920});
  EXPECT_EQ(canvas->referenceResolution(), (Vec2{1080, 1920}));
  canvas->setScaleMode(Canvas::ScaleMode::ConstantPixelSize);
  canvas->setScaleFactor(-2);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  canvas->setScaleFactor(2);
  EXPECT_EQ(canvas->rectTransform()->rect().size(), (Vec2{270, 480}));
  EXPECT_EQ(sim.logLines().size(), 2u);
}

}  // namespace
}  // namespace uitest
