// Cameras: what part of the world is drawn where, and conversions between screen points and
// world points. They work without a window (the screen is World::screen()).
//
// Screen points are pixels with the origin at the bottom-left corner; the z of a screen point
// is the distance in world units in front of the camera (along its forward axis). A camera
// looks along its transform's +z with +y up; its scale is ignored.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

/// A rectangle in fractions of the screen (x, y from the bottom-left corner).
struct ViewportRect {
  float x = 0, y = 0, width = 1, height = 1;
};

class Camera : public Component {
 public:
  enum class ClearFlags { SolidColor, DepthOnly, Nothing };

  bool orthographic() const { return orthographic_; }
  void setOrthographic(bool on) { orthographic_ = on; }
  /// Half the height of the view in world units (orthographic cameras); must be positive.
  float orthographicSize() const { return orthographicSize_; }
  void setOrthographicSize(float size);
  /// Vertical field of view in degrees (perspective cameras); 0 < fov < 180.
  float fieldOfView() const { return fieldOfView_; }
  void setFieldOfView(float degrees);
  float nearClipPlane() const { return near_; }
  float farClipPlane() const { return far_; }
  /// near > 0 for perspective cameras, far > near; bad values log one line and are ignored.
  void setClipPlanes(float nearPlane, float farPlane);

  Color backgroundColor() const { return background_; }
  void setBackgroundColor(Color c) { background_ = c; }
  ClearFlags clearFlags() const { return clearFlags_; }
  void setClearFlags(ClearFlags f) { clearFlags_ = f; }
  /// Cameras draw in order of depth, lowest first.
  float depth() const { return depth_; }
  void setDepth(float d) { depth_ = d; }
  /// Bit i set: objects on layer i are drawn.
  unsigned cullingMask() const { return cullingMask_; }
  void setCullingMask(unsigned mask) { cullingMask_ = mask; }
  /// The part of the screen drawn into.
  ViewportRect rect() const { return rect_; }
  void setRect(ViewportRect r);

  /// The viewport in pixels.
  float pixelWidth() const;
  float pixelHeight() const;
  float aspect() const;

  /// World to the camera's space (x right, y up, z forward).
  Mat4 worldToCameraMatrix() const;
  /// Camera space to clip space (depth -1 at the near plane, 1 at the far plane).
  Mat4 projectionMatrix() const;

  Vec3 worldToScreenPoint(Vec3 world) const;
  Vec3 screenToWorldPoint(Vec3 screen) const;
  /// Viewport points: 0..1 across the camera's rect, z as for screen points.
  Vec3 worldToViewportPoint(Vec3 world) const;
  Vec3 viewportToWorldPoint(Vec3 viewport) const;
  /// From the near plane through the screen point, into the scene.
  Ray screenPointToRay(Vec3 screen) const;

  /// The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
  static Camera* main();
  static Camera* main(World& world);
  /// Every enabled camera of the current world, lowest depth first.
  static void allCameras(std::vector<Camera*>& out);

  void onEnable() override;
  void onDisable() override;

 private:
  template <class T>
  friend class Registry;
  Vec3 viewToWorld(Vec2 ndc, float distance) const;

  bool orthographic_ = false;
  float orthographicSize_ = 5;
  float fieldOfView_ = 60;
  float near_ = 0.3f, far_ = 1000;
  Color background_{0.19f, 0.30f, 0.47f, 1};
  ClearFlags clearFlags_ = ClearFlags::SolidColor;
  float depth_ = 0;
  unsigned cullingMask_ = ~0u;
  ViewportRect rect_;
  size_t registrySlot_ = 0;
  bool registered_ = false;
};

}  // namespace engine
