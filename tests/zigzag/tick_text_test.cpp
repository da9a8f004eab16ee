// The daily reward time's stored text: signed 64-bit ticks with the kind in the top two bits.
#include <gtest/gtest.h>

#include "zigzag/tick_text.h"

using namespace zigzag::tick_text;

TEST(ZigzagTickText, LocalTimesAreNegativeAndReadBackAtAnyZone) {
  struct Case {
    double localSeconds;
    double offset;
    const char* text;  // nullptr: only the round trip is checked
  };
  const Case cases[] = {
      // 2026-01-01 00:00 UTC, a zone at UTC: ticks 639028224000000000 with the local bit.
      {1767225600, 0, "-8584343812854775808"},
      // The same local clock reading eight hours east of UTC is eight hours fewer UTC ticks.
      {1767225600, 8 * 3600, "-8584344100854775808"},
      {1767225600.5, -5 * 3600, nullptr},
      {0, 0, nullptr},
  };
  for (const Case& c : cases) {
    std::string text = encodeLocal(c.localSeconds, c.offset);
    if (c.text) {
      EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(text[0], '-');
    std::optional<int64_t> binary = parse(text);
    ASSERT_TRUE(binary);
    EXPECT_EQ(kindOf(*binary), Kind::Local);
    std::optional<double> back = decodeLocal(text, c.offset);
    ASSERT_TRUE(back) << text;
    EXPECT_NEAR(*back, c.localSeconds, 1e-6);
  }
}

TEST(ZigzagTickText, UtcAndZonelessTimesReadAsTheirKindSays) {
  int64_t ticks = kUnixEpochTicks + 1767225600LL * kTicksPerSecond;
  std::string utc = std::to_string(ticks | (int64_t(1) << 62));
  std::string plain = std::to_string(ticks);
  EXPECT_EQ(kindOf(*parse(utc)), Kind::Utc);
  EXPECT_EQ(kindOf(*parse(plain)), Kind::Unspecified);
  EXPECT_NEAR(*decodeLocal(utc, 3600), 1767225600.0 + 3600, 1e-6) << "UTC shown in the zone";
  EXPECT_NEAR(*decodeLocal(plain, 3600), 1767225600.0, 1e-6) << "a wall clock stays as it is";
}

TEST(ZigzagTickText, TextThatIsNotATickCountIsRefused) {
  for (const char* bad : {"", "-", "+", "abc", "12x", " 5", "5 ", "1e9", "0x10", "1.5",
                          "99999999999999999999", "-9999999999999999999",
                          // both kind bits set names no kind
                          "-1"}) {
    EXPECT_FALSE(decodeLocal(bad, 0)) << "'" << bad << "'";
  }
  EXPECT_TRUE(parse("+42"));
  EXPECT_EQ(*parse("-9223372036854775808"), INT64_MIN);
  // Ticks past the year 9999 are refused too.
  EXPECT_FALSE(decodeLocal(std::to_string(kMaxTicks + 1), 0));
  EXPECT_TRUE(decodeLocal(std::to_string(kMaxTicks), 0));
}
