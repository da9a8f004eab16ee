// Rows, numbered blocks, tokens, walls and the recycling trigger.
#include "snake/blocks.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/statics.h"
#include "engine/physics3d/physics3d.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "snake/display.h"
#include "snake/player_movment.h"

namespace snake {

using engine::Object;
using engine::Vec3;

namespace {

// Runs the endless course. Rows register themselves here in awake, fill their slots in start, and
// are refilled by RandomBlockType whenever BlockDestroy moves them to the recycling target, which
// CourseEnd keeps ahead of the furthest row. What a slot receives, and the numbers on it, depend
// on the player's _TimeCountSpeed, read through clockNow. Collisions with the head then change the
// snake's length through PlayerMovment, while numbered blocks also pause and release the camera
// through CameraMove::_isStop.
engine::Static<std::vector<engine::Ref<BlockScript>>> gRows;

// Without a player the clock reads 0, which selects the easiest ranges.
float clockNow() {
  PlayerMovment* p = player();
  return p ? p->_TimeCountSpeed : 0;
}

void setText(const engine::Ref<Object>& o, int n) {
  if (!o) return;
  if (auto* t = o->getComponent<engine::TextMesh>()) t->setText(std::to_string(n));
}

// The centre goes through the full transform, while the half extents use only size and scale. The
// absolute value keeps min below max under a mirrored scale: a size of 1 at scale -2 still reaches
// 1 to each side.
Solid solidOf(const Object& o, const engine::BoxCollider& box) {
  const Vec3 c = o.transform().transformPoint(box.center());
  const Vec3 s = o.transform().lossyScale();
  const float hx = 0.5f * box.size().x * std::abs(s.x), hz = 0.5f * box.size().z * std::abs(s.z);
  return {c.x - hx, c.x + hx, c.z - hz, c.z + hz};
}

CameraMove* cameraMove() {
  Object* cam = engine::find("Main Camera");
  return cam ? cam->getComponent<CameraMove>() : nullptr;
}

}  // namespace

PlayerMovment* player() {
  Object* o = engine::find("PlayerManager");
  return o ? o->getComponent<PlayerMovment>() : nullptr;
}

std::vector<BlockScript*> rows() {
  std::vector<BlockScript*> out;
  auto& list = *gRows;
  // Rows that no longer exist leave empty references; dropping them first means callers get no
  // null pointers.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](const engine::Ref<BlockScript>& r) { return !r; }),
             list.end());
  for (auto& r : list) out.push_back(r.get());
  return out;
}

// Appends to `out` without clearing it. Tokens carry neither NormalBlock nor LineBlock, so they
// are left out and the head can reach them.
void collectSolids(std::vector<Solid>& out) {
  for (BlockScript* row : rows()) {
    if (!row->object().activeInHierarchy()) continue;
    for (auto& o : row->_BlockSet) {
      if (!o || !o->activeInHierarchy()) continue;
      if (auto* block = o->getComponent<NormalBlock>()) {
        // solid() has already established that the collider exists, so it can be dereferenced
        // directly.
        if (block->solid()) out.push_back(solidOf(*o, *o->getComponent<engine::BoxCollider>()));
      } else if (auto* line = o->getComponent<LineBlock>()) {
        for (auto& wall : line->_LineSet) {
          if (!wall || !wall->activeInHierarchy()) continue;
          if (auto* box = wall->getComponent<engine::BoxCollider>();
              box && box->isActiveAndEnabled())
            out.push_back(solidOf(*wall, *box));
        }
      }
    }
  }
}

// --- BlockScript ---------------------------------------------------------------------------------

void BlockScript::awake() {
  gRows->push_back(this);
}

void BlockScript::start() {
  RandomBlockType();
}

