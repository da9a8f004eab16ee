// The character screen "Character" and the registry: opening on the stored choice, flicks and
// snaps, buying with coins, the video unlock and its answer, selecting, the free-coins video.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "shell/global_value.h"
#include "shell/service.h"
#include "zigzag_fixture.h"

using zigzag::CharacterInfo;
using zigzag::CharacterScroller;
using zigzag::GameState;
using zigzagtest::ZigzagGame;

namespace {

// Opens the "Character" scene for a test. `before` is handed on to ZigzagGame, and the tests use
// it to seed the store with values the screen must already find when it opens. The accessors look
// the scroller up again on each call, so current() follows the row as it moves. They dereference
// what they find, so call them only while the scroller exists.
struct CharacterScreen : ZigzagGame {
  explicit CharacterScreen(std::function<void()> before = {})
      : ZigzagGame("Character", std::move(before)) {}
  CharacterScroller& row() { return *sim.get<CharacterScroller>("CharacterScroller"); }
  CharacterInfo& current() { return *row().currentCharacter->getComponent<CharacterInfo>(); }
  int count() { return int(zigzag::JCharacterManager::Instance()->characters.size()); }
  /// A horizontal finger move of `dx` pixels over `frames` frames at the middle of the screen.
  void flick(float dx, int frames = 6) {
    engine::Vec2 at = sim.point(0.5f, 0.45f);
    sim.down(at);
    sim.frame();
    // The finger travels in equal steps, one per frame, so the row sees a steady speed: -220
    // pixels over 6 frames is about 37 pixels a frame to the left.
    for (int i = 1; i <= frames; ++i) {
      sim.move(at + engine::Vec2{dx * float(i) / float(frames), 0});
      sim.frame();
    }
    // The finger lifts exactly where the last move ended, so lifting adds no travel of its own.
    sim.up(at + engine::Vec2{dx, 0});
    sim.frame();
  }
  // A null reference counts as not shown. Only the object's own active flag is read, not that of
  // its parents.
  bool shown(const engine::Ref<engine::Object>& o) { return o && o->activeSelf(); }
};

}  // namespace

TEST(ZigzagCharacters, TheRegistryHasEightOrMoreNamedCharactersWithAFreeFirst) {
  CharacterScreen s;
  ASSERT_GE(s.count(), 8);
  std::set<std::string> names;
  for (auto& r : s.row().listCharacter) {
    auto* info = r->getComponent<CharacterInfo>();
    EXPECT_FALSE(info->characterName.empty());
    // The cast is needed because islower is undefined for negative char values. Digits and spaces
    // pass; only lower-case letters fail.
    for (char c : info->characterName) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c)));
    // The set drops duplicates, so two characters sharing a name would leave it smaller than the
    // list, which the size check after the loop catches.
    names.insert(info->characterName);
    EXPECT_TRUE(info->isFree || info->characterPrice > 0) << info->characterName;
    EXPECT_GT(r->getComponent<engine::MeshFilter>()->sharedMesh()->vertices().size(), 30u);
  }
  EXPECT_EQ(int(names.size()), s.count()) << "each name is its own stored key";
  // A fresh install selects index 0, so the first character must be usable without buying it.
  EXPECT_TRUE(s.row().listCharacter[0]->getComponent<CharacterInfo>()->isFree);
}

