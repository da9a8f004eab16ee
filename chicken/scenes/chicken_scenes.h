// The chicken-and-egg toy's scene, "Chicken".
#pragma once

namespace playbox {

/// Registers "Chicken"; call it after the shell's registration so it replaces the placeholder.
void registerChickenScenes();

}  // namespace playbox
