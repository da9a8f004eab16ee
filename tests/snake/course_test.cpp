// The course: block numbers and the slot mix by the difficulty clock, the palette draw, the
// recycling of passed rows, the camera pausing while the head pushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>

#include "engine/assets/atlas.h"
#include "engine/assets/image.h"
#include "engine/render/catalogue.h"
#include "engine/render/sprite_renderer.h"

#include "engine/math/mathf.h"
#include "engine/render/picture.h"
#include "snake/display.h"
#include "snake/tables.h"
#include "snake_fixture.h"

using snaketest::block;
using snaketest::kEmpty;
using snaketest::SnakeGame;

namespace {

// Samples the course by driving a simulated scene frame by frame and reading the live objects
// back. Drawn and drawRows turn repeated refills of one row into numbers, which the first tests
// compare with tables of exact extremes and rough shares. Later tests lay rows by hand, with
// clearCourse before setRow and start, and wait for a state before they look. Look and lookOf read
// a packed picture's pixels, so that hue and contrast can be compared as figures.
struct Drawn {
  std::vector<int> blocks, tokens;
  int walls = 0;
};

// Refills the first row `times` times at the given clock and gathers what it drew.
Drawn drawRows(SnakeGame& g, float clock, int times) {
  // Set before the first refill, because the kinds and numbers that RandomBlockType draws depend
  // on the clock at that moment.
  g.p()._TimeCountSpeed = clock;
  snake::BlockScript* row = g.rows()[0];
  Drawn d;
  for (int i = 0; i < times; ++i) {
    row->RandomBlockType();
    for (auto& o : row->_BlockSet) {
      if (auto* b = o->getComponent<snake::NormalBlock>()) d.blocks.push_back(b->_Count);
      if (auto* t = o->getComponent<snake::IncreseBlock>()) d.tokens.push_back(t->_Count);
      if (o->getComponent<snake::LineBlock>()) ++d.walls;
    }
    // Without a frame here the replaced objects of up to 200 refills would pile up under the row.
    g.sim.frame();  // the replaced objects go at the end of the frame
  }
  return d;
}

}  // namespace

TEST(SnakeCourse, BlockNumbersAndTokensFollowTheClock) {
  struct Case {
    float clock;
    int lo, hi;            // block numbers
    int tokenLo, tokenHi;  // token counts
  };
  // The cases sit on both sides of the steps: exactly 20 and exactly 30 still belong to the lower
  // band, and 20.5 and 30.5 are already in the next one.
  for (Case c : {Case{0, 1, 14, 2, 5}, Case{20, 1, 14, 2, 5}, Case{20.5f, 10, 49, 1, 9},
                 Case{25, 10, 49, 1, 9}, Case{30, 10, 49, 1, 9}, Case{30.5f, 10, 149, 1, 9},
                 Case{40, 10, 149, 1, 9}}) {
    SCOPED_TRACE(c.clock);
    SnakeGame g;
    // The extremes are compared exactly, so the sample must be large enough to hit both ends. 120
    // refills of five slots make 600 draws: at 10 in 13 about 460 blocks, at 1 in 13 about 46
    // tokens.
    Drawn d = drawRows(g, c.clock, 120);
    // These two stop the test before min_element and max_element are dereferenced, which is
    // undefined on an empty vector.
    ASSERT_FALSE(d.blocks.empty());
    ASSERT_FALSE(d.tokens.empty());
    EXPECT_EQ(*std::min_element(d.blocks.begin(), d.blocks.end()), c.lo);
    EXPECT_EQ(*std::max_element(d.blocks.begin(), d.blocks.end()), c.hi);
    EXPECT_EQ(*std::min_element(d.tokens.begin(), d.tokens.end()), c.tokenLo);
    EXPECT_EQ(*std::max_element(d.tokens.begin(), d.tokens.end()), c.tokenHi);
  }
}

