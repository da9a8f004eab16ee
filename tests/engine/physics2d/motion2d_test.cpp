// 2D motion: velocity, impulse, force, gravity scale, drag and constraints as the API states
// them; poses written back under parents; a body added at run time to a bare sprite.
#include <cmath>
#include <functional>

#include "tests/engine/physics2d/physics2d_fixture.h"

namespace physics2d_test {
namespace {

// Adds the same force in every physics step.
class Push : public Component {
 public:
  Vec2 force;
  // Needs a Rigidbody2D on the same object, since the pointer is used unchecked.
  void fixedUpdate() override { getComponent<Rigidbody2D>()->addForce(force); }
};

struct MotionCase {
  // Also becomes the ending of the test's name, so it must be unique in the suite and hold nothing
  // but letters, digits and underscores.
  const char* name;
  // Called once before the first step, when the body and a default box collider are already on the
  // object. It gets the object too, so that a case can add further components.
  std::function<void(Object&, Rigidbody2D&)> setUp;
  Vec2 expectedPosition;  // after one second, starting at the origin
  Vec2 expectedVelocity;
  // One margin for all four comparisons, in metres for the position and metres per second for the
  // velocity.
  float tolerance;
};

class Motion2D : public ::testing::TestWithParam<MotionCase> {};

TEST_P(Motion2D, AfterOneSecond) {
  const MotionCase& c = GetParam();
  Sim sim;
  Object* o = makeObject("Body", "Body", {0, 0});
  auto* rb = o->addComponent<Rigidbody2D>();
  o->addComponent<BoxCollider2D>();
  // Nothing else is in the world, so after this call only gravity and what the case set up can
  // move the body.
  c.setUp(*o, *rb);
  sim.runSeconds(1.0f);
  Vec3 p = o->transform().position();
  EXPECT_NEAR(p.x, c.expectedPosition.x, c.tolerance);
  EXPECT_NEAR(p.y, c.expectedPosition.y, c.tolerance);
  EXPECT_NEAR(rb->velocity().x, c.expectedVelocity.x, c.tolerance);
  EXPECT_NEAR(rb->velocity().y, c.expectedVelocity.y, c.tolerance);
}

// Fifty steps of 0.02 s; semi-implicit Euler falls g * dt^2 * n(n+1)/2 = 5.0 m in the first
// second under gravity 9.81.
constexpr float kFall = 9.81f * 0.02f * 0.02f * 50 * 51 / 2;

INSTANTIATE_TEST_SUITE_P(
    Cases, Motion2D,
    ::testing::Values(
        MotionCase{"ImpulseOfMassTimesSpeedGivesThatSpeed",
                   [](Object&, Rigidbody2D& rb) {
                     // The mass is set before the impulse, so that 6 is divided by 2 and gives 3
                     // m/s; with the default mass of 1 it would give 6.
                     rb.setMass(2);
                     rb.setGravityScale(0);
                     rb.addForce({6, 0}, ForceMode2D::Impulse);
                   },
                   {3, 0},
                   {3, 0},
                   0.02f},
        MotionCase{"SetVelocityReplacesIt",
                   [](Object&, Rigidbody2D& rb) {
                     rb.setGravityScale(0);
                     // If the second call added to the first, the body would end with {5, 7}
                     // instead of {0, 2}.
                     rb.setVelocity({5, 5});
                     rb.setVelocity({0, 2});
                   },
                   {0, 2},
                   {0, 2},
                   0.02f},
        MotionCase{"GravityScaleZeroKeepsHeight",
                   [](Object&, Rigidbody2D& rb) { rb.setGravityScale(0); },
                   {0, 0},
                   {0, 0},
                   1e-4f},
        MotionCase{
            "GravityScaleOneFalls", [](Object&, Rigidbody2D&) {}, {0, -kFall}, {0, -9.81f}, 0.02f},
        MotionCase{"GravityScaleTwoFallsTwiceAsFar",
                   [](Object&, Rigidbody2D& rb) { rb.setGravityScale(2); },
                   {0, -2 * kFall},
                   {0, -19.62f},
                   0.04f},
        MotionCase{"HeavierBodiesFallAlike",
                   [](Object&, Rigidbody2D& rb) { rb.setMass(50); },
                   {0, -kFall},
                   {0, -9.81f},
                   0.02f},
        MotionCase{"ForceOverMassAccelerates",
                   [](Object& o, Rigidbody2D& rb) {
                     rb.setMass(2);
                     rb.setGravityScale(0);
                     // 4 on a mass of 2 gives 2 m/s each second, so 2 m/s and 1.02 m at the end.
                     // The push has to act from the very first physics step: one missed step costs
                     // 0.04 m/s, twice the margin.
                     o.addComponent<Push>()->force = {4, 0};
                   },
                   {2 * 0.02f * 0.02f * 50 * 51 / 2, 0},
                   {2, 0},
                   0.02f},
        MotionCase{"DragDampsPerStep",
                   [](Object&, Rigidbody2D& rb) {
                     rb.setGravityScale(0);
                     // With r = 1 / 1.02 the speed ends at 10 * r^50, about 3.72. The distance is
                     // 0.02 * 10 * (r + r^2 + ... + r^50), about 6.28 m; the sum starts at r and
                     // not at 1 because a step damps the speed before it moves the body, hence the
                     // last division by 1.02.
                     rb.setDrag(1);
                     rb.setVelocity({10, 0});
                   },
                   // v *= 1 / (1 + 0.02 * drag) each step.
                   {0.02f * 10 * (1 - std::pow(1 / 1.02f, 50)) / (1 - 1 / 1.02f) / 1.02f, 0},
                   {10 * std::pow(1 / 1.02f, 50), 0},
                   0.02f},
        MotionCase{"KinematicIgnoresGravityAndImpulses",
                   [](Object&, Rigidbody2D& rb) {
                     // The gravity scale keeps its default of 1, so this one case covers both
                     // gravity and the impulse.
                     rb.setIsKinematic(true);
                     rb.addForce({100, 100}, ForceMode2D::Impulse);
                   },
                   {0, 0},
                   {0, 0},
                   1e-4f},
        MotionCase{"KinematicMovesByItsVelocity",
                   [](Object&, Rigidbody2D& rb) {
                     rb.setIsKinematic(true);
                     rb.setVelocity({-1, 0.5f});
                   },
                   {-1, 0.5f},
                   {-1, 0.5f},
                   0.02f},
        MotionCase{"FreezePositionYHoldsHeight",
                   [](Object&, Rigidbody2D& rb) {
                     // Gravity still pulls here, so the constraint has to cancel the falling speed
                     // as well as the movement: y velocity is expected to stay 0 while x runs on
                     // freely.
                     rb.setConstraints(RigidbodyConstraints2D::FreezePositionY);
                     rb.setVelocity({1, 0});
                   },
                   {1, 0},
                   {1, 0},
                   0.02f},
        MotionCase{"FreezeAllHoldsEverything",
                   [](Object&, Rigidbody2D& rb) {
                     rb.setConstraints(RigidbodyConstraints2D::FreezeAll);
                     rb.addForce({3, 3}, ForceMode2D::Impulse);
                   },
                   {0, 0},
                   {0, 0},
                   1e-4f}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST, which does not use the fixture class of the same name. The parameterized cases run
// as Cases/Motion2D, so the two groups do not clash.
TEST(Motion2D, AngularVelocityIsInDegreesPerSecond) {
  Sim sim;
  Object* o = makeObject("Spinner", "Spinner", {0, 0});
  auto* rb = o->addComponent<Rigidbody2D>();
  o->addComponent<BoxCollider2D>();
  rb->setGravityScale(0);
  // Any damping would eat into the speed, which must still be 90 to within 0.01 after a second.
  rb->setAngularDrag(0);
  rb->setAngularVelocity(90);
  EXPECT_FLOAT_EQ(rb->angularVelocity(), 90);
  sim.runSeconds(1.0f);
  EXPECT_NEAR(o->transform().eulerAngles().z, 90, 0.5f);
  EXPECT_NEAR(rb->rotation(), 90, 0.5f);
  EXPECT_NEAR(rb->angularVelocity(), 90, 0.01f);

  // Freezing rotation stops the turn; unfreezing lets a new one start.
  rb->setConstraints(RigidbodyConstraints2D::FreezeRotation);
  // Unless the freeze holds, this speed would carry the angle from 90 to 135 in the half second.
  rb->setAngularVelocity(90);
  sim.runSeconds(0.5f);
  EXPECT_NEAR(o->transform().eulerAngles().z, 90, 0.5f);
  rb->setConstraints(RigidbodyConstraints2D::None);
  // Half a second at -180 takes off 90 degrees, which brings the body from 90 back to 0.
  rb->setAngularVelocity(-180);
  sim.runSeconds(0.5f);
  EXPECT_NEAR(o->transform().eulerAngles().z, 0, 0.5f);
}

TEST(Motion2D, DynamicChildOfTurnedParentFallsStraightDownInTheWorld) {
  Sim sim;
  Object* parent = makeObject("Parent", "Untagged", {5, 5});
  // The parent is turned and scaled before the child is placed; doing it afterwards would carry
  // the child away from {6, 5}, which is a world position.
  parent->transform().setEulerAngles({0, 0, 90});
  parent->transform().setLocalScale({2, 2, 2});
  Object* child = makeObject("Child", "Untagged", {6, 5}, &parent->transform());
  child->addComponent<Rigidbody2D>();
  child->addComponent<CircleCollider2D>();
  sim.runSeconds(1.0f);
  Vec3 p = child->transform().position();
  // Down in the world is the parent's local -x at half the length. A pose written back without
  // undoing the parent's turn and scale would show up as a sideways drift here.
  EXPECT_NEAR(p.x, 6, 1e-3f);
  EXPECT_NEAR(p.y, 5 - kFall, 0.02f);
  EXPECT_NEAR(parent->transform().position().y, 5, 1e-6f);  // the parent stays
}

TEST(Motion2D, BodyAddedAtRunTimeToABareSpriteFallsAndSpins) {
  Sim sim;
  Object* holder = makeObject("Character", "Untagged", {0, 0});
  Object* gun = makeObject("GunGraphics", "Untagged", {1, 2}, &holder->transform());
  sim.runSeconds(0.1f);
  auto* rb = gun->addComponent<Rigidbody2D>();
  rb->addForce({-2, 1}, ForceMode2D::Impulse);
  // No collider is ever added, so there is no shape to take a moment of inertia from, yet the
  // torque must still turn the body. How fast is left open: the checks below ask only for more
  // than 10.
  rb->addTorque(3, ForceMode2D::Impulse);
  sim.runSeconds(1.0f);
  Vec3 p = gun->transform().position();
  EXPECT_NEAR(p.x, 1 - 2, 0.05f);  // 2 N s on 1 kg for a second
  EXPECT_NEAR(p.y, 2 + 1 - kFall, 0.05f);
  EXPECT_GT(std::fabs(rb->angularVelocity()), 10.0f);
  EXPECT_GT(std::fabs(Quat::angle(gun->transform().rotation(), Quat::identity())), 10.0f);
}

TEST(Motion2D, MovePositionOfKinematicSweepsAndPushes) {
  Sim sim;
  Object* pusher = makeObject("Pusher", "Pusher", {0, 0});
  auto* rb = pusher->addComponent<Rigidbody2D>();
  rb->setIsKinematic(true);
  pusher->addComponent<BoxCollider2D>();
  Object* crate = ball("Crate", {1, 0});
  crate->getComponent<Rigidbody2D>()->setGravityScale(0);
  // The targets advance 0.04 m per 0.02 s step, a speed of 2 m/s, and end at x = 1. Stepping the
  // world by hand gives each target its own step before the next one replaces it.
  for (int i = 1; i <= 25; ++i) {
    rb->movePosition({0.04f * float(i), 0});
    sim.world().step(0.02f);
  }
  EXPECT_NEAR(pusher->transform().position().x, 1.0f, 1e-3f);
  // The box's face ends at 1.5 and the ball's radius is 0.25, so a ball pushed ahead of it has its
  // centre at 1.75 or beyond; 1.7 leaves 0.05 for overlap.
  EXPECT_GT(crate->transform().position().x, 1.0f + 0.5f + 0.2f);  // pushed ahead of the face
}

TEST(Motion2D, GravityChangedMidRunTurnsFallingBodiesButNotUnscaledOnes) {
  Sim sim;
  Object* faller = ball("Faller", {0, 0});
  Object* floater = ball("Floater", {5, 0});
  floater->getComponent<Rigidbody2D>()->setGravityScale(0);
  sim.runSeconds(0.2f);
  physics2d::setGravity({4, 0});
  // Must be refused as a whole: the {4, 0} set just before has to survive it.
  physics2d::setGravity({INFINITY, 0});
  EXPECT_TRUE(sim.logged("physics2d::setGravity: gravity must be finite"));
  EXPECT_EQ(physics2d::gravity(), Vec2(4, 0));
  // Read after the change but before the next step, so it still holds the fall of the first 0.2 s,
  // about -2 m/s in y. The new gravity has no y part, so that speed must neither grow nor fade.
  Vec2 before = faller->getComponent<Rigidbody2D>()->velocity();
  sim.runSeconds(1.0f);
  Vec2 v = faller->getComponent<Rigidbody2D>()->velocity();
  EXPECT_NEAR(v.y, before.y, 1e-3f);
  // One physics step more or less changes this by 0.08, which the margin allows for.
  EXPECT_NEAR(v.x, 4.0f, 0.15f);
  EXPECT_EQ(floater->getComponent<Rigidbody2D>()->velocity(), Vec2(0, 0));
}

TEST(Motion2D, BadValuesAreRefusedWithALogLine) {
  Sim sim;
  Object* o = makeObject("Body", "Body", {0, 0});
  auto* rb = o->addComponent<Rigidbody2D>();
  rb->setMass(-1);
  EXPECT_FLOAT_EQ(rb->mass(), 1);
  EXPECT_TRUE(sim.logged("Rigidbody2D on Body: mass must be above 0"));
  // NAN makes every ordered comparison false, so a plain range check may not catch it; the
  // velocity must keep its old value.
  rb->setVelocity({NAN, 0});
  EXPECT_EQ(rb->velocity(), Vec2(0, 0));
  auto* box = o->addComponent<BoxCollider2D>();
  box->setSize({-1, 1});
  EXPECT_EQ(box->size(), Vec2(1, 1));
  EXPECT_TRUE(sim.logged("BoxCollider2D on Body: size must not be negative"));
}

}  // namespace
}  // namespace physics2d_test