namespace {

// The outlines of a sub-mesh: the edges used by one triangle only (corners welded by
// position), as each outline corner with its two neighbours.
struct Outline {
  // Which neighbour comes first depends on the order of the edge map, not on the winding of the
  // triangles. The turn angle is the same either way round.
  std::vector<std::array<engine::Vec3, 3>> corners;  // previous, corner, next
  int loops = 0;
  // When this is false, the corners that broke the rule are missing from `corners`, and `loops` is
  // no longer a dependable count.
  bool simple = true;  // every outline corner has exactly two outline neighbours
};

// Counts how many triangles use each edge: an inner edge is shared by two, an outline edge belongs
// to one. For a square made of triangles abc and acd, edge ac counts 2 and the other four count 1,
// which gives four corners and one loop. The outline edges are then joined into neighbour lists
// and walked to count the closed loops.
Outline outlineOf(const engine::Mesh& mesh, int sub) {
  const std::vector<engine::Vec3>& v = mesh.vertices();
  const std::vector<uint32_t>& tris = mesh.triangles(sub);
  std::map<std::array<long, 3>, int> ids;
  std::vector<engine::Vec3> at;
  auto id = [&](uint32_t i) {
    // Welding is by position rounded to 1/10000 of a unit. Without it, vertices repeated at one
    // place, as meshes do for separate normals, would make inner edges look like outline edges.
    std::array<long, 3> key{std::lround(v[i].x * 1e4f), std::lround(v[i].y * 1e4f),
                            std::lround(v[i].z * 1e4f)};
    // A new position gets the next free index of `at`, so ids and `at` stay in step. A known
    // position keeps its first id and the try to insert changes nothing.
    auto [it, added] = ids.emplace(key, int(at.size()));
    if (added) at.push_back(v[i]);
    return it->second;
  };
  std::map<std::pair<int, int>, int> uses;
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    int a = id(tris[t]), b = id(tris[t + 1]), c = id(tris[t + 2]);
    // Ordering the two ids makes the edge the same whichever way a triangle runs along it. Edges
    // whose ends were welded into one point are dropped.
    for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
      if (p != q) ++uses[{std::min(p, q), std::max(p, q)}];
  }
  std::map<int, std::vector<int>> next;
  for (auto [edge, n] : uses)
    if (n == 1) {
      // Both ends are recorded, so each corner on the outline has its own entry and the walk below
      // never adds a key to the map while it is being iterated.
      next[edge.first].push_back(edge.second);
      next[edge.second].push_back(edge.first);
    }
  Outline out;
  std::set<int> seen;
  for (auto& [corner, around] : next) {
    // Two outlines touching at one point give that corner four neighbours, for example. No single
    // turn can be measured there, so it is flagged and left out.
    if (around.size() != 2) {
      out.simple = false;
      continue;
    }
    // Stored before the `seen` test, because a corner already passed by an earlier walk still
    // needs its turn measured.
    out.corners.push_back({at[size_t(around[0])], at[size_t(corner)], at[size_t(around[1])]});
    if (seen.count(corner)) continue;
    ++out.loops;
    // Follows one outline from neighbour to neighbour until it meets a corner already seen,
    // marking the whole loop so that it counts once. The start value -1 matches no id, so the
    // first step goes to n[0]; after that, the step is to the neighbour it did not come from.
    for (int walk = corner, from = -1; !seen.count(walk);) {
      seen.insert(walk);
      const std::vector<int>& n = next[walk];
      int to = n[0] != from ? n[0] : n[1];
      from = walk;
      walk = to;
    }
  }
  return out;
}

// The angle between the direction into the corner and the direction out of it: 0 on a straight
// line, 90 at the corner of a square, 30 at each corner of a regular twelve-sided outline.
float turnDegrees(const std::array<engine::Vec3, 3>& c) {
  engine::Vec3 in = (c[1] - c[0]).normalized(), out = (c[2] - c[1]).normalized();
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN, so it
  // is clamped first.
  return std::acos(std::clamp(engine::Vec3::dot(in, out), -1.0f, 1.0f)) * 57.29578f;
}

}  // namespace