TEST(SnakeCourse, RowsPastTwentyOnTheClockHoldMoreBlocksAndFewerWalls) {
  struct Case {
    float clock;
    // The three shares of a case add up to 13, for example 10 + 2 + 1 or 11 + 1 + 1, so each slot
    // drawn counts as exactly one kind.
    int blocks, walls, tokens;  // of 13
  };
  for (Case c :
       {Case{0, 10, 2, 1}, Case{20, 10, 2, 1}, Case{20.5f, 11, 1, 1}, Case{40, 11, 1, 1}}) {
    SCOPED_TRACE(c.clock);
    SnakeGame g;
    const Drawn d = drawRows(g, c.clock, 200);
    const double n = 200 * 5;  // slots drawn
    EXPECT_NEAR(d.blocks.size() / n, c.blocks / 13.0, 0.04);
    // One part in 13 is about 0.077, more than twice this tolerance, so a wall share of 2/13
    // cannot pass for 1/13 or the other way round.
    EXPECT_NEAR(d.walls / n, c.walls / 13.0, 0.03);
    EXPECT_NEAR(d.tokens.size() / n, c.tokens / 13.0, 0.03);
  }
}

TEST(SnakeCourse, ARowLaysItsTokensFlatAndTurnedOverAndItsBlocksSquare) {
  SnakeGame g;
  g.p()._TimeCountSpeed = 0;
  snake::BlockScript* row = g.rows()[0];
  int tokens = 0, others = 0;
  // Stops refilling once three tokens were seen. Forty refills are 200 slots, which at 1 in 13
  // should hold about 15 tokens, so the limit is reached only when the draw is badly off. The row
  // in hand is finished first, so the count may end above three.
  for (int i = 0; i < 40 && tokens < 3; ++i) {
    row->RandomBlockType();
    for (auto& o : row->_BlockSet) {
      const engine::Transform& t = o->transform();
      EXPECT_EQ(t.localPosition(), engine::Vec3(0, 0, 0));
      if (o->getComponent<snake::IncreseBlock>()) {
        ++tokens;
        EXPECT_EQ(t.localScale(), engine::Vec3(0.320624f, 0.06637092f, 0.320624f));
        // A half turn about x: up is down and forward is back.
        EXPECT_NEAR(engine::Vec3::distance(t.up(), {0, -1, 0}), 0, 1e-4f);
        // The up axis alone would not do: a half turn about z also points up downwards but leaves
        // forward as it was. Both axes together pin the turn to x.
        EXPECT_NEAR(engine::Vec3::distance(t.forward(), {0, 0, -1}), 0, 1e-4f);
      } else {
        ++others;
        EXPECT_EQ(t.localScale(), engine::Vec3(1, 1, 1));
        EXPECT_NEAR(engine::Vec3::distance(t.forward(), {0, 0, 1}), 0, 1e-4f);
      }
    }
    g.sim.frame();
  }
  EXPECT_GE(tokens, 3);
  EXPECT_GT(others, 0);
}

TEST(SnakeCourse, APaletteDrawNeverRepeatsTheLastIndex) {
  SnakeGame g;
  snake::NormalBlock* b = nullptr;
  // Takes the first number block found anywhere on the course. Slots whose object is gone are
  // passed over, and the null check on b keeps a later block from replacing the first.
  for (snake::BlockScript* r : g.rows())
    for (auto& o : r->_BlockSet)
      if (!b && o) b = o->getComponent<snake::NormalBlock>();
  ASSERT_NE(b, nullptr);
  // The ten counters in seen and the expected share of 0.1 both rest on this size.
  ASSERT_EQ(b->palette.size(), 10u);
  std::vector<int> seen(10, 0);
  const int draws = 3000;
  for (int i = 0; i < draws; ++i) {
    // Read before the draw, since drawing moves the remembered index on to the new one.
    const int before = b->pre_random();
    const engine::Color c = b->getTargetColorBasedOnLife();
    // The draw returns a colour, not an index, so the index is found again by comparing the three
    // channels. This works as long as the palette holds no colour twice, because find_if stops at
    // the first match.
    auto at = std::find_if(b->palette.begin(), b->palette.end(), [&](const engine::Color& p) {
      return p.r == c.r && p.g == c.g && p.b == c.b;
    });
    ASSERT_NE(at, b->palette.end());
    const int index = int(at - b->palette.begin());
    ASSERT_NE(index, before) << "draw " << i;
    // With 3000 draws an even spread gives 300 for each index; the tolerance of 0.04 accepts
    // counts from 180 to 420.
    ++seen[size_t(index)];
  }
  // Every index comes up about as often as any other.
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(seen[size_t(k)] / double(draws), 0.1, 0.04) << k;
}

