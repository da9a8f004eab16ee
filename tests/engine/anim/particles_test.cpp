// Particle systems on the simulated clock: bursts, rates, lifetimes, stop and clear, the
// over-lifetime modules, gravity, simulation spaces, shapes and determinism.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/anim_system.h"
#include "engine/anim/particles.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

// Runs the systems on a simulated clock of 0.02 s a frame, so 50 frames are one second and the
// frame counts in the tests can be read as ages. Tests add systems straight to the world, set
// their fields and then step the clock.
class ParticlesTest : public ::testing::Test {
 protected:
  ParticlesTest() : sim(Sim::Options{.frameSeconds = 0.02f}) {}

  // A one-shot splash: one burst, no steady rate.
  ParticleSystem* splash(int minCount, int maxCount, float lifetime, const char* name = "Splash") {
    // The component plays as soon as it is added, yet its fields can still be set here because
    // nothing is emitted until the clock moves. Callers may change more of them before their first
    // frame.
    Object* o = sim.world().createObject(name);
    auto* ps = o->addComponent<ParticleSystem>();
    ps->looping = false;
    ps->duration = 1;
    ps->startLifetime = lifetime;
    // With the steady rate off, the particle count is the burst's count alone.
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{.time = 0, .minCount = minCount, .maxCount = maxCount}};
    return ps;
  }
  Sim sim;
};

TEST_F(ParticlesTest, ABurstEmitsItsCountAndTheParticlesDieOnTime) {
  ParticleSystem* ps = splash(12, 12, 0.5f);
  EXPECT_TRUE(ps->isPlaying());       // plays on awake
  EXPECT_EQ(ps->particleCount(), 0);  // nothing is emitted before the clock moves
  sim.frame();
  EXPECT_EQ(ps->particleCount(), 12);
  // Particles born in the first frame end it with age 0, so ten more frames of 0.02 s bring them
  // to exactly 0.2 s.
  sim.runFrames(10);
  EXPECT_EQ(ps->particleCount(), 12);  // 0.2 s old: alive, and no second burst
  for (const Particle& p : ps->particles()) {
    EXPECT_NEAR(p.age, 0.2f, 1e-4f);
    EXPECT_EQ(p.lifetime, 0.5f);
  }
  sim.runFrames(15);  // 0.5 s old
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());  // the cycle of 1 s is not over yet
  // This makes 52 frames in all, or 1.04 s: a little beyond the 1 s cycle, so that rounding cannot
  // leave it just short of its end.
  sim.runFrames(26);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticlesTest, BurstRangesAreDrawnFromTheSeededGenerator) {
  // Each call builds a whole Sim of its own, so nothing drawn earlier can shift the random
  // sequence. The velocities are returned with the count because two seeds may well draw the same
  // count out of 26 possible ones.
  auto countWithSeed = [](uint64_t seed) {
    Sim s(Sim::Options{.seed = seed});
    auto* ps = s.world().createObject("Blood")->addComponent<ParticleSystem>();
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{.time = 0, .minCount = 5, .maxCount = 30}};
    s.frame();
    std::vector<float> xs;
    for (const Particle& p : ps->particles()) xs.push_back(p.velocity.x);
    return std::pair(ps->particleCount(), xs);
  };
  auto first = countWithSeed(7);
  EXPECT_EQ(countWithSeed(7), first);  // same seed, same effect
  bool differs = false;
  // Seed 7 is among those tried and equals the first result by design; the loop goes on until some
  // other seed differs.
  for (uint64_t seed = 1; seed < 12 && !differs; ++seed) differs = countWithSeed(seed) != first;
  EXPECT_TRUE(differs);
  for (uint64_t seed = 1; seed < 12; ++seed) {
    int n = countWithSeed(seed).first;
    EXPECT_GE(n, 5);
    EXPECT_LE(n, 30);  // both ends included
  }
}

