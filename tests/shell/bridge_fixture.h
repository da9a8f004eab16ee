// A scene with the host bridge on "Main Camera", a scripted host and a probe that records the
// calls the bridge makes into other games by name.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/host/host.h"
#include "engine/testing/sim.h"
#include "shell/service.h"

namespace shelltest {

/// Exposes the given method names and records every call (method, argument) in order; with a
/// key it also exposes the text "Key", as a bird-shop panel does.
class Probe : public engine::Component {
 public:
  std::vector<std::string> methods;
  std::string key;
  std::vector<std::pair<std::string, std::string>> calls;
  void awake() override {
    for (const std::string& m : methods)
      expose(m, [this, m](const std::string& arg) { calls.emplace_back(m, arg); });
    if (!key.empty()) exposeText("Key", [this] { return key; });
  }
};

/// Registers (once) a bare scene of this name holding only "Main Camera" with the bridge.
inline void registerBridgeScene(const std::string& name) {
  engine::registerScene(
      {name, -1,
       [] { engine::world().createObject("Main Camera")->addComponent<shell::Service>(); }});
}

/// An object named `name` whose probe exposes `methods` (and the text "Key" when given).
inline Probe* addProbe(const std::string& name, std::vector<std::string> methods,
                       std::string key = "") {
  engine::Object* o = engine::world().createObject(name);
  auto* p = o->addComponent<Probe>();  // wakes at once: expose after the methods are set
  p->methods = std::move(methods);
  p->key = std::move(key);
  p->awake();
  return p;
}

struct BridgeScene {
  engine::Sim sim;
  explicit BridgeScene(const std::string& scene = "BridgeTest") {
    registerBridgeScene(scene);
    sim.loadScene(scene);
  }
  engine::host::ScriptedHost& host() { return *engine::host::scripted(); }
  /// Posts an answer and runs the frame that delivers it.
  void answer(const std::string& method, const std::string& arg) {
    host().answer(method, arg);
    sim.frame();
  }
};

}  // namespace shelltest
