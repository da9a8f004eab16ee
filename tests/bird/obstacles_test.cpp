// Obstacles, candies and scenery in "SoundBird": the spawners' turns, the cleaning zones, the
// gates and their locks, the moving part's turning heights, the floor strip, the backdrop
// panels, the clouds and the intro music.
#include <cmath>
#include <set>

#include "bird_fixture.h"
#include "engine/anim/animator.h"
#include "engine/render/camera.h"

using bird::SGameState;
using birdtest::BirdGame;

namespace {

// Returns the spawner's own count of placed groups, or -1 when the object or its SpawnerBase is
// absent. A lost spawner therefore can't pass for one that has placed nothing: the sum of both in
// the intro check would be -1 or -2 instead of 0.
int spawned(BirdGame& g, const char* spawner) {
  engine::Object* o = g.sim.find(std::string("Main Camera/") + spawner);
  if (!o) return -1;
  auto* s = o->getComponent<bird::SpawnerBase>();
  return s ? s->spawned() : -1;
}

// Matches on the exact object name, so it relies on placed groups keeping their template's name.
// The same four names are spelled out again in groupsAlive and in the tests below, so a new kind
// of group has to be added in each place.
bool isGroup(const engine::Object& o) {
  for (const char* name : {"CandyWall", "EnemyGroup", "GateGroup", "TwinGates"})
    if (o.name() == name) return true;
  return false;
}

// Looks at root objects only, since a group is placed without a parent. One already marked for
// destruction may still be among the roots, so it is left out and counts as gone.
int groupsAlive(BirdGame& g) {
  int n = 0;
  for (const char* name : {"CandyWall", "EnemyGroup", "GateGroup", "TwinGates"})
    for (engine::Object* o : g.sim.world().roots())
      if (o->name() == name && !o->markedForDestroy()) ++n;
  return n;
}

}  // namespace

TEST(BirdSpawners, NothingIsPlacedInTheIntroThenTheTwoSpawnersTakeTurnsUntilDeath) {
  BirdGame g;
  g.chooseTouch();
  g.hover();
  g.pressStart();
  // The first spawner holds the turn before the three seconds start, so the zero below comes from
  // the intro and not from a turn that nobody had.
  ASSERT_TRUE(bird::SpawnerScript::IsOne());
  g.sim.runSeconds(3);
  EXPECT_EQ(spawned(g, "Spawner") + spawned(g, "Spawner1"), 0) << "the intro places nothing";
  g.tapScreen();
  ASSERT_EQ(g.state(), SGameState::Playing);

  // Record which spawner placed each group, and when.
  std::vector<std::pair<int, float>> order;
  int a = 0, b = 0;
  // 60 * 14 frames are 14 seconds of flight at 60 frames a second, time for the four or more
  // groups asserted below.
  for (int i = 0; i < 60 * 14; ++i) {
    // A simple pilot keeps the bird in the air: the finger is down only while the bird is below
    // height 0 and falling, and is lifted otherwise, so that the next fall is met by a fresh
    // press.
    if (g.bird().transform().position().y < 0 && g.body().velocity().y < 0)
      g.sim.down(g.sim.point(0.5f, 0.45f));
    else
      g.sim.up(g.sim.point(0.5f, 0.45f));
    g.sim.frame();
    const int na = spawned(g, "Spawner"), nb = spawned(g, "Spawner1");
    // A count that rose since the last frame means that spawner has just placed a group. The time
    // is read after the frame, so it is exact to one frame.
    if (na > a) order.push_back({0, g.sim.world().time().time()});
    if (nb > b) order.push_back({1, g.sim.world().time().time()});
    a = na;
    b = nb;
  }
  ASSERT_EQ(g.state(), SGameState::Playing);
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order.front().first, 0) << "the first group comes from the first spawner";
  // Checks neighbours in pairs: the spawner index must change each time, and the gap must be at
  // least the two-second hand-over, less a millisecond for rounding in the summed frame times.
  for (size_t i = 1; i < order.size(); ++i) {
    EXPECT_NE(order[i].first, order[i - 1].first) << "turns alternate, group " << i;
    EXPECT_GE(order[i].second - order[i - 1].second, 2.0f - 1e-3f) << "group " << i;
  }
  // Each group stands at its spawner's height plus the spawner's own range of offsets.
  for (engine::Object* o : g.sim.world().roots())
    for (const char* name : {"CandyWall", "EnemyGroup", "GateGroup", "TwinGates"})
      if (o->name() == name) {
        // Adding 0.2 takes off a spawner height of -0.2 and leaves the offset: a group at y 0.8
        // gives 1.0, the top of the range. The bounds are the wider range of "Spawner"; the
        // offsets of "Spawner1", -0.5 to 0, lie inside them.
        const float y = o->transform().position().y + 0.2f;
        EXPECT_GE(y, -0.5f - 1e-4f);
        EXPECT_LE(y, 1.0f + 1e-4f);
      }

  // After death nothing new comes, though hand-overs were due.
  g.sim.up(g.sim.point(0.5f, 0.45f));
  g.dieOnTheFloor();
  const int total = spawned(g, "Spawner") + spawned(g, "Spawner1");
  // Six seconds outlast the two-second hand-over plus the longest spawn delay of two seconds, so a
  // turn still on its way at death would have shown itself by now.
  g.sim.runSeconds(6);
  EXPECT_EQ(spawned(g, "Spawner") + spawned(g, "Spawner1"), total);
  // Both turn flags must be down after death; one left up would let its spawner place a group at
  // its next step.
  EXPECT_FALSE(bird::SpawnerScript::IsOne());
  EXPECT_FALSE(bird::SpawnerScript1::IsTwo());
}

