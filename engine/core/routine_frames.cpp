// The pool routine frames are allocated from. Frames are rounded up to a size class (whole
// cache lines) and carved from 16 KiB blocks of that class; a freed frame goes on its class's
// free list and is handed out again first. Blocks are kept for the life of the process: a game
// has a few thousand routines at most, and the peak is what it needs again at the next level.
// Large frames (over 1 KiB) come from the heap.
//
// Under AddressSanitizer the free slots (and the unused rest of a block) are poisoned, so a
// routine resumed or destroyed after its frame was freed is still reported.
#include <cstdint>
#include <new>
#include <vector>

#include "engine/core/routine.h"

#if defined(__SANITIZE_ADDRESS__)
#define PLAYBOX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAYBOX_ASAN 1
#endif
#endif

#ifdef PLAYBOX_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine::detail {
namespace {

constexpr std::size_t kLine = 64;
constexpr std::size_t kClasses = 16;  // 64 .. 1024 bytes
constexpr std::size_t kBlockBytes = 16 * 1024;

struct FreeSlot {
  FreeSlot* next;
};

struct SizeClass {
  FreeSlot* free = nullptr;
  char* carve = nullptr;  // the unused rest of the newest block
  char* carveEnd = nullptr;
};

struct Pool {
  SizeClass classes[kClasses];
  std::vector<void*> blocks;  // kept so the memory stays reachable (and is never lost)
};

Pool& pool() {
  // Never destroyed: frames of the process's static world may be freed during exit.
  static Pool* p = new Pool;
  return *p;
}

std::size_t classOf(std::size_t size) {
  return (size + kLine - 1) / kLine - 1;
}

}  // namespace

void* allocateRoutineFrame(std::size_t size) {
  const std::size_t c = classOf(size);
  if (c >= kClasses) return ::operator new(size);
  const std::size_t slot = (c + 1) * kLine;
  SizeClass& sc = pool().classes[c];
  if (FreeSlot* f = sc.free) {
    UNPOISON(f, slot);
    sc.free = f->next;
    return f;
  }
  if (sc.carveEnd - sc.carve < std::ptrdiff_t(slot)) {
    char* block = static_cast<char*>(::operator new(kBlockBytes, std::align_val_t(kLine)));
    pool().blocks.push_back(block);
    POISON(block, kBlockBytes);
    sc.carve = block;
    sc.carveEnd = block + kBlockBytes - kBlockBytes % slot;
  }
  void* out = sc.carve;
  sc.carve += slot;
  UNPOISON(out, slot);
  return out;
}

void freeRoutineFrame(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  const std::size_t c = classOf(size);
  if (c >= kClasses) {
    ::operator delete(frame);
    return;
  }
  SizeClass& sc = pool().classes[c];
  auto* f = static_cast<FreeSlot*>(frame);
  f->next = sc.free;
  sc.free = f;
  POISON(frame, (c + 1) * kLine);
}

}  // namespace engine::detail
