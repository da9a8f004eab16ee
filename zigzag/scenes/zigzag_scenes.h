// Registration of the zig-zag scenes "VodUdid" and "Character".
#pragma once

namespace playbox::zigzag_scenes {
void registerGame(int buildIndex);
void registerCharacter(int buildIndex);
}  // namespace playbox::zigzag_scenes

namespace playbox {
/// Registers "VodUdid" and "Character" under the build indices of the zig-zag descriptor.
void registerZigzagScenes();
}  // namespace playbox
