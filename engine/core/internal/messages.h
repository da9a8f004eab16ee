// Engine-internal: the queue of host messages waiting for the start of the next frame
// (World::postMessage fills it; World::sendMessage delivers one at once).
#pragma once

#include <deque>
#include <string>

namespace engine {
class World;
}

namespace engine::detail {

class MessageQueue {
 public:
  void post(std::string object, std::string method, std::string arg);
  /// Delivers the messages queued before this call, in order.
  void deliver(World& world);

 private:
  struct Message {
    std::string object, method, arg;
  };
  std::deque<Message> queue_;
};

}  // namespace engine::detail
