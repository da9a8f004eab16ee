// The scene registry (builders registered by name and build index) and the world's scene
// loads: requested during a frame, applied at its end.
#include "engine/core/scenes.h"

#include <algorithm>
#include <memory>

#include "engine/core/internal/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// Registered once per program (not per simulated process): scenes are code.
std::vector<std::unique_ptr<SceneInfo>>& sceneRegistry() {
  static std::vector<std::unique_ptr<SceneInfo>> r;
  return r;
}
}  // namespace

void registerScene(SceneInfo info) {
  for (auto& s : sceneRegistry())
    if (s->name == info.name) {
      // A scene registered again without a build index keeps the one it had.
      if (info.buildIndex < 0) info.buildIndex = s->buildIndex;
      *s = std::move(info);
      return;
    }
  sceneRegistry().push_back(std::make_unique<SceneInfo>(std::move(info)));
}
const SceneInfo* findScene(std::string_view name) {
  for (auto& s : sceneRegistry())
    if (s->name == name) return s.get();
  return nullptr;
}
const SceneInfo* findScene(int buildIndex) {
  for (auto& s : sceneRegistry())
    if (s->buildIndex == buildIndex) return s.get();
  return nullptr;
}
std::vector<const SceneInfo*> allScenes() {
  std::vector<const SceneInfo*> out;
  for (auto& s : sceneRegistry()) out.push_back(s.get());
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->buildIndex < b->buildIndex; });
  return out;
}

// --- loading -----------------------------------------------------------------------------------

void World::loadScene(std::string_view name) {
  const SceneInfo* s = findScene(name);
  if (!s) {
    log("Scene '" + std::string(name) + "' couldn't be loaded: it is not in the build");
    return;
  }
  pendingScene_ = s;
}

void World::loadScene(int buildIndex) {
  const SceneInfo* s = findScene(buildIndex);
  if (!s) {
    log("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
    return;
  }
  pendingScene_ = s;
}

void World::loadSceneNow(std::string_view name) {
  loadScene(name);
  applySceneLoad();
}

int World::activeSceneIndex() const {
  const SceneInfo* s = findScene(activeScene_);
  return s ? s->buildIndex : -1;
}

void World::applySceneLoad() {
  const SceneInfo* s = pendingScene_;
  pendingScene_ = nullptr;
  if (!s) return;
  lifecycle_->unloadScene();
  compact();
  activeScene_ = s->name;
  lifecycle_->beginBuild();
  if (s->build) s->build();
  lifecycle_->endBuild();
}

}  // namespace engine