TEST(SnakeCourse, ANewBlocksFirstColourIsNeverTheFirstOfThePalette) {
  SnakeGame g;
  Drawn d = drawRows(g, 0, 1);
  (void)d;
  snake::BlockScript* row = g.rows()[0];
  int blocks = 0;
  // 150 refills of five slots at 10 in 13 give about 577 blocks. If the first palette colour were
  // as likely as the other nine, it would turn up about 58 times, so its absence is no accident.
  for (int i = 0; i < 150; ++i) {
    row->RandomBlockType();
    for (auto& o : row->_BlockSet)
      if (auto* b = o->getComponent<snake::NormalBlock>()) {
        ++blocks;
        const engine::Color c = b->getComponent<engine::MeshRenderer>()->materialFor(0)->color();
        EXPECT_FALSE(c.r == b->palette[0].r && c.g == b->palette[0].g && c.b == b->palette[0].b);
      }
    g.sim.frame();
  }
  EXPECT_GT(blocks, 400);
}

TEST(SnakeCourse, APassedRowIsRecycledAheadAndRefilled) {
  SnakeGame g;
  g.clearCourse();
  std::vector<snake::BlockScript*> rows = g.rows();
  snake::BlockScript* first = rows[0];
  // Measured before the run, while the row still stands in its first place; the recycled position
  // is later worked out from it.
  const float spacing = rows[1]->transform().position().z - first->transform().position().z;
  const float furthest = rows.back()->transform().position().z;
  // A token in the head's lane, taken on the way: the recycling must not trip over it.
  g.setRow(first, {kEmpty, kEmpty, snaketest::token(3), kEmpty, kEmpty});
  // The Ref turns false when its object is destroyed, which is how the next wait notices that the
  // token was taken.
  engine::Ref<engine::Object> taken = first->_BlockSet[0];
  g.start();
  ASSERT_TRUE(g.sim.runUntil([&] { return !taken; }, 5));
  ASSERT_TRUE(g.sim.runUntil([&] { return first->transform().position().z > furthest; }, 10));
  EXPECT_FLOAT_EQ(first->transform().position().z, furthest + spacing);
  EXPECT_EQ(first->_BlockSet.size(), 5u) << "refilled, a new object in every slot";
  for (auto& o : first->_BlockSet) {
    // Covers the slot whose token was taken too: after the refill it must hold a live object
    // again.
    ASSERT_TRUE(o);
    // A slot's object hangs under a point that is itself a child of the row, so the row is two
    // parents up and carries the object along when it moves.
    EXPECT_EQ(o->transform().parent()->parent(), &first->transform());
  }
  // The course keeps its even spacing.
  std::vector<snake::BlockScript*> after = g.rows();
  for (size_t i = 1; i < after.size(); ++i)
    EXPECT_NEAR(after[i]->transform().position().z - after[i - 1]->transform().position().z,
                spacing, 1e-3f);
}