TEST(BirdSpawners, EachSpawnersDelaysAndOffsetsSpanItsRanges) {
  // Holding one spawner's turn flag makes it place a group at every spawn step: the steps come
  // after random delays from its range, the groups at random heights from its range.
  struct Case {
    const char* spawner;
    float delayMin, delayMax, offsetMin, offsetMax;
  };
  const float frame = 1.0f / 60;
  // "Spawner1" has equal delay limits, so its steps must come at a steady two seconds, while
  // "Spawner" varies between half a second and two.
  for (Case c : {Case{"Spawner", 0.5f, 2, -0.5f, 1}, Case{"Spawner1", 2, 2, -0.5f, 0}}) {
    BirdGame g;
    g.chooseTouch();
    g.hover();
    g.takeOff();
    // With its height frozen the bird can't sink to the floor during the 90 seconds measured
    // below.
    g.body().setConstraints(engine::RigidbodyConstraints2D::FreezePositionY |
                            engine::RigidbodyConstraints2D::FreezeRotation);
    const bool first = std::string(c.spawner) == "Spawner";
    const float spawnerY =
        g.sim.find(std::string("Main Camera/") + c.spawner)->transform().position().y;
    std::vector<float> times, offsets;
    // The count and the set of known objects both start from what exists now, so a group placed
    // during take-off enters neither list and the two stay equal in length.
    int count = spawned(g, c.spawner);
    std::set<const engine::Object*> seen;
    for (engine::Object* o : g.sim.world().roots()) seen.insert(o);
    for (int i = 0; i < 60 * 90; ++i) {
      // Placing a group ends the spawner's own turn and later hands it to the other, so both flags
      // are written again before every frame. Setting them once would give a single group and then
      // the usual alternation.
      bird::SpawnerScript::IsOne() = first;
      bird::SpawnerScript1::IsTwo() = !first;
      g.sim.frame();
      const int now = spawned(g, c.spawner);
      if (now == count) continue;
      count = now;
      times.push_back(g.sim.world().time().time());
      for (engine::Object* o : g.sim.world().roots())
        if (seen.insert(o).second && isGroup(*o))
          offsets.push_back(o->transform().position().y - spawnerY);
    }
    ASSERT_EQ(g.state(), SGameState::Playing) << c.spawner;
    // Even at the longest delay, two seconds and a frame, 90 seconds hold 44 steps, so 40 is
    // reached whatever delays are drawn.
    ASSERT_GE(times.size(), 40u) << c.spawner;
    // Times and offsets are gathered by separate means, the counter and the new roots. Equal
    // lengths show that each step placed one group.
    ASSERT_EQ(offsets.size(), times.size()) << c.spawner << ": one group a step";
    // The start values lie outside the possible delays, so the first gap replaces both.
    float shortest = 1e9f, longest = 0;
    for (size_t i = 1; i < times.size(); ++i) {
      shortest = std::min(shortest, times[i] - times[i - 1]);
      longest = std::max(longest, times[i] - times[i - 1]);
    }
    EXPECT_GE(shortest, c.delayMin - 1e-3f) << c.spawner;
    EXPECT_LT(shortest, c.delayMin + 0.1f) << c.spawner << ": the shortest delays come";
    // A delay runs out between two frames and is noticed at the next, so a gap may exceed the
    // range by one frame: 2 seconds can be measured as 2.017.
    EXPECT_LE(longest, c.delayMax + frame + 1e-3f) << c.spawner;
    EXPECT_GT(longest, c.delayMax - 0.1f) << c.spawner << ": the longest delays come";
    // The extremes must lie within the range and also within 0.1 of its ends, so a spawner that
    // drew from a narrower range would fail as well.
    const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
    EXPECT_GE(*low, c.offsetMin - 1e-4f) << c.spawner;
    EXPECT_LT(*low, c.offsetMin + 0.1f) << c.spawner;
    EXPECT_LE(*high, c.offsetMax + 1e-4f) << c.spawner;
    EXPECT_GT(*high, c.offsetMax - 0.1f) << c.spawner;
  }
}

