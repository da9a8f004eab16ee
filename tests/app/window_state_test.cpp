// The remembered window place: kept beside the stored settings, read back as written, refused
// whole when the file is not a place, and replaced whole on every save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/window_state.h"
#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;
using engine::platform::WindowPlace;

struct WindowStateFile : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "playbox-window-XXXXXX").string();
    // mkdtemp writes the chosen name over the XXXXXX in place, so it needs the string's own
    // writable buffer. Each test gets a new folder.
    dir = mkdtemp(tmpl.data());
    // Tests here count captured log lines, so lines from before the test must not be among them.
    engine::logging::clearCaptured();
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  std::string read(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
};

TEST_F(WindowStateFile, APlaceSavedIsReadBackBesideTheSettingsAndLeavesNoTemporaryFile) {
  const fs::path data = dir / "new" / "playbox";  // not made yet
  const fs::path file = playbox::windowPlaceFile(data);
  EXPECT_EQ(file.parent_path(), data);
  EXPECT_NE(file.filename(), "settings.sqlite3");
  // The negative x is a valid place, as on a screen left of the main one. The second round saves
  // over the file of the first, so both creating and replacing are covered, with each value of
  // fullscreen.
  for (const WindowPlace place :
       {WindowPlace{{-1200, 40, 700, 1000}, false}, WindowPlace{{10, 20, 540, 960}, true}}) {
    ASSERT_TRUE(playbox::saveWindowPlace(file, place));
    const std::optional<WindowPlace> back = playbox::loadWindowPlace(file);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->rect.x, place.rect.x);
    EXPECT_EQ(back->rect.y, place.rect.y);
    EXPECT_EQ(back->rect.width, place.rect.width);
    EXPECT_EQ(back->rect.height, place.rect.height);
    EXPECT_EQ(back->fullscreen, place.fullscreen);
  }
  // Adds one for each regular file in the folder after both saves; a temporary file left behind
  // would make it 2.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(data)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1) << "only the place file itself";
}

TEST_F(WindowStateFile, ASaveReplacesTheWholeOldFile) {
  const fs::path file = dir / "window.txt";
  // The old file is made much longer than the new one by 500 extra characters. Writing over it
  // without dropping the old contents would leave a tail, which the exact comparison below would
  // catch.
  write(file, "x 1\ny 2\nwidth 3\nheight 4\nfullscreen 1\n# " + std::string(500, '#') + "\n");
  ASSERT_TRUE(playbox::saveWindowPlace(file, {{5, 6, 7, 8}, false}));
  EXPECT_EQ(read(file),
            "# Where the Playbox window was when it last closed\n"
            "x 5\ny 6\nwidth 7\nheight 8\nfullscreen 0\n");
}

TEST_F(WindowStateFile, AFileThatIsNoPlaceIsIgnoredWithOneLine) {
  struct Case {
    const char* text;
    const char* why;
  };
  // Each text has a single fault, and its reason is the exact end of the expected log line. A line
  // with too few or too many words is a "bad line"; one with the right shape but an unusable value
  // is a "bad number". 99999999999 consists of digits only, yet is refused because it is far
  // beyond the 32-bit range.
  const Case cases[] = {
      {"x 1\ny 2\nwidth 300\n", "no height"},
      {"x 1\ny two\nwidth 300\nheight 400\n", "bad number 'two'"},
      {"x 1\ny 2 3\nwidth 300\nheight 400\n", "bad line 'y 2 3'"},
      {"x 1\ny 2\nwidth 300\nheight\n", "bad line 'height'"},
      {"x 1\ny 2\nwidth 0\nheight 400\n", "an empty window"},
      {"x 99999999999\ny 2\nwidth 300\nheight 400\n", "bad number '99999999999'"},
      {"x 1.5\ny 2\nwidth 300\nheight 400\n", "bad number '1.5'"},
  };
  const fs::path file = dir / "window.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared in every round so that the size check below counts this case's lines alone;
    // otherwise the second case would already see 2.
    engine::logging::clearCaptured();
    write(file, c.text);
    EXPECT_FALSE(playbox::loadWindowPlace(file).has_value());
    EXPECT_TRUE(engine::logging::wasLogged("The window place in " + file.string() +
                                           " is ignored: " + c.why));
    EXPECT_EQ(engine::logging::captured().size(), 1u);
  }
  // No file yet is no fault: nothing to say.
  engine::logging::clearCaptured();
  EXPECT_FALSE(playbox::loadWindowPlace(dir / "none.txt").has_value());
  EXPECT_TRUE(engine::logging::captured().empty());
  // Comments and blank lines are fine, and a missing fullscreen line means windowed.
  write(file, "# mine\n\nx 3 # left\ny 4\nwidth 300\nheight 400\n");
  const std::optional<WindowPlace> p = playbox::loadWindowPlace(file);
  ASSERT_TRUE(p.has_value());
  // The line read was "x 3 # left", so a comment may also follow a value.
  EXPECT_EQ(p->rect.x, 3);
  EXPECT_FALSE(p->fullscreen);
}

// The parent of the wanted folder is a regular file, so creating the folder fails whatever rights
// the user running the test has.
TEST_F(WindowStateFile, AnUnwritableDataDirIsReportedNotThrown) {
  write(dir / "blocker", "a file where the folder should be");
  const fs::path file = playbox::windowPlaceFile(dir / "blocker" / "playbox");
  EXPECT_FALSE(playbox::saveWindowPlace(file, {{1, 2, 300, 400}, false}));
  ASSERT_EQ(engine::logging::captured().size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test. What follows the
  // colon is left open, because the reason for the failure is not fixed here.
  EXPECT_EQ(engine::logging::captured()[0].rfind(
                "The window place could not be kept in " + file.string() + ": ", 0),
            0u);
}

}  // namespace
