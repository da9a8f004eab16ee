// The gunman scene group: "chiji", the stair gunman game.
#pragma once

namespace playbox {

/// Registers "chiji"; call it after the shell's registration so it replaces the placeholder
/// and keeps its build index.
void registerGunmanScenes();

}  // namespace playbox
