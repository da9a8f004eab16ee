// Playing the shell's real scenes as a player: tapping UI objects by path.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/testing/sim.h"
#include "engine/ui/ui.h"

namespace shelltest {

/// The screen centre of a UI object found by path ("Canvas/MainMenuBackground/Knife").
inline std::optional<engine::Vec2> screenCentre(engine::Sim& sim, const std::string& path) {
  engine::Object* o = sim.find(path);
  if (!o) return std::nullopt;
  auto corners = engine::ui::rectOf(*o)->screenCorners();
  if (!corners) return std::nullopt;
  return ((*corners)[0] + (*corners)[2]) * 0.5f;
}

/// Taps a UI object at its centre, as a finger would. Fails the test when it is not there.
inline void tapObject(engine::Sim& sim, const std::string& path) {
  std::optional<engine::Vec2> at = screenCentre(sim, path);
  ASSERT_TRUE(at.has_value()) << "no UI object " << path;
  sim.tap(*at);
}

inline std::string textOf(engine::Sim& sim, const std::string& path) {
  engine::Object* o = sim.find(path);
  auto* t = o ? o->getComponent<engine::ui::Text>() : nullptr;
  return t ? t->text() : "<none>";
}

inline bool isShown(engine::Sim& sim, const std::string& path) {
  engine::Object* o = sim.find(path);
  return o && o->activeInHierarchy();
}

}  // namespace shelltest
