// Camera projection and the conversions between screen, viewport and world points.
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/registry.h"

namespace engine {

// Checks camera settings, builds the view and projection matrices, converts points between world,
// viewport and screen, and finds the cameras of a world. World points pass through view space and
// the viewport to reach the screen; the way back ends in viewToWorld. Setters given a bad value
// log a line and keep the old one, and their conditions are negated comparisons so that NaN is
// refused too. Enabling puts a camera in the world's registry, which main and allCameras read.
void Camera::setOrthographicSize(float size) {
  if (!(size > 0)) {
    log("Camera orthographic size must be positive, not " + std::to_string(size));
    return;
  }
  orthographicSize_ = size;
}

void Camera::setFieldOfView(float degrees) {
  if (!(degrees > 0 && degrees < 180)) {
    log("Camera field of view must lie between 0 and 180 degrees, not " + std::to_string(degrees));
    return;
  }
  fieldOfView_ = degrees;
}

void Camera::setClipPlanes(float nearPlane, float farPlane) {
  // The sign of the near plane matters only while the camera is in perspective: an orthographic
  // camera accepts -10 and 10, a perspective one refuses them.
  if (!(farPlane > nearPlane) || (!orthographic_ && !(nearPlane > 0))) {
    log("Camera clip planes must satisfy 0 < near < far, not " + std::to_string(nearPlane) +
        " and " + std::to_string(farPlane));
    return;
  }
  near_ = nearPlane;
  far_ = farPlane;
}

void Camera::setRect(ViewportRect r) {
  // screenToWorldPoint divides by this width and height, so neither may be zero. The corner is not
  // checked.
  if (!(r.width > 0 && r.height > 0)) {
    log("Camera rect needs a positive width and height");
    return;
  }
  rect_ = r;
}

float Camera::pixelWidth() const {
  return float(object().world().screen().width) * rect_.width;
}

float Camera::pixelHeight() const {
  return float(object().world().screen().height) * rect_.height;
}

float Camera::aspect() const {
  float h = pixelHeight();
  // A full rect on a 540 x 960 screen gives 0.5625; a screen of no height gives 1 instead of a
  // division by zero.
  return h > 0 ? pixelWidth() / h : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
  // While a frame is drawn, a camera under an interpolated object sits where it is drawn.
  const Transform& t = transform();
  if (t.drawnElsewhere())
    return Mat4::trs(t.drawnPosition(), t.drawnRotation(), Vec3::one()).inverse();
  return Mat4::trs(t.position(), t.rotation(), Vec3::one()).inverse();
}

Mat4 Camera::projectionMatrix() const {
  if (orthographic_) {
    // With size 5 and aspect 0.5625, w is 2.8125, so the view is 10 units high and 5.625 wide.
    float h = orthographicSize_, w = h * aspect();
    return Mat4::ortho(-w, w, -h, h, near_, far_);
  }
  return Mat4::perspective(fieldOfView_, aspect(), near_, far_);
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
  Vec3 view = worldToCameraMatrix().transformPoint(world);
  Vec2 ndc;
  if (orthographic_) {
    ndc = {view.x / (orthographicSize_ * aspect()), view.y / orthographicSize_};
  } else {
    // Half the view's height at distance 1: about 0.577 for 60 degrees, so at z = 10 a point 5.77
    // up lands on the top edge.
    float t = std::tan(fieldOfView_ * mathf::kDeg2Rad * 0.5f);
    // A point on the camera plane has no projection; keep it finite rather than divide by 0.
    float z = std::fabs(view.z) < 1e-6f ? 1e-6f : view.z;
    ndc = {view.x / (z * t * aspect()), view.y / (z * t)};
  }
  // Maps -1..1 to 0..1 without clamping, so points out of view fall outside that range. A negative
  // z marks a point behind the camera, whose x and y come out mirrored in perspective.
  return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, view.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  Vec3 v = worldToViewportPoint(world);
  const Screen& s = object().world().screen();
  // With rect x 0.5 and width 0.5 on a 540 pixel wide screen, viewport x 0.5 becomes (0.5 + 0.25)
  // * 540 = 405.
  return {(rect_.x + v.x * rect_.width) * float(s.width),
          (rect_.y + v.y * rect_.height) * float(s.height), v.z};
}

Vec3 Camera::viewToWorld(Vec2 ndc, float distance) const {
  Vec3 view;
  if (orthographic_) {
    view = {ndc.x * orthographicSize_ * aspect(), ndc.y * orthographicSize_, distance};
  } else {
    float t = std::tan(fieldOfView_ * mathf::kDeg2Rad * 0.5f);
    // The distance runs along the forward axis, not along the ray, so points of equal distance lie
    // on a plane facing the camera.
    view = {ndc.x * t * aspect() * distance, ndc.y * t * distance, distance};
  }
  const Transform& tr = transform();
  return tr.position() + tr.rotation() * view;
}

Vec3 Camera::viewportToWorldPoint(Vec3 viewport) const {
  return viewToWorld({viewport.x * 2 - 1, viewport.y * 2 - 1}, viewport.z);
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
  const Screen& s = object().world().screen();
  float vx = s.width > 0 ? (screen.x / float(s.width) - rect_.x) / rect_.width : 0;
  float vy = s.height > 0 ? (screen.y / float(s.height) - rect_.y) / rect_.height : 0;
  return viewportToWorldPoint({vx, vy, screen.z});
}

Ray Camera::screenPointToRay(Vec3 screen) const {
  Vec3 origin = screenToWorldPoint({screen.x, screen.y, near_});
  // Orthographic rays are parallel; perspective rays spread from the camera's position, and need
  // near above 0 for a direction to exist.
  Vec3 direction =
      orthographic_ ? transform().forward() : (origin - transform().position()).normalized();
  return {origin, direction};
}

void Camera::onEnable() {
  // A repeated enable must not add the camera twice, as only one slot is kept for its removal.
  if (registered_) return;
  registered_ = true;
  renderRegistry(object().world()).cameras.add(this, registrySlot_);
}

void Camera::onDisable() {
  if (!registered_) return;
  registered_ = false;
  renderRegistry(object().world()).cameras.remove(registrySlot_);
}

Camera* Camera::main() {
  return main(world());
}

Camera* Camera::main(World& w) {
  Camera* first = nullptr;
  for (const Ref<Camera>& ref : renderRegistry(w).cameras.items()) {
    Camera* c = ref.get();
    // A reference can come back null, and a camera without the tag is kept only as the fallback
    // while the search goes on.
    if (!c || !c->isActiveAndEnabled()) continue;
    if (c->compareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

void Camera::allCameras(std::vector<Camera*>& out) {
  out.clear();
  for (const Ref<Camera>& ref : renderRegistry(world()).cameras.items())
    if (Camera* c = ref.get(); c && c->isActiveAndEnabled()) out.push_back(c);
  // Insertion sort: stable, and unlike std::stable_sort it never allocates (called each frame).
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && out[j]->depth() < out[j - 1]->depth(); --j)
      std::swap(out[j], out[j - 1]);
}

}  // namespace engine
