// The snake autoplayer.
#include "snake/autoplayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "snake/blocks.h"
#include "snake/player_movment.h"

namespace snake {

using engine::Object;

LaneChoice cheapestLane(const std::vector<LaneChoice>& lanes, float headX) {
  LaneChoice best = lanes.front();
  for (const LaneChoice& l : lanes)
    if (l.cost < best.cost ||
        (l.cost == best.cost && std::fabs(l.x - headX) < std::fabs(best.x - headX)))
      best = l;
  return best;
}

void SnakeAutoplayer::update() {
  if (!engine::application::autoplay()) return;
  auto* p = getComponent<PlayerMovment>();
  if (!p) return;
  p->autoSteer = p->_isPlay;
  if (p->_isPlay) {
    waited_ = 0;
    steer(*p);
    return;
  }
  // On the start menu or the game-over panel, after a short look.
  const bool menu = !p->_isStart && p->_StartMainMenu && p->_StartMainMenu->activeSelf();
  const bool over = p->_GameOver && p->_GameOver->activeSelf();
  if (!menu && !over) return;
  waited_ += engine::time().unscaledDeltaTime();
  if (waited_ < menuDelay) return;
  waited_ = 0;
  ++runs_;
  if (menu)
    p->_StartGame();
  else
    p->BackToMap();
}

void SnakeAutoplayer::steer(PlayerMovment& p) {
  Object* head = p.head();
  if (!head) return;
  const engine::Vec3 h = head->transform().position();
  const float r = p.ballRadius();

  // The next row the head has not passed.
  BlockScript* next = nullptr;
  for (BlockScript* row : rows()) {
    const float z = row->transform().position().z;
    if (z + 0.5f + r < h.z) continue;
    if (!next || z < next->transform().position().z) next = row;
  }
  if (!next) return;

  // How far sideways the head can go now: walls beside it close the way.
  std::vector<Solid> solids;
  collectSolids(solids);
  float lo = -p.boardHalfWidth, hi = p.boardHalfWidth;
  for (const Solid& s : solids) {
    if (h.z <= s.minZ - r || h.z >= s.maxZ + r) continue;
    if (s.minX >= h.x) hi = std::min(hi, s.minX);
    if (s.maxX <= h.x) lo = std::max(lo, s.maxX);
  }

  std::vector<LaneChoice> lanes;
  const int balls = int(p.BodyPart.size());
  for (size_t i = 0; i < next->_SpwanPoint.size(); ++i) {
    Object* slot = next->_SpwanPoint[i].get();
    if (!slot) continue;
    LaneChoice lane{slot->transform().position().x, 0};
    if (lane.x - r < lo || lane.x + r > hi) continue;
    // What stands in the slot (a taken token or a broken block costs nothing).
    for (int k = 0; k < slot->transform().childCount(); ++k) {
      Object& what = slot->transform().child(k)->object();
      if (what.markedForDestroy()) continue;
      if (auto* b = what.getComponent<NormalBlock>(); b && b->solid())
        lane.cost = b->_Count >= balls ? 1000 + b->_Count : b->_Count;
      else if (auto* t = what.getComponent<IncreseBlock>())
        lane.cost = -t->_Count;
    }
    lanes.push_back(lane);
  }
  if (lanes.empty()) {
    p.autoSteerX = h.x;
    return;
  }
  p.autoSteerX = cheapestLane(lanes, h.x).x;
}

}  // namespace snake
