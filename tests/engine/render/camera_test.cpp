// Cameras: screen <-> world conversions for both projections, rays, and which camera is main.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

// The tolerance is an absolute limit on each component, not on the distance between the points, so
// callers working at larger depths pass a larger one.
void expectNear(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// One row of the round-trip tests. An empty rect keeps the default viewport, whose width is 1.
struct Pose {
  const char* name;
  bool orthographic;
  Vec3 position;
  Vec3 euler;
  ViewportRect rect;
  int screenWidth, screenHeight;
};

class CameraRoundTrip : public ::testing::TestWithParam<Pose> {};

// Sets the screen size and the pose, then gives every camera a size of 4.8 and a field of view of
// 50 degrees, whichever projection it uses; the edge tests below calculate with these two numbers.
// The camera belongs to the world inside sim, so the pointer must not outlive it.
Camera* makeCamera(Sim& sim, const Pose& p) {
  sim.world().screen().width = p.screenWidth;
  sim.world().screen().height = p.screenHeight;
  Object* o = sim.world().createObject("Main Camera");
  o->transform().setPosition(p.position);
  o->transform().setEulerAngles(p.euler);
  auto* cam = o->addComponent<Camera>();
  cam->setOrthographic(p.orthographic);
  cam->setOrthographicSize(4.8f);
  cam->setFieldOfView(50);
  cam->setRect(p.rect);
  return cam;
}

TEST_P(CameraRoundTrip, ScreenToWorldAndBackGivesTheSamePoint) {
  Sim sim;
  Camera* cam = makeCamera(sim, GetParam());
  // x and y are pixels and z is a depth. The last point lies outside the screen on purpose: the
  // conversion must not clamp to the picture.
  for (Vec3 screen : {Vec3{0, 0, 1}, Vec3{270, 480, 10}, Vec3{539, 959, 3.5f}, Vec3{100, 800, 0.5f},
                      Vec3{-50, 1200, 25}}) {
    Vec3 world = cam->screenToWorldPoint(screen);
    // The allowed error grows with depth: 0.003 at z = 0.5, but 0.052 at z = 25.
    expectNear(cam->worldToScreenPoint(world), screen, 2e-3f * (1 + screen.z));
    // z is the distance in front of the camera, whatever the pose.
    Vec3 fromCamera = world - cam->transform().position();
    // The dot product measures along the view axis. In perspective a point off the centre is
    // farther away than this in a straight line, yet its z must still be the axial depth.
    EXPECT_NEAR(Vec3::dot(fromCamera, cam->transform().forward()), screen.z, 1e-3f);
  }
}

TEST_P(CameraRoundTrip, RayPassesThroughTheWorldPointsOfItsScreenPoint) {
  Sim sim;
  Camera* cam = makeCamera(sim, GetParam());
  for (Vec3 screen : {Vec3{270, 480, 0}, Vec3{10, 900, 0}, Vec3{500, 30, 0}}) {
    Ray ray = cam->screenPointToRay(screen);
    // The length must be 1, or the dot product below would not be the distance that getPoint
    // expects.
    EXPECT_NEAR(ray.direction.length(), 1, 1e-4f);
    // Two depths are tried because a ray with a wrong direction could still cross the right line
    // at one of them.
    for (float depth : {2.0f, 20.0f}) {
      Vec3 target = cam->screenToWorldPoint({screen.x, screen.y, depth});
      Vec3 toTarget = target - ray.origin;
      // On the ray: no part of the offset is across it, and it lies ahead.
      float along = Vec3::dot(toTarget, ray.direction);
      EXPECT_GT(along, 0);
      // getPoint(along) is the foot of the perpendicular from the target to the ray, so the two
      // coincide only if the target lies on the ray.
      expectNear(ray.getPoint(along), target, 2e-3f * depth);
    }
  }
}

// The generator turns each pose's name into a test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Poses, CameraRoundTrip,
    ::testing::Values(
        Pose{"OrthoAtOrigin", true, {0, 0, -10}, {0, 0, 0}, {}, 540, 960},
        Pose{"OrthoTurnedAndMoved", true, {3, -2, 5}, {30, 45, 10}, {}, 540, 960},
        Pose{"OrthoInAViewport", true, {1, 1, -4}, {0, 0, 0}, {0.25f, 0.1f, 0.5f, 0.8f}, 720, 1280},
        Pose{"PerspectiveAtOrigin", false, {0, 0, -10}, {0, 0, 0}, {}, 540, 960},
        Pose{"PerspectiveLookingDown", false, {0, 8, -6}, {50, 0, 0}, {}, 540, 960},
        Pose{"PerspectiveTurnedLandscape", false, {-2, 1, 3}, {10, 200, 5}, {}, 1280, 720}),
    [](const ::testing::TestParamInfo<Pose>& info) { return std::string(info.param.name); });

