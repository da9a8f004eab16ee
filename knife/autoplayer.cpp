// KnifeAutoplayer.
#include "knife/autoplayer.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "knife/game2_manager.h"
#include "knife/game_play_manager.h"
#include "knife/knife.h"
#include "knife/wheel.h"

namespace knife {

bool KnifeAutoplayer::pathClear(const Circle& wheel) const {
  const engine::Transform& t = wheel.transform();
  engine::Vec3 centre = t.position();
  // Degrees the wheel will turn while the knife is in flight, signed by the direction of spin.
  float turn = angularSpeed_ * flightSeconds;
  for (int i = 0; i < t.childCount(); ++i) {
    engine::Object& child = t.child(i)->object();
    if (!child.compareTag("Knife") || !child.activeInHierarchy()) continue;
    engine::Vec3 p = child.transform().position() - centre;
    float at = std::atan2(p.y, p.x) * engine::mathf::kRad2Deg + turn;
    // The landing point is straight below the centre, at -90 degrees. At 200 degrees per second
    // and 0.1 s of flight, a knife now at -120 will be at -100, only 10 away, so a clearance of 16
    // blocks the throw.
    if (std::fabs(engine::mathf::deltaAngle(at, -90)) < clearance) return false;
  }
  return true;
}

void KnifeAutoplayer::update() {
  if (!engine::application::autoplay()) return;
  GamePlayManager* game = GamePlayManager::instance();
  if (!game) return;
  float dt = engine::time().deltaTime();
  sinceThrow_ += dt;

  if (game->gameOverShowing()) {
    onPanel_ += dt;
    if (onPanel_ >= restartDelay) {
      onPanel_ = 0;
      ++restarts_;
      game->RestartGame();
    }
    return;
  }
  onPanel_ = 0;

  Circle* wheel = game->currentCircle.get();
  if (!wheel || wheel->broken()) {
    // Forgets the angle, so that the next wheel's speed is not measured from this one's last
    // position.
    haveAngle_ = false;
    return;
  }
  float angle = wheel->transform().eulerAngles().z;
  // Speed needs two frames on the same wheel, and a zero dt must not divide. The first frame only
  // records the angle, and `measured` holds the throw back.
  if (haveAngle_ && dt > 0) angularSpeed_ = engine::mathf::deltaAngle(lastAngle_, angle) / dt;
  lastAngle_ = angle;
  bool measured = haveAngle_;
  haveAngle_ = true;

  Knife* k = game->currentKnife.get();
  if (!measured || !k || k->isFire || Game2Manager::isGameOver()) return;
  if (std::fabs(k->transform().localPosition().y) > 0.01f) return;  // still sliding in
  if (wheel->transform().localScale().x < 0.05f) return;
  if (sinceThrow_ < minInterval || !pathClear(*wheel)) return;
  sinceThrow_ = 0;
  ++throws_;
  game->throwCurrentKnife();
}

}  // namespace knife
