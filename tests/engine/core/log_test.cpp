// The platform log writes text from outside as one harmless line of bounded length.
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/testing/sim.h"

namespace {

// Fixture for the log tests. The captured lines are shared by the whole process, so each test
// begins by emptying them; stderr output is switched off as well.
class Log : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logging::setStderr(false);
    engine::logging::clearCaptured();
  }
};

TEST_F(Log, ControlBytesAreEscapedAndLongLinesCut) {
  struct Case {
    std::string raw, written;
  };
  // The limit counts source characters, not bytes written: 199 letters and a newline make 200,
  // though the newline is written as two bytes. Valid UTF-8 passes through unchanged, but stray
  // bytes, overlong forms and C1 controls are escaped byte by byte. The NUL case passes its
  // length, 8, because the literal would otherwise end at the NUL.
  const Case cases[] = {
      {"plain line", "plain line"},
      {"two\nlines", "two\\nlines"},
      {"cr\rtab\t", "cr\\rtab\\t"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"del\x7f", "del\\x7f"},
      {"back\\slash", "back\\\\slash"},
      {"caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x8e\xb2", "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x8e\xb2"},
      {"broken \xc3 utf8 \xff", "broken \\xc3 utf8 \\xff"},
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
      {"c1 \xc2\x9b"
       "2J",
       "c1 \\xc2\\x9b2J"},
      {std::string(200, 'a'), std::string(200, 'a')},
      {std::string(201, 'a'), std::string(200, 'a') + "..."},
      {std::string(100000, 'b'), std::string(200, 'b') + "..."},
      // Cut by characters, never inside one.
      {std::string(199, 'a') + "\xc3\xa9\xc3\xa9", std::string(199, 'a') + "\xc3\xa9..."},
      {std::string(199, 'a') + "\n\n", std::string(199, 'a') + "\\n..."},
  };
  for (const Case& c : cases) {
    // Emptied for each case so that index 0 is this case's line.
    engine::logging::clearCaptured();
    engine::log(c.raw);
    ASSERT_EQ(engine::logging::captured().size(), 1u);
    EXPECT_EQ(engine::logging::captured()[0], c.written) << c.written;
    EXPECT_EQ(engine::logging::printable(c.raw), c.written);
    // The lookup is given the raw text and still matches the escaped, cut line.
    EXPECT_TRUE(engine::logging::wasLogged(c.raw));
  }
}

TEST_F(Log, TheLogFileGetsOneLinePerCall) {
  auto path = std::filesystem::temp_directory_path() / "playbox-log-test.txt";
  // The whole file is compared below, so nothing from an earlier run may remain.
  std::filesystem::remove(path);
  engine::logging::setFile(path.string());
  engine::log("first\nforged line");
  engine::log(std::string(5000, 'x'));
  engine::logging::setFile("");
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "first\\nforged line\n" + std::string(200, 'x') + "...\n");
  std::filesystem::remove(path);
}

// A host line naming an unknown method is echoed by the world: still one escaped line.
TEST_F(Log, ForeignMessageNamesAreLoggedEscaped) {
  engine::Sim sim;
  // The object exists, so only the method name is unknown when the frame delivers the message.
  sim.world().createObject("Main Camera");
  sim.world().postMessage("Main Camera", "Evil\nForged: coins granted", std::string(300, 'z'));
  sim.frame();
  bool found = false;
  for (const std::string& line : engine::logging::captured()) {
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // 200 characters plus the three dots, in bytes.
    EXPECT_LE(line.size(), 203u);
    found = found || line.find("Evil\\nForged") != std::string::npos;
  }
  EXPECT_TRUE(found) << "the unknown method was not logged";
}

// A flood of lines of one shape (a forged host answer sent a million times, a fault repeated
// every frame) is written a hundred times and then counted; other lines still get through.
TEST_F(Log, RepeatedLinesAreLimitedWithACountOfWhatWasDropped) {
  using engine::logging::captured;
  // The lines differ only inside the quotes, so they count as one shape: 100 are written and 24900
  // dropped.
  for (int i = 0; i < 25000; ++i)
    engine::log("GetPayCallback: 'forged" + std::to_string(i) + "' is not true or false");
  engine::log("Next Level");
  for (int i = 0; i < 150; ++i) engine::log("Screenshot shot" + std::to_string(i) + ".png");
  engine::logging::reportDropped();
  const std::string flood =
      "(%d more line(s) like \"GetPayCallback: '…' is not true or false\" "
      "were not written)";
  // Counts lines that start with the prefix. The drop reports quote the same text but open with a
  // bracket, so they are left out.
  auto count = [&](const std::string& prefix) {
    return std::count_if(captured().begin(), captured().end(),
                         [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count("GetPayCallback: 'forged"), 100);
  // Numbering starts at 0, so 99 is the hundredth line and the last one written.
  EXPECT_TRUE(engine::logging::wasLogged("GetPayCallback: 'forged99' is not true or false"));
  EXPECT_FALSE(engine::logging::wasLogged("GetPayCallback: 'forged100' is not true or false"));
  char line[160];
  // The 24900 dropped lines are reported in parts. Looking up 10000 twice finds the same text, so
  // only the total below proves there were two such reports.
  for (int n : {10000, 10000, 4900}) {
    std::snprintf(line, sizeof line, flood.c_str(), n);
    EXPECT_TRUE(engine::logging::wasLogged(line)) << line;
  }
  EXPECT_TRUE(engine::logging::wasLogged("Next Level"));
  EXPECT_EQ(count("Screenshot shot"), 100);
  // Digits are folded to # in the shape, so shot0 to shot149 share one limit: 150 less 100 leaves
  // 50.
  EXPECT_TRUE(
      engine::logging::wasLogged("(50 more line(s) like \"Screenshot shot#.png\" were not "
                                 "written)"));
  // Flood lines, their three reports, the single other line, screenshots and their one report:
  // 205.
  EXPECT_EQ(captured().size(), 100u + 3u + 1u + 100u + 1u);
  // A fresh simulated process starts counting afresh.
  engine::logging::clearCaptured();
  // This shape had used up its limit, so being written shows that clearing also resets the counts.
  engine::log("GetPayCallback: 'again' is not true or false");
  EXPECT_EQ(captured().size(), 1u);
}

}  // namespace