// Drawn parts have smooth outlines: the face characters' eyes, mouths, cheeks and noses and
// the dots' spots are small meshes of their own laid just over the ball (cut from the ball's
// own triangles they were saw-toothed), and the halves' seam follows the mesh. Kitty's ears are
// flat flaps with a pink inside facing forward, not round horns.
TEST(ZigzagCharacters, DrawnPartsAreSmoothAndKittysEarsAreFlaps) {
  CharacterScreen s;
  // The surface of the ball lies this far from the mesh origin; the distance checks below are
  // measured against it.
  const float radius = 0.5f;
  const struct {
    const char* name;
    bool overTheBall;  // parts after the first are laid over the ball
    // Checked on part 1 only; later parts may have any number of outlines.
    int leastOutlines;
  } kDrawn[] = {{"SMILEY", true, 3}, {"KITTY", true, 3}, {"DOTS", true, 12}, {"HALVES", false, 1}};
  for (const auto& c : kDrawn) {
    const engine::Mesh* mesh = nullptr;
    for (auto& r : s.row().listCharacter)
      if (r->getComponent<CharacterInfo>()->characterName == c.name)
        mesh = r->getComponent<engine::MeshFilter>()->sharedMesh().get();
    ASSERT_NE(mesh, nullptr) << c.name;
    // Part 0 holds the main colour of the ball, so the drawn parts start at 1.
    for (int sub = 1; sub < mesh->subMeshCount(); ++sub) {
      const std::vector<uint32_t>& tris = mesh->triangles(sub);
      if (tris.empty()) {
        // Later parts may be empty, but an empty part 1 means the character has no drawing at all.
        EXPECT_NE(sub, 1) << c.name << ": nothing drawn";
        continue;
      }
      if (c.overTheBall) {
        int under = 0, off = 0;
        for (uint32_t i : tris) {
          engine::Vec3 p = mesh->vertices()[i];
          // The face looks towards negative z. Corners whose direction has z above -0.3 are
          // skipped, which leaves out parts that stand off the ball such as Kitty's ears. The
          // spots of DOTS lie all round the ball, so none of theirs are skipped.
          if (p.normalized().z > -0.3f && std::string(c.name) != "DOTS") continue;  // the face
          // With radius 0.5 a corner must lie more than 0.501 and less than 0.53 from the centre:
          // high enough not to sink into the ball, low enough not to float. Each comparison adds 0
          // or 1 to its count.
          under += p.length() <= radius + 0.001f;
          off += p.length() >= radius + 0.03f;
        }
        EXPECT_EQ(under, 0) << c.name << " part " << sub << ": corners on or under the ball";
        EXPECT_EQ(off, 0) << c.name << " part " << sub << ": corners away from the ball";
      }
      Outline o = outlineOf(*mesh, sub);
      EXPECT_TRUE(o.simple) << c.name << " part " << sub;
      float worst = 0;
      for (const auto& corner : o.corners) worst = std::max(worst, turnDegrees(corner));
      EXPECT_LT(worst, 30) << c.name << " part " << sub << ": outlines turn gently";
      if (sub == 1) EXPECT_GE(o.loops, c.leastOutlines) << c.name;
    }
  }
  // Kitty's ears: the main colour's parts off the ball's surface, one each side, and the pink
  // that stands out of the ball there.
  const engine::Mesh* kitty =
      s.row().listCharacter.back()->getComponent<engine::MeshFilter>()->sharedMesh().get();
  // The ears are looked for on the last character of the list, so the order is checked before its
  // mesh is used.
  ASSERT_EQ(s.row().listCharacter.back()->getComponent<CharacterInfo>()->characterName, "KITTY");
  for (float side : {-1.0f, 1.0f}) {
    // Collects the corners of one part on one side of the ball whose distance from the centre
    // passes `keep`. It goes through triangle indices, so a vertex shared by several triangles is
    // taken several times, and the averages below are weighted accordingly.
    auto part = [&](int sub, auto keep) {
      std::vector<engine::Vec3> points;
      for (uint32_t i : kitty->triangles(sub)) {
        engine::Vec3 p = kitty->vertices()[i];
        // The product is positive only when x has the sign of `side`; points exactly on the middle
        // plane belong to neither ear.
        if (p.x * side > 0 && keep(p.length())) points.push_back(p);
      }
      return points;
    };
    std::vector<engine::Vec3> ear =
        part(0, [&](float r) { return std::fabs(r - radius) > 0.002f; });
    // The threshold of 0.52 keeps only pink corners that stand clear of the ball.
    std::vector<engine::Vec3> inside = part(2, [&](float r) { return r > radius + 0.02f; });
    ASSERT_GT(ear.size(), 6u) << side;
    ASSERT_FALSE(inside.empty()) << side << ": a pink inside";
    float zMin = 1e9f, zMax = -1e9f, across = 0, earZ = 0, insideZ = 0;
    for (engine::Vec3 p : ear) {
      zMin = std::min(zMin, p.z), zMax = std::max(zMax, p.z), earZ += p.z;
      // The widest span of the ear seen from the front: the greatest distance between two of its
      // points with z ignored.
      for (engine::Vec3 q : ear)
        across = std::max(across, engine::Vec2(p.x - q.x, p.y - q.y).length());
    }
    for (engine::Vec3 p : inside) insideZ += p.z;
    // The depth must stay under half the width: an ear 0.3 across may be less than 0.15 deep.
    EXPECT_LT(zMax - zMin, 0.5f * across) << side << ": a flat flap, not a cone";
    EXPECT_GT(across, 0.2f) << side;
    // Smaller z is nearer the front, so the inside must have the lower average.
    EXPECT_LT(insideZ / float(inside.size()), earZ / float(ear.size()))
        << side << ": pink in front";
  }
}

