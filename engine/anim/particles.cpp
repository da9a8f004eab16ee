// Particle systems: emission (rate and bursts from a shape), motion, ageing and the
// over-lifetime modules, all stepped on the engine clock with engine::random().
#include "engine/anim/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim_system.h"
#include "engine/core/random.h"
#include "engine/math/mathf.h"

namespace engine {

namespace {

// Used as units/s^2, scaled by gravityModifier in advance().
constexpr float kGravity = 9.81f;
constexpr int kReserveCap = 1024;  // up front, so steady play does not grow the list

// Equal bounds return without touching the generator, so a constant setting uses up no random
// number and does not shift the sequence for later draws.
float draw(const FloatRange& r) {
  return r.min == r.max ? r.min : random().range(r.min, r.max);
}

// One random number blends the whole colour, so the result lies on the straight line between the
// two ends.
Color draw(const ColorRange& r) {
  return r.min == r.max ? r.min : Color::lerp(r.min, r.max, random().value());
}

}  // namespace

// Finds the first key later than t and blends from the key before it: with keys at 0.6 and 1, t =
// 0.7 gives 0.1 / 0.4 = 0.25 of the way. Keys must be in ascending time order; two at the same
// time make a hard step.
Color Gradient::evaluate(float t) const {
  if (keys.empty()) return Color::white();
  if (t <= keys.front().time) return keys.front().color;
  if (t >= keys.back().time) return keys.back().color;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t < keys[i].time) {
      const Key& a = keys[i - 1];
      const Key& b = keys[i];
      float span = b.time - a.time;
      return span > 0 ? Color::lerp(a.color, b.color, (t - a.time) / span) : b.color;
    }
  return keys.back().color;
}

// The minimum is scaled by the old maximum, so the maximum must be overwritten last: {2, 4} set to
// 2 becomes {1, 2}. A maximum of 0 gives no ratio to keep, so both ends become `seconds`.
void ParticleSystem::setStartLifetimeMultiplier(float seconds) {
  if (startLifetime.max > 0)
    startLifetime.min *= seconds / startLifetime.max;
  else
    startLifetime.min = seconds;
  startLifetime.max = seconds;
}

void ParticleSystem::awake() {
  object().world().system<AnimSystem>().add(this);
}

void ParticleSystem::onEnable() {
  if (!playOnAwake) return;
  clear();
  // play() returns at once while this flag is set, so it is dropped first to make re-enabling
  // restart the cycle.
  playing_ = false;
  play();
}

void ParticleSystem::play() {
  if (playing_) return;
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0;
  rateCarry_ = 0;
  // Drawn once per play, so a later change of startDelay waits for the next one.
  delayLeft_ = draw(startDelay);
  if (particles_.capacity() == 0)
    particles_.reserve(size_t(std::clamp(maxParticles, 0, kReserveCap)));
}

void ParticleSystem::stop(bool clearParticles) {
  playing_ = false;
  emitting_ = false;
  if (clearParticles) clear();
}

void ParticleSystem::clear() {
  particles_.clear();
}

// A count beyond the free room is cut, and a negative one emits nothing. The refresh fills in
// `position`, which emitOne() leaves unset, so the new particles can be drawn before the next
// advance().
void ParticleSystem::emit(int count) {
  count = std::min(count, maxParticles - int(particles_.size()));
  for (int i = 0; i < count; ++i) emitOne();
  refreshWorldPositions();
}

