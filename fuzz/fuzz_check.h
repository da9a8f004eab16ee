// Checks inside fuzz targets: a broken property aborts, which libFuzzer reports as a crash
// (with the input saved) and the corpus replay test reports as a failure.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", property);
  std::abort();
}

}  // namespace fuzz

// Every target defines this: run one input, return 0.
int fuzzOne(const unsigned char* data, size_t size);
