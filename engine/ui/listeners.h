// Callback lists for UI events (a button's onClick, a slider's onValueChanged).
//
// add() returns an id that remove() takes, since std::function cannot be compared. invoke()
// walks a copy, so a listener may add, remove or clear listeners while it runs.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine::ui {

template <class... Args>
class Listeners {
 public:
  using Call = std::function<void(Args...)>;

  /// Appends a listener; returns its id (never 0). An empty function is ignored (returns 0).
  int add(Call call) {
    if (!call) return 0;
    entries_.push_back({++lastId_, std::move(call)});
    return lastId_;
  }
  /// Removes the listener with this id; false when there is none.
  bool remove(int id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->id == id) {
        entries_.erase(it);
        return true;
      }
    return false;
  }
  void clear() { entries_.clear(); }
  int count() const { return int(entries_.size()); }
  bool empty() const { return entries_.empty(); }

  /// Calls every listener in the order they were added.
  void invoke(Args... args) const {
    if (entries_.empty()) return;
    std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) e.call(args...);
  }

 private:
  struct Entry {
    int id;
    Call call;
  };
  std::vector<Entry> entries_;
  int lastId_ = 0;
};

}  // namespace engine::ui