TEST(ZigzagCharacters, TheScreenOpensOnTheStoredChoiceClampedToTheList) {
  struct Case {
    int stored;
    int expected;  // -1: the last
  };
  // 40 and -3 lie outside the list and must come out as the last and the first character. The last
  // is written as -1 so that the case holds however many characters there are.
  for (Case c : {Case{0, 0}, Case{2, 2}, Case{7, 7}, Case{40, -1}, Case{-3, 0}}) {
    CharacterScreen s([&] { engine::store().setInt("TARVIK_CURRENT_CHARACTER", c.stored); });
    int expected = c.expected < 0 ? s.count() - 1 : c.expected;
    EXPECT_EQ(s.current().characterSequenceNumber, expected) << c.stored;
    EXPECT_EQ(engine::store().getInt("TARVIK_CURRENT_CHARACTER"), c.stored)
        << "the stored value waits for a selection";
    engine::Vec3 p = s.row().currentCharacter->transform().position();
    EXPECT_FLOAT_EQ(p.x, s.row().characterPosition.x);
    // The middle character stands out of the row by movingAmount along z, as well as being grown
    // to one and a half times its size.
    EXPECT_FLOAT_EQ(p.z, s.row().characterPosition.z + s.row().movingAmount);
    EXPECT_FLOAT_EQ(s.row().currentCharacter->transform().localScale().x,
                    s.row().originalScale.x * 1.5f);
    EXPECT_TRUE(s.row().isCurrentCharRotating);
  }
}

// The row starts to move once the finger has gone 5 pixels: 4.6 moves nothing, 5.4 does.
TEST(ZigzagCharacters, TheRowMovesOnlyOnceTheFingerHasGoneFivePixels) {
  for (float dx : {4.6f, 5.4f}) {
    // Starting at index 3 leaves neighbours on both sides, so neither end of the row can limit the
    // movement.
    CharacterScreen s([] { engine::store().setInt("TARVIK_CURRENT_CHARACTER", 3); });
    engine::Object* before = s.row().currentCharacter.get();
    std::vector<float> xs;
    for (auto& r : s.row().listCharacter) xs.push_back(r->transform().position().x);
    engine::Vec2 at = s.sim.point(0.5f, 0.45f);
    s.sim.down(at);
    s.sim.frame();
    s.sim.move(at + engine::Vec2{dx, 0});
    s.sim.frame();
    const bool moves = dx > 5;
    EXPECT_EQ(s.row().isMoving, moves) << dx;
    // The comparison is exact on purpose: below the threshold not even a tiny shift is allowed.
    EXPECT_EQ(s.row().listCharacter[0]->transform().position().x != xs[0], moves) << dx;
    s.sim.up(at + engine::Vec2{dx, 0});
    // Half a second outlasts the 0.3 s snap, so a row that did start one would have finished it by
    // now.
    s.sim.runSeconds(0.5f);
    if (!moves) {
      EXPECT_EQ(s.row().currentCharacter.get(), before);
      for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_FLOAT_EQ(s.row().listCharacter[i]->transform().position().x, xs[i]);
    }
  }
}