TEST(BirdSpawners, TheTurnPassesTwoSecondsAfterAGroupIsPlaced) {
  BirdGame g;
  g.chooseTouch();
  g.hover();
  g.takeOff();
  g.body().setConstraints(engine::RigidbodyConstraints2D::FreezePositionY |
                          engine::RigidbodyConstraints2D::FreezeRotation);
  // The longest delay of this spawner is two seconds, so a limit of three is enough for its first
  // group.
  ASSERT_TRUE(g.sim.runUntil([&] { return spawned(g, "Spawner") == 1; }, 3));
  const float placed = g.sim.world().time().time();
  EXPECT_FALSE(bird::SpawnerScript::IsOne()) << "its own turn ends";
  ASSERT_TRUE(g.sim.runUntil([] { return bird::SpawnerScript1::IsTwo(); }, 4));
  // The tolerance is one and a half frames, 0.025 seconds, because both moments are only seen at
  // the end of a frame.
  EXPECT_NEAR(g.sim.world().time().time() - placed, 2, 1.5f / 60);
  ASSERT_TRUE(g.sim.runUntil([&] { return spawned(g, "Spawner1") == 1; }, 3));
  const float second = g.sim.world().time().time();
  // The way back is timed as well: the second spawner must return the turn after the same two
  // seconds.
  ASSERT_TRUE(g.sim.runUntil([] { return bird::SpawnerScript::IsOne(); }, 4));
  EXPECT_NEAR(g.sim.world().time().time() - second, 2, 1.5f / 60);
}

TEST(BirdCandies, ACandySpins100DegreesASecond) {
  BirdGame g;
  g.sim.frame();
  // The object carries nothing but the rotating component, so no other script or body can add to
  // its angle.
  engine::Object* o = g.sim.world().createObject("TestCandy");
  auto* spin = o->addComponent<bird::CandyRotate>();
  EXPECT_FLOAT_EQ(spin->Speed, 100);
  g.sim.runFrames(30);  // half a second
  // Half a second at 100 degrees a second is 50 degrees, which also shows that the turn follows
  // time and not the number of frames.
  EXPECT_NEAR(o->transform().eulerAngles().z, 50, 0.01f);
}

