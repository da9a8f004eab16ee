// The per-world render lists and the registration of renderers.
#include "engine/render/registry.h"

#include "engine/render/renderer.h"

namespace engine {

RenderRegistry& renderRegistry(World& world) {
  return world.system<RenderRegistry>();
}

void Renderer::onEnable() {
  if (registered_) return;
  registered_ = true;
  renderRegistry(object().world()).renderers.add(this, registrySlot_);
}

void Renderer::onDisable() {
  if (!registered_) return;
  registered_ = false;
  renderRegistry(object().world()).renderers.remove(registrySlot_);
}

}  // namespace engine