void BlockScript::RandomBlockType() {
  for (auto& o : _BlockSet)
    if (Object* b = o.get()) engine::destroy(b);
  // Forgetting the old pieces right away keeps collectSolids from reporting them beside the new
  // ones.
  _BlockSet.clear();
  const bool late = clockNow() > 20;
  for (auto& slotRef : _SpwanPoint) {
    Object* slot = slotRef.get();
    if (!slot) continue;
    _BlockType = engine::random().range(0, 13);
    // Up to 20 on the clock, rolls 0 to 9 give a numbered block, 10 and 11 a wall, and anything
    // higher a token. After that, 10 also becomes a numbered block, leaving only 11 for walls;
    // tokens stay equally likely.
    const bool numbered = late ? _BlockType <= 10 : _BlockType <= 9;
    const bool wall = late ? _BlockType == 11 : (_BlockType == 10 || _BlockType == 11);
    Object* made = nullptr;
    if (numbered || wall) {
      made = engine::instantiate(numbered ? _NormalBlock_Prefab : _LineBlock_Prefab,
                                 &slot->transform());
      made->transform().setLocalScale({1, 1, 1});
      made->transform().setLocalRotation(engine::Quat::identity());
      made->transform().setLocalPosition({0, 0, 0});
    } else {
      made = engine::instantiate(_CapBlock_Prefab, &slot->transform());
      // Unlike the pieces above, the token gets a world rotation, so it faces the same way however
      // its slot is turned.
      made->transform().setLocalScale({0.320624f, 0.06637092f, 0.320624f});
      made->transform().setRotation(engine::Quat::euler({180, 0, 0}));
      made->transform().setLocalPosition({0, 0, 0});
    }
    _BlockSet.push_back(made);
  }
}

// If the target is gone the row is still refilled, but where it stands.
void BlockScript::_ResetPosition() {
  if (Object* target = _ResetPositionObj.get())
    transform().setPosition(target->transform().position());
  RandomBlockType();
}

// --- NormalBlock ---------------------------------------------------------------------------------

bool NormalBlock::solid() const {
  // Depends on the collider and not on _Count: a block at 0 still stands in the way until the next
  // touch breaks it.
  auto* box = getComponent<engine::BoxCollider>();
  return box && box->isActiveAndEnabled();
}

engine::Color NormalBlock::color() const {
  auto* r = getComponent<engine::MeshRenderer>();
  const engine::Material* m = r ? r->materialFor(0) : nullptr;
  return m ? m->color() : engine::Color::white();
}

void NormalBlock::setColor(engine::Color c) {
  if (auto* r = getComponent<engine::MeshRenderer>()) r->material()->setColor(c);
}

void NormalBlock::onEnable() {
  _InitObject();
}

// Turns back on everything Break hides, so enabling a block again makes it whole, with a new
// number and colour.
void NormalBlock::_InitObject() {
  if (auto* r = getComponent<engine::MeshRenderer>()) r->setEnabled(true);
  if (auto* box = getComponent<engine::BoxCollider>()) box->setEnabled(true);
  for (auto& s : _SideBlock)
    if (s) s->setActive(true);
  if (_TextCount) _TextCount->setActive(true);
  const float clock = clockNow();
  if (clock <= 20)
    _Count = engine::random().range(1, 15);
  else if (clock <= 30)
    _Count = engine::random().range(10, 50);
  else
    _Count = engine::random().range(10, 150);
  // The starting number sets the fade step in getTargetColorFadedOnLife and must not fall with
  // _Count.
  _MaxCount = _Count;
  setColor(getTargetColorBasedOnLife());
  setText(_TextCount, _Count);
}

engine::Color NormalBlock::getTargetColorBasedOnLife() {
  engine::Random& rng = engine::random();
  int a = rng.range(0, 10);
  // A draw equal to pre_random_ is replaced by another index: 9 can only move down, 0 only up, and
  // the rest go either way by a coin toss. With pre_random_ at 4, a second 4 becomes something
  // from 5 up or from 3 down.
  if (a != pre_random_) {
    pre_random_ = a;
  } else if (a == 9) {
    a = rng.range(0, 9);
  } else if (a == 0) {
    a = rng.range(1, 10);
  } else if (rng.range(0, 2) == 0) {
    a = rng.range(pre_random_ + 1, 10);
  } else {
    a = rng.range(0, pre_random_);
  }
  // A palette shorter than the drawn index gives white, so an empty palette is allowed.
  targetColor_ = a < int(palette.size()) ? palette[size_t(a)] : engine::Color::white();
  targetColor_.a = 1;
  return targetColor_;
}

engine::Color NormalBlock::getTargetColorFadedOnLife() {
  // Guards the division below. With _MaxCount 10 the weight is 0.9, so a hit keeps nine tenths of
  // the current colour's distance from white; with _MaxCount 1 it is 0, plain white.
  if (_MaxCount <= 0) return colorMedium_;
  return engine::Color::lerp(engine::Color::white(), colorMedium_,
                             float(_MaxCount - 1) / float(_MaxCount));
}