// While the finger moves, the row follows at its speed in pixels a second, divided by 10 and
// times the flick gain 0.25, per second of frame time.
TEST(ZigzagCharacters, TheRowFollowsTheFingersSpeedTimesAQuarterOverTen) {
  CharacterScreen s([] { engine::store().setInt("TARVIK_CURRENT_CHARACTER", 3); });
  const float x0 = s.row().listCharacter[0]->transform().position().x;
  engine::Vec2 at = s.sim.point(0.5f, 0.45f);
  s.sim.down(at);
  s.sim.frame();
  s.sim.move(at + engine::Vec2{30, 0});  // 30 px in a frame: 1800 px/s
  s.sim.frame();
  // 1800 / 10 * 0.25 is 45 units a second, so one frame of 1/60 s moves the row by 0.75.
  EXPECT_NEAR(s.row().listCharacter[0]->transform().position().x - x0, 1800.0f / 10 * 0.25f / 60,
              1e-3f);
  s.sim.up(at + engine::Vec2{30, 0});
  s.sim.frame();
}

// The middle character spins at 50 degrees a second; a flick stops it and it turns back to rest
// at 180 degrees a second.
TEST(ZigzagCharacters, TheMiddleCharacterSpinsAtFiftyDegreesASecondAndTurnsBackWhenFlicked) {
  CharacterScreen s([] { engine::store().setInt("TARVIK_CURRENT_CHARACTER", 3); });
  engine::Object* spinning = s.row().currentCharacter.get();
  s.sim.runSeconds(1);
  const float yaw = spinning->transform().eulerAngles().y;
  s.sim.runSeconds(1);
  // The tolerance is just over one frame of spin, 50 / 60 or about 0.83 degrees.
  EXPECT_NEAR(spinning->transform().eulerAngles().y - yaw, 50, 0.9f);
  // From about 100 degrees the turn back takes 100 / 180 s.
  engine::Vec2 at = s.sim.point(0.5f, 0.45f);
  s.sim.down(at);
  s.sim.frame();
  // The finger going down does not stop the spin, so one more frame of it is added to estimate the
  // angle from which the turn back starts.
  const float from = spinning->transform().eulerAngles().y + 50.0f / 60;
  s.sim.move(at + engine::Vec2{-30, 0});
  s.sim.frame();  // the spin stops and the turn back starts
  // Stops 0.05 s before the expected end, when about 180 * 0.05 = 9 degrees should be left, well
  // over the 3 tested. The next 0.1 s runs past the end.
  s.sim.runSeconds(from / 180 - 0.05f);
  EXPECT_GT(spinning->transform().eulerAngles().y, 3) << "still turning back";
  s.sim.runSeconds(0.1f);
  const float rest = spinning->transform().eulerAngles().y;
  // An angle just below zero reads as nearly 360, so 359.995 is taken as -0.005 before it is
  // compared with 0.
  EXPECT_NEAR(rest > 180 ? rest - 360 : rest, 0, 0.01f) << "back at rest";
  s.sim.up(at + engine::Vec2{-30, 0});
  s.sim.frame();
}

TEST(ZigzagCharacters, AfterAFlickTheRowSnapsSoOneCharacterStandsGrownInTheMiddle) {
  struct Case {
    float dx;
    int step;  // expected change of the middle index: a flick left brings later ones in
  };
  for (Case c : {Case{-220, 1}, Case{220, -1}}) {
    CharacterScreen s([] { engine::store().setInt("TARVIK_CURRENT_CHARACTER", 3); });
    s.flick(c.dx);
    EXPECT_TRUE(s.row().snapping());
    // 0.3 s is 18 frames, the first of them the one the finger lifted in.
    s.sim.runFrames(16);
    EXPECT_TRUE(s.row().snapping()) << "a snap lasts 0.3 s";
    s.sim.runFrames(2);
    EXPECT_FALSE(s.row().snapping()) << "a snap lasts 0.3 s";
    CharacterScroller& row = s.row();
    int index = s.current().characterSequenceNumber;
    EXPECT_NE(index, 3) << "the flick moved the row by at least one";
    // A flick may pass more than one character, so only the direction of the change is compared.
    EXPECT_EQ(index > 3 ? 1 : -1, c.step);
    for (auto& r : row.listCharacter) {
      int i = r->getComponent<CharacterInfo>()->characterSequenceNumber;
      engine::Vec3 p = r->transform().position();
      // Positions follow from the distance to the middle index: with index 4 in the middle,
      // character 6 stands two spaces to the right of characterPosition and character 3 one space
      // to the left.
      EXPECT_NEAR(p.x, row.characterPosition.x + float(i - index) * row.spaceBetweenCharacters,
                  1e-3f);
      bool middle = i == index;
      EXPECT_NEAR(r->transform().localScale().x, row.originalScale.x * (middle ? 1.5f : 1), 1e-3f);
      EXPECT_NEAR(p.z, row.characterPosition.z + (middle ? 2 : 0), 1e-3f);
    }
    EXPECT_TRUE(row.isCurrentCharRotating);
  }
}