TEST(SnakeCourse, TheCameraPausesWhileTheHeadPushesAndWallsHoldItsSides) {
  SnakeGame g;
  // Eight balls against a block of 6 leave two, so the head breaks through and the run goes on to
  // the wall check.
  g.p().beginsize = 8;
  g.clearCourse();
  snake::BlockScript* row = g.rows()[0];
  g.setRow(row, {kEmpty, snaketest::Slot{snaketest::Slot::Wall}, block(6), kEmpty, kEmpty});
  // The wall piece on the block's left.
  auto* line = row->_BlockSet[0]->getComponent<snake::LineBlock>();
  // All pieces are switched off first, so that a piece shown earlier cannot stay beside the one
  // this test needs.
  for (auto& w : line->_LineSet) w->setActive(false);
  line->_LineSet[2]->setActive(true);
  g.start();
  auto* cam = g.sim.find("Main Camera")->getComponent<snake::CameraMove>();
  // A block is one unit deep and centred on its row, so its front face lies half a unit before the
  // row's z.
  const float face = row->transform().position().z - 0.5f;
  ASSERT_TRUE(g.sim.runUntil([&] { return g.p().score() == 1; }, 5));
  EXPECT_TRUE(cam->_isStop);
  const float camZ = g.sim.find("Main Camera")->transform().position().z;
  g.sim.runFrames(3);
  EXPECT_FLOAT_EQ(g.sim.find("Main Camera")->transform().position().z, camZ);
  EXPECT_LE(g.head()->transform().position().z, face - g.p().ballRadius() + 1e-3f)
      << "the head never enters the block";
  // 1.2 past the front face is 0.2 past the back face, so the head is clear of the block and level
  // with the end of the wall.
  ASSERT_TRUE(g.runPast(face + 1.2f, 5));
  EXPECT_EQ(g.p().score(), 6);
  EXPECT_FALSE(cam->_isStop);
  // Past the row, a drag to the left is held by the wall.
  g.sim.keyDown(engine::Key::Left);
  g.sim.runSeconds(0.3f);
  g.sim.keyUp(engine::Key::Left);
  g.sim.frame();
  // The wall stands between the lanes at -1 and 0, at x = -0.5. Staying right of it shows that it
  // holds, and the check for below 0 shows that the drag did move the head.
  EXPECT_GT(g.head()->transform().position().x, -0.5f + 0.05f);
  EXPECT_LT(g.head()->transform().position().x, 0);
}

TEST(SnakeCourse, DisplayHelpersSwayTheHintAndSplitTheWallFaces) {
  SnakeGame g;
  auto* hint = g.sim.find("Canvas/MainMenu/Subtitle");
  ASSERT_NE(hint, nullptr);
  auto* sway = hint->getComponent<snake::ColorC>();
  ASSERT_NE(sway, nullptr);
  // Half way through a swing the colour and the x are half way too.
  g.sim.runUntil([&] { return engine::time().time() >= sway->duration * 2.5f; }, 10);
  // The wait ends on the first frame at or after 2.5 durations, where pingPong gives about one
  // half. The expected value is worked out from the real time, so the frame's overshoot does not
  // count as an error.
  const float p = engine::mathf::pingPong(engine::time().time(), sway->duration) / sway->duration;
  const engine::Color want = engine::Color::lerp(sway->colorStart, sway->colorEnd, p);
  const engine::Color c = hint->getComponent<engine::ui::Text>()->color();
  EXPECT_NEAR(c.g, want.g, 0.02f);
  EXPECT_NEAR(hint->transform().localPosition().x,
              engine::mathf::lerp(sway->minimum, sway->maximum, p), 1.0f);

  g.clearCourse();
  g.setRow(g.rows()[0], {snaketest::Slot{snaketest::Slot::Wall}});
  g.sim.frame();
  auto* line = g.rows()[0]->_BlockSet[0]->getComponent<snake::LineBlock>();
  // _Count decides which side piece is shown: 0 shows the first, another value the third.
  engine::Object* wall = line->_LineSet[line->_Count == 0 ? 0 : 2].get();
  ASSERT_TRUE(wall->activeSelf());
  EXPECT_FALSE(line->_LineSet[1]->activeSelf()) << "the middle piece never shows";
  auto* mesh = wall->getComponent<engine::MeshFilter>()->sharedMesh().get();
  ASSERT_EQ(mesh->subMeshCount(), 6);
  // Six indices are two triangles, one cube face. With a sub-mesh for each face, a face can carry
  // its own material, which the checks below rely on.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mesh->triangles(i).size(), 6u);
  auto* renderer = wall->getComponent<engine::MeshRenderer>();
  ASSERT_EQ(renderer->sharedMaterials().size(), 6u);
  EXPECT_EQ(renderer->sharedMaterials()[2]->mainTexture(), engine::picture("snake_block_face"));
  EXPECT_EQ(renderer->sharedMaterials()[0]->mainTexture(), nullptr);
  EXPECT_EQ(engine::Mesh::primitive(engine::Mesh::Primitive::Cube)->subMeshCount(), 1)
      << "the shared cube is left whole";
}