TEST_F(ParticlesTest, RateOverTimeAndLoopingBursts) {
  auto* ps = sim.world().createObject("Puff")->addComponent<ParticleSystem>();
  ps->duration = 0.5f;
  // Far longer than the test's two seconds, so no particle dies and the counts are those of births
  // alone.
  ps->startLifetime = 10;
  ps->emission.rateOverTime = 40;
  ps->emission.bursts = {
      {.time = 0.1f, .minCount = 3, .maxCount = 3, .cycles = 2, .interval = 0.2f}};
  sim.runSeconds(1.0f);
  // 40 per second for 1 s, and two cycles each bursting at 0.1 and 0.3.
  EXPECT_NEAR(ps->particleCount(), 40 + 2 * 6, 1);
  // About 52 are alive at this point and another second would bring as many again, so the limit of
  // 60 is sure to be reached.
  ps->maxParticles = 60;
  sim.runSeconds(1.0f);
  EXPECT_EQ(ps->particleCount(), 60);

  // A runaway rate or burst fills the room and no more (and does not stall the frame).
  ps->clear();
  // At 0.02 s a frame this rate asks for 2e10 particles at once, more than a 32-bit int can hold,
  // so the number has to be limited by the room left before it is used as a count.
  ps->emission.rateOverTime = 1e12f;
  ps->emission.bursts = {{.time = 0, .minCount = 2000000000, .maxCount = 2000000000}};
  sim.frame();
  EXPECT_EQ(ps->particleCount(), 60);
  // A direct emit obeys the same limit: the system is full, so nothing is added.
  ps->emit(1000000000);
  EXPECT_EQ(ps->particleCount(), 60);
}

TEST_F(ParticlesTest, StopEndsEmissionClearRemovesTheLiving) {
  auto* ps = sim.world().createObject("Trail")->addComponent<ParticleSystem>();
  ps->startLifetime = 1;
  ps->emission.rateOverTime = 50;
  sim.runSeconds(0.5f);
  int alive = ps->particleCount();
  // Half a second at 50 a second gives about 25; the lower bound leaves room for how the first and
  // last frames are counted.
  EXPECT_GT(alive, 20);
  ps->stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  // The oldest particle is now about 0.7 s old, within its life of 1 s, so a change in the count
  // could only come from a late birth or an early death.
  sim.runSeconds(0.2f);
  EXPECT_EQ(ps->particleCount(), alive);  // none born, none old enough to die
  // It is now 1.1 s since the stop, longer than even the youngest particle can live.
  sim.runSeconds(0.9f);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->play();
  sim.runSeconds(0.2f);
  EXPECT_GT(ps->particleCount(), 0);
  // With true, the living particles go at once instead of being left to age out as after the plain
  // stop above.
  ps->stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
  // Emitting by hand works on a stopped system too and does not depend on its rate.
  ps->emit(4);
  EXPECT_EQ(ps->particleCount(), 4);
  // With emission off and the four particles removed, nothing is left to keep the system from
  // counting as stopped.
  ps->clear();
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticlesTest, StartValuesAndOverLifetimeModules) {
  ParticleSystem* ps = splash(1, 1, 1.0f);
  ps->startColor = Color(1, 0.5f, 0.5f, 1);
  ps->startSize = 2;
  ps->startRotation = 30;
  ps->angularVelocity = 90;
  // The curve's colour is multiplied with the start colour and does not replace it: at half a life
  // alpha is 1 * 0.5, while green stays at 0.5 * 1.
  ps->colorOverLifetime.keys = {{0, Color::white()}, {1, Color(1, 1, 1, 0)}};
  ps->sizeOverLifetime = Curve::linear(0, 1, 1, 0.5f);
  sim.frame();
  ASSERT_EQ(ps->particleCount(), 1);
  EXPECT_EQ(ps->particles()[0].color, Color(1, 0.5f, 0.5f, 1));
  sim.runFrames(25);  // half its life
  // Taken after the frames have run, since stepping the system may change the list that this
  // reference points into.
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);
  EXPECT_NEAR(p.color.g, 0.5f, 1e-5f);
  // The size curve runs from 1 to 0.5 and so stands at 0.75 halfway, applied to a start size of 2.
  // The rotation adds 90 degrees a second for 0.5 s to the starting 30.
  EXPECT_NEAR(p.size, 2 * 0.75f, 1e-3f);
  EXPECT_NEAR(p.rotation, 30 + 45, 1e-2f);
}