TEST(BirdZones, EachZoneClearsWhatItIsFor) {
  // The kind of object brought to a zone; it decides the tag given below, and the tag is what
  // tells the kinds apart.
  enum What { Group, Candy, Effect };
  struct Case {
    const char* zone;
    What what;
    bool cleared;
  };
  // Each zone meets each kind once. "CandyDestroyer" takes all three, "CandyDestroyer1" spares the
  // deadly parts of groups, and "CandyScoreDes" takes candies alone. The rows with false matter as
  // much: a zone that cleared too much would remove obstacles or effects early.
  const Case cases[] = {
      {"CandyDestroyer", Group, true},  {"CandyDestroyer", Candy, true},
      {"CandyDestroyer", Effect, true}, {"CandyDestroyer1", Group, false},
      {"CandyDestroyer1", Candy, true}, {"CandyDestroyer1", Effect, true},
      {"CandyScoreDes", Group, false},  {"CandyScoreDes", Candy, true},
      {"CandyScoreDes", Effect, false},
  };
  for (const Case& c : cases) {
    BirdGame g;
    g.sim.frame();
    engine::Object* zone = g.sim.find(std::string("Main Camera/") + c.zone);
    ASSERT_NE(zone, nullptr) << c.zone;
    // Beside the zone, out of reach; then moved into it.
    const engine::Vec3 at = zone->transform().position();
    // The parent is an empty object and only the child has a tag and a collider, so whatever
    // happens to the parent follows from the child being touched.
    engine::Object* group = g.sim.world().createObject("TestGroup");
    group->transform().setPosition({at.x, 30, 0});
    engine::Object* thing = g.sim.world().createObject("Thing", &group->transform());
    thing->setTag(c.what == Group   ? "CandyDie"
                  : c.what == Candy ? "CandyScore"
                                    : "CandyScoreEffect");
    auto* hit = thing->addComponent<engine::CircleCollider2D>();
    hit->setRadius(0.05f);
    hit->setIsTrigger(true);
    g.sim.runFrames(3);
    // The child must survive three frames at height 30; otherwise a removal from some other cause
    // would be credited to the zone.
    ASSERT_TRUE(thing->activeInHierarchy());
    // A Ref reads as null once its object is destroyed, while the plain pointers would dangle, so
    // only the Refs are tested after the move.
    engine::Ref<engine::Object> groupRef = group, thingRef = thing;
    // The zone hangs under the camera and may have moved with it, so its x is read again and not
    // taken from the position saved earlier.
    group->transform().setPosition({zone->transform().position().x, 0, 0});
    g.sim.runFrames(3);
    EXPECT_EQ(!thingRef, c.cleared) << c.zone << " " << c.what;
    // Touching a deadly part removes the whole group it belongs to. A candy or an effect goes
    // alone and its parent stays, even where the zone clears it.
    EXPECT_EQ(!groupRef, c.cleared && c.what == Group) << c.zone << " " << c.what;
  }
}

TEST(BirdZones, GroupsThatScrollPastAreRemovedSoALongFlightKeepsFewObjects) {
  BirdGame g;
  g.chooseTouch();
  g.takeOff();
  // Groups placed now, well behind the bird, go at the next step.
  const engine::Vec3 p = g.bird().transform().position();
  for (const char* name : {"CandyWall", "EnemyGroup", "GateGroup", "TwinGates"})
    engine::instantiate(playbox::bird_scenes::groupTemplate(name), {p.x - 4.1f, 0, 0},
                        engine::Quat::identity());
  g.sim.frame();
  // All four are still there after one frame, so the zero that follows is a removal and not a
  // failed placement.
  EXPECT_EQ(groupsAlive(g), 4);
  g.sim.runFrames(3);
  EXPECT_EQ(groupsAlive(g), 0);
  // The candies hang under the groups and must go with them; one left without a parent would pile
  // up over a long flight.
  EXPECT_TRUE(g.sim.world().findObjectsWithTag("CandyScore").empty());
}

