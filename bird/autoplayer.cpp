// BirdAutoplayer.
#include "bird/autoplayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bird/bird_manager.h"
#include "bird/obstacles.h"
#include "engine/core/world.h"
#include "engine/physics2d/physics2d.h"

namespace bird {

using engine::Object;

namespace {

struct Box {
  float left, right, bottom, top;
};

// The world box of a collider (boxes and circles; the groups use nothing else), unrotated.
bool worldBox(const engine::Component* c, Box& out) {
  const engine::Transform& t = c->transform();
  const engine::Vec3 s = t.lossyScale();
  const engine::Vec3 p = t.position();
  if (auto* b = dynamic_cast<const engine::BoxCollider2D*>(c)) {
    const float hx = std::fabs(b->size().x * s.x) / 2, hy = std::fabs(b->size().y * s.y) / 2;
    const float cx = p.x + b->offset().x * s.x, cy = p.y + b->offset().y * s.y;
    out = {cx - hx, cx + hx, cy - hy, cy + hy};
    return true;
  }
  if (auto* r = dynamic_cast<const engine::CircleCollider2D*>(c)) {
    const float rad = r->radius() * std::max(std::fabs(s.x), std::fabs(s.y));
    out = {p.x - rad, p.x + rad, p.y - rad, p.y + rad};
    return true;
  }
  return false;
}

// Where an Enemy's centre goes over the next frames: its lowest and highest local heights from
// frame `from` to frame `to`, as its own frame step moves it.
void sweep(const Enemy& e, int from, int to, float& lo, float& hi) {
  float y = e.transform().localPosition().y, speed = e.Speed;
  lo = 1e9f;
  hi = -1e9f;
  for (int f = 0; f <= to; ++f) {
    if (f >= from) {
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
    y += speed;
    if (y >= e.y1) speed = -speed;
    if (y <= e.y2) speed = -speed;
  }
}

}  // namespace

float BirdAutoplayer::chooseGoal(float birdX, float birdY) const {
  engine::World& w = engine::world();
  const BirdManager* b = bird.get();
  const float speed = b ? std::max(0.1f, b->XSpeed) : 1.0f;

  // A lock still closed ahead: fly through it first.
  float lockX = 1e9f, lockY = birdY;
  for (LockBase* lock : w.findObjectsOfType<LockBase>())
    if (!lock->opened()) {
      const engine::Vec3 p = lock->transform().position();
      if (p.x > birdX - birdRadius && p.x < lockX) {
        lockX = p.x;
        lockY = p.y;
      }
    }

  // The nearest column of deadly areas that is not yet behind the bird.
  std::vector<std::pair<Box, const Object*>> ahead;
  float nearest = 1e9f;
  for (Object* o : w.findObjectsWithTag("CandyDie")) {
    if (!o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      Box box{};
      if (!worldBox(c.get(), box)) continue;
      if (box.right < birdX - birdRadius || box.left > birdX + lookAhead) continue;
      ahead.push_back({box, o});
      nearest = std::min(nearest, box.left);
    }
  }
  if (lockX < nearest) return lockY;
  if (ahead.empty()) return 0.5f;

  // Blocked heights over the column (boxes starting within a unit of the nearest), a moving
  // part by the sweep it makes while the bird passes it.
  std::vector<std::pair<float, float>> blocked;
  for (const auto& [box, o] : ahead) {
    if (box.left > nearest + 1.0f) continue;
    float bottom = box.bottom, top = box.top;
    if (const Enemy* e = o->getComponent<Enemy>()) {
      const float radius = (box.top - box.bottom) / 2;
      const float arrive = std::max(0.0f, box.left - birdX - birdRadius) / speed;
      const float leave = (box.right - birdX + birdRadius) / speed;
      float lo = 0, hi = 0;
      sweep(*e, int(arrive * 60), int(leave * 60) + 1, lo, hi);
      const float base = o->transform().position().y - o->transform().localPosition().y;
      bottom = base + lo - radius;
      top = base + hi + radius;
    }
    blocked.push_back({bottom - birdRadius, top + birdRadius});
  }
  blocked.push_back({-1e9f, floorTop + birdRadius});
  std::sort(blocked.begin(), blocked.end());

  // The free band that is tallest, ties going to the one nearest the bird.
  float best = birdY, bestScore = -1e9f, cursor = -1e9f;
  auto consider = [&](float lo, float hi) {
    hi = std::min(hi, ceiling);
    if (hi <= lo) return;
    const float centre = (lo + hi) / 2;
    const float score = std::min(hi - lo, 2.0f) * 4 - std::fabs(centre - birdY) * 0.5f;
    if (score > bestScore) {
      bestScore = score;
      best = centre;
    }
  };
  for (const auto& [lo, hi] : blocked) {
    if (lo > cursor) consider(cursor, lo);
    cursor = std::max(cursor, hi);
  }
  consider(cursor, ceiling);
  return best;
}

void BirdAutoplayer::update() {
  if (!engine::application::autoplay()) return;
  engine::Input& in = engine::input();
  const engine::Vec2 centre{float(engine::screen().width) / 2, float(engine::screen().height) / 2};
  if (tapHeld_) {
    in.pointerUp(centre);
    tapHeld_ = false;
    return;
  }
  BirdManager* b = bird.get();
  if (!b) return;
  auto tap = [&] {
    in.pointerDown(centre);
    tapHeld_ = true;
    ++taps_;
  };

  switch (GameStateManager::GameState()) {
    case SGameState::Intro:
      dead_ = 0;
      if (!BirdManager::IsTouching()) {
        if (engine::ui::Toggle* t = b->TouchButton.get()) t->setIsOn(true);
        return;
      }
      if (!StartScreen::IsCklicked()) {
        if (StartScreen* s = startScreen.get(); s && b->canStart) s->GameStarting();
        return;
      }
      if (b->canStart) tap();
      return;
    case SGameState::Dead:
      dead_ += engine::time().deltaTime();
      if (dead_ >= restartDelay) {
        dead_ = -1e9f;  // once
        if (engine::ui::Button* r = restartButton.get()) r->click();
      }
      return;
    case SGameState::Playing:
      break;
  }

  const engine::Vec3 p = b->transform().position();
  const engine::Rigidbody2D* body = b->rb.get();
  const float vy = body ? body->velocity().y : 0;
  goal_ = chooseGoal(p.x, p.y);
  // A lift rises about 0.76 above where it starts: tap a little under the goal so the bird
  // bobs around it, looking a few frames ahead.
  const float soon = p.y + vy * 0.1f;
  if (soon < goal_ - 0.35f && vy < 1.0f) tap();
}

}  // namespace bird