TEST_F(ParticlesTest, LifetimeMultiplierIsTheLongestLifeAndScalesARange) {
  auto* ps = sim.world().createObject("Coin")->addComponent<ParticleSystem>();
  ps->startLifetime = {0.5f, 1.0f};
  EXPECT_EQ(ps->startLifetimeMultiplier(), 1.0f);
  // The multiplier is the upper end of the range, so going from 1 to 2 scales both ends by two:
  // 0.5 becomes 1 and 1 becomes 2.
  ps->setStartLifetimeMultiplier(2);
  EXPECT_EQ(ps->startLifetime.min, 1.0f);
  EXPECT_EQ(ps->startLifetime.max, 2.0f);
  // A life of zero gives no ratio to scale by, as 0.3 / 0 has no value, so the new length has to
  // be taken as it is.
  ps->startLifetime = 0;
  ps->setStartLifetimeMultiplier(0.3f);
  EXPECT_EQ(ps->startLifetime.min, 0.3f);
}

TEST_F(ParticlesTest, GravityPullsDownInWorldUnits) {
  ParticleSystem* ps = splash(1, 1, 5);
  // With no speed of its own and a single point of birth, all the particle's motion comes from
  // gravity.
  ps->startSpeed = 0;
  ps->shape.type = ParticleShape::Point;
  ps->gravityModifier = 2;
  ps->transform().setLocalEulerAngles({0, 0, 90});  // a turned emitter still falls down
  sim.runFrames(51);                                // born on the first frame, then 1 s of fall
  const Particle& p = ps->particles()[0];
  // The velocity is held in the emitter's turned space and must be brought into world space before
  // it is compared; read directly, the fall would lie along the wrong axis.
  Vec3 worldVelocity = ps->transform().transformDirection(p.velocity);
  EXPECT_NEAR(worldVelocity.y, -9.81f * 2, 1e-3f);
  EXPECT_NEAR(worldVelocity.x, 0, 1e-3f);
  // Fifty steps that each add speed before moving sum to 19.62 * 0.02^2 * 1275, about 10.01,
  // against the ideal 9.81. The tolerance of 0.3 covers that difference.
  EXPECT_NEAR(p.position.y, -0.5f * 9.81f * 2, 0.3f);  // stepped, so a little past the ideal
  EXPECT_NEAR(p.position.x, 0, 1e-3f);
}

TEST_F(ParticlesTest, WorldParticlesStayBehindLocalOnesMoveWithTheEmitter) {
  ParticleSystem* world = splash(3, 3, 5, "World");
  ParticleSystem* local = splash(3, 3, 5, "Local");
  for (ParticleSystem* ps : {world, local}) {
    ps->startSpeed = 0;
    ps->shape.type = ParticleShape::Point;
  }
  world->simulationSpace = SimulationSpace::World;
  local->simulationSpace = SimulationSpace::Local;
  // Both bursts are born at x = 0 before the emitters move; the frame after the move brings the
  // particle positions up to date.
  sim.frame();
  world->transform().setPosition({4, 0, 0});
  local->transform().setPosition({4, 0, 0});
  sim.frame();
  for (const Particle& p : world->particles()) EXPECT_NEAR(p.position.x, 0, 1e-5f);
  for (const Particle& p : local->particles()) EXPECT_NEAR(p.position.x, 4, 1e-5f);
}