TEST(BirdGroups, EveryTemplateHasItsPartsAndCandies) {
  BirdGame g;
  g.sim.frame();
  struct Case {
    const char* name;
    int candies;
    bool enemy, locker, locker1;
  };
  for (Case c :
       {Case{"CandyWall", 3, false, false, false}, Case{"EnemyGroup", 2, true, false, false},
        Case{"GateGroup", 1, false, true, false}, Case{"TwinGates", 2, false, false, true}}) {
    // Placed at x 40, far from the bird and the camera's zones, so nothing touches the group while
    // its parts are counted.
    engine::Object* group = engine::instantiate(playbox::bird_scenes::groupTemplate(c.name),
                                                {40, 0, 0}, engine::Quat::identity());
    ASSERT_NE(group, nullptr);
    int candies = 0, deadly = 0;
    // Counts colliders and not objects, so a part with two colliders would count twice.
    for (auto* t : group->getComponentsInChildren<engine::Collider2D>()) {
      if (t->object().compareTag("CandyScore")) ++candies;
      if (t->object().compareTag("CandyDie")) {
        ++deadly;
        // The deadly parts must be triggers, so the bird is told of the touch without being pushed
        // by it.
        EXPECT_TRUE(t->isTrigger()) << c.name;
      }
    }
    EXPECT_EQ(candies, c.candies) << c.name;
    EXPECT_GE(deadly, 2) << c.name;
    // The enemy may sit on a child, but the lockers are looked for on the group's root alone.
    EXPECT_EQ(group->getComponentInChildren<bird::Enemy>() != nullptr, c.enemy) << c.name;
    EXPECT_EQ(group->getComponent<bird::Locker>() != nullptr, c.locker) << c.name;
    EXPECT_EQ(group->getComponent<bird::Locker1>() != nullptr, c.locker1) << c.name;
    if (c.locker || c.locker1) {
      // Both locker types are reached through their common base, which holds the poses and the
      // placed lock, so one check serves both kinds of gate.
      auto* locker = group->getComponent<bird::LockerBase>();
      // No frame has run since the group was made, so the lock has to be placed during
      // instantiation and not at a later update.
      ASSERT_TRUE(locker->placed) << "the lock is placed at one of the poses";
      // The pose is not known beforehand, so a match with any of them within 1e-4 is accepted.
      bool atPose = false;
      for (const auto& pose : locker->Poses)
        atPose |= engine::Vec3::distance(pose->transform().position(),
                                         locker->placed->transform().position()) < 1e-4f;
      EXPECT_TRUE(atPose) << c.name;
    }
    // Removed at once and not at the end of a frame, as no frame runs between the templates.
    engine::world().destroyImmediate(group);
  }
}

TEST(BirdGates, TouchingTheLockOpensItsOwnGate) {
  for (const char* name : {"GateGroup", "TwinGates"}) {
    BirdGame g;
    g.chooseTouch();
    g.hover();
    g.takeOff();
    // Two groups of the same kind alive at once: the lock of the second opens the second.
    engine::Object* first = engine::instantiate(playbox::bird_scenes::groupTemplate(name),
                                                {20, 0, 0}, engine::Quat::identity());
    engine::Object* second = engine::instantiate(playbox::bird_scenes::groupTemplate(name),
                                                 {30, 0, 0}, engine::Quat::identity());
    // Takes the animator found under the group as its gate, so each group has to be searched by
    // itself; a search of the whole scene could return the other group's gate.
    auto gateOf = [](engine::Object* group) {
      return group->getComponentInChildren<engine::Animator>();
    };
    const bool twin = std::string(name) == "TwinGates";
    const char* flag = twin ? "IsMoving2" : "IsMoving";
    auto* locker = second->getComponent<bird::LockerBase>();
    // Held as a Ref because touching the lock destroys things; the visible part below is held the
    // same way so that its removal can be seen.
    engine::Ref<engine::Object> lock = locker->placed;
    ASSERT_TRUE(lock);
    engine::Ref<engine::Object> visible =
        lock->transform().find("Lo") ? &lock->transform().find("Lo")->object() : nullptr;
    ASSERT_TRUE(visible);
    // The doors are the objects with colliders under the gate's animator: one for "GateGroup", two
    // for "TwinGates".
    std::vector<engine::Object*> doors;
    for (engine::Collider2D* c :
         gateOf(second)->object().getComponentsInChildren<engine::Collider2D>())
      doors.push_back(&c->object());
    ASSERT_EQ(doors.size(), twin ? 2u : 1u);
    std::vector<float> closedAt;
    for (engine::Object* d : doors) closedAt.push_back(d->transform().position().y);

    // The bird is set right on the lock and stopped, so the touch doesn't depend on steering or on
    // how fast it was falling.
    g.bird().transform().setPosition(lock->transform().position());
    g.body().setVelocity({0, 0});
    g.sim.runFrames(2);
    EXPECT_TRUE(gateOf(second)->getBool(flag)) << name;
    // Both groups use the same flag name on separate animators, so a lock that opened any gate it
    // found, or all of them, would fail here.
    EXPECT_FALSE(gateOf(first)->getBool(flag)) << name << ": the other gate stays shut";
    EXPECT_FALSE(visible) << "the lock's visible part goes";
    EXPECT_NE(g.sim.find("GateEffect"), nullptr);
    // Half a second is given for the doors to slide. The distance is taken without its sign, so a
    // door may open upwards or downwards.
    g.sim.runSeconds(0.5f);
    for (size_t i = 0; i < doors.size(); ++i)
      EXPECT_GT(std::fabs(doors[i]->transform().position().y - closedAt[i]), 2.0f)
          << name << " door " << i << " slid out of its gap";
  }
}

