// 2D contacts: which pairs report, once per touch, with the right tag, points and normal;
// the transform rule (turning parents, mirrored scale); layers; changes made from callbacks.
#include <cmath>

#include "engine/core/log.h"
#include "tests/engine/physics2d/physics2d_fixture.h"

namespace physics2d_test {
namespace {

// Moves its object by its transform every frame, as the games move bullets and heads.
class Slide : public Component {
 public:
  Vec2 speed;
  void update() override {
    transform().setPosition(transform().position() + Vec3(speed) * time().deltaTime());
  }
};

enum class Mover {
  FallingDynamic,
  VelocityDynamic,
  TransformDynamic,
  TransformKinematic,
  VelocityKinematic,
  TransformStatic
};
enum class Target { StaticCollider, KinematicBody };

struct PairCase {
  const char* name;
  Mover mover;
  Target target;
  bool trigger;
  bool reports;
};

class PairKinds : public ::testing::TestWithParam<PairCase> {
 protected:
  Sim sim;
};

// The mover crosses (or runs into) the target, then is taken far away.
TEST_P(PairKinds, EnterOnceAndExitOnceWithTheOthersTag) {
  const PairCase& c = GetParam();
  Object* target = staticBox("Target", {0, 0}, {1, 1}, c.trigger);
  if (c.target == Target::KinematicBody)
    target->addComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
  auto* targetLog = target->addComponent<ContactLog>();

  Object* mover = makeObject("Mover", "Mover", {-3, 0});
  mover->addComponent<CircleCollider2D>()->setRadius(0.25f);
  Rigidbody2D* rb = nullptr;
  if (c.mover != Mover::TransformStatic) {
    rb = mover->addComponent<Rigidbody2D>();
    rb->setGravityScale(0);
  }
  switch (c.mover) {
    case Mover::FallingDynamic:
      mover->transform().setPosition({0, 3, 0});
      rb->setGravityScale(1);
      break;
    case Mover::VelocityDynamic:
      rb->setVelocity({3, 0});
      break;
    case Mover::VelocityKinematic:
      rb->setBodyType(RigidbodyType2D::Kinematic);
      rb->setVelocity({3, 0});
      break;
    case Mover::TransformKinematic:
      rb->setBodyType(RigidbodyType2D::Kinematic);
      [[fallthrough]];
    case Mover::TransformDynamic:
    case Mover::TransformStatic:
      mover->addComponent<Slide>()->speed = {3, 0};
      break;
  }
  auto* moverLog = mover->addComponent<ContactLog>();

  sim.runSeconds(2.0f);
  if (auto* slide = mover->getComponent<Slide>()) slide->setEnabled(false);
  if (rb) rb->setVelocity({0, 0});
  mover->transform().setPosition({20, 20, 0});
  sim.runSeconds(0.2f);

  if (!c.reports) {
    EXPECT_TRUE(moverLog->events.empty());
    EXPECT_TRUE(targetLog->events.empty());
    return;
  }
  // The mover came from above or from the left.
  Vec3 towardsMover = c.mover == Mover::FallingDynamic ? Vec3{0, 1, 0} : Vec3{-1, 0, 0};
  expectOneTouch(*moverLog, *targetLog, c.trigger, target, target->getComponent<BoxCollider2D>(),
                 towardsMover);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PairKinds,
    ::testing::Values(PairCase{"FallingDynamicOnStatic", Mover::FallingDynamic,
                               Target::StaticCollider, false, true},
                      PairCase{"DynamicIntoStaticTrigger", Mover::VelocityDynamic,
                               Target::StaticCollider, true, true},
                      PairCase{"TransformMovedDynamicOnStatic", Mover::TransformDynamic,
                               Target::StaticCollider, false, true},
                      PairCase{"TransformMovedKinematicOnStatic", Mover::TransformKinematic,
                               Target::StaticCollider, false, true},
                      PairCase{"TransformMovedKinematicThroughStaticTrigger",
                               Mover::TransformKinematic, Target::StaticCollider, true, true},
                      PairCase{"KinematicOnKinematic", Mover::VelocityKinematic,
                               Target::KinematicBody, false, true},
                      PairCase{"TransformMovedKinematicThroughKinematicTrigger",
                               Mover::TransformKinematic, Target::KinematicBody, true, true},
                      PairCase{"StaticAgainstStaticNeverReports", Mover::TransformStatic,
                               Target::StaticCollider, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Contacts2D, RestingBallStaysWithoutNewEntersAndReportsImpact) {
  Sim sim;
  Object* floor = staticBox("Floor", {0, -0.5f}, {10, 1});
  Object* b = ball("Player", {0, 2});
  auto* log = b->addComponent<ContactLog>();
  auto* floorLog = floor->addComponent<ContactLog>();
  sim.runSeconds(3.0f);

  EXPECT_EQ(log->events, std::vector<std::string>{"collisionEnter:Floor"});
  EXPECT_EQ(floorLog->events, std::vector<std::string>{"collisionEnter:Player"});
  EXPECT_GT(log->stays, 50);
  EXPECT_NEAR(b->transform().position().y, 0.25f, 0.02f);
  const Collision& hit = log->enters[0];
  // It fell about 1.75 m: it met the floor at about 5.9 m/s, the floor coming up towards it.
  EXPECT_NEAR(hit.relativeVelocity.y, 5.9f, 0.6f);
  EXPECT_NEAR(floorLog->enters[0].relativeVelocity.y, -5.9f, 0.6f);
  for (Vec3 p : hit.points) EXPECT_NEAR(p.y, 0.0f, 0.05f);
}

TEST(Contacts2D, KinematicChildOfTurningWheelIsHitWhereItIsDrawn) {
  Sim sim;
  Object* wheel = makeObject("Wheel", "Wood", {0, 0});
  Object* knife = makeObject("StuckKnife", "Knife", {0, -1}, &wheel->transform());
  knife->addComponent<Rigidbody2D>()->setIsKinematic(true);
  knife->addComponent<BoxCollider2D>()->setSize({0.2f, 0.6f});
  sim.runSeconds(0.1f);
  // A quarter turn anticlockwise carries the knife from below the centre to its right.
  wheel->transform().setEulerAngles({0, 0, 90});

  Object* onTurnedPlace = ball("Thrown", {1, 2});
  Object* onOldPlace = ball("Thrown", {0, -0.2f});
  auto* hitLog = onTurnedPlace->addComponent<ContactLog>();
  auto* missLog = onOldPlace->addComponent<ContactLog>();
  sim.runSeconds(1.5f);

  EXPECT_EQ(hitLog->events, std::vector<std::string>{"collisionEnter:Knife"});
  EXPECT_TRUE(missLog->events.empty());
  // The turned knife lies flat: the ball rests on its upper long side (0.1 above the centre).
  EXPECT_NEAR(onTurnedPlace->transform().position().y, 0.1f + 0.25f, 0.03f);
  EXPECT_LT(onOldPlace->transform().position().y, -3.0f);
}

TEST(Contacts2D, MirroredScaleMirrorsTheShape) {
  Sim sim;
  // The box sits one unit right of its object, in local space; x scale -2 puts it at x = -2.
  Object* ledge = makeObject("Ledge", "Ledge", {0, 0});
  auto* box = ledge->addComponent<BoxCollider2D>();
  box->setOffset({1, 0});
  box->setSize({1, 0.2f});
  ledge->transform().setLocalScale({-2, 1, 1});

  Object* left = ball("Left", {-2, 1});
  Object* right = ball("Right", {2, 1});
  sim.runSeconds(1.5f);
  EXPECT_NEAR(left->transform().position().y, 0.1f + 0.25f, 0.03f);
  EXPECT_LT(right->transform().position().y, -3.0f);
}

TEST(Contacts2D, ConcavePolygonHoldsABallInItsNotch) {
  Sim sim;
  Object* cup = makeObject("Cup", "Cup", {0, 0});
  // A U: floor at y = 0, walls up to y = 2, a notch 1 wide in the middle.
  cup->addComponent<PolygonCollider2D>()->setPoints({{-1.5f, -1},
                                                     {1.5f, -1},
                                                     {1.5f, 2},
                                                     {0.5f, 2},
                                                     {0.5f, 0},
                                                     {-0.5f, 0},
                                                     {-0.5f, 2},
                                                     {-1.5f, 2}});
  Object* b = ball("Ball", {0, 3});
  sim.runSeconds(2.0f);
  EXPECT_NEAR(b->transform().position().y, 0.25f, 0.03f);

  Object* crossing = makeObject("Bow", "Bow", {5, 0});
  crossing->addComponent<PolygonCollider2D>()->setPoints({{0, 0}, {1, 1}, {1, 0}, {0, 1}});
  sim.runSeconds(0.1f);
  EXPECT_TRUE(sim.logged("PolygonCollider2D on Bow: outline crosses itself, no shape made"));
}

struct LayerCase {
  const char* name;
  int ballLayer, floorLayer;
  std::vector<std::pair<int, int>> ignored;
  bool collides;
};

class LayerMatrix : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerMatrix, IgnoredPairsPassThrough) {
  const LayerCase& c = GetParam();
  Sim sim;
  for (auto [a, b] : c.ignored) physics2d::ignoreLayerCollision(a, b);
  Object* floor = staticBox("Floor", {0, -0.5f}, {10, 1});
  floor->setLayer(c.floorLayer);
  Object* b = ball("Ball", {0, 1});
  b->setLayer(c.ballLayer);
  auto* log = b->addComponent<ContactLog>();
  sim.runSeconds(1.5f);
  EXPECT_EQ(log->events.size(), c.collides ? 1u : 0u);
  EXPECT_EQ(b->transform().position().y > 0, c.collides);
}

INSTANTIATE_TEST_SUITE_P(
    Layers, LayerMatrix,
    ::testing::Values(LayerCase{"DefaultsCollide", 8, 9, {}, true},
                      LayerCase{"IgnoredPairStops", 8, 9, {{9, 8}}, false},
                      LayerCase{"OtherPairsStillCollide", 8, 9, {{8, 10}}, true},
                      LayerCase{"SameLayerCanBeIgnored", 4, 4, {{4, 4}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayerMatrix, MovingAColliderToAnotherLayerTakesEffect) {
  Sim sim;
  physics2d::ignoreLayerCollision(8, 9);
  Object* floor = staticBox("Floor", {0, -0.5f}, {10, 1});
  floor->setLayer(9);
  Object* b = ball("Ball", {0, 0.24f});  // already overlapping the floor's top
  b->setLayer(8);
  b->getComponent<Rigidbody2D>()->setGravityScale(0);
  auto* log = b->addComponent<ContactLog>();
  sim.runSeconds(0.2f);
  EXPECT_TRUE(log->events.empty());
  floor->setLayer(10);
  sim.runSeconds(0.2f);
  EXPECT_EQ(log->events, std::vector<std::string>{"collisionEnter:Floor"});
  EXPECT_FALSE(physics2d::getIgnoreLayerCollision(8, 10));
  EXPECT_TRUE(physics2d::getIgnoreLayerCollision(9, 8));
  physics2d::ignoreLayerCollision(40, 1);
  EXPECT_TRUE(sim.logged("physics2d::ignoreLayerCollision: layers are 0 to 31, not 40 and 1"));
}

enum class Break { DisableCollider, DeactivateObject, MakeTrigger };

struct BreakCase {
  const char* name;
  Break how;
  std::vector<std::string> expected;
};

class TouchEnds : public ::testing::TestWithParam<BreakCase> {};

// A ball at rest on a floor; the floor's collider stops touching in some way, then comes back.
TEST_P(TouchEnds, ExitOnceThenEnterAgain) {
  const BreakCase& c = GetParam();
  Sim sim;
  Object* floor = staticBox("Floor", {0, -0.5f}, {10, 1});
  auto* box = floor->getComponent<BoxCollider2D>();
  Object* b = ball("Ball", {0, 0.25f});
  b->getComponent<Rigidbody2D>()->setGravityScale(0);
  auto* log = b->addComponent<ContactLog>();
  sim.runSeconds(0.2f);
  switch (c.how) {
    case Break::DisableCollider:
      box->setEnabled(false);
      break;
    case Break::DeactivateObject:
      floor->setActive(false);
      break;
    case Break::MakeTrigger:
      box->setIsTrigger(true);
      break;
  }
  sim.runSeconds(0.2f);
  switch (c.how) {
    case Break::DisableCollider:
      box->setEnabled(true);
      break;
    case Break::DeactivateObject:
      floor->setActive(true);
      break;
    case Break::MakeTrigger:
      box->setIsTrigger(false);
      break;
  }
  sim.runSeconds(0.2f);
  EXPECT_EQ(log->events, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TouchEnds,
    ::testing::Values(
        BreakCase{"DisableCollider",
                  Break::DisableCollider,
                  {"collisionEnter:Floor", "collisionExit:Floor", "collisionEnter:Floor"}},
        BreakCase{"DeactivateObject",
                  Break::DeactivateObject,
                  {"collisionEnter:Floor", "collisionExit:Floor", "collisionEnter:Floor"}},
        BreakCase{"SwitchToTriggerAndBack",
                  Break::MakeTrigger,
                  {"collisionEnter:Floor", "collisionExit:Floor", "triggerEnter:Floor",
                   "triggerExit:Floor", "collisionEnter:Floor"}}),
    [](const auto& info) { return std::string(info.param.name); });

// On entering, destroys what touched it at once and drops a new body in its place.
class Crusher : public Component {
 public:
  int hits = 0;
  void onCollisionEnter2D(const Collision& c) override {
    ++hits;
    Object* other = c.other.get();
    ASSERT_NE(other, nullptr);
    Vec3 at = other->transform().position();
    world().destroyImmediate(other);
    if (hits <= 2) {
      Object* debris = world().createObject("Debris");
      debris->setTag("Debris");
      debris->transform().setPosition(at + Vec3{0, 2, 0});
      debris->addComponent<Rigidbody2D>();
      debris->addComponent<CircleCollider2D>()->setRadius(0.2f);
    }
  }
};

TEST(Contacts2D, CallbacksMayDestroyAndAddBodies) {
  Sim sim;
  Object* floor = staticBox("Floor", {0, -0.5f}, {20, 1});
  auto* crusher = floor->addComponent<Crusher>();
  for (int i = 0; i < 3; ++i) ball("Ball", {float(i) * 2 - 2, 0.5f});
  sim.runSeconds(3.0f);
  // Three balls crushed, the first two of them leaving debris that is crushed in turn.
  EXPECT_EQ(crusher->hits, 5);
  EXPECT_EQ(sim.world().findWithTag("Ball"), nullptr);
  EXPECT_EQ(sim.world().findWithTag("Debris"), nullptr);
}

// Sticks on hitting wood the way a thrown knife does: its collider goes off at once.
class StickOnWood : public ContactLog {
 public:
  void onCollisionEnter2D(const Collision& c) override {
    ContactLog::onCollisionEnter2D(c);
    if (c.otherTag == "Wood") getComponent<BoxCollider2D>()->setEnabled(false);
  }
};

TEST(Contacts2D, FastBodyHearsTheTriggerItEntersInTheStepItHitsWood) {
  Sim sim;
  makeObject("Wheel", "Wood", {0, 0})->addComponent<CircleCollider2D>()->setRadius(1);
  // An apple on the rim, below the wheel: from y -1.4 up to the wood at -1.
  Object* apple = staticBox("Apple", {0, -1.2f}, {0.4f, 0.4f}, true);
  auto* appleLog = apple->addComponent<ContactLog>();

  // The knife's tip starts 0.05 below the apple; one 0.02 s step at 25 m/s carries it 0.5,
  // through the apple and into the wood.
  Object* knife = makeObject("Knife", "Knife", {0, -1.75f});
  auto* rb = knife->addComponent<Rigidbody2D>();
  rb->setGravityScale(0);
  knife->addComponent<BoxCollider2D>()->setSize({0.1f, 0.6f});
  auto* knifeLog = knife->addComponent<StickOnWood>();
  rb->setVelocity({0, 25});
  sim.runSeconds(0.3f);

  EXPECT_EQ(knifeLog->count("collisionEnter:Wood"), 1);
  EXPECT_EQ(knifeLog->count("triggerEnter:Apple"), 1);
  // The knife's collider going off ends the touch.
  EXPECT_EQ(appleLog->events,
            (std::vector<std::string>{"triggerEnter:Knife", "triggerExit:Knife"}));
}

TEST(Contacts2D, CallbacksReachTheBodysObjectToo) {
  Sim sim;
  staticBox("Floor", {0, -0.5f}, {10, 1});
  Object* body = makeObject("Body", "Player", {0, 1});
  body->addComponent<Rigidbody2D>();
  auto* bodyLog = body->addComponent<ContactLog>();
  Object* foot = makeObject("Foot", "Foot", {0, 0.5f}, &body->transform());
  foot->addComponent<BoxCollider2D>()->setSize({0.5f, 0.2f});
  auto* footLog = foot->addComponent<ContactLog>();
  sim.runSeconds(1.0f);
  EXPECT_EQ(bodyLog->events, std::vector<std::string>{"collisionEnter:Floor"});
  EXPECT_EQ(footLog->events, std::vector<std::string>{"collisionEnter:Floor"});
  // The body carries its child's collider: the foot rests on the floor.
  EXPECT_NEAR(foot->transform().position().y, 0.1f, 0.03f);
}

}  // namespace
}  // namespace physics2d_test
