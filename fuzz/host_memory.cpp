// desktop_host.json from any bytes: not a memory file, or a memory that writes back as text
// that reads as the same memory.
#include <string_view>

#include "engine/host/host_memory.h"
#include "fuzz/fuzz_check.h"

int fuzzOne(const unsigned char* data, size_t size) {
  using engine::host::HostMemory;
  const auto memory =
      HostMemory::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!memory) return 0;
  const auto back = HostMemory::parse(memory->text());
  fuzz::check(back && back->rated == memory->rated && back->bought == memory->bought &&
                  back->undelivered == memory->undelivered,
              "a memory written reads back the same");
  return 0;
}