void ParticleSystem::emitOne() {
  // runEmission() may ask for one particle more than fits; this check absorbs it.
  if (int(particles_.size()) >= maxParticles) return;
  Random& rng = random();
  Vec3 pos, dir{0, 0, 1};
  switch (shape.type) {
    case ParticleShape::Point:
      break;
    case ParticleShape::Cone: {
      Vec2 u = rng.insideUnitCircle();
      // At the rim of the disc the direction leans exactly `angle` from +z, and at the centre it
      // is +z itself, so particles born further out spread wider.
      float spread = std::sin(shape.angle * mathf::kDeg2Rad);
      pos = {u.x * shape.radius, u.y * shape.radius, 0};
      dir = Vec3(u.x * spread, u.y * spread, std::cos(shape.angle * mathf::kDeg2Rad)).normalized();
      break;
    }
    case ParticleShape::Sphere: {
      Vec3 u = rng.insideUnitSphere();
      pos = u * shape.radius;
      // Directions point away from the centre. Too close to it there is no usable direction to
      // normalize, so a random one is taken.
      dir = u.sqrLength() > 1e-8f ? u.normalized() : rng.onUnitSphere();
      break;
    }
    case ParticleShape::Circle: {
      Vec2 u = rng.insideUnitCircle();
      pos = Vec3(u.x, u.y, 0) * shape.radius;
      if (u.sqrLength() > 1e-8f) {
        dir = Vec3(u.x, u.y, 0).normalized();
      } else {
        float a = rng.range(0.0f, 2 * mathf::kPi);
        dir = {std::cos(a), std::sin(a), 0};
      }
      break;
    }
    case ParticleShape::Box:
      pos = {rng.range(-0.5f, 0.5f) * shape.boxSize.x, rng.range(-0.5f, 0.5f) * shape.boxSize.y,
             rng.range(-0.5f, 0.5f) * shape.boxSize.z};
      break;
  }
  Particle p;
  p.lifetime = draw(startLifetime);
  Vec3 velocity = dir * draw(startSpeed);
  p.startSize = p.size = draw(startSize);
  p.rotation = draw(startRotation);
  p.angularVelocity = draw(angularVelocity);
  p.startColor = p.color = draw(startColor);
  // A particle without a lifetime is never stored, because advance() divides age by lifetime.
  if (p.lifetime <= 0) return;
  if (simulationSpace == SimulationSpace::World) {
    p.localPosition = transform().transformPoint(pos);
    p.velocity = transform().transformDirection(velocity);
  } else {
    p.localPosition = pos;
    p.velocity = velocity;
  }
  // Newborns are not stepped until the next advance(), so the value at life 0 is applied here for
  // the first frame they are drawn.
  p.color =
      colorOverLifetime.keys.empty() ? p.startColor : p.startColor * colorOverLifetime.evaluate(0);
  if (!sizeOverLifetime.empty()) p.size = p.startSize * sizeOverLifetime.evaluate(0);
  particles_.push_back(p);
}

// Emits what the cycle asks for between two cycle times (from inclusive, to exclusive).
void ParticleSystem::runEmission(float from, float to) {
  if (!emission.enabled || to <= from) return;
  // Room left bounds every loop below, so absurd rates or counts cannot stall a frame.
  auto room = [this] { return std::max(0, maxParticles - int(particles_.size())); };
  // Fractions of a particle carry over between steps: at 10 per second and 0.016 s steps the carry
  // grows by 0.16, so the seventh step reaches 1.12, emits one and keeps 0.12.
  rateCarry_ += std::max(0.0f, emission.rateOverTime) * (to - from);
  // One above the room, so a full system still uses up its carry: with room for 5 and a carry of
  // 20, n is 6 and the 14 left over are dropped below.
  int n = int(std::min(rateCarry_, float(room() + 1)));
  rateCarry_ -= float(n);
  if (rateCarry_ > 1) rateCarry_ = 0;  // capped by room: drop what could not be born
  for (int i = 0; i < n; ++i) emitOne();
  for (const ParticleBurst& b : emission.bursts) {
    float interval = b.interval > 0 ? b.interval : 0.01f;
    // Repeats are counted from the start of the cycle on each call, and those before `from` were
    // handled by earlier steps. With time 0.1 and interval 0.2, a step from 0.25 to 0.35 fires
    // only the repeat at 0.3.
    for (int k = 0; b.cycles < 0 || k < b.cycles; ++k) {
      float at = b.time + float(k) * interval;
      if (at >= to || at >= duration) break;
      if (at < from) continue;
      int count =
          b.minCount >= b.maxCount ? b.minCount : random().range(b.minCount, b.maxCount + 1);
      count = std::min(count, room());
      for (int i = 0; i < count; ++i) emitOne();
    }
  }
}

