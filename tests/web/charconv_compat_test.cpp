// The web build's float <charconv> stand-in against the desktop library's own: the same text
// for the same value (shortest round trip, fixed or scientific, whichever is shorter) and the
// same reading of good and bad text, so stored settings read alike in the page and the window.
#include "engine/platform/web/compat/charconv"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// The expected text, from to_chars without a format or precision. It writes no terminating zero,
// so the string is cut at the returned end pointer.
template <class T>
std::string standard(T v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  EXPECT_EQ(ec, std::errc());
  return std::string(buf, end);
}

// Same steps as standard() with only the writer swapped, so a difference in text comes from the
// writer.
template <class T>
std::string standIn(T v) {
  char buf[64];
  auto [end, ec] = std::playbox_web::shortest(buf, buf + sizeof buf, v);
  EXPECT_EQ(ec, std::errc());
  return std::string(buf, end);
}

TEST(WebCharconv, WritesWhatTheStandardLibraryWrites) {
  // These include both zeros, the smallest and largest finite doubles, and values around the
  // switch of notation: 100000 becomes 1e+05 (5 characters against 6), while 123456789 stays
  // fixed.
  const double doubles[] = {0.0,
                            -0.0,
                            1.0,
                            -1.5,
                            0.1,
                            1.0 / 3,
                            100000.0,
                            123456789.0,
                            1e20,
                            1e21,
                            1e22,
                            1e-5,
                            1.5e-7,
                            3.14159,
                            2.5e300,
                            5e-324,
                            1.7976931348623157e308,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
  for (double v : doubles) EXPECT_EQ(standIn(v), standard(v)) << v;
  // Floats need their own shortest digits: 0.1f is 0.1, but widened to double it would print as
  // 0.10000000149011612.
  const float floats[] = {0.0f,  0.1f,          0.5f,   1.0f / 3, 16777216.0f,
                          1e10f, 3.4028235e38f, 1e-45f, -2.75f,   1234.5678f};
  for (float v : floats) EXPECT_EQ(standIn(v), standard(v)) << v;
  // The fixed seed repeats the same values on each run, so a failure can be reproduced.
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int i = 0; i < 2000; ++i) {
    const double d = mantissa(gen) * std::pow(10.0, exponent(gen));
    // ASSERT stops at the first mismatch instead of reporting up to 2000 of them.
    ASSERT_EQ(standIn(d), standard(d)) << d;
    ASSERT_EQ(standIn(float(d)), standard(float(d))) << float(d);
  }
}

TEST(WebCharconv, ATooShortBufferIsRefused) {
  char buf[3];
  // 0.125 needs five characters and the buffer holds three.
  EXPECT_EQ(std::playbox_web::shortest(buf, buf + sizeof buf, 0.125).ec,
            std::errc::value_too_large);
}

TEST(WebCharconv, ReadsWhatTheStandardLibraryReadsAndRefusesTheRest) {
  const char* texts[] = {"1",  "-2.5", "1e10", "0.1x", "1e999", "-1e999", "1e-999", "inf", "abc",
                         "+1", " 1",   "0x10", "-",    "",      ".5",     "5.",     "1e",  "-0"};
  for (const char* t : texts) {
    const std::string s = t;
    // Both start at 42, a value none of the texts spells, so a write on refusal would show.
    double want = 42, got = 42;
    const auto a = std::from_chars(s.data(), s.data() + s.size(), want);
    const auto b = std::playbox_web::parse(s.data(), s.data() + s.size(), got);
    EXPECT_EQ(b.ec, a.ec) << '"' << s << '"';
    // The end pointer shows how much was read: 0.1x stops after three characters, and 1e after
    // one, since an exponent without digits is not part of the number.
    EXPECT_EQ(b.ptr - s.data(), a.ptr - s.data()) << '"' << s << '"';
    if (a.ec == std::errc()) {
      // -0 and 0 compare equal, so the sign needs its own check.
      EXPECT_EQ(std::signbit(got), std::signbit(want)) << s;
    }
    EXPECT_EQ(got, want) << '"' << s << '"';  // untouched (42) when refused
  }
}

}  // namespace
