// The character registry, each character's data and the character screen's row.
#include "zigzag/characters.h"

#include <cctype>
#include <cmath>

#include "engine/core/input.h"
#include "engine/math/mathf.h"
#include "engine/render/mesh_renderer.h"
#include "engine/store/store.h"
#include "engine/strings/strings.h"
#include "engine/ui/number_label.h"
#include "shell/service.h"
#include "zigzag/bridge.h"
#include "zigzag/services.h"
#include "zigzag/y_game_manager.h"

namespace zigzag {

using engine::Object;
using engine::Vec3;
namespace wait = engine::wait;
namespace mathf = engine::mathf;

namespace {
float dt() {
  return engine::time().deltaTime();
}
int walletCoins() {
  TarvikGames::CoinManager* w = TarvikGames::CoinManager::Instance();
  return w ? w->Coins() : stored::coins.get();
}
}  // namespace

// --- JCharacterManager ----------------------------------------------------------------------

void JCharacterManager::awake() {
  TarvikGames::claimInstance(this);
}

int JCharacterManager::SelectedIndex() const {
  return stored::currentCharacter.get();
}

void JCharacterManager::SetSelectedIndex(int index) {
  stored::currentCharacter.set(index);
  engine::store().save();
}

// --- CharacterInfo --------------------------------------------------------------------------

void CharacterInfo::awake() {
  // The cast matters: toupper is undefined for a negative char, which a non-ASCII byte can be.
  for (char& c : characterName) c = char(std::toupper(static_cast<unsigned char>(c)));
}

bool CharacterInfo::IsUnlocked() const {
  return isFree || stored::characterUnlocked.at(characterName).get();
}

bool CharacterInfo::Unlock() {
  if (IsUnlocked()) return true;
  TarvikGames::CoinManager* wallet = TarvikGames::CoinManager::Instance();
  if (wallet && wallet->Coins() >= characterPrice) {
    {
      // The character and its price are one change: a crash keeps both or neither.
      engine::Store::Batch purchase(engine::store());
      stored::characterUnlocked.at(characterName).set(true);
      wallet->RemoveCoins(characterPrice);
    }
    engine::store().save();
    return true;
  }
  if (bridge::videoAppear() == 1) {
    stored::characterName1.set(characterName);
    bridge::callVideo(10);
    return true;
  }
  bridge::callShowToast(engine::tr("zigzag.toast.no_coins"));
  return false;
}

// --- CharacterScroller ----------------------------------------------------------------------

void CharacterScroller::awake() {
  expose("UpdateTotalCoins", [this](const std::string&) { UpdateTotalCoins(); });
}

void CharacterScroller::start() {
  if (Object* v = VideoIsReward.get()) v->setActive(bridge::videoAppear() == 1);
  JCharacterManager* reg = JCharacterManager::Instance();
  if (!reg || reg->characters.empty()) return;
  int count = int(reg->characters.size());
  // The stored index may lie outside the current list; with 5 characters, 9 becomes 4.
  int index = mathf::clamp(reg->SelectedIndex(), 0, count - 1);
  for (int i = 0; i < count; ++i) {
    Object* copy = engine::instantiate(reg->characters[size_t(i)].prefab, characterPosition,
                                       engine::Quat::euler(originalAngles));
    if (!copy) continue;
    if (auto* info = copy->getComponent<CharacterInfo>()) info->characterSequenceNumber = i;
    listCharacter.push_back(copy);
    copy->transform().setLocalScale(originalScale);
    // The selected character stands at characterPosition and the others at whole spacings from it:
    // with index 2 and spacing 10, character 0 is at -20 and character 3 at +10.
    copy->transform().setPosition(characterPosition +
                                  Vec3{float(i - index) * spaceBetweenCharacters, 0, 0});
    tint(*copy);
  }
  if (index < int(listCharacter.size())) {
    Object* current = listCharacter[size_t(index)].get();
    currentCharacter = current;
    // Same size and depth as MoveCharacter gives at distance 0, so the first scroll starts without
    // a jump.
    current->transform().setLocalScale(originalScale * maxCharacterScale);
    current->transform().setPosition(current->transform().position() + Vec3{0, 0, movingAmount});
  }
  // An empty previous character differs from the current one, which lets update() set the buttons
  // on its first pass.
  lastCurrentCharacter.reset();
  startSpin(currentCharacter.get());
}

void CharacterScroller::tint(Object& character) {
  for (auto* r : character.getComponentsInChildren<engine::MeshRenderer>(true)) {
    // The shared list is copied before materials() is asked for, so each own material takes the
    // colour of the shared one at its index, times unlockColor.
    std::vector<engine::MaterialRef> shared = r->sharedMaterials();
    const std::vector<engine::MaterialRef>& own = r->materials();
    for (size_t i = 0; i < own.size() && i < shared.size(); ++i)
      own[i]->setColor(shared[i]->color() * unlockColor);
  }
}

// Size and depth follow the distance from the centre, within half a spacing. With the defaults h
// is 5: at distance 2.5, c is 0.5, the scale 1.25 and the shift in z 1; from 5 on, the scale is 1
// with no shift. A spacing of 0 takes the else branch, so nothing is divided by zero.
void CharacterScroller::MoveCharacter(Object& character, Vec3 delta) {
  Vec3 p = character.transform().position() + delta;
  float d = std::fabs(p.x - characterPosition.x);
  float h = spaceBetweenCharacters * 0.5f;
  if (d < h) {
    float c = 1 - d / h;
    character.transform().setLocalScale(
        originalScale * (minCharacterScale + (maxCharacterScale - minCharacterScale) * c));
    p.z = characterPosition.z + movingAmount * c;
  } else {
    character.transform().setLocalScale(originalScale * minCharacterScale);
    p.z = characterPosition.z;
  }
  character.transform().setPosition(p);
}

// Compares x only and skips destroyed characters; on a tie the earlier one in the row wins, and
// null means that none is left.
Object* CharacterScroller::GetNearestCharacter() const {
  Object* best = nullptr;
  float bestD = 0;
  for (const engine::Ref<Object>& r : listCharacter) {
    Object* o = r.get();
    if (!o) continue;
    float d = std::fabs(o->transform().position().x - characterPosition.x);
    if (!best || d < bestD) {
      best = o;
      bestD = d;
    }
  }
  return best;
}

void CharacterScroller::update() {
  engine::Input& in = engine::input();
  float now = engine::time().time();
  engine::Vec2 finger{in.mousePosition().x, in.mousePosition().y};
  if (in.getMouseButtonDown(0)) {
    firstPos = finger;
    firstTime = now;
    isMoving = false;
    pressed_ = true;
  }
  if (pressed_ && in.getMouseButton(0)) {
    currentPos = finger;
    currentTime = now;
    float dx = std::fabs(firstPos.x - currentPos.x);
    float elapsed = currentTime - firstTime;
    if (dx >= thresholdX && elapsed > 0) {
      isMoving = true;
      if (isCurrentCharRotating) {
        stopRoutine(rotateCR);
        isCurrentCharRotating = false;
        if (currentCharacter) startRoutine(ResetingCharRotation(currentCharacter));
      }
      float amount = dx / elapsed / 10 * scrollingSpeed * dt();
      float direction = currentPos.x > firstPos.x ? 1.0f : -1.0f;
      for (const engine::Ref<Object>& r : listCharacter)
        if (Object* o = r.get()) MoveCharacter(*o, {direction * amount, 0, 0});
      firstPos = currentPos;
      firstTime = currentTime;
    }
  }
  if (in.getMouseButtonUp(0) && pressed_) {
    pressed_ = false;
    if (isMoving) {
      lastCurrentCharacter = currentCharacter;
      Object* nearest = GetNearestCharacter();
      currentCharacter = nearest;
      if (nearest) {
        stopRoutine(snapCR_);
        snapCR_ = startRoutine(
            SnappingAndRotating(characterPosition.x - nearest->transform().position().x));
      }
    }
  }
  // Keys: the steering keys step to the neighbour, the tap key presses the shown button.
  int step = (in.actionDown(engine::Action::SteerRight) ? 1 : 0) -
             (in.actionDown(engine::Action::SteerLeft) ? 1 : 0);
  if (step != 0 && !pressed_ && !snapping()) stepTo(step);
  if (in.actionDown(engine::Action::Tap) && !pressed_) {
    if (Object* s = selectButon.get(); s && s->activeInHierarchy())
      SelectBtn();
    else if (Object* u = unlockButton.get(); u && u->activeInHierarchy())
      UnlockBtn();
  }

  engine::ui::setCount(totalCoinsTxt.get(), walletCoins());
  Object* current = currentCharacter.get();
  CharacterInfo* info = current ? current->getComponent<CharacterInfo>() : nullptr;
  if (!info) return;
  // Free or owned: nothing to pay, so no price tag.
  if (Object* tag = characterPriceUI.get()) tag->setActive(!info->IsUnlocked());
  if (engine::ui::Text* name = characterNameTxt.get()) name->setText(info->displayName);
  engine::ui::setCount(characterPriceTxt.get(), info->characterPrice);
  // The buttons follow a change of the middle character once; what the unlock button set
  // (a bought or video-unlocked character) then stays until the row moves on.
  if (currentCharacter.get() != lastCurrentCharacter.get() && current != buttonsShownFor_.get()) {
    buttonsShownFor_ = current;
    bool unlocked = info->IsUnlocked();
    if (Object* u = unlockButton.get()) u->setActive(!unlocked);
    if (Object* s = selectButon.get()) s->setActive(unlocked);
  }
}

// Makes the neighbour current and snaps the row to it. A step past either end, or onto a destroyed
// character, does nothing.
void CharacterScroller::stepTo(int step) {
  Object* current = currentCharacter.get();
  CharacterInfo* info = current ? current->getComponent<CharacterInfo>() : nullptr;
  if (!info) return;
  int index = info->characterSequenceNumber + step;
  if (index < 0 || index >= int(listCharacter.size()) || !listCharacter[size_t(index)]) return;
  if (isCurrentCharRotating) {
    stopRoutine(rotateCR);
    isCurrentCharRotating = false;
    startRoutine(ResetingCharRotation(currentCharacter));
  }
  lastCurrentCharacter = currentCharacter;
  currentCharacter = listCharacter[size_t(index)];
  snapCR_ = startRoutine(
      SnappingAndRotating(characterPosition.x - currentCharacter->transform().position().x));
}

// Moves the whole row at constant speed so that the distance takes snappingTime: 3 units in 0.3 s
// is 10 units a second. A distance of 0 skips the loop and goes straight to the spin.
engine::Routine CharacterScroller::SnappingAndRotating(float snapDistance) {
  float a = std::fabs(snapDistance);
  float speed = snappingTime > 0 ? a / snappingTime : a;
  float direction = snapDistance < 0 ? -1.0f : 1.0f;
  TarvikGames::playSound(&TarvikGames::SoundManager::tick);
  float moved = 0;
  while (std::fabs(moved) < a) {
    // The last step is cut to what is left, so a long frame cannot carry the row past the centre.
    float step = std::min(speed * dt(), a - std::fabs(moved));
    for (const engine::Ref<Object>& r : listCharacter)
      if (Object* o = r.get()) MoveCharacter(*o, {direction * step, 0, 0});
    moved += step;
    if (std::fabs(moved) < a) co_await wait::nextFrame();
  }
  // The second test covers a drag that ends on the same character, whose spin the drag had
  // stopped.
  if (currentCharacter.get() != lastCurrentCharacter.get() || !isCurrentCharRotating)
    startSpin(currentCharacter.get());
}

void CharacterScroller::startSpin(Object* character) {
  stopRoutine(rotateCR);
  // A stopped routine never reaches its own last line, so the flag is cleared here.
  isCurrentCharRotating = false;
  if (!character) return;
  rotateCR = startRoutine(RotatingCharacter(character));
}

// Holds a Ref, not a plain pointer, so the loop ends by itself once the character is destroyed.
engine::Routine CharacterScroller::RotatingCharacter(engine::Ref<Object> character) {
  isCurrentCharRotating = true;
  while (character) {
    Vec3 angles = character->transform().eulerAngles();
    character->transform().setEulerAngles(angles + Vec3{0, rotatingSpeed * dt(), 0});
    co_await wait::nextFrame();
  }
  isCurrentCharRotating = false;
}

engine::Routine CharacterScroller::ResetingCharRotation(engine::Ref<Object> character) {
  if (!character) co_return;
  Vec3 start = character->transform().eulerAngles();
  // Turns back at 180 degrees a second, so 90 degrees off takes half a second.
  float duration = std::fabs(originalAngles.y - start.y) / 180;
  for (float t = 0; t < duration;) {
    t += dt();
    // Checked again after each wait, as the character may have been destroyed meanwhile.
    if (!character) co_return;
    character->transform().setEulerAngles(Vec3::lerp(start, originalAngles, t / duration));
    co_await wait::nextFrame();
  }
  if (character) character->transform().setEulerAngles(originalAngles);
}

void CharacterScroller::UnlockBtn() {
  Object* current = currentCharacter.get();
  CharacterInfo* info = current ? current->getComponent<CharacterInfo>() : nullptr;
  if (!info || !info->Unlock()) return;
  tint(*current);
  // The buttons are switched here because update() sets them only when the middle character
  // changes.
  if (Object* u = unlockButton.get()) u->setActive(false);
  if (Object* s = selectButon.get()) s->setActive(true);
  TarvikGames::playSound(&TarvikGames::SoundManager::unlock);
}

void CharacterScroller::SelectBtn() {
  TarvikGames::playSound(&TarvikGames::SoundManager::button);
  Object* current = currentCharacter.get();
  CharacterInfo* info = current ? current->getComponent<CharacterInfo>() : nullptr;
  if (JCharacterManager* reg = JCharacterManager::Instance(); reg && info)
    reg->SetSelectedIndex(info->characterSequenceNumber);
  BackBtn();
}

void CharacterScroller::BackBtn() {
  // Cleared before the load, so the next scene finds it false.
  YGameManager::isRestart() = false;
  TarvikGames::playSound(&TarvikGames::SoundManager::button);
  engine::world().loadScene("VodUdid");
}

void CharacterScroller::OnVideoIsRewardBtnClick() {
  bridge::callVideo(4);
}

void CharacterScroller::UpdateTotalCoins() {
  if (TarvikGames::CoinManager* w = TarvikGames::CoinManager::Instance())
    w->SetCoins(stored::coins.get());
}

}  // namespace zigzag