TEST(SnakeCourse, TheDataFileFallsBackPartByPart) {
  struct Case {
    std::string json;
    size_t skins, palette;
    int beginsize;
  };
  // Text that is not JSON yields the defaults instead of a failure. In the second case the
  // two-number colour is dropped while the good one before it and beginsize are kept. The third
  // gives skins only, so the palette stays empty and beginsize stays 4.
  for (const Case& c : {Case{"not json", 0, 0, 4},
                        Case{R"({"beginsize": 7, "palette": [[255, 0, 0], [1, 2]]})", 0, 1, 7},
                        Case{R"({"skins": [{"name": "a", "price": 5}]})", 1, 0, 4}}) {
    SCOPED_TRACE(c.json);
    snake::SnakeTables t = snake::parseTables(c.json);
    EXPECT_EQ(t.skins.size(), c.skins);
    EXPECT_EQ(t.palette.size(), c.palette);
    EXPECT_EQ(t.beginsize, c.beginsize);
    EXPECT_EQ(t.rank.periodBasedScore[4], 99.2f);
  }
  // The shipped file: six skins, the ten palette colours, the first free.
  const snake::SnakeTables& shipped = snake::tables();
  ASSERT_EQ(shipped.skins.size(), 6u);
  EXPECT_EQ(shipped.skins[0].price, 0);
  ASSERT_EQ(shipped.palette.size(), 10u);
  EXPECT_NEAR(shipped.palette[7].g, 216.0f / 255, 1e-6f);
}

