// ZigzagAutoplayer.
#include "zigzag/autoplayer.h"

#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "zigzag/player.h"
#include "zigzag/ui_manager.h"
#include "zigzag/y_game_manager.h"

namespace zigzag {

PathController* ZigzagAutoplayer::NextPiece() {
  YPlayerController* ball = YPlayerController::Instance();
  if (!ball) return nullptr;
  float z = ball->transform().position().z;
  PathController* best = nullptr;
  for (PathController* p : engine::world().findObjectsOfType<PathController>()) {
    float pz = p->transform().position().z;
    if (pz < z - 0.01f) continue;  // the piece under a ball about to land still counts
    if (!best || pz < best->transform().position().z) best = p;
  }
  return best;
}

void ZigzagAutoplayer::update() {
  if (!engine::application::autoplay()) return;
  YGameManager* game = YGameManager::Instance();
  UIManager* ui = UIManager::Instance();
  YPlayerController* ball = YPlayerController::Instance();
  if (!game || !ball) return;
  float dt = engine::time().deltaTime();
  switch (game->GameState()) {
    case GameState::Prepare:
      onGameOver_ = 0;
      if (ui && ui->playBtn && ui->playBtn->activeSelf()) ui->PlayBtn();
      return;
    case GameState::GameOver:
      onGameOver_ += dt;
      if (onGameOver_ >= restartDelay && ui) {
        onGameOver_ = 0;
        ++restarts_;
        ui->RestartBtn(0);
      }
      return;
    case GameState::Revive:
      return;
    case GameState::Playing:
      break;
  }
  if (ball->PlayerState() != PlayerState::Living || dt <= 0) return;
  PathController* next = NextPiece();
  if (!next) return;
  engine::Vec3 at = ball->transform().position();
  float target = next->transform().position().x;
  // A coin on the next piece: land towards it, still on the centre point, and take it.
  for (CoinController* c : engine::world().findObjectsOfType<CoinController>()) {
    engine::Vec3 p = c->transform().position();
    if (std::fabs(p.z - next->transform().position().z) < 0.01f)
      target += p.x > target ? 0.26f : -0.26f;
  }
  // Low over a piece that carries obstacles, stay within its clear middle until high enough.
  std::vector<PathController*> pieces = engine::world().findObjectsOfType<PathController>();
  for (ObstacleController* o : engine::world().findObjectsOfType<ObstacleController>()) {
    engine::Vec3 p = o->transform().position();
    if (std::fabs(p.z - at.z) > 1.6f || at.y - 0.5f > p.y + 0.6f) continue;
    for (PathController* piece : pieces) {
      float px = piece->transform().position().x;
      if (std::fabs(piece->transform().position().z - p.z) < 0.01f)
        target = engine::mathf::clamp(target, px - 0.2f, px + 0.2f);
    }
  }
  float gap = target - at.x;
  // The finger move that covers the gap this frame, as large as a quick swipe allows.
  float finger = gap / (ball->thresholdSpeed * dt);
  ball->SteerBy(engine::mathf::clamp(finger, -maxFingerStep, maxFingerStep));
}

}  // namespace zigzag
