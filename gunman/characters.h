// The two sides of a duel: the player, who stays for the whole level, and the current enemy,
// a fresh copy of the enemy template per duel. Looks, climbing the step points of a flight,
// the enemy's slide-in, the player's status that gates input, and the ragdoll that ends a
// character.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace gunman {

class CharacterMovement;

/// The look data of one look template: the boss name, blood colour and the tagged pieces.
class CharacterGraphics : public engine::Component {
 public:
  std::string enemyName = "Unnamed";
  engine::Color bloodColor = engine::Color::hex(0xd8232a);
  engine::Ref<engine::Object> head, body;
};

class Character : public engine::Component {
 public:
  static Character* player();
  static Character* enemy();

  bool RandomizeGraphics = false;
  engine::Ref<engine::Object> Graphics;
  engine::Ref<engine::Object> GunGraphics;
  engine::Ref<CharacterGraphics> graphicsProperty;
  bool isPlayer = false;
  bool isBoss = false;
  int life = 0;
  engine::Ref<CharacterMovement> movement;

  bool isRightOriented() const;
  /// Dead below 0: a life of exactly 0 is still alive.
  bool isDead() const { return life < 0; }
  void ChooseCharacter(const engine::Template& newObj);
  void BecomeNormal();
  void BecomeBoss();
  void RemoveTagsFromPieces();
  void ShootPlayer();

  void awake() override;
  void update() override;
  void onDestroy() override;
};

class CharacterManager : public engine::Component {
 public:
  static CharacterManager* instance();
  std::vector<engine::Template> CharactersGraphics;
  engine::Template walkPuff;

  const engine::Template* GetRandomChar() const;
  void awake() override;
  void onDestroy() override;
};

class CharacterMovement : public engine::Component {
 public:
  int currentStair = 1;
  bool isClimbing = false;
  float jumpHeight = 0.7f;
  float jumpTime = 0.1f;

  void ClimbStairs();
  void FlipCharacter();
  void awake() override;

 private:
  engine::Routine climb();
  engine::Ref<Character> currentChar_;
};

class PlayerStatusHandler : public engine::Component {
 public:
  enum class Status {
    standing = 0,
    climbing = 1,
    aiming = 2,
    shooting = 3,
    waitingDeath = 4,
    dead = 5
  };
  static PlayerStatusHandler* instance();
  Status status = Status::standing;
  void ChangeStatus(Status stat) { status = stat; }
  void awake() override;
  void onDestroy() override;
};
using Status = PlayerStatusHandler::Status;
/// The player's status (standing when there is no handler).
Status playerStatus();

class EnemySpawner : public engine::Component {
 public:
  static EnemySpawner* instance();
  engine::Template enemyTemplate;

  void SpawnEnemy();
  engine::Object* SpawnNormalEnemy();
  void awake() override;
  void update() override;
  void onDestroy() override;
};

class CharacterHitsManager : public engine::Component {
 public:
  static CharacterHitsManager* instance();
  engine::Template damageTextEffect;

  void KillCharacter(Character* character);
  void DamageEnemy(int damage);
  void awake() override;
  void onDestroy() override;
};

/// The enemy's entrance: slides in from the side it stands on (straight, slow or from above).
class CharactersSpawnEffect : public engine::Component {
 public:
  engine::Ref<Character> currentChar;
  /// The slide-in chosen (0 straight, 1 slow, 2 from above); -1 before it starts.
  int effect = -1;
  /// The character stands where it came to (at once for the player).
  bool arrived() const { return arrived_; }
  /// Starts at once, so the enemy is never drawn on its top point before it slides in.
  void awake() override;

 private:
  engine::Routine slideIn();
  bool arrived_ = false;
};

}  // namespace gunman