TEST(ZigzagCharacters, BuyingWithExactlyThePriceLeavesNothingAndStoresTheFlag) {
  CharacterScreen s([] {
    engine::store().setInt("TARVIK_CURRENT_CHARACTER", 1);
    engine::store().setInt("TARVIK_COINS", 30);
  });
  CharacterInfo& info = s.current();
  ASSERT_EQ(info.characterPrice, 30);
  ASSERT_FALSE(info.IsUnlocked());
  s.sim.frame();
  EXPECT_TRUE(s.shown(s.row().unlockButton));
  EXPECT_FALSE(s.shown(s.row().selectButon));
  EXPECT_TRUE(s.shown(s.row().characterPriceUI));
  EXPECT_EQ(s.row().characterPriceTxt->text(), "30");
  ASSERT_TRUE(s.click("Canvas/UnlockBtn"));
  EXPECT_EQ(s.coinsStored(), 0);
  // The character's name is itself the store key of its owned flag.
  EXPECT_EQ(engine::store().getInt(info.characterName), 1);
  EXPECT_EQ(info.characterName, "CANDY");
  EXPECT_TRUE(s.shown(s.row().selectButon));
  EXPECT_FALSE(s.shown(s.row().unlockButton));
  s.sim.frame();
  EXPECT_EQ(s.row().totalCoinsTxt->text(), "0");
  // A purchase paid in coins must not also ask the host for a video.
  EXPECT_EQ(s.host().count("show_Inter_Video_Ad"), 0);
}

// Each character in screen order with its price; the tag shows only while it is not owned.
TEST(ZigzagCharacters, ThePriceTagShowsEachPriceUntilTheCharacterIsOwned) {
  const struct {
    const char* name;
    int price;  // 0: free
  } kRow[] = {{"CLASSIC", 0},  {"CANDY", 30}, {"GEM", 60},     {"SMILEY", 90}, {"BEACH", 120},
              {"HALVES", 150}, {"DOTS", 200}, {"PLANET", 260}, {"KITTY", 320}};
  CharacterScreen s([] {
    engine::store().setInt("GEM", 1);  // owned from an earlier visit
    engine::store().setInt("TARVIK_COINS", 500);
  });
  // Stops here if the lengths differ, since the loop indexes kRow by the position in the list.
  ASSERT_EQ(s.count(), int(std::size(kRow)));
  auto tagShown = [&] { return s.shown(s.row().characterPriceUI); };
  for (int i = 0; i < s.count(); ++i) {
    if (i > 0) {
      s.sim.key(engine::Key::Right);
      // Each key press moves one place, and 0.4 s lets the 0.3 s snap finish before the next
      // character is read.
      s.sim.runSeconds(0.4f);
    }
    s.sim.frame();
    ASSERT_EQ(s.current().characterSequenceNumber, i);
    EXPECT_EQ(s.current().characterName, kRow[i].name);
    EXPECT_EQ(s.current().isFree, kRow[i].price == 0) << kRow[i].name;
    EXPECT_EQ(s.current().characterPrice, kRow[i].price) << kRow[i].name;
    const bool owned = kRow[i].price == 0 || std::string(kRow[i].name) == "GEM";
    EXPECT_EQ(tagShown(), !owned) << kRow[i].name;
    if (!owned) EXPECT_EQ(s.row().characterPriceTxt->text(), std::to_string(kRow[i].price));
  }
  // Buying Kitty takes its tag away at once, and it stays away after a round trip.
  ASSERT_TRUE(s.click("Canvas/UnlockBtn"));
  s.sim.frame();
  // The loop ended on KITTY, the last character, so the click buys that one: 320 of the 500 coins
  // go and 180 remain.
  EXPECT_EQ(s.coinsStored(), 500 - 320);
  EXPECT_FALSE(tagShown());
  s.sim.key(engine::Key::Left);
  s.sim.runSeconds(0.4f);
  EXPECT_TRUE(tagShown()) << "Planet is not owned";
  s.sim.key(engine::Key::Right);
  s.sim.runSeconds(0.4f);
  EXPECT_FALSE(tagShown());
}

