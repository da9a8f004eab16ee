// The zig-zag game's states and the small event list that announces them.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace zigzag {

enum class GameState { Prepare = 0, Playing = 1, Revive = 2, GameOver = 3 };
enum class PlayerState { Prepare = 0, Living = 1, Die = 2 };

/// Listeners called in the order they subscribed; a listener may unsubscribe while called.
template <class... Args>
class Event {
 public:
  int subscribe(std::function<void(Args...)> f) {
    listeners_.push_back({++nextId_, std::move(f)});
    return nextId_;
  }
  void unsubscribe(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void raise(Args... args) {
    auto copy = listeners_;
    for (auto& [id, f] : copy)
      if (f) f(args...);
  }
  size_t size() const { return listeners_.size(); }

 private:
  std::vector<std::pair<int, std::function<void(Args...)>>> listeners_;
  int nextId_ = 0;
};

}  // namespace zigzag