TEST(BirdEnemy, TurnsAfterReachingEachHeight) {
  BirdGame g;
  g.sim.frame();
  // A bare object starting at height 0, so the recorded heights are the enemy's steps alone.
  engine::Object* o = g.sim.world().createObject("TestEnemy");
  auto* e = o->addComponent<bird::Enemy>();
  ASSERT_FLOAT_EQ(e->Speed, 0.05f);
  std::vector<float> ys;
  // 400 frames cover both turns: 111 steps of 0.05 reach 5.55, about 188 more come down to -3.85,
  // and some 100 are left to see it climb again.
  for (int i = 0; i < 400; ++i) {
    g.sim.frame();
    ys.push_back(o->transform().localPosition().y);
  }
  // Up in steps of 0.05 until the first height at or above 5.53, then down.
  size_t top = 0;
  while (top + 1 < ys.size() && ys[top + 1] > ys[top]) ++top;
  // The two checks enclose the turning point: 5.55 passes, since it is at least 5.53 and the step
  // before it, 5.50, is not. A turn that came one step late, at 5.60, would fail the second.
  EXPECT_GE(ys[top], 5.53f);
  EXPECT_LT(ys[top] - 0.05f, 5.53f) << "it turned at the first step past the height";
  // Were the step scaled by the frame time, it would be about 0.0008 instead of 0.05.
  EXPECT_NEAR(ys[1] - ys[0], 0.05f, 1e-4f) << "a step per frame, not per second";
  size_t bottom = top;
  while (bottom + 1 < ys.size() && ys[bottom + 1] < ys[bottom]) ++bottom;
  EXPECT_LE(ys[bottom], -3.85f);
  EXPECT_GT(ys[bottom] + 0.05f, -3.85f);
  // Guards the next line, which reads one entry past the lowest one.
  ASSERT_LT(bottom + 1, ys.size());
  EXPECT_GT(ys[bottom + 1], ys[bottom]) << "and up again";
}

TEST(BirdScenery, TheFloorStripWrapsAndSlides) {
  struct Case {
    float x, expected;
  };
  const float dt = 1.0f / 60;
  // The strip slides left one unit a second, 1/60 a frame. From -3.95 it first jumps to 0 and then
  // slides, ending at -1/60; exactly -3.9 doesn't wrap yet and goes on to about -3.917.
  for (Case c : {Case{-3.95f, -dt}, Case{-3.9f, -3.9f - dt}, Case{-1, -1 - dt}, Case{0, -dt}}) {
    BirdGame g;
    g.sim.frame();
    engine::Object* strip = g.sim.find("Main Camera/FloorStrip");
    ASSERT_NE(strip, nullptr);
    // The height and depth are read before the move and put back with the new x, so only x is
    // under test.
    const engine::Vec3 l = strip->transform().localPosition();
    strip->transform().setLocalPosition({c.x, l.y, l.z});
    g.sim.frame();
    EXPECT_NEAR(strip->transform().localPosition().x, c.expected, 1e-4f) << c.x;
    EXPECT_FLOAT_EQ(strip->transform().localPosition().y, l.y);
  }
}