TEST(ZigzagCharacters, TooFewCoinsUnlockByVideoOrShowATheToast) {
  for (int video : {1, 0}) {
    CharacterScreen s([&] {
      engine::store().setInt("TARVIK_CURRENT_CHARACTER", 2);
      // GEM costs 60, so 59 is one coin short.
      engine::store().setInt("TARVIK_COINS", 59);
      shell::GlobalValue::SetVideoAppear(video);
    });
    std::string name = s.current().characterName;
    EXPECT_EQ(s.shown(s.row().VideoIsReward), video == 1);
    ASSERT_TRUE(s.click("Canvas/UnlockBtn"));
    EXPECT_EQ(s.coinsStored(), 59) << "nothing is spent";
    if (video == 1) {
      EXPECT_TRUE(s.shown(s.row().selectButon)) << "selectable at once";
      // The name is kept under this key while the video is pending; the owned flag is written only
      // after the host answers "true".
      EXPECT_EQ(engine::store().getString("characterName1"), name);
      EXPECT_EQ(s.host().count("show_Inter_Video_Ad"), 1);
      EXPECT_EQ(engine::store().getInt(name), 0) << "the flag waits for the host";
      s.host().answer("GetVideoCallback", "true");
      s.sim.runFrames(2);
      EXPECT_EQ(engine::store().getInt(name), 1);
    } else {
      EXPECT_FALSE(s.shown(s.row().selectButon));
      EXPECT_TRUE(s.shown(s.row().unlockButton));
      ASSERT_EQ(s.host().count("showToast"), 1);
      // The text tells the player that there are not enough coins.
      EXPECT_EQ(s.host().callsTo("showToast")[0].textArg(0), "金币不足");
      // Without a video on offer no unlock may be left pending, or a later answer from the host
      // could be taken for it.
      EXPECT_FALSE(engine::store().hasKey("characterName1"));
    }
  }
}

TEST(ZigzagCharacters, SelectingStoresTheChoiceAndReturnsToTheStartMenu) {
  CharacterScreen s([] {
    engine::store().setInt("TARVIK_CURRENT_CHARACTER", 4);
    engine::store().setInt("BEACH", 1);
  });
  // The flag is set on purpose: selecting must lead to the prepared start even when it was left
  // true.
  zigzag::YGameManager::isRestart() = true;  // as after a game over
  ASSERT_EQ(s.current().characterName, "BEACH");
  s.sim.frame();
  ASSERT_TRUE(s.click("Canvas/SelectBtn"));
  EXPECT_EQ(engine::store().getInt("TARVIK_CURRENT_CHARACTER"), 4);
  s.sim.runFrames(2);
  EXPECT_EQ(s.sim.world().activeSceneName(), "VodUdid");
  EXPECT_EQ(s.game().GameState(), GameState::Prepare) << "the start menu, not a run";
  // The ball wears the chosen character.
  const zigzag::Character& beach = zigzag::JCharacterManager::Instance()->characters[4];
  EXPECT_EQ(s.ball().meshFilter->sharedMesh(), beach.mesh);
  EXPECT_EQ(s.ball().meshRenderer->sharedMaterials(), beach.materials);
  // The store is saved at once: a restart keeps it.
  s.sim.reopenStore();
  EXPECT_EQ(engine::store().getInt("TARVIK_CURRENT_CHARACTER"), 4);
}

