// Registration of the knife scenes "1.Home" and "1.Game".
#pragma once

namespace playbox::knife_scenes {
void registerHome(int buildIndex);
void registerGame(int buildIndex);
}  // namespace playbox::knife_scenes

namespace playbox {
/// Registers "1.Home" and "1.Game" under the build indices of the knife descriptor.
void registerKnifeScenes();
}  // namespace playbox
