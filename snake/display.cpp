// CameraMove, CallTexture, ColorC and BoxShaderDivided.
#include "snake/display.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "snake/blocks.h"
#include "snake/player_movment.h"

namespace snake {

// Runs the snake scene's view and its small visual effects. The camera trails the leading ball,
// which PlayerMovment hands over through _Ball and holds back through _isStop. Touches on the play
// area travel the other way, into PlayerMovment, whose physics step then moves the head. The burst
// makes its dots once at start, then moves and fades them each frame.
void CameraMove::lateUpdate() {
  if (!_isStop && _Ball) {
    engine::Vec3 p = transform().position();
    // Where the head is drawn this frame: it moves in physics steps, the camera every frame.
    const float target = _Ball->transform().drawnPosition().z - _z;
    // A lost ball hands the lead to the ball behind; easing that step back keeps the view calm.
    if (target < p.z && backEaseSeconds > 0)
      p.z = std::max(target, p.z - (p.z - target) * std::min(1.0f, engine::time().deltaTime() /
                                                                       backEaseSeconds));
    else
      p.z = target;
    transform().setPosition(p);
  }
  // Runs even while the camera is stopped, so a changed screen shape still takes effect.
  if (auto* cam = getComponent<engine::Camera>()) {
    const engine::Screen& s = engine::screen();
    // Orthographic size is half the view's height, so this fixes the width instead: 2.8 / 1080 *
    // 1920 gives about 4.98.
    if (s.width > 0 && _y != 0)
      cam->setOrthographicSize(_i / float(s.width) * float(s.height) / _y);
  }
}

void CallTexture::start() {
  if (PlayerMovment* p = player()) {
    playerMovement_ = p;
    p->CheckPlayerSprite();
  }
}

void ColorC::update() {
  auto* text = getComponent<engine::ui::Text>();
  if (!text || duration <= 0) return;
  // Climbs to duration and falls back: with duration 1, time 1.25 gives 0.75, which puts x at 50
  // between -100 and 100.
  const float p = engine::mathf::pingPong(engine::time().time(), duration);
  text->setColor(engine::Color::lerp(colorStart, colorEnd, p / duration));
  engine::Vec3 local = transform().localPosition();
  local.x = engine::mathf::lerp(minimum, maximum, p / duration);
  transform().setLocalPosition(local);
}

void BoxShaderDivided::start() {
  auto* filter = getComponent<engine::MeshFilter>();
  auto* renderer = getComponent<engine::MeshRenderer>();
  if (!filter || !renderer) return;
  engine::MeshRef mesh = filter->mesh();
  if (!mesh) return;
  std::vector<uint32_t> all = mesh->allTriangles();
  // Six faces of two triangles need 36 indices; with fewer, the slices below would read past the
  // end.
  if (all.size() < 36) return;
  mesh->setSubMeshCount(6);
  for (int face = 0; face < 6; ++face)
    mesh->setTriangles(std::vector<uint32_t>(all.begin() + face * 6, all.begin() + face * 6 + 6),
                       face);
  // The slots start as copies of the object's own material, so the other faces keep its look.
  engine::MaterialRef base = renderer->sharedMaterial();
  std::vector<engine::MaterialRef> slots;
  // One material per slot, so the picture set on slot 2 stays off the other faces.
  for (int i = 0; i < 6; ++i)
    slots.push_back(base ? base->clone() : engine::Material::make(engine::Color::white()));
  slots[2]->setMainTexture(ItemTexture);
  renderer->setSharedMaterials(std::move(slots));
}

// Scales dots by the picture's width: at size 0.16, a 32-pixel-wide picture gets scale 0.5.
void Burst::start() {
  // Pictures show 100 pixels per unit.
  const float scale = picture ? size * 100.0f / float(std::max(1, picture->width)) : size;
  for (int i = 0; i < count; ++i) {
    engine::Object* dot = engine::world().createObject("Dot", &transform());
    dot->transform().setLocalPosition({0, 0.6f, 0});
    // Laid flat, because the dots fly along x and z.
    dot->transform().setRotation(engine::Quat::euler({90, 0, 0}));
    dot->transform().setLocalScale({scale, scale, 1});
    auto* sprite = dot->addComponent<engine::SpriteRenderer>();
    sprite->setPicture(picture);
    sprite->setColor(colour);
    sprite->setSortingOrder(30);
    // The jitter stays below one slot: ten dots sit 36 degrees apart and shift by at most 28.8, so
    // neighbours never coincide.
    const float angle = (float(i) + engine::random().range(0.0f, 0.8f)) * 6.2831853f / float(count);
    const float v = speed * engine::random().range(0.6f, 1.0f);
    dots_.push_back({dot, {std::cos(angle) * v, 0, std::sin(angle) * v}});
  }
}

void Burst::update() {
  const float dt = engine::time().deltaTime();
  age_ += dt;
  // Opacity falls evenly, 0.5 at half the lifetime; a zero lifetime gives 0 instead of dividing by
  // it.
  const float left = lifetime > 0 ? std::max(0.0f, 1 - age_ / lifetime) : 0;
  for (Dot& d : dots_) {
    engine::Object* o = d.object.get();
    if (!o) continue;
    o->transform().setPosition(o->transform().position() + d.velocity * dt);
    if (auto* s = o->getComponent<engine::SpriteRenderer>()) s->setColor(colour.withAlpha(left));
    d.velocity = d.velocity * 0.9f;
  }
}

// The press stores the gap between head and finger, so Move follows the drag without the head
// jumping to the finger.
void PlayArea::onPointerDown(const engine::ui::PointerEvent&) {
  if (PlayerMovment* p = player()) p->_OnMouseDown();
}

void PlayArea::onPointerUp(const engine::ui::PointerEvent&) {
  if (PlayerMovment* p = player()) p->_MouseUp();
}

}  // namespace snake