TEST(Camera, OrthographicViewSpansTwiceTheSizeVertically) {
  Sim sim;
  Camera* cam = makeCamera(sim, {"", true, {2, 3, -10}, {0, 0, 0}, {}, 540, 960});
  // Screen 540 x 960: the top edge is size above the camera, the right edge size x 9/16 across.
  expectNear(cam->screenToWorldPoint({270, 960, 10}), {2, 3 + 4.8f, 0});
  // Half the width is 4.8 x 540 / 960 = 2.7, so the right edge is at x = 4.7. Depth 10 from a
  // camera at z = -10 lands on z = 0.
  expectNear(cam->screenToWorldPoint({540, 480, 10}), {2 + 4.8f * 540 / 960, 3, 0});
  // The way back from the bottom edge: world z = 7 is 17 in front of a camera at z = -10.
  expectNear(cam->worldToScreenPoint({2, 3 - 4.8f, 7}), {270, 0, 17});
}

TEST(Camera, PerspectiveEdgesFollowTheFieldOfView) {
  Sim sim;
  Camera* cam = makeCamera(sim, {"", false, {0, 0, 0}, {0, 0, 0}, {}, 540, 960});
  // The field of view is the full vertical angle, so half of its 50 degrees reaches from the axis
  // to the top edge.
  float half = std::tan(25 * mathf::kDeg2Rad);
  expectNear(cam->screenToWorldPoint({270, 960, 10}), {0, 10 * half, 10});
  expectNear(cam->screenToWorldPoint({0, 480, 4}), {-4 * half * 540 / 960, 0, 4});
  // Twice as far, the same screen point is twice as far off the axis.
  Vec3 near = cam->worldToScreenPoint({1, 1, 5}), far = cam->worldToScreenPoint({2, 2, 10});
  // z is left out, as the depths 5 and 10 rightly differ.
  expectNear({near.x, near.y, 0}, {far.x, far.y, 0});
}

TEST(Camera, RejectsSizesThatWouldBreakTheProjection) {
  Sim sim;
  Camera* cam = makeCamera(sim, {"", true, {}, {}, {}, 540, 960});
  logging::clearCaptured();
  cam->setOrthographicSize(0);
  cam->setFieldOfView(180);
  cam->setClipPlanes(5, 5);
  cam->setRect({0, 0, 0, 1});
  // One line for each refused call: zero size, a flat 180 degree angle, equal clip planes and a
  // viewport without width. The checks below find the values from makeCamera still in place.
  EXPECT_EQ(logging::captured().size(), 4u);
  EXPECT_EQ(cam->orthographicSize(), 4.8f);
  EXPECT_EQ(cam->fieldOfView(), 50);
  EXPECT_LT(cam->nearClipPlane(), cam->farClipPlane());
  EXPECT_EQ(cam->rect().width, 1);
}

TEST(Camera, MainIsTheTaggedEnabledCameraElseTheFirstEnabledOne) {
  Sim sim;
  EXPECT_EQ(Camera::main(), nullptr);
  auto* first = sim.world().createObject("First")->addComponent<Camera>();
  auto* tagged = sim.world().createObject("Tagged")->addComponent<Camera>();
  // The tag goes to the camera created second, so creation order alone cannot make it main.
  tagged->object().setTag("MainCamera");
  EXPECT_EQ(Camera::main(), tagged);
  tagged->object().setActive(false);
  EXPECT_EQ(Camera::main(), first);
  // The tagged camera was ruled out through its inactive object, this one through its own enabled
  // flag; both must count.
  first->setEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  tagged->object().setActive(true);
  EXPECT_EQ(Camera::main(), tagged);
  sim.world().destroyImmediate(&tagged->object());
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST(Camera, AllCamerasComeInDepthOrder) {
  Sim sim;
  auto* top = sim.world().createObject("Top")->addComponent<Camera>();
  top->setDepth(5);
  auto* back = sim.world().createObject("Back")->addComponent<Camera>();
  back->setDepth(-1);
  auto* hidden = sim.world().createObject("Hidden")->addComponent<Camera>();
  // A disabled camera must be left out of the list. The other two are created in the reverse of
  // their depth order, so creation order would fail the comparison.
  hidden->setEnabled(false);
  std::vector<Camera*> cams;
  Camera::allCameras(cams);
  EXPECT_EQ(cams, (std::vector<Camera*>{back, top}));
}

}  // namespace
