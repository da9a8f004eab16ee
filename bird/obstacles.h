// What the bird flies through: the two spawners that take turns placing obstacle groups, the
// candies, the zones behind the bird that clear what has scrolled past, the gates with their
// locks and the moving obstacle part.
//
// Sections: spawners - candies - cleaning zones - gates - Enemy.
#pragma once

#include <vector>

#include "bird/game_state.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {
class Animator;
}

namespace bird {

// --- spawners ------------------------------------------------------------------------------------

/// Shared by both spawners: a spawn step on creation, then again after a random delay from
/// [timeMin, timeMax] each time. A step places one group while the flight is on and it is this
/// spawner's turn, then hands the turn to the other spawner 2 s later.
class SpawnerBase : public engine::Component {
 public:
  std::vector<engine::Template> SpawnObjects;
  float timeMin = 0.5f, timeMax = 2;
  /// Groups placed so far (tests and the benchmark read it).
  int spawned() const { return spawned_; }
  void start() override;

 protected:
  virtual bool& myTurn() = 0;
  virtual bool& otherTurn() = 0;
  virtual float offsetMax() const = 0;

 private:
  void Spawn();
  engine::Routine Loop();
  engine::Routine HandOver();
  int spawned_ = 0;
};

class SpawnerScript : public SpawnerBase {
 public:
  static bool& IsOne() { return shared().IsOne; }

 protected:
  bool& myTurn() override { return shared().IsOne; }
  bool& otherTurn() override { return shared().IsTwo; }
  float offsetMax() const override { return 1; }
};

class SpawnerScript1 : public SpawnerBase {
 public:
  static bool& IsTwo() { return shared().IsTwo; }
  SpawnerScript1() { timeMin = timeMax = 2; }

 protected:
  bool& myTurn() override { return shared().IsTwo; }
  bool& otherTurn() override { return shared().IsOne; }
  float offsetMax() const override { return 0; }
};

// --- candies -------------------------------------------------------------------------------------

/// A candy holder: places one of its candies where it stands.
class CandyScore : public engine::Component {
 public:
  std::vector<engine::Template> Candes;
  void awake() override;
};

/// Spins its candy about the view axis.
class CandyRotate : public engine::Component {
 public:
  float Speed = 100;  // degrees per second
  void update() override;
};

// --- cleaning zones --------------------------------------------------------------------------

/// Removes whole obstacle groups (by their deadly areas), candies and pick-up effects.
class CandyDestroyerScript : public engine::Component {
 public:
  void onTriggerEnter2D(const engine::Collision& c) override;
};
/// Removes candies and pick-up effects.
class CandyDestroyerScript1 : public engine::Component {
 public:
  void onTriggerEnter2D(const engine::Collision& c) override;
};
/// Removes candies.
class CandyScoreDes : public engine::Component {
 public:
  void onTriggerEnter2D(const engine::Collision& c) override;
};

// --- gates ---------------------------------------------------------------------------------------

/// A gate group's locker: places its lock at one of its candidate places.
class LockerBase : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> Poses;
  engine::Template Lock;
  /// The lock it placed.
  engine::Ref<engine::Object> placed;
  void awake() override;
};
class Locker : public LockerBase {};
class Locker1 : public LockerBase {};

/// A lock: when the bird touches it, the gate's animator opens the gate, the lock's visible
/// part goes and the opening effect plays. It drives the gate of the locker that placed it.
class LockBase : public engine::Component {
 public:
  engine::Ref<engine::Object> Lo;
  engine::Template EX;
  engine::Ref<engine::Animator> gate;
  bool opened() const { return opened_; }
  void awake() override;
  void onTriggerEnter2D(const engine::Collision& c) override;

 protected:
  virtual const char* flag() const = 0;
  virtual LockerBase* findLocker() const = 0;

 private:
  bool opened_ = false;
};

class Lock : public LockBase {
 protected:
  const char* flag() const override { return "IsMoving"; }
  LockerBase* findLocker() const override;
};
class Lock1 : public LockBase {
 protected:
  const char* flag() const override { return "IsMoving2"; }
  LockerBase* findLocker() const override;
};

// --- Enemy ---------------------------------------------------------------------------------------

/// A moving obstacle part: a signed step per frame (not scaled by frame time) up and down
/// between two heights (local y).
class Enemy : public engine::Component {
 public:
  float Speed = 0.05f;
  float y1 = 5.53f;
  float y2 = -3.85f;
  void update() override;
};

}  // namespace bird
