// Runs a fuzz target over every input of its seed corpus (a broken property aborts).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_check.h"

namespace {

// Feeds the raw bytes of each regular file directly inside FUZZ_CORPUS to fuzzOne, which must
// return 0.
TEST(FuzzReplay, EverySeedRunsClean) {
  std::vector<std::filesystem::path> seeds;
  for (const auto& e : std::filesystem::directory_iterator(FUZZ_CORPUS))
    if (e.is_regular_file()) seeds.push_back(e.path());
  // directory_iterator promises no order, so sorting keeps runs comparable.
  std::sort(seeds.begin(), seeds.end());
  ASSERT_FALSE(seeds.empty()) << "no seeds in " << FUZZ_CORPUS;
  for (const auto& seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    std::ifstream in(seed, std::ios::binary);
    // The extra parentheses stop this from parsing as a function declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    EXPECT_EQ(fuzzOne(bytes.data(), bytes.size()), 0);
  }
}

}  // namespace
