// Name-based calls that stay silent when nothing answers.
#include "shell/exposed.h"

#include <vector>

#include "engine/core/world.h"

namespace shell {

bool callOn(engine::Component* component, std::string_view method, const std::string& arg) {
  // Both checks matter to callEach, whose later targets may have been destroyed or marked by an
  // earlier call in the same round. Such targets give false and are not counted.
  if (!component || component->markedForDestroy()) return false;
  const engine::Component::Method* m = component->findMethod(method);
  if (!m) return false;
  engine::Component::Method call = *m;  // the method may replace itself while it runs
  call(arg);
  return true;
}

namespace {
int callEach(const std::vector<engine::Component*>& components, std::string_view method,
             const std::string& arg) {
  // Handles first: a call may destroy others.
  std::vector<engine::Ref<engine::Component>> refs(components.begin(), components.end());
  int ran = 0;
  for (auto& r : refs)
    if (callOn(r.get(), method, arg)) ++ran;
  return ran;
}
}  // namespace

int callOn(std::string_view objectName, std::string_view method, const std::string& arg) {
  engine::Object* o = engine::world().find(objectName);
  if (!o) return 0;
  std::vector<engine::Component*> components;
  // Plain pointers are enough here, because callEach turns them into handles before any method
  // runs.
  for (auto& c : o->components()) components.push_back(c.get());
  return callEach(components, method, arg);
}

int callOnEvery(std::string_view method, const std::string& arg) {
  return callEach(engine::world().findObjectsOfType<engine::Component>(), method, arg);
}

int callOnEveryWhere(std::string_view method, std::string_view property, const std::string& value,
                     const std::string& arg) {
  // The filter finishes before the first call, so a method that changes `property` on one
  // component does not alter who else is called. A component whose text comes to match only during
  // the calls is left out.
  std::vector<engine::Component*> matching;
  for (engine::Component* c : engine::world().findObjectsOfType<engine::Component>())
    if (c->exposedText(property) == value) matching.push_back(c);
  return callEach(matching, method, arg);
}

}  // namespace shell
