// Host messages: queued as (object name, method, argument) and delivered between frames to
// the methods the object's components exposed under that name.
#include "engine/core/internal/messages.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace detail {

void MessageQueue::post(std::string object, std::string method, std::string arg) {
  queue_.push_back({std::move(object), std::move(method), std::move(arg)});
}

void MessageQueue::deliver(World& world) {
  // Messages a receiver posts wait for the next frame.
  size_t n = queue_.size();
  for (size_t i = 0; i < n && !queue_.empty(); ++i) {
    Message m = std::move(queue_.front());
    queue_.pop_front();
    world.sendMessage(m.object, m.method, m.arg);
  }
}

}  // namespace detail

void World::postMessage(std::string object, std::string method, std::string arg) {
  messages_->post(std::move(object), std::move(method), std::move(arg));
}

bool World::sendMessage(std::string_view object, std::string_view method, const std::string& arg) {
  Object* o = find(object);
  if (!o) {
    log("SendMessage: no object named '" + std::string(object) + "'");
    return false;
  }
  bool any = false;
  std::vector<Ref<Component>> comps;
  for (auto& c : o->components_) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c) continue;
    if (const Component::Method* m = c->findMethod(method)) {
      Component::Method call = *m;  // the method may replace itself
      call(arg);
      any = true;
    }
  }
  if (!any)
    log("SendMessage " + std::string(method) + " has no receiver on '" + std::string(object) + "'");
  return any;
}

}  // namespace engine