TEST(BirdScenery, BackdropPanelsLeapfrogAndCloudLayersFollowTheCamera) {
  BirdGame g;
  g.chooseTouch();
  g.takeOff();
  engine::Object* one = g.sim.find("Backdrops/BackGround1");
  engine::Object* two = g.sim.find("Backdrops/BackGround2");
  ASSERT_TRUE(one && two);
  auto* move = g.sim.find("Backdrops")->getComponent<bird::BackGroundMove>();
  // Fly the bird far to the right by moving it, as many minutes of flight would.
  for (float x = 1; x < 40; x += 0.05f) {
    // Steps of 0.05 a frame let the camera keep up. One jump to x 40 would skip the single leaps
    // of the panels that this test is to catch.
    g.bird().transform().setPosition({x, 0.5f, 0});
    g.body().setVelocity({0, 0});
    g.sim.frame();
    const float camera = engine::Camera::main()->transform().position().x;
    // Both panels together cover the view (each 6.4 wide).
    const float l = std::min(one->transform().position().x, two->transform().position().x);
    const float r = std::max(one->transform().position().x, two->transform().position().x);
    // Panels 6.4 wide with centres 6.4 apart touch edge to edge; more would leave a gap and less
    // an overlap.
    EXPECT_NEAR(r - l, 6.4f, 1e-3f) << x;
    // The view is 2 x 2.81 units wide.
    ASSERT_LE(l - 3.2f, camera - 2.82f) << x;
    ASSERT_GE(r + 3.2f, camera + 2.82f) << x;
    EXPECT_FLOAT_EQ(one->transform().localPosition().z, -3.74f);
    // The margin of 0.06 is one step of 0.05 plus a little for rounding.
    ASSERT_GT(move->CurrentNumber, camera - 0.06f) << "at most a frame behind";
    // Some cloud layer covers each side of the view.
    auto* clouds = g.sim.find("Clouds")->getComponent<bird::ScrollinGlouds>();
    // The outermost edges are gathered from layers reckoned as 12 wide, 6 to each side of their
    // centre.
    float lo = 1e9f, hi = -1e9f;
    for (const auto& layer : clouds->layers) {
      lo = std::min(lo, layer->transform().position().x - 6);
      hi = std::max(hi, layer->transform().position().x + 6);
    }
    ASSERT_LE(lo, camera - 2.82f) << x;
    ASSERT_GE(hi, camera + 2.82f) << x;
  }
}

TEST(BirdScenery, CloudLayersMoveWhenTheCameraComesWithinTenUnitsOfAnEnd) {
  // Layers at -30, 0 and 30, 30 wide: the right end is reached at camera x 20, the left at -20.
  struct Case {
    float cameraX;
    float leftLayer, rightLayer;  // the first and last layer's x after one frame
  };
  // The view zone reaches 10 units past the camera. At 20.1 it ends at 30.1, beyond the last layer
  // at 30, so the first layer moves to 30 + 30 = 60. At 19.9 it ends at 29.9 and nothing moves.
  // The left side mirrors this: the last layer goes to -60.
  for (Case c :
       {Case{19.9f, -30, 30}, Case{20.1f, 60, 30}, Case{-19.9f, -30, 30}, Case{-20.1f, -30, -60}}) {
    BirdGame g;
    g.sim.frame();
    engine::Object* camera = g.sim.world().createObject("TestCamera");
    engine::Object* clouds = g.sim.world().createObject("TestClouds");
    std::vector<engine::Object*> layers;
    // The layers become children of the cloud object before the scrolling component is added, and
    // the size and camera are set before the first frame, so that frame already works on the full
    // set.
    for (int i = 0; i < 3; ++i) {
      layers.push_back(g.sim.world().createObject("Layer", &clouds->transform()));
      layers.back()->transform().setPosition({30.0f * float(i - 1), 0, 0});
    }
    camera->transform().setPosition({c.cameraX, 0, 0});
    auto* scroll = clouds->addComponent<bird::ScrollinGlouds>();
    EXPECT_FLOAT_EQ(scroll->viewzone, 10);
    scroll->BackGroundSize = 30;
    scroll->cameraObject = camera;
    g.sim.frame();
    EXPECT_FLOAT_EQ(layers[0]->transform().position().x, c.leftLayer) << c.cameraX;
    EXPECT_FLOAT_EQ(layers[2]->transform().position().x, c.rightLayer) << c.cameraX;
  }
}

