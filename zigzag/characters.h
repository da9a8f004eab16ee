// Ball characters: the registry (JCharacterManager, a service that survives scene loads; the
// first stays), each character's data (CharacterInfo) and the character screen's row
// (CharacterScroller) that scrolls, snaps, buys and selects.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "zigzag/stored_values.h"

namespace shell {
class Service;
}

namespace zigzag {

/// A character template: what the screen copies, and the mesh and materials the ball wears.
struct Character {
  engine::Template prefab;
  engine::MeshRef mesh;
  std::vector<engine::MaterialRef> materials;
};

class JCharacterManager : public engine::Component {
 public:
  static inline const std::string& Selected_Character_Key = stored::currentCharacter.key;
  static JCharacterManager* Instance() { return engine::SceneInstance<JCharacterManager>::get(); }

  std::vector<Character> characters;

  /// Read from and written to the store at every access; a write is saved at once.
  int SelectedIndex() const;
  void SetSelectedIndex(int index);

  void awake() override;
};

class CharacterInfo : public engine::Component {
 public:
  int characterSequenceNumber = 0;
  std::string characterName;  // upper-cased on creation; the key of its unlock flag
  int characterPrice = 0;
  bool isFree = false;
  std::string displayName;  // shown on the character screen

  bool IsUnlocked() const;
  bool Unlock();

  void awake() override;
};

class CharacterScroller : public engine::Component {
 public:
  // --- settings -------------------------------------------------------------------------
  float minCharacterScale = 1;
  float maxCharacterScale = 1.5f;
  float spaceBetweenCharacters = 10;
  float movingAmount = 2;
  float thresholdX = 5;
  float rotatingSpeed = 50;
  float snappingTime = 0.3f;
  float scrollingSpeed = 0.25f;
  engine::Color unlockColor = engine::Color::white();
  engine::Vec3 characterPosition;
  engine::Vec3 originalScale{1, 1, 1};
  engine::Vec3 originalAngles;

  // --- screen references ------------------------------------------------------------------
  engine::Ref<engine::ui::Text> totalCoinsTxt, characterPriceTxt, characterNameTxt;
  engine::Ref<engine::Object> characterPriceUI, selectButon, unlockButton, VideoIsReward;
  engine::Ref<shell::Service> service;

  // --- run-time state ---------------------------------------------------------------------
  std::vector<engine::Ref<engine::Object>> listCharacter;
  engine::Ref<engine::Object> currentCharacter, lastCurrentCharacter;
  engine::RoutineHandle rotateCR;
  engine::Vec2 firstPos, currentPos;
  float firstTime = 0, currentTime = 0;
  bool isCurrentCharRotating = false;
  bool isMoving = false;

  void UnlockBtn();
  void SelectBtn();
  void BackBtn();
  void OnVideoIsRewardBtnClick();
  void UpdateTotalCoins();
  engine::Object* GetNearestCharacter() const;
  /// True while a snap is under way.
  bool snapping() const { return !snapCR_.done(); }

  void awake() override;
  void start() override;
  void update() override;

 private:
  void MoveCharacter(engine::Object& character, engine::Vec3 delta);
  void stepTo(int step);
  void tint(engine::Object& character);
  void startSpin(engine::Object* character);
  engine::Routine SnappingAndRotating(float snapDistance);
  engine::Routine RotatingCharacter(engine::Ref<engine::Object> character);
  engine::Routine ResetingCharRotation(engine::Ref<engine::Object> character);
  engine::RoutineHandle snapCR_;
  engine::Ref<engine::Object> buttonsShownFor_;
  bool pressed_ = false;
};

}  // namespace zigzag
