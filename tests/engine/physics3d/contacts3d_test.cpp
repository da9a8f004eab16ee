// 3D contacts: which pairs report, once per touch, with the right tag and collider; a body's
// child colliders; switching a ball between trigger and solid; changes made from callbacks.
#include "tests/engine/physics3d/physics3d_fixture.h"

namespace physics3d_test {
namespace {

// Moves its object by its transform every frame, as the games move heads and areas.
class Slide : public Component {
 public:
  Vec3 speed;
  void update() override {
    // The new position goes straight to the transform, with or without a Rigidbody, so physics
    // sees the move as a changed pose. Scaling by deltaTime makes speed units per second, whatever
    // the frame length.
    transform().setPosition(transform().position() + speed * time().deltaTime());
  }
};

// The two Transform kinds both move by Slide. They differ in the body: TransformKinematic has a
// kinematic Rigidbody, TransformStatic has a collider alone.
enum class Mover { FallingDynamic, TransformKinematic, TransformStatic };
enum class Target { StaticCollider, KinematicBody };

struct PairCase {
  const char* name;
  Mover mover;
  Target target;
  bool trigger;
  // When false, both logs must stay empty and the test ends before the touch is checked.
  bool reports;
};

class PairKinds3D : public ::testing::TestWithParam<PairCase> {
 protected:
  Sim sim;
};

// The mover falls onto, or slides through, the target; then it is taken far away.
TEST_P(PairKinds3D, EnterOnceAndExitOnceWithTheOthersTag) {
  const PairCase& c = GetParam();
  Object* target = staticBox("Target", {0, 0, 0}, {1, 1, 1}, c.trigger);
  if (c.target == Target::KinematicBody) target->addComponent<Rigidbody>()->setIsKinematic(true);
  auto* targetLog = target->addComponent<ContactLog>();

  // A sliding mover goes from z = -3 to about 3 in two seconds. With radius 0.25 against a half
  // size of 0.5 it touches from z = -0.75 to 0.75, about 0.75 s to 1.25 s, so the run covers both
  // enter and exit.
  Object* mover = makeObject("Mover", "Mover", {0, 0, -3});
  mover->addComponent<SphereCollider>()->setRadius(0.25f);
  if (c.mover == Mover::FallingDynamic) {
    mover->addComponent<Rigidbody>();
    mover->transform().setPosition({0, 3, 0});
  } else {
    if (c.mover == Mover::TransformKinematic)
      mover->addComponent<Rigidbody>()->setIsKinematic(true);
    mover->addComponent<Slide>()->speed = {0, 0, 3};
  }
  auto* moverLog = mover->addComponent<ContactLog>();

  sim.runSeconds(2.0f);
  // A falling mover has no Slide, hence the null check. Stopping the slide keeps the mover where
  // the next line puts it.
  if (auto* slide = mover->getComponent<Slide>()) slide->setEnabled(false);
  // For the ball resting on the solid box this jump is what ends the touch; movers that pass
  // through have already left. The short run afterwards gives physics steps in which the exit can
  // be reported.
  mover->transform().setPosition({20, 20, 20});
  sim.runSeconds(0.2f);

  if (!c.reports) {
    EXPECT_TRUE(moverLog->events.empty());
    EXPECT_TRUE(targetLog->events.empty());
    return;
  }
  // The mover came from above or slid in from -z.
  Vec3 towardsMover = c.mover == Mover::FallingDynamic ? Vec3{0, 1, 0} : Vec3{0, 0, -1};
  expectOneTouch(*moverLog, *targetLog, c.trigger, target, target->getComponent<BoxCollider>(),
                 towardsMover);
}

// Two solid kinematic bodies still report to each other, although neither is pushed. The last case
// uses a trigger and still expects silence, because neither side has a body.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PairKinds3D,
    ::testing::Values(PairCase{"FallingDynamicOnStatic", Mover::FallingDynamic,
                               Target::StaticCollider, false, true},
                      PairCase{"FallingDynamicThroughStaticTrigger", Mover::FallingDynamic,
                               Target::StaticCollider, true, true},
                      PairCase{"TransformMovedKinematicOnStatic", Mover::TransformKinematic,
                               Target::StaticCollider, false, true},
                      PairCase{"TransformMovedKinematicThroughStaticTrigger",
                               Mover::TransformKinematic, Target::StaticCollider, true, true},
                      PairCase{"KinematicThroughKinematic", Mover::TransformKinematic,
                               Target::KinematicBody, false, true},
                      PairCase{"StaticAgainstStaticNeverReports", Mover::TransformStatic,
                               Target::StaticCollider, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Contacts3D, RestingSphereStaysWithoutNewEnters) {
  Sim sim;
  staticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  Object* ball = sphere("Player", {0, 2, 0});
  auto* log = ball->addComponent<ContactLog>();
  sim.runSeconds(3.0f);
  EXPECT_EQ(log->events, std::vector<std::string>{"collisionEnter:Floor"});
  // The fall of 1.5 takes about 0.55 s, which leaves some 120 of the 150 steps at rest. More than
  // 50 stays therefore shows that the touch goes on being reported, with room for slower settling.
  EXPECT_GT(log->stays, 50);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.03f);
  // It fell 1.5 m: the floor came towards it at about 5.4 m/s.
  EXPECT_NEAR(log->enters[0].relativeVelocity.y, 5.4f, 0.6f);
}

TEST(Contacts3D, ChildCollidersOfABodyAreToldApart) {
  Sim sim;
  Object* pad = staticBox("Pad", {1, 0, 0}, {0.8f, 1, 0.8f}, true);
  auto* padLog = pad->addComponent<ContactLog>();
  Object* body = makeObject("Body", "Body", {0, 1, 0});
  // The body has no collider of its own. The feet below are child objects with colliders and no
  // Rigidbody, so they move as parts of this one and their contacts reach the log on the parent.
  body->addComponent<Rigidbody>();
  auto* bodyLog = body->addComponent<ContactLog>();
  // Positions are in world space even with a parent, so both feet start level with the body. The
  // right foot spans x = 0.75 to 1.25, inside the pad's 0.6 to 1.4; the left one is well clear.
  for (auto [tag, x] : {std::pair{"LeftFoot", -1.0f}, std::pair{"RightFoot", 1.0f}}) {
    Object* foot = makeObject(tag, tag, {x, 1, 0}, &body->transform());
    foot->addComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
  }
  staticBox("Floor", {0, -2, 0}, {10, 1, 10});
  sim.runSeconds(1.5f);
  // Only the right foot passed through the pad; the floor stopped both.
  EXPECT_EQ(padLog->events,
            (std::vector<std::string>{"triggerEnter:RightFoot", "triggerExit:RightFoot"}));
  Object* right = sim.find("Body/RightFoot");
  // The event comparison above does not stop the test when it fails, so this guards the index into
  // enters.
  ASSERT_FALSE(padLog->enters.empty());
  EXPECT_EQ(padLog->enters[0].otherCollider.get(), right->getComponent<BoxCollider>());
  // The pad is named once, as one foot meets it, but the floor twice: enters are counted per pair
  // of colliders, not per body.
  EXPECT_EQ(bodyLog->events,
            (std::vector<std::string>{"triggerEnter:Pad", "triggerExit:Pad", "collisionEnter:Floor",
                                      "collisionEnter:Floor"}));
  EXPECT_NEAR(body->transform().position().y, -1.5f + 0.25f, 0.05f);
}

TEST(Contacts3D, TriggerBallMadeSolidAndDynamicFallsOntoTheFloor) {
  Sim sim;
  Object* floor = staticBox("Ground", {0, -0.5f, 0}, {4, 1, 4});
  auto* floorLog = floor->addComponent<ContactLog>();
  Object* ball = makeObject("Ball", "Player", {0, 0.4f, 0});  // sunk into the ground a little
  auto* rb = ball->addComponent<Rigidbody>();
  rb->setIsKinematic(true);
  auto* col = ball->addComponent<SphereCollider>();
  col->setIsTrigger(true);
  // The ground's top is at y = 0 and the ball's lowest point at -0.1, so they overlap from the
  // first step without any movement.
  sim.runSeconds(0.2f);
  EXPECT_EQ(floorLog->events, std::vector<std::string>{"triggerEnter:Player"});

  // Moved off the ground's edge, then let fall.
  ball->transform().setPosition({3, 1, 0});
  // Both switches happen between steps, while the trigger touch is still open. It must close with
  // a triggerExit, and no collisionEnter may follow: the ball now reaches from x = 2.5 to 3.5, and
  // the ground ends at 2.
  col->setIsTrigger(false);
  rb->setIsKinematic(false);
  sim.runSeconds(0.8f);
  EXPECT_EQ(floorLog->events,
            (std::vector<std::string>{"triggerEnter:Player", "triggerExit:Player"}));
  EXPECT_LT(ball->transform().position().y, -0.5f);

  ball->transform().setPosition({0, 1.5f, 0});
  // Clears the speed gained in the 0.8 s fall, so that the ball drops from rest onto the ground,
  // now as a solid.
  rb->setVelocity({});
  sim.runSeconds(1.0f);
  EXPECT_EQ(floorLog->events.back(), "collisionEnter:Player");
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.03f);
}

// The snake's token: destroyed by the block it touches, which drops a new body in its place.
class Eater : public Component {
 public:
  int eaten = 0;
  void onCollisionEnter(const Collision& c) override {
    ++eaten;
    Object* other = c.other.get();
    ASSERT_NE(other, nullptr);
    // The position has to be read before the object is destroyed, as the replacement is placed
    // relative to it.
    Vec3 at = other->transform().position();
    world().destroyImmediate(other);
    // Only the first token eaten is replaced; without the condition each new token would bring
    // another and the count would never settle.
    if (eaten == 1) sphere("Token", at + Vec3{0, 2, 0});
  }
};

TEST(Contacts3D, CallbacksMayDestroyAndAddBodies) {
  Sim sim;
  Object* floor = staticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  auto* eater = floor->addComponent<Eater>();
  // Both tokens start 0.1 above the floor and land together, so the first callback destroys and
  // adds bodies while the other contact is still due. The replacement lands later, which makes
  // three eaten and none left.
  sphere("Token", {-2, 0.6f, 0});
  sphere("Token", {2, 0.6f, 0});
  sim.runSeconds(2.0f);
  EXPECT_EQ(eater->eaten, 3);
  EXPECT_EQ(sim.world().findWithTag("Token"), nullptr);
}

TEST(Contacts3D, IgnoredLayersPassThroughAndMatrixChangesApply) {
  Sim sim;
  physics3d::ignoreLayerCollision(8, 9);
  Object* floor = staticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  floor->setLayer(9);
  Object* ball = sphere("Ball", {0, 1, 0});
  ball->setLayer(8);
  auto* log = ball->addComponent<ContactLog>();
  sim.runSeconds(1.0f);
  EXPECT_TRUE(log->events.empty());
  // One second of free fall takes the ball from y = 1 to about -4, far below the floor.
  EXPECT_LT(ball->transform().position().y, -1.0f);

  // Passing false makes the two layers collide again. The ball is then put back at rest, since it
  // would otherwise keep its falling speed of nearly 10.
  physics3d::ignoreLayerCollision(8, 9, false);
  ball->transform().setPosition({0, 1, 0});
  ball->getComponent<Rigidbody>()->setVelocity({});
  sim.runSeconds(1.0f);
  EXPECT_EQ(log->events, std::vector<std::string>{"collisionEnter:Floor"});
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.03f);
}

}  // namespace
}  // namespace physics3d_test
