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

// The world box of a collider (boxes and circles; the groups use nothing else), unrotated.
template <class Box>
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

// The free heights (bands) of a column of deadly boxes while the bird passes it, a moving part
// taken by the sweep it makes meanwhile.
std::vector<std::pair<float, float>> BirdAutoplayer::freeBands(const Column& column, float birdX,
                                                               float speed) const {
  std::vector<std::pair<float, float>> blocked;
  for (const auto& [box, o] : column.boxes) {
    float bottom = box.bottom, top = box.top;
    if (const Enemy* e = o->getComponent<Enemy>()) {
      const float radius = (box.top - box.bottom) / 2;
      const float arrive = std::max(0.0f, box.left - birdX - birdRadius) / speed;
      const float leave = std::max(0.0f, box.right - birdX + birdRadius) / speed;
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
  std::vector<std::pair<float, float>> bands;
  float cursor = -1e9f;
  for (const auto& [lo, hi] : blocked) {
    if (lo > cursor) bands.push_back({cursor, std::min(lo, ceiling)});
    cursor = std::max(cursor, hi);
  }
  if (cursor < ceiling) bands.push_back({cursor, ceiling});
  std::erase_if(bands, [](const auto& b) { return b.second <= b.first; });
  return bands;
}

float BirdAutoplayer::chooseGoal(float birdX, float birdY) const {
  engine::World& w = engine::world();
  const BirdManager* b = bird.get();
  const float speed = b ? std::max(0.1f, b->XSpeed) : 1.0f;

  // What lies ahead, nearest first: closed locks (fly through them) and columns of deadly
  // areas (fly through a gap).
  struct Target {
    float x;
    float lockY;
    int column;  // -1 for a lock
  };
  std::vector<Target> targets;
  for (LockBase* lock : w.findObjectsOfType<LockBase>()) {
    const engine::Vec3 p = lock->transform().position();
    if (!lock->opened() && p.x > birdX - birdRadius) targets.push_back({p.x, p.y, -1});
  }
  std::vector<Column> columns;
  for (Object* o : w.findObjectsWithTag("CandyDie")) {
    if (!o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      Box box{};
      if (!worldBox(c.get(), box) || box.right < birdX - birdRadius) continue;
      Column* into = nullptr;
      for (Column& col : columns)
        if (std::fabs(col.left - box.left) < 0.6f) into = &col;
      if (!into) {
        columns.push_back({box.left, box.right, {}});
        into = &columns.back();
      }
      into->left = std::min(into->left, box.left);
      into->right = std::max(into->right, box.right);
      into->boxes.push_back({box, o});
    }
  }
  for (size_t i = 0; i < columns.size(); ++i) targets.push_back({columns[i].left, 0, int(i)});
  std::sort(targets.begin(), targets.end(),
            [](const Target& a, const Target& b) { return a.x < b.x; });
  if (targets.empty()) return 0.5f;

  // The bird bobs from about 0.43 under its goal to 0.39 over it.
  constexpr float kUnder = 0.5f, kOver = 0.6f;
  // The goal for target i, from a height: the centre of the best gap of a column; for a lock,
  // the centre of the gap behind it nearest its height, if the lock is touched from there
  // (within about 0.6 of its height), else its height.
  auto bestBand = [&](const Column& c, float fromY) {
    float best = fromY, bestScore = -1e9f;
    for (const auto& [lo, hi] : freeBands(c, birdX, speed)) {
      const float centre = (lo + hi) / 2;
      const float score = std::min(hi - lo, 2.0f) * 4 - std::fabs(centre - fromY) * 0.5f;
      if (score > bestScore) {
        bestScore = score;
        best = centre;
      }
    }
    return best;
  };
  auto goalFor = [&](size_t i, float fromY) {
    const Target& t = targets[i];
    if (t.column >= 0) return bestBand(columns[size_t(t.column)], fromY);
    if (i + 1 >= targets.size() || targets[i + 1].column < 0) return t.lockY;
    const float behind = bestBand(columns[size_t(targets[i + 1].column)], t.lockY);
    return std::fabs(behind - t.lockY) < 0.5f ? behind : t.lockY;
  };
  const Target& first = targets.front();
  const float goal = goalFor(0, birdY);
  if (first.column < 0) return goal;
  if (targets.size() < 2) return goal;
  // Inside a column's gap: drift towards what comes next, staying in the gap.
  const Column& col = columns[size_t(first.column)];
  if (birdX + birdRadius < col.left) return goal;
  for (const auto& [lo, hi] : freeBands(col, birdX, speed))
    if (birdY >= lo && birdY <= hi) {
      const float next = goalFor(1, birdY);
      const float low = lo + kUnder, high = hi - kOver;
      if (high <= low) return (lo + hi) / 2;
      return std::clamp(next, low, high);
    }
  return goal;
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
  // A lift rises about 0.76 above where it starts (3 units per second against 0.6 g): tap as
  // the bird sinks past a little under the goal, so it bobs around it. The tap takes effect
  // two or three frames later, which matters when the bird falls fast.
  const float when = p.y + std::min(vy, 0.0f) * 0.05f;
  if (when < goal_ - 0.38f && vy < 0.5f) tap();
}

}  // namespace bird