// The object is hidden, not destroyed; it stays in its row's _BlockSet until the next refill
// removes it.
void NormalBlock::Break() {
  if (auto* r = getComponent<engine::MeshRenderer>()) r->setEnabled(false);
  if (auto* box = getComponent<engine::BoxCollider>()) box->setEnabled(false);
  for (auto& s : _SideBlock)
    if (s) s->setActive(false);
  if (_TextCount) _TextCount->setActive(false);
  // The hits before this paused the camera, and CameraMove does not follow while _isStop is set.
  if (CameraMove* cam = cameraMove()) cam->_isStop = false;
  if (_Effect.build) {
    Object* burst = engine::instantiate(_Effect, transform().position(), engine::Quat::identity());
    // The burst takes the block's palette colour (its dots are made when it starts).
    if (auto* b = burst->getComponent<Burst>()) b->colour = targetColor_;
    engine::destroy(burst, 0.3f);
  }
  if (PlayerMovment* p = player()) p->_PlaythisSound(1);
}

void NormalBlock::onCollisionEnter(const engine::Collision& c) {
  if (!object().compareTag("BlockCollider") || c.otherTag != "Player") return;
  // A block showing 3 takes three touches to reach 0 and breaks on the fourth, which costs no
  // ball. This test precedes the head check, so any collider tagged "Player" can break an emptied
  // block.
  if (_Count < 1) {
    Break();
    return;
  }
  PlayerMovment* p = player();
  if (!p || c.other.get() != p->head()) return;
  // The fade starts from colorMedium_, so the colour now shown must be stored there first; this
  // makes the hits add up.
  colorMedium_ = color();
  setColor(getTargetColorFadedOnLife());
  --_Count;
  setText(_TextCount, _Count);
  p->_RemoveFirstIndex();
  if (CameraMove* cam = cameraMove()) cam->_isStop = true;
}

// --- IncreseBlock --------------------------------------------------------------------------------

void IncreseBlock::onEnable() {
  _InitObject();
}

void IncreseBlock::_InitObject() {
  if (auto* r = getComponent<engine::MeshRenderer>()) r->setEnabled(true);
  if (auto* cap = getComponent<engine::CapsuleCollider>()) cap->setEnabled(true);
  if (_TextCount) _TextCount->setActive(true);
  _Count = clockNow() <= 20 ? engine::random().range(2, 6) : engine::random().range(1, 10);
  setText(_TextCount, _Count);
}

void IncreseBlock::touched(const engine::Collision& c) {
  // Both the trigger and the collision callback end here. The destroy mark set below stops a
  // second contact from adding the count again.
  if (c.otherTag != "Player" || markedForDestroy()) return;
  PlayerMovment* p = player();
  if (!p || c.other.get() != p->head()) return;
  p->AddBodyPartByInt(_Count);
  if (_Effect.build)
    engine::destroy(engine::instantiate(_Effect, transform().position(), engine::Quat::identity()),
                    0.3f);
  engine::destroy(&object());
}

void IncreseBlock::onTriggerEnter(const engine::Collision& c) {
  touched(c);
}
void IncreseBlock::onCollisionEnter(const engine::Collision& c) {
  touched(c);
}

// --- LineBlock -----------------------------------------------------------------------------------

void LineBlock::onEnable() {
  _InitObject();
}

void LineBlock::_InitObject() {
  _Count = engine::random().range(0, 2);
  for (auto& o : _LineSet)
    if (o) o->setActive(false);
  // Only entries 0 and 2 are ever shown; entry 1 stays hidden.
  const size_t shownIndex = _Count == 0 ? 0 : 2;
  if (shownIndex < _LineSet.size() && _LineSet[shownIndex]) _LineSet[shownIndex]->setActive(true);
}

// --- BlockDestroy and CourseEnd ------------------------------------------------------------------

void BlockDestroy::onTriggerEnter(const engine::Collision& c) {
  Object* row = c.other.get();
  // Only row objects are recycled, and without a target they stay where they are.
  if (!row || !row->compareTag("BlockSpwan") || !_SpwanPoint) return;
  row->transform().setPosition(_SpwanPoint->transform().position());
  if (auto* script = row->getComponent<BlockScript>()) script->RandomBlockType();
}

// Repeated every physics step because a recycled row becomes the new furthest one. With the
// furthest row at z 21 and a spacing of 7 the target sits at 28; once a row lands there, it moves
// on to 35.
void CourseEnd::fixedUpdate() {
  float furthest = -1e30f;
  bool any = false;
  for (BlockScript* r : rows()) {
    furthest = std::max(furthest, r->transform().position().z);
    any = true;
  }
  if (!any) return;
  Vec3 p = transform().position();
  p.z = furthest + rowSpacing;
  transform().setPosition(p);
}

}  // namespace snake
