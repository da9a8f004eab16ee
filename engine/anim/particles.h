// Particle effects: a ParticleSystem component emits, moves and ages particles on the engine
// clock (deterministic with engine::random()); the renderer draws `particles()` with
// `picture` and `sortingOrder`.
//
//   auto* ps = obj->addComponent<ParticleSystem>();
//   ps->looping = false;
//   ps->duration = 0.5f;
//   ps->startLifetime = {0.4f, 0.8f};
//   ps->emission.rateOverTime = 0;
//   ps->emission.bursts = {{.time = 0, .minCount = 12, .maxCount = 12}};
//   ps->shape = {.type = ParticleShape::Circle, .radius = 0.3f};
//   ps->play();
//
// Emission follows the system's transform: shapes lie in its local frame (cones and boxes
// emit along local +z, circles in the local x-y plane). With World simulation a particle
// keeps its world position after it is born; with Local simulation it moves with the object.
// Settings may change at any time; they apply to particles emitted afterwards.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/render/picture.h"
#include "engine/tween/curve.h"

namespace engine {

/// A value drawn uniformly between min and max for each particle (equal for a constant).
struct FloatRange {
  float min = 0, max = 0;
  FloatRange() = default;
  FloatRange(float constant) : min(constant), max(constant) {}
  FloatRange(float lo, float hi) : min(lo), max(hi) {}
};

/// A colour drawn between two colours for each particle (equal for a constant).
struct ColorRange {
  Color min, max;
  ColorRange() = default;
  ColorRange(Color constant) : min(constant), max(constant) {}
  ColorRange(Color a, Color b) : min(a), max(b) {}
};

/// Colour keys over 0..1, blended linearly; held at the ends. Empty = white.
struct Gradient {
  struct Key {
    float time;
    Color color;
  };
  std::vector<Key> keys;
  Color evaluate(float t) const;
};

struct ParticleBurst {
  float time = 0;  // seconds into each cycle of the system
  int minCount = 1, maxCount = 1;
  int cycles = 1;  // repeats of this burst per system cycle (-1 = every interval)
  float interval = 0.01f;
};

struct ParticleEmission {
  bool enabled = true;
  float rateOverTime = 10;  // particles per second
  std::vector<ParticleBurst> bursts;
};

enum class ParticleShape { Point, Cone, Sphere, Circle, Box };

struct ParticleShapeSettings {
  ParticleShape type = ParticleShape::Cone;
  float radius = 1;
  float angle = 25;  // cone opening half-angle in degrees
  Vec3 boxSize{1, 1, 1};
};

enum class SimulationSpace { Local, World };

struct Particle {
  Vec3 position;              // world units, ready to draw
  Vec3 velocity;              // world units per second (local frame with Local simulation)
  float size = 1;             // world units, after size over lifetime
  float rotation = 0;         // degrees about the view axis
  float angularVelocity = 0;  // degrees per second
  Color color;                // after colour over lifetime
  float age = 0;              // seconds since birth
  float lifetime = 1;         // seconds it lives
  // Start values the over-lifetime modules scale.
  float startSize = 1;
  Color startColor;
  Vec3 localPosition;  // simulation-space position
};

class ParticleSystem : public Component {
 public:
  // --- main settings -----------------------------------------------------------------------
  float duration = 5;  // seconds of one emission cycle
  bool looping = true;
  bool playOnAwake = true;  // plays whenever the component is enabled
  FloatRange startDelay = 0;
  FloatRange startLifetime = 5;
  FloatRange startSpeed = 5;
  FloatRange startSize = 1;
  FloatRange startRotation = 0;    // degrees
  FloatRange angularVelocity = 0;  // degrees per second
  ColorRange startColor = Color::white();
  float gravityModifier = 0;  // times 9.81 units/s^2 downwards (world -y)
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 1000;
  bool useUnscaledTime = false;

  ParticleEmission emission;
  ParticleShapeSettings shape;
  /// Multiplies the start colour over each particle's life (empty = no change).
  Gradient colorOverLifetime;
  /// Multiplies the start size over each particle's life, curve over 0..1 (empty = none).
  Curve sizeOverLifetime;

  // --- drawing (read by the renderer) ----------------------------------------------------
  const Picture* picture = nullptr;  // null: the white picture
  int sortingOrder = 0;
  const std::vector<Particle>& particles() const { return particles_; }
  int particleCount() const { return int(particles_.size()); }

  /// The lifetime's upper bound: how long the longest-lived particle can last. Setting it
  /// scales the lifetime range so its upper bound becomes `seconds`.
  float startLifetimeMultiplier() const { return startLifetime.max; }
  void setStartLifetimeMultiplier(float seconds);

  // --- control -----------------------------------------------------------------------------
  /// Starts emitting from the start of a cycle. Does nothing while already playing.
  void play();
  /// Stops emitting; live particles go on until they die (or are removed with clear).
  void stop(bool clearParticles = false);
  /// Removes every live particle.
  void clear();
  /// Emits `count` particles now, playing or not.
  void emit(int count);
  /// True from play until stop, or until a non-looping system has emitted its whole cycle and
  /// its last particle has died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  /// Not playing and no particle alive.
  bool isStopped() const { return !playing_ && particles_.empty(); }
  /// Seconds into the current cycle.
  float time() const { return cycleTime_; }

  void awake() override;
  void onEnable() override;

  /// Called by the animation system once a frame.
  void advance(float dt);

 private:
  void emitOne();
  void runEmission(float from, float to);
  void refreshWorldPositions();

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float delayLeft_ = 0;
  float cycleTime_ = 0;
  float rateCarry_ = 0;
};

/// A one-shot burst: `count` particles thrown out from a circle (or sphere) in world space, at
/// full colour for the first `fadeFrom` of their lives, then fading out while they shrink to
/// `endSize` of their start size. Fields left out keep these defaults.
struct BurstDesc {
  int count = 10;
  ParticleShape shape = ParticleShape::Circle;
  float radius = 0;
  FloatRange speed = 5;  // units per second
  FloatRange life = 1;   // seconds
  FloatRange size = 1;   // units
  ColorRange colour = Color::white();
  std::string picture;      // by name; empty: the white picture
  float gravity = 0;        // times 9.81 units/s^2 downwards
  FloatRange rotation = 0;  // start rotation, degrees
  FloatRange spin = 0;      // degrees per second
  float duration = 0.05f;   // seconds of the cycle the burst opens
  float fadeFrom = 0.6f;
  float endSize = 0.3f;
  int order = 0;  // sorting order
  bool playOnAwake = true;
};
/// Adds the burst's particle system to `o`.
ParticleSystem* makeBurst(Object* o, const BurstDesc& desc);

}  // namespace engine
