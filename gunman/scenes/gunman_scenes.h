// The gunman scene group: "chiji", the stair gunman game.
#pragma once

namespace playbox {

/// Registers "chiji" under the build index of the gunman descriptor (after the shell's
/// registration, it replaces the placeholder).
void registerGunmanScenes();

}  // namespace playbox