// Ageing does not depend on playing_, so particles live on after stop(). Emission comes second,
// which leaves newborns at age 0 for this frame.
void ParticleSystem::advance(float dt) {
  // Age and move the living.
  if (dt > 0 && !particles_.empty()) {
    Vec3 gravity{0, -kGravity * gravityModifier, 0};
    // Velocities are in the object's frame here, so world-down is turned into it each step and
    // particles still fall downwards when the object is rotated.
    if (simulationSpace == SimulationSpace::Local)
      gravity = transform().inverseTransformDirection(gravity);
    std::erase_if(particles_, [dt](Particle& p) {
      p.age += dt;
      return p.age >= p.lifetime;
    });
    for (Particle& p : particles_) {
      // Velocity is updated before position, so this step's gravity already counts in this step's
      // move.
      p.velocity += gravity * dt;
      p.localPosition += p.velocity * dt;
      p.rotation += p.angularVelocity * dt;
      // Stays below 1, since particles that reached their lifetime were just removed.
      float life = p.age / p.lifetime;
      p.color = colorOverLifetime.keys.empty() ? p.startColor
                                               : p.startColor * colorOverLifetime.evaluate(life);
      p.size =
          sizeOverLifetime.empty() ? p.startSize : p.startSize * sizeOverLifetime.evaluate(life);
    }
  }

  // Emit along the cycle.
  if (playing_ && emitting_ && dt > 0) {
    float step = dt;
    if (delayLeft_ > 0) {
      delayLeft_ -= step;
      // Time beyond the delay goes to emission: 0.05 s left and a step of 0.2 s emit for 0.15 s.
      step = delayLeft_ < 0 ? -delayLeft_ : 0;
      if (delayLeft_ < 0) delayLeft_ = 0;
    }
    if (step > 0 && duration > 0) {
      float from = cycleTime_, to = cycleTime_ + step;
      if (looping) {
        // A step may cross the end of one or more cycles. With duration 5, going from 4.9 to 5.2
        // emits over 4.9 to 5, then 0 to 0.2, so bursts at time 0 fire again.
        while (to >= duration) {
          runEmission(from, duration);
          to -= duration;
          from = 0;
        }
        runEmission(from, to);
        cycleTime_ = to;
      } else {
        runEmission(from, std::min(to, duration));
        cycleTime_ = std::min(to, duration);
        if (to >= duration) emitting_ = false;
      }
    } else if (step > 0) {
      // Without a duration there is no cycle to emit along: a one-shot system ends, a looping one
      // stays on without emitting.
      emitting_ = looping;
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
  refreshWorldPositions();
}

// Must run after anything that moves or adds particles, or when the object itself may have moved,
// since local particles follow its transform.
void ParticleSystem::refreshWorldPositions() {
  if (simulationSpace == SimulationSpace::World) {
    for (Particle& p : particles_) p.position = p.localPosition;
    return;
  }
  const Mat4& toWorld = transform().localToWorld();
  for (Particle& p : particles_) p.position = toWorld.transformPoint(p.localPosition);
}

ParticleSystem* makeBurst(Object* o, const BurstDesc& desc) {
  auto* ps = o->addComponent<ParticleSystem>();
  ps->looping = false;
  ps->playOnAwake = desc.playOnAwake;
  ps->duration = desc.duration;
  ps->startLifetime = desc.life;
  ps->startSpeed = desc.speed;
  ps->startSize = desc.size;
  ps->startColor = desc.colour;
  ps->startRotation = desc.rotation;
  ps->angularVelocity = desc.spin;
  ps->gravityModifier = desc.gravity;
  ps->simulationSpace = SimulationSpace::World;
  ps->emission.rateOverTime = 0;
  // Equal counts make the burst exact, with no random draw for its size.
  ps->emission.bursts = {{.time = 0, .minCount = desc.count, .maxCount = desc.count}};
  ps->shape = {.type = desc.shape, .radius = desc.radius};
  if (!desc.picture.empty()) ps->picture = picture(desc.picture);
  ps->sortingOrder = desc.order;
  auto& keys = ps->colorOverLifetime.keys;
  keys = {{0, Color::white()}};
  // With fadeFrom 0.6, alpha is full up to 0.6 of the life and half at 0.8. At 0 the key is left
  // out and the fade starts at birth.
  if (desc.fadeFrom > 0) keys.push_back({desc.fadeFrom, Color::white()});
  keys.push_back({1, Color::white().withAlpha(0)});
  ps->sizeOverLifetime = Curve::linear(0, 1, 1, desc.endSize);
  // On an active object the component started playing as it was added.
  if (!desc.playOnAwake && ps->isPlaying()) ps->stop(true);
  return ps;
}

}  // namespace engine
