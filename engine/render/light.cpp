// The scene's light and ambient settings.
#include "engine/render/light.h"

#include "engine/render/registry.h"

namespace engine {
namespace {
// Keeps one set of ambient and fog settings per world, and lists enabled lights in the world's
// registry, from which the main light is picked.
class RenderSettingsSystem : public System {
 public:
  RenderSettings settings;
};
}  // namespace

void Light::onEnable() {
  if (registered_) return;
  registered_ = true;
  renderRegistry(object().world()).lights.add(this, registrySlot_);
}

void Light::onDisable() {
  if (!registered_) return;
  registered_ = false;
  renderRegistry(object().world()).lights.remove(registrySlot_);
}

Light* Light::main() {
  return main(world());
}

Light* Light::main(World& w) {
  // Registry order decides between several lights; references that yield null and lights that are
  // switched off are passed over.
  for (const Ref<Light>& ref : renderRegistry(w).lights.items())
    if (Light* l = ref.get(); l && l->isActiveAndEnabled()) return l;
  return nullptr;
}

RenderSettings& renderSettings(World& w) {
  return w.system<RenderSettingsSystem>().settings;
}

RenderSettings& renderSettings() {
  return renderSettings(world());
}

}  // namespace engine
