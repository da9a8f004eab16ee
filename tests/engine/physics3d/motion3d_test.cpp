// 3D motion: the four force modes, gravity, drag and constraints as the API states them;
// poses written back under parents; a body added at run time to an object without colliders.
#include <cmath>
#include <functional>

#include "tests/engine/physics3d/physics3d_fixture.h"

namespace physics3d_test {
namespace {

// Adds the same force in every physics step.
class Push : public Component {
 public:
  Vec3 force;
  ForceMode mode = ForceMode::Force;
  // A force acts for one step, so it is added again in each fixedUpdate to work as a steady push.
  // The object must carry a Rigidbody, which is fetched here without a null check.
  void fixedUpdate() override { getComponent<Rigidbody>()->addForce(force, mode); }
};

struct MotionCase {
  const char* name;
  // Runs once, after the body and collider are added and before the first step, so an impulse
  // given here acts for the whole second.
  std::function<void(Object&, Rigidbody&)> setUp;
  Vec3 expectedVelocity;  // after one second
  float expectedHeight;   // after one second, starting at 0
  // One tolerance serves both the velocity parts and the height.
  float tolerance;
};

class Motion3D : public ::testing::TestWithParam<MotionCase> {};

TEST_P(Motion3D, AfterOneSecond) {
  const MotionCase& c = GetParam();
  Sim sim;
  Object* o = makeObject("Body", "Body", {0, 0, 0});
  auto* rb = o->addComponent<Rigidbody>();
  // Nothing else is in the scene, so no contact can disturb the motion and the result depends on
  // setUp and gravity alone.
  o->addComponent<SphereCollider>();
  c.setUp(*o, *rb);
  sim.runSeconds(1.0f);
  Vec3 v = rb->velocity();
  EXPECT_NEAR(v.x, c.expectedVelocity.x, c.tolerance);
  EXPECT_NEAR(v.y, c.expectedVelocity.y, c.tolerance);
  EXPECT_NEAR(v.z, c.expectedVelocity.z, c.tolerance);
  EXPECT_NEAR(o->transform().position().y, c.expectedHeight, c.tolerance);
}

// Fifty steps of 0.02 s; semi-implicit Euler falls g * dt^2 * n(n+1)/2 = 5.0 m in a second.
constexpr float kFall = 9.81f * 0.02f * 0.02f * 50 * 51 / 2;

INSTANTIATE_TEST_SUITE_P(
    Cases, Motion3D,
    ::testing::Values(MotionCase{"ImpulseOfMassTimesSpeedGivesThatSpeed",
                                 [](Object&, Rigidbody& rb) {
                                   rb.setUseGravity(false);
                                   rb.setMass(4);
                                   // An impulse is divided by the mass: 8 / 4 = 2 along x.
                                   rb.addForce({8, 0, 0}, ForceMode::Impulse);
                                 },
                                 {2, 0, 0},
                                 0,
                                 0.01f},
                      MotionCase{"VelocityChangeIgnoresMass",
                                 [](Object&, Rigidbody& rb) {
                                   rb.setUseGravity(false);
                                   rb.setMass(4);
                                   // Were the mass used, the speed would be 3 / 4 = 0.75 and not
                                   // 3.
                                   rb.addForce({0, 0, 3}, ForceMode::VelocityChange);
                                 },
                                 {0, 0, 3},
                                 0,
                                 0.01f},
                      MotionCase{"ForceOverMassAccelerates",
                                 [](Object& o, Rigidbody& rb) {
                                   rb.setUseGravity(false);
                                   rb.setMass(2);
                                   // Push keeps its default mode, Force, so the acceleration is 6
                                   // / 2 = 3 and the speed after one second is 3.
                                   o.addComponent<Push>()->force = {6, 0, 0};
                                 },
                                 {3, 0, 0},
                                 0,
                                 0.02f},
                      MotionCase{"AccelerationIgnoresMass",
                                 [](Object& o, Rigidbody& rb) {
                                   rb.setUseGravity(false);
                                   rb.setMass(7);
                                   auto* push = o.addComponent<Push>();
                                   push->force = {0, 0, 2};
                                   // With Force instead, a mass of 7 would leave a speed of only
                                   // about 0.29.
                                   push->mode = ForceMode::Acceleration;
                                 },
                                 {0, 0, 2},
                                 0,
                                 0.02f},
                      MotionCase{"GravityPullsEveryMassAlike",
                                 [](Object&, Rigidbody& rb) { rb.setMass(30); },
                                 {0, -9.81f, 0},
                                 -kFall,
                                 0.03f},
                      MotionCase{"WithoutGravityKeepsHeight",
                                 [](Object&, Rigidbody& rb) { rb.setUseGravity(false); },
                                 {0, 0, 0},
                                 0,
                                 1e-4f},
                      MotionCase{"DragDampsPerStep",
                                 [](Object&, Rigidbody& rb) {
                                   rb.setUseGravity(false);
                                   rb.setDrag(2);
                                   // The speed is set once and then shrinks by a factor of 1 /
                                   // 1.04 per step, to about 1.41 after 50 steps.
                                   rb.setVelocity({10, 0, 0});
                                 },
                                 // v *= 1 / (1 + 0.02 * drag) each step.
                                 {10 * std::pow(1 / 1.04f, 50), 0, 0},
                                 0,
                                 0.02f},
                      MotionCase{"FreezePositionYHoldsHeight",
                                 [](Object&, Rigidbody& rb) {
                                   // Gravity stays on here, so it is the constraint that holds the
                                   // height. The sideways speed shows that the other axes remain
                                   // free.
                                   rb.setConstraints(RigidbodyConstraints::FreezePositionY);
                                   rb.setVelocity({1, 0, 0});
                                 },
                                 {1, 0, 0},
                                 0,
                                 1e-3f},
                      MotionCase{"KinematicIgnoresGravityAndForces",
                                 [](Object&, Rigidbody& rb) {
                                   // The body must be kinematic before the impulse arrives.
                                   // Gravity is left on as well, so the case covers both
                                   // influences.
                                   rb.setIsKinematic(true);
                                   rb.addForce({5, 5, 5}, ForceMode::Impulse);
                                 },
                                 {0, 0, 0},
                                 0,
                                 1e-4f},
                      MotionCase{"MadeDynamicThenPushedAtOnce",
                                 [](Object&, Rigidbody& rb) {
                                   rb.setIsKinematic(true);
                                   rb.setUseGravity(false);
                                   // Kinematic is turned on and off again before any step has run.
                                   // The impulse that follows at once must still count, giving 1 /
                                   // 1 = 1 with the default mass.
                                   rb.setIsKinematic(false);
                                   rb.addForce({0, 0, 1}, ForceMode::Impulse);
                                 },
                                 {0, 0, 1},
                                 0,
                                 0.01f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Motion3D, TorqueImpulseTurnsAndFrozenRotationDoesNot) {
  Sim sim;
  Object* o = makeObject("Spinner", "Spinner", {0, 0, 0});
  auto* rb = o->addComponent<Rigidbody>();
  rb->setUseGravity(false);
  // Without angular drag the spin stays at 1 rad/s, so the angle after half a second can be worked
  // out directly.
  rb->setAngularDrag(0);
  o->addComponent<BoxCollider>();
  // A unit cube of 1 kg has inertia 1/6 about each axis.
  rb->addTorque({0, 1.0f / 6, 0}, ForceMode::Impulse);
  sim.runSeconds(0.5f);
  EXPECT_NEAR(rb->angularVelocity().y, 1.0f, 0.02f);
  // Quat::angle is in degrees: 1 rad/s for 0.5 s is 0.5 rad, or about 28.6 degrees.
  EXPECT_NEAR(Quat::angle(o->transform().rotation(), Quat::identity()), 0.5f * 57.2958f, 1.0f);

  // The existing spin is cleared first, so the second half tests whether a new torque can start a
  // turn. The rotation reached so far is kept, and the comparison is with that pose, not with
  // identity.
  rb->setAngularVelocity({});
  rb->setConstraints(RigidbodyConstraints::FreezeRotation);
  rb->addTorque({3, 3, 3}, ForceMode::Impulse);
  Quat before = o->transform().rotation();
  sim.runSeconds(0.5f);
  EXPECT_NEAR(Quat::angle(o->transform().rotation(), before), 0, 0.01f);
}

TEST(Motion3D, RagdollBodyAddedAtRunTimeWithoutColliderFallsAndSpins) {
  Sim sim;
  Object* character = makeObject("Character", "Untagged", {0, 0, 0});
  Object* graphics = makeObject("Graphics", "Untagged", {0, 1, 0}, &character->transform());
  makeObject("Head", "EnemyHead", {0, 1.5f, 0}, &graphics->transform());
  // Lets the world run before the body is added, so the hierarchy is already live when physics
  // first has to take it up.
  sim.runSeconds(0.1f);

  auto* rb = graphics->addComponent<Rigidbody>();
  rb->addForce({-2, 5, 0}, ForceMode::Impulse);
  // With no collider to derive inertia from, the body turns as if its inertia were 1: an impulse
  // of 20 gives 20 rad/s. The default angular drag then divides that by 1.001 per step, leaving
  // about 19.
  rb->addTorque({0, 0, 20}, ForceMode::Impulse);
  sim.runSeconds(1.0f);
  // The height should be about 1 + 5 - 5.0 = 1.0. This point also serves for the child: Head
  // starts 0.5 from Graphics, so however far it spins its x stays within 0.5, inside the 0.6
  // allowed below.
  Vec3 p = graphics->transform().position();
  EXPECT_NEAR(p.x, -2, 0.05f);
  EXPECT_NEAR(p.y, 1 + 5 - kFall, 0.05f);
  EXPECT_NEAR(rb->angularVelocity().z, 20 * std::pow(1 / 1.001f, 50), 0.2f);
  // The child goes with it; the parent stays.
  EXPECT_NEAR(sim.find("Character/Graphics/Head")->transform().position().x, p.x, 0.6f);
  EXPECT_EQ(character->transform().position(), Vec3(0, 0, 0));
}

TEST(Motion3D, KinematicMovePositionPushesADynamicBody) {
  Sim sim;
  Object* pusher = makeObject("Pusher", "Pusher", {0, 0.5f, 0});
  auto* rb = pusher->addComponent<Rigidbody>();
  rb->setIsKinematic(true);
  pusher->addComponent<BoxCollider>();
  Object* crate = sphere("Crate", {1.2f, 0.5f, 0});
  // There is no floor, so gravity is off to keep the crate in the pusher's path.
  crate->getComponent<Rigidbody>()->setUseGravity(false);
  // The world is stepped by hand so that each step gets its own target. Moves of 0.04 per 0.02 s
  // are a speed of 2; the gap of 0.2 between cube and sphere closes after about five steps.
  for (int i = 1; i <= 25; ++i) {
    rb->movePosition({0.04f * float(i), 0.5f, 0});
    sim.world().step(0.02f);
  }
  EXPECT_NEAR(pusher->transform().position().x, 1.0f, 1e-3f);
  // The pusher's face ends at 1.0 + 0.5 and the crate's radius is 0.5, so its centre belongs at
  // 2.0 or beyond. The 0.45 allows an overlap of 0.05.
  EXPECT_GT(crate->transform().position().x, 1.0f + 0.5f + 0.45f);
}

TEST(Motion3D, GravityChangedMidRunTurnsFallingBodiesButNotThoseWithoutGravity) {
  Sim sim;
  Object* faller = sphere("Faller", {0, 0, 0});
  Object* floater = sphere("Floater", {5, 0, 0});
  floater->getComponent<Rigidbody>()->setUseGravity(false);
  sim.runSeconds(0.2f);
  physics3d::setGravity({0, 0, -5});
  // One bad component refuses the whole vector, so the gravity set just before stays in force.
  physics3d::setGravity({0, NAN, 0});
  EXPECT_TRUE(sim.logged("physics3d::setGravity: gravity must be finite"));
  EXPECT_EQ(physics3d::gravity(), Vec3(0, 0, -5));
  // Taken after the change but before another step, this holds the downward speed of about 2 from
  // the first 0.2 s. From here on the pull is along z: 5 for one second gives -5.
  Vec3 before = faller->getComponent<Rigidbody>()->velocity();
  sim.runSeconds(1.0f);
  Vec3 v = faller->getComponent<Rigidbody>()->velocity();
  EXPECT_NEAR(v.y, before.y, 1e-3f);  // the old pull is gone, the speed it gave stays
  EXPECT_NEAR(v.z, -5.0f, 0.15f);
  EXPECT_EQ(floater->getComponent<Rigidbody>()->velocity(), Vec3(0, 0, 0));
}

TEST(Motion3D, BadValuesAreRefusedWithALogLine) {
  Sim sim;
  Object* o = makeObject("Body", "Body", {0, 0, 0});
  auto* rb = o->addComponent<Rigidbody>();
  // A refused value leaves the old one in place, here the default mass of 1. The same holds for
  // the capsule's direction below, which stays 1.
  rb->setMass(0);
  EXPECT_FLOAT_EQ(rb->mass(), 1);
  EXPECT_TRUE(sim.logged("Rigidbody on Body: mass must be above 0"));
  auto* capsule = o->addComponent<CapsuleCollider>();
  capsule->setDirection(3);
  EXPECT_EQ(capsule->direction(), 1);
  EXPECT_TRUE(sim.logged("CapsuleCollider on Body: direction is 0, 1 or 2, not 3"));
  // A bad direction gives an empty result, just as a miss does; the log line tells the two apart.
  EXPECT_FALSE(physics3d::raycast({0, 0, 0}, {NAN, 0, 0}).has_value());
  EXPECT_TRUE(sim.logged("physics3d::raycast: origin, direction and distance must be numbers"));
}

}  // namespace
}  // namespace physics3d_test