TEST(ZigzagCharacters, TheBackButtonAndBackKeyReturnWithoutChanging) {
  for (bool key : {false, true}) {
    CharacterScreen s([] { engine::store().setInt("TARVIK_CURRENT_CHARACTER", 2); });
    // Browsing to another character first shows that leaving by either way does not store the one
    // in the middle.
    s.flick(-220);
    s.sim.runSeconds(0.4f);
    if (key)
      s.sim.key(engine::Key::Escape);
    else
      ASSERT_TRUE(s.click("Canvas/BackBtn"));
    s.sim.runFrames(2);
    EXPECT_EQ(s.sim.world().activeSceneName(), "VodUdid");
    EXPECT_EQ(engine::store().getInt("TARVIK_CURRENT_CHARACTER"), 2);
  }
}

TEST(ZigzagCharacters, TheFreeCoinsVideoAddsThirtyAndTheLabelFollows) {
  CharacterScreen s([] {
    engine::store().setInt("TARVIK_COINS", 5);
    shell::GlobalValue::SetVideoAppear(1);
  });
  ASSERT_TRUE(s.click("Canvas/VideoIsReward"));
  // The click records which reward is pending, and the host's answer that follows carries only
  // "true", not the kind of reward.
  EXPECT_EQ(shell::Service::rewardID(), 4);
  s.host().answer("GetVideoCallback", "true");
  s.sim.runFrames(2);
  EXPECT_EQ(s.coinsStored(), 35);
  EXPECT_EQ(s.wallet().Coins(), 35) << "the bridge refreshed the wallet through the scroller";
  EXPECT_EQ(s.row().totalCoinsTxt->text(), "35");
}

TEST(ZigzagCharacters, ASecondRegistryLeavesAndTheFirstKeepsItsList) {
  CharacterScreen s;
  zigzag::JCharacterManager* first = zigzag::JCharacterManager::Instance();
  size_t count = first->characters.size();
  engine::Object* extra = s.sim.world().createObject("JCharacterManager");
  auto* second = extra->addComponent<zigzag::JCharacterManager>();
  // Emptying the second registry's list would show up in the count below if the first one took
  // over its contents.
  second->characters.clear();
  // The extra registry removes itself during this frame, so the count of objects is taken only
  // afterwards.
  s.sim.frame();
  EXPECT_EQ(zigzag::JCharacterManager::Instance(), first);
  EXPECT_EQ(first->characters.size(), count);
  EXPECT_EQ(s.sim.world().findObjectsOfType<zigzag::JCharacterManager>().size(), 1u);
  EXPECT_EQ(first->SelectedIndex(), 0) << "a fresh install starts on the first";
}

TEST(ZigzagCharacters, SteeringKeysStepAlongTheRowAndTheTapKeyPressesTheShownButton) {
  CharacterScreen s([] {
    engine::store().setInt("TARVIK_CURRENT_CHARACTER", 0);
    engine::store().setInt("TARVIK_COINS", 30);
  });
  s.sim.key(engine::Key::Left);  // nothing before the first
  s.sim.runSeconds(0.4f);
  EXPECT_EQ(s.current().characterSequenceNumber, 0);
  // D steps the row just as the right arrow does.
  s.sim.key(engine::Key::D);
  s.sim.runSeconds(0.4f);
  EXPECT_EQ(s.current().characterSequenceNumber, 1);
  EXPECT_NEAR(s.row().currentCharacter->transform().position().x, 0, 1e-3f);
  s.sim.frame();
  EXPECT_TRUE(s.shown(s.row().unlockButton));
  // The key acts on whichever button is showing: Unlock while CANDY is not owned, then Select. The
  // 30 coins are exactly its price, so this press spends them all and the Return below selects it.
  s.sim.key(engine::Key::Space);  // buys it
  EXPECT_EQ(engine::store().getInt("CANDY"), 1);
  EXPECT_EQ(s.coinsStored(), 0);
  s.sim.key(engine::Key::Return);  // selects it
  s.sim.runFrames(2);
  EXPECT_EQ(engine::store().getInt("TARVIK_CURRENT_CHARACTER"), 1);
  EXPECT_EQ(s.sim.world().activeSceneName(), "VodUdid");
}