namespace {

struct Look {
  float hue;       // degrees, of the picture's opaque pixels on average
  float contrast;  // of a white number against the middle of the picture
};

// Undoes the sRGB curve on each channel before weighting, as brightness adds up only in linear
// light. A channel of 0.5, for example, counts as about 0.21, and pure green gives 0.7152.
float luminance(float r, float g, float b) {
  auto lin = [](float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
}

// Finds the strongest channel and measures from its sector: pure blue gives 4, times 60 is 240
// degrees. Greys have no hue and return 0, which also avoids dividing by zero. Reds leaning to
// blue come out negative and are wrapped, so (1, 0, 0.5) gives -30 and then 330.
float hueOf(float r, float g, float b) {
  const float hi = std::max({r, g, b}), lo = std::min({r, g, b});
  if (hi - lo < 1e-6f) return 0;
  float h = hi == r   ? (g - b) / (hi - lo)
            : hi == g ? 2 + (b - r) / (hi - lo)
                      : 4 + (r - g) / (hi - lo);
  h *= 60;
  return h < 0 ? h + 360 : h;
}

// Goes the short way round the circle: 350 and 10 differ by 340 one way and 20 the other, so the
// answer is 20. The result lies between 0 and 180 for hues from hueOf.
float hueDistance(float a, float b) {
  const float d = std::fabs(a - b);
  return std::min(d, 360 - d);
}

// Reads the packed picture back from its atlas page, as the renderer gets it.
Look lookOf(const std::string& name) {
  const engine::assets::AtlasSet& atlases = engine::render::pictureCatalogue();
  const engine::assets::Picture* p = atlases.find(name);
  EXPECT_NE(p, nullptr) << name;
  // EXPECT lets the function carry on, and ASSERT cannot be used where a value is returned, so the
  // null case has to leave by itself.
  if (!p) return {};
  const engine::assets::AtlasPage& page = atlases.pages()[size_t(p->page)];
  std::optional<engine::assets::Image> img = engine::assets::loadPng(page.file);
  EXPECT_TRUE(img) << page.file;
  if (!img) return {};
  auto at = [&](int x, int y) {
    const uint8_t* px = &img->rgba[size_t((p->y + y) * img->width + p->x + x) * 4];
    // Premultiplied pages store colour times alpha, so it is divided out again: 0.4 stored at
    // alpha 0.8 is a colour of 0.5. Alpha 0 keeps a factor of 1 to avoid the division.
    const float a = px[3] / 255.0f, un = page.premultiplied && a > 0 ? 1 / a : 1;
    return std::array<float, 4>{px[0] / 255.0f * un, px[1] / 255.0f * un, px[2] / 255.0f * un, a};
  };
  float r = 0, g = 0, b = 0, n = 0, mr = 0, mg = 0, mb = 0, mn = 0;
  for (int y = 0; y < p->h; ++y)
    for (int x = 0; x < p->w; ++x) {
      const auto c = at(x, y);
      // Soft edges are left out, as their colour would pull the averages away from the body of the
      // picture.
      if (c[3] < 0.8f) continue;
      r += c[0], g += c[1], b += c[2], ++n;
      // The middle fifth, where the number sits.
      if (std::abs(2 * x - p->w) < p->w / 5 && std::abs(2 * y - p->h) < p->h / 5)
        mr += c[0], mg += c[1], mb += c[2], ++mn;
    }
  EXPECT_GT(n, 0) << name;
  EXPECT_GT(mn, 0) << name;
  if (n == 0 || mn == 0) return {};
  const float middle = luminance(mr / mn, mg / mn, mb / mn);
  // The usual contrast ratio with white as the lighter colour: a black middle gives 21 and a white
  // one 1.
  return {hueOf(r / n, g / n, b / n), 1.05f / (middle + 0.05f)};
}

}  // namespace

TEST(SnakeCourse, ATokenLooksLikeATokenNotLikeTheCoin) {
  SnakeGame g;
  g.clearCourse();
  g.setRow(g.rows()[0], {kEmpty, kEmpty, snaketest::token(4), kEmpty, kEmpty});
  engine::Object* token = g.rows()[0]->_BlockSet[0].get();
  const engine::Picture* picture = token->transform()
                                       .find("Picture")
                                       ->object()
                                       .getComponent<engine::SpriteRenderer>()
                                       ->picture();
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture, engine::picture("coin"));
  const Look tokenLook = lookOf(picture->name), coin = lookOf("coin");
  EXPECT_GT(hueDistance(tokenLook.hue, coin.hue), 90)
      << "token " << tokenLook.hue << " coin " << coin.hue;
  // A ratio of 4.5 needs a middle with a luminance of about 0.18 or less.
  EXPECT_GE(tokenLook.contrast, 4.5f) << "its white number reads at a glance";
  EXPECT_EQ(token->transform().find("Count")->object().getComponent<engine::TextMesh>()->color(),
            engine::Color::white());
  // Its disc under the picture is not gold either.
  const engine::Color disc = token->getComponent<engine::MeshRenderer>()->materialFor(0)->color();
  EXPECT_GT(hueDistance(hueOf(disc.r, disc.g, disc.b), coin.hue), 90);
}