TEST_F(ParticlesTest, ShapesPlaceAndAimParticles) {
  struct Case {
    ParticleShape shape;
    const char* name;
  };
  for (Case c : {Case{ParticleShape::Circle, "circle"}, Case{ParticleShape::Sphere, "sphere"},
                 Case{ParticleShape::Cone, "cone"}, Case{ParticleShape::Box, "box"}}) {
    SCOPED_TRACE(c.name);
    // Two hundred particles spread the random draws widely enough to try the limits of each shape.
    // Systems from earlier cases stay in the world, but each is read right after its own first
    // frame.
    ParticleSystem* ps = splash(200, 200, 5, c.name);
    ps->startSpeed = 1;
    // One set of values serves all the shapes, and each case checks those that matter to it. The
    // box size is a full width, so positions reach 1 and 0.5 to either side.
    ps->shape = {.type = c.shape, .radius = 0.5f, .angle = 30, .boxSize = {2, 1, 0}};
    sim.frame();
    ASSERT_EQ(ps->particleCount(), 200);
    for (const Particle& p : ps->particles()) {
      Vec3 at = p.localPosition;  // born this frame, not moved yet
      switch (c.shape) {
        case ParticleShape::Circle:
          EXPECT_LE(at.xy().length(), 0.5f + 1e-4f);
          EXPECT_EQ(at.z, 0);
          EXPECT_NEAR(p.velocity.length(), 1, 1e-4f);
          EXPECT_EQ(p.velocity.z, 0);
          break;
        case ParticleShape::Sphere:
          EXPECT_LE(at.length(), 0.5f + 1e-4f);
          break;
        case ParticleShape::Cone: {
          EXPECT_LE(at.xy().length(), 0.5f + 1e-4f);
          // The angle between the velocity and the forward z axis, in degrees. The clamp is needed
          // because rounding can push a unit vector's z slightly past 1, where acos returns NaN
          // and the comparison would fail.
          float off =
              std::acos(mathf::clamp(p.velocity.normalized().z, -1.0f, 1.0f)) * mathf::kRad2Deg;
          EXPECT_LE(off, 30.01f);
          break;
        }
        case ParticleShape::Box:
          EXPECT_LE(std::abs(at.x), 1.0f);
          EXPECT_LE(std::abs(at.y), 0.5f);
          // A box gives its particles no spread: they all leave along z at the start speed of 1.
          EXPECT_EQ(p.velocity, Vec3(0, 0, 1));
          break;
        case ParticleShape::Point:
          break;
      }
    }
  }
}

TEST_F(ParticlesTest, TimeScaleZeroFreezesScaledSystems) {
  ParticleSystem* scaled = splash(5, 5, 0.2f, "Scaled");
  ParticleSystem* real = splash(5, 5, 0.2f, "Real");
  real->useUnscaledTime = true;
  // One frame at normal speed lets both systems emit before the clock is stopped; otherwise the
  // scaled one would have nothing to keep.
  sim.frame();
  sim.world().time().setTimeScale(0);
  // Five times the particles' life on the unscaled clock, while the scaled clock does not move at
  // all.
  sim.runSeconds(1);
  EXPECT_EQ(scaled->particleCount(), 5);
  EXPECT_EQ(real->particleCount(), 0);
}

TEST_F(ParticlesTest, InactiveSystemsWaitAndReactivationPlaysAgain) {
  ParticleSystem* ps = splash(6, 6, 1);
  sim.frame();
  ps->object().setActive(false);
  // Twice the particles' life, so they would all be gone had they aged while inactive.
  sim.runSeconds(2);
  EXPECT_EQ(ps->particleCount(), 6);  // frozen while inactive
  ps->object().setActive(true);       // plays on enable: a fresh cycle
  // Reactivating drops the six old particles at once, and the new burst waits for the next frame.
  // Without that clearing, the count after it would be twelve.
  EXPECT_EQ(ps->particleCount(), 0);
  sim.frame();
  EXPECT_EQ(ps->particleCount(), 6);
  EXPECT_TRUE(ps->isPlaying());
}

