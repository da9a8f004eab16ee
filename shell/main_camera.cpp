// "Main Camera" with the bridge.
#include "shell/main_camera.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "shell/service.h"

namespace shell {

engine::Object* AddMainCamera(engine::Color background) {
  engine::Object* o = engine::world().createObject("Main Camera");
  o->setTag("MainCamera");
  o->transform().setPosition({0, 0, -10});
  auto* camera = o->addComponent<engine::Camera>();
  camera->setOrthographic(true);
  // The size counts from the centre, so 19.2 units are visible from top to bottom, and the width
  // follows from the aspect ratio.
  camera->setOrthographicSize(9.6f);
  camera->setBackgroundColor(background);
  // Puts the bridge into each scene built through this function.
  o->addComponent<Service>();
  return o;
}

}  // namespace shell
