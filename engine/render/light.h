// Lighting for meshes: one directional light (the first enabled Light, shining along its
// transform's +z) plus the world's ambient light. Sprites, text and the UI are not lit.
#pragma once

#include <cstddef>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/vec.h"

namespace engine {

class Light : public Component {
 public:
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  float intensity() const { return intensity_; }
  void setIntensity(float i) { intensity_ = i < 0 ? 0 : i; }
  /// The way the light travels, in world space.
  Vec3 direction() const { return transform().forward(); }

  /// The first enabled light of the current world (or of `world`), or null.
  static Light* main();
  static Light* main(World& world);

  void onEnable() override;
  void onDisable() override;

 private:
  template <class T>
  friend class Registry;
  Color color_{1, 0.96f, 0.9f, 1};
  float intensity_ = 1;
  size_t registrySlot_ = 0;
  bool registered_ = false;
};

/// Per-world light settings, kept until a scene sets others.
struct RenderSettings {
  Color ambientLight{0.42f, 0.44f, 0.52f, 1};
  /// Distance fog on meshes (lit or not; sprites, text and the UI keep their colours): linear in
  /// the depth along the camera's view, none before `fogStart`, all `fogColor` from `fogEnd`.
  /// Off by default. Give it the camera's background so far meshes fade into the sky.
  bool fog = false;
  Color fogColor{1, 1, 1, 1};
  float fogStart = 20;
  float fogEnd = 60;
};
RenderSettings& renderSettings(World& w);
/// Of the current world.
RenderSettings& renderSettings();

}  // namespace engine
