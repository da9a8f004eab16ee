// Backdrop panels, clouds, floor, random backdrop, camera, eye and intro music.
#include "bird/scenery.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"

namespace bird {

using engine::Object;
using engine::Vec3;

namespace {
// The given object comes first, then the main camera. With neither, x is 0 and the callers carry
// on as if the camera stood at the origin.
float cameraX(const engine::Ref<Object>& given) {
  if (Object* o = given.get()) return o->transform().position().x;
  if (engine::Camera* c = engine::Camera::main()) return c->transform().position().x;
  return 0;
}
}  // namespace

// CurrentNumber is kept between x and x + CurrentNumber2. With both numbers at 10 and the camera
// at 11, a panel jumps ahead and CurrentNumber becomes 20. If the camera then returns to 9, 20 is
// more than 19, so the same panel jumps back and CurrentNumber is 10 again. Each direction makes
// one jump per frame at most, so a long camera leap is caught up over several frames.
void BackGroundMove::update() {
  const float x = cameraX(cameraObject);
  auto jump = [this](const engine::Ref<Object>& panel, float by) {
    if (Object* p = panel.get()) {
      const Vec3 l = p->transform().localPosition();
      p->transform().setLocalPosition({l.x + by, 0, -3.74f});
    }
  };
  if (CurrentNumber < x) {
    jump(Which ? BackGround1 : BackGround2, XNumber);
    CurrentNumber += CurrentNumber2;
    Which = !Which;
  }
  // Which has flipped since the last forward jump, so the panels are named the other way round
  // here. That picks the panel that moved last.
  if (CurrentNumber > x + CurrentNumber2) {
    jump(Which ? BackGround2 : BackGround1, -XNumber);
    CurrentNumber -= CurrentNumber2;
    Which = !Which;
  }
}

void ScrollinGlouds::awake() {
  layers.clear();
  // The child order must run from left to right, because the first and last children are taken as
  // the two ends.
  for (int i = 0; i < transform().childCount(); ++i)
    layers.push_back(&transform().child(i)->object());
  leftIndex = 0;
  rightIndex = int(layers.size()) - 1;
}

void ScrollinGlouds::update() {
  if (layers.empty()) return;
  const float x = cameraX(cameraObject);
  auto layerX = [this](int i) {
    Object* o = layers[size_t(i)].get();
    return o ? o->transform().position().x : 0.0f;
  };
  auto place = [this](int i, float at) {
    if (Object* o = layers[size_t(i)].get()) o->transform().setPosition({at, 0, 0});
  };
  const int n = int(layers.size());
  // With three layers in order 0, 1, 2, moving right puts layer 0 beyond layer 2, and the order
  // becomes 1, 2, 0. The layer is placed before the indices change, since its new x is measured
  // from the old right end.
  if (x > layerX(rightIndex) - viewzone) {
    place(leftIndex, layerX(rightIndex) + BackGroundSize);
    rightIndex = leftIndex;
    leftIndex = (leftIndex + 1) % n;
  }
  if (x < layerX(leftIndex) + viewzone) {
    place(rightIndex, layerX(leftIndex) - BackGroundSize);
    leftIndex = rightIndex;
    // The wrap is written out because % of a negative number is not positive in C++.
    rightIndex = rightIndex - 1 < 0 ? n - 1 : rightIndex - 1;
  }
}

void FloorMoveScript::update() {
  Vec3 l = transform().localPosition();
  if (l.x < -3.9f) transform().setLocalPosition({0, l.y, l.z});
  transform().translate({-engine::time().deltaTime(), 0, 0});
}

void RandomBackgroundScript::awake() {
  if (Backgrounds.empty()) return;
  const engine::Template& t =
      Backgrounds[size_t(engine::random().range(0, int(Backgrounds.size())))];
  Object* copy = engine::instantiate(t, &transform());
  // Clears the copy's own turn, so it lines up with this object.
  if (copy) copy->transform().setLocalRotation(engine::Quat::identity());
}

void CameraFollow::awake() {
  // The depth is read once because lateUpdate writes the whole position.
  z_ = transform().position().z;
}

void CameraFollow::lateUpdate() {
  if (Object* p = Player.get())
    transform().setPosition({p->transform().position().x + 0.5f, 0, z_});
}

void Eye::awake() {
  centre_ = transform().localPosition();
  if (!bird)
    if (Object* b = engine::world().findWithTag("Flappy")) bird = b;
}

void Eye::update() {
  Object* b = bird.get();
  Object* r = reference.get();
  if (!b || !r) return;
  const Vec3 at = b->transform().position();
  // With the default factor 0.1 and limit 0.5, and the reference at z 0, a bird 3 units to the
  // right moves the pupil 0.3. One 8 units away would give 0.8, which is shortened to 0.5 in the
  // same direction.
  Vec3 look = (Vec3{at.x, at.y, 0} - r->transform().position()) * factor;
  if (look.length() > limit) look = look.normalized() * limit;
  transform().setLocalPosition(centre_ + Vec3{look.x, look.y, 0});
}

void PlayMusicOrNot::awake() {
  // Counts the music as already playing, so a scene that opens in the intro does not call play,
  // and one that opens elsewhere calls stop on its first update.
  musicOn = true;
}

void PlayMusicOrNot::update() {
  engine::AudioSource* source = music.get();
  if (!source) return;
  const bool intro = GameStateManager::GameState() == SGameState::Intro;
  if (intro && !musicOn) {
    source->play();
    musicOn = true;
  } else if (!intro && musicOn) {
    source->stop();
    musicOn = false;
  }
}

}  // namespace bird
