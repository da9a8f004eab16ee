// A finger on a UI object: the one way game tests press a button they find by name or path.
#pragma once

#include <optional>

#include "engine/core/object.h"
#include "engine/testing/sim.h"
#include "engine/ui/events.h"

namespace playbox::testing {

/// Taps the centre of `o` (press, frame, release, frame) when it is active and on screen;
/// false, with nothing pressed, otherwise.
inline bool clickActive(engine::Sim& sim, engine::Object* o) {
  if (!o || !o->activeInHierarchy()) return false;
  std::optional<engine::Vec2> at = engine::ui::screenCentre(*o);
  if (!at) return false;
  sim.tap(*at);
  return true;
}

}  // namespace playbox::testing
