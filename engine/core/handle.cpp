// The handle slots: one per live object or component, with a generation that moves on when
// the slot is freed.
#include "engine/core/handle.h"

#include <vector>

namespace engine::handles {
namespace {
struct Slot {
  Live* live = nullptr;
  uint32_t generation = 1;
};
struct Table {
  std::vector<Slot> slots;
  std::vector<uint32_t> freeList;
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

uint32_t acquire(Live* live, uint32_t& generation) {
  Table& t = table();
  uint32_t index;
  if (!t.freeList.empty()) {
    index = t.freeList.back();
    t.freeList.pop_back();
  } else {
    index = uint32_t(t.slots.size());
    t.slots.push_back({});
  }
  t.slots[index].live = live;
  generation = t.slots[index].generation;
  return index;
}

void release(uint32_t index) {
  Table& t = table();
  Slot& s = t.slots[index];
  s.live = nullptr;
  if (++s.generation == 0) s.generation = 1;
  t.freeList.push_back(index);
}

Live* lookup(uint32_t index, uint32_t generation) {
  Table& t = table();
  if (index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[index];
  return s.generation == generation ? s.live : nullptr;
}

}  // namespace engine::handles
