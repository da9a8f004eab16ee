// The chicken-and-egg toy's scene, "Chicken".
#pragma once

namespace playbox {

/// Registers "Chicken" under the build index of the chicken descriptor (after the shell's
/// registration, it replaces the placeholder).
void registerChickenScenes();

}  // namespace playbox