TEST(BirdScenery, TheEyeMovesATenthOfTheBirdsOffsetAtMostHalfAUnit) {
  struct Case {
    float distance;  // of the bird to the right of the reference
    float moved;
  };
  // A tenth of 2 is 0.2 and of 4.9 is 0.49, both under the limit; a tenth of 10 would be 1, so it
  // is cut to 0.5.
  for (Case c : {Case{2, 0.2f}, Case{4.9f, 0.49f}, Case{10, 0.5f}}) {
    BirdGame g;
    g.hover();
    g.sim.frame();
    // The bird is frozen so that it stays at the distance set up here while the frame runs.
    g.body().setConstraints(engine::RigidbodyConstraints2D::FreezeAll);
    const engine::Vec3 at = g.bird().transform().position();
    engine::Object* reference = g.sim.world().createObject("TestReference");
    reference->transform().setPosition({at.x - c.distance, at.y, 0});
    engine::Object* pupil = g.sim.world().createObject("TestPupil");
    // The pupil starts away from the origin, so the result must be an offset added to its starting
    // place. The reference is level with the bird, so y has to stay at 2.
    pupil->transform().setPosition({1, 2, 0});
    auto* eye = pupil->addComponent<bird::Eye>();
    eye->reference = reference;
    g.sim.frame();
    EXPECT_NEAR(pupil->transform().position().x, 1 + c.moved, 1e-4f) << c.distance;
    EXPECT_NEAR(pupil->transform().position().y, 2, 1e-4f) << c.distance;
  }
}

TEST(BirdScenery, TheMusicPlaysInTheIntroOnly) {
  BirdGame g;
  g.sim.frame();
  auto* music = g.sim.get<engine::AudioSource>("Music");
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->isPlaying());
  g.takeOff();
  g.sim.frame();
  EXPECT_FALSE(music->isPlaying());
  g.dieOnTheFloor();
  g.sim.runSeconds(0.3f);
  ASSERT_TRUE(g.click("RestartBtn"));
  g.sim.runSeconds(0.7f);
  // The source is looked up again after the restart, since the old pointer may belong to objects
  // that the restart has replaced.
  music = g.sim.get<engine::AudioSource>("Music");
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->isPlaying()) << "the restarted intro plays it again";
}

TEST(BirdScenery, TheEyeLooksTowardsTheBirdWithinItsLimit) {
  BirdGame g;
  g.sim.frame();
  engine::Object* pupil = g.sim.find("Flappy/Pupil");
  ASSERT_NE(pupil, nullptr);
  auto* eye = pupil->getComponent<bird::Eye>();
  // The pupil's local place at rest, from which its offset is measured.
  const engine::Vec3 rest{0.17f, 0.095f, 0};
  // Heights below, near and above the middle make the pupil look down, roughly ahead and up.
  for (float y : {-3.0f, 0.6f, 4.0f}) {
    g.bird().transform().setPosition({g.bird().transform().position().x, y, 0});
    g.sim.frame();
    const engine::Vec3 off = pupil->transform().localPosition() - rest;
    EXPECT_LE(off.length(), eye->limit + 1e-4f) << y;
    const engine::Vec3 want =
        g.bird().transform().position() - eye->reference->transform().position();
    // A positive dot product means that the offset points within 90 degrees of the way to the
    // bird. Only the direction is tested here; the length is bounded above.
    EXPECT_GT(off.x * want.x + off.y * want.y, 0) << "towards the bird, y " << y;
  }
}