// The renderer draws from the animation system's list: it must hold every system that woke
// (made mid-frame, woken by a late activation, kept through a scene load), keep a disabled
// one for when it is enabled again, and let a destroyed one go.
TEST_F(ParticlesTest, TheDrawnListFollowsWakesAndDestroys) {
  // Answers false while the world has no animation system yet. The list holds Refs, so an entry
  // whose system was destroyed gives null and cannot match a living one.
  auto listed = [this](const ParticleSystem* ps) {
    const AnimSystem* anim = sim.world().findSystem<AnimSystem>();
    if (!anim) return false;
    for (const Ref<ParticleSystem>& r : anim->particleSystems())
      if (r.get() == ps) return true;
    return false;
  };
  registerScene({"ParticlesA", 80, [] {}});
  registerScene({"ParticlesB", 81, [] {}});
  sim.loadScene("ParticlesA");
  ParticleSystem* shown = splash(1, 1, 1, "Shown");
  Object* hidden = sim.world().createObject("Hidden");
  // Made inactive before the component is added, so that the system does not wake until the object
  // is activated further down.
  hidden->setActive(false);
  auto* asleep = hidden->addComponent<ParticleSystem>();
  EXPECT_TRUE(listed(shown));
  EXPECT_FALSE(listed(asleep)) << "not woken: nothing to draw";
  hidden->setActive(true);
  EXPECT_TRUE(listed(asleep));

  // Adds a system from inside an update, while the world is in the middle of a frame. The null
  // check makes it do so once, however many frames follow.
  struct Spawner : Component {
    ParticleSystem* made = nullptr;
    void update() override {
      if (!made) made = world().createObject("Made")->addComponent<ParticleSystem>();
    }
  };
  auto* spawner = sim.world().createObject("Spawner")->addComponent<Spawner>();
  sim.frame();
  EXPECT_TRUE(listed(spawner->made));

  shown->setEnabled(false);
  sim.frame();
  EXPECT_TRUE(listed(shown)) << "disabled, it is skipped when drawn, not forgotten";
  shown->setEnabled(true);

  // Only this object outlives the scene change; the hidden one, the spawner and the system it made
  // all go with their scene.
  sim.world().dontDestroyOnLoad(&shown->object());
  // The Ref is taken while the system is alive, so it can be asked afterwards whether the system
  // was destroyed; the plain pointer must not be used past the load.
  Ref<ParticleSystem> gone = asleep;
  sim.world().loadScene("ParticlesB");
  sim.runFrames(2);
  EXPECT_TRUE(listed(shown));
  EXPECT_EQ(gone.get(), nullptr);
  size_t live = 0;
  for (const Ref<ParticleSystem>& r : sim.world().findSystem<AnimSystem>()->particleSystems())
    live += r.get() != nullptr;
  EXPECT_EQ(live, 1u) << "the scene's systems left with it";
  // Checks the length as well as the living entries, so that dead Refs left behind in the list are
  // noticed.
  EXPECT_EQ(sim.world().findSystem<AnimSystem>()->particleSystems().size(), 1u);
}

}  // namespace

namespace {

// The one-shot burst the scene builders make: its count once, in world space, full colour until
// `fadeFrom` of a life and then fading out, shrinking to `endSize`.
TEST(MadeBurst, FadesFromItsShareOfALifeAndShrinksToItsEndSize) {
  struct Case {
    float fadeFrom, endSize, alphaAtHalf, sizeAtHalf;
  };
  // Fading from 0.4, half a life is 0.1 into the remaining 0.6, so a sixth of the alpha is gone
  // and 0.833 is left. Fading from 0.6 has not begun by then, and from 0 it is half done. Size
  // runs evenly from 1 to its end: 0.3 gives 0.65 at half a life, 0.5 gives 0.75.
  for (Case c : {Case{0.6f, 0.3f, 1, 0.65f}, Case{0, 0.3f, 0.5f, 0.65f},
                 Case{0.4f, 0.5f, 1 - 0.1f / 0.6f, 0.75f}}) {
    Sim sim(Sim::Options{.frameSeconds = 0.02f});
    Object* o = sim.world().createObject("Burst");
    ParticleSystem* ps = makeBurst(o, {.count = 6,
                                       .speed = 0,
                                       .life = 1,
                                       .size = 1,
                                       .fadeFrom = c.fadeFrom,
                                       .endSize = c.endSize});
    sim.frame();
    ASSERT_EQ(ps->particleCount(), 6) << "fade from " << c.fadeFrom;
    o->transform().setPosition({5, 0, 0});  // world space: the particles stay where they were born
    sim.runFrames(25);                      // half a life
    ASSERT_EQ(ps->particleCount(), 6) << "one burst, no steady rate";
    for (const Particle& p : ps->particles()) {
      EXPECT_NEAR(p.color.a, c.alphaAtHalf, 1e-3f) << "fade from " << c.fadeFrom;
      EXPECT_NEAR(p.size, c.sizeAtHalf, 1e-3f) << "end size " << c.endSize;
      EXPECT_NEAR(p.position.x, 0, 1e-4f);
    }
  }
}

TEST(MadeBurst, OneThatWaitsToBePlayedEmitsOnlyWhenPlayed) {
  Sim sim(Sim::Options{.frameSeconds = 0.02f});
  ParticleSystem* ps =
      makeBurst(sim.world().createObject("Chips"), {.count = 9, .playOnAwake = false});
  // A burst that played on awake would have come in the first of these frames.
  sim.runFrames(5);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->play();
  // The burst's time counts from play() and not from the system's creation, so the five idle
  // frames do not make it miss its moment.
  sim.frame();
  EXPECT_EQ(ps->particleCount(), 9);
}

}  // namespace
