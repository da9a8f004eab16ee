// The shell's scenes: "Launch" (build index 0), the hubs "Main" and "Main1", and a placeholder
// for every game scene not in this version.
#pragma once

#include <vector>

namespace playbox {

/// Registers the shell's scenes; call it before any game's registration, so that a game's
/// scene replaces the placeholder of the same name.
void registerShellScenes();

struct PlaceholderGame {
  const char* scene;
  const char* title;  // a string-table key
  const char* picture;
};
/// The game scenes that start as placeholders.
const std::vector<PlaceholderGame>& placeholderGames();

}  // namespace playbox
