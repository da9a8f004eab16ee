// Device hooks without a window, and the link opener's refusal of unsafe links and its
// shell-free start.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/open_url.h"
#include "engine/platform/platform.h"

using namespace engine;

namespace {

struct UrlCase {
  const char* url;
  bool openable;
};

class OpenableUrl : public ::testing::TestWithParam<UrlCase> {};

// The scheme must be http, https or mailto, complete with its colon, which the last row lacks. A
// plain space is refused as well as a line break, and so is an empty link.
TEST_P(OpenableUrl, OnlyWebAndMailLinksWithoutControlCharacters) {
  EXPECT_EQ(platform::isOpenableUrl(GetParam().url), GetParam().openable) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(Links, OpenableUrl,
                         ::testing::Values(UrlCase{"https://example.com/game?id=1&x=2", true},
                                           UrlCase{"http://example.com", true},
                                           UrlCase{"mailto:someone@example.com", true},
                                           UrlCase{"file:///etc/passwd", false},
                                           UrlCase{"javascript:alert(1)", false},
                                           UrlCase{"--help", false}, UrlCase{"", false},
                                           UrlCase{"https://example.com/a b", false},
                                           UrlCase{"https://example.com/\nrm", false},
                                           UrlCase{"HTTPS//example.com", false}));

TEST(OpenUrl, OverlongLinksAreRefused) {
  // The same address opens when short, so only its length of 3020 characters can be the reason for
  // refusing it.
  EXPECT_FALSE(platform::isOpenableUrl("https://example.com/" + std::string(3000, 'a')));
}

TEST(OpenUrl, TheLinkReachesTheOpenerAsOneArgumentUntouchedByAShell) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("opener-test-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "opener.sh", out = dir / "args.txt";
  {
    // The inner block closes the stream, so the script is completely written before it is started.
    std::ofstream s(script);
    // The script writes the number of its arguments and then the first one, each on its own line.
    // A link split in two would show a count other than 1.
    s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << "'\n";
  }
  chmod(script.c_str(), 0700);
  // Characters a shell would act on: none of them may run anything or split the argument.
  const std::string url =
      "https://example.com/a;touch '" + (dir / "owned").string() + "';$(id)&b=`id`|x";
  const int pid = platform::startOpener(script.string(), url);
  ASSERT_GT(pid, 0);
  int status = 0;
  // The opener runs as a child process, so the test must wait for it to end before reading what it
  // wrote.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "1\n" + url + "\n");
  // This file would exist if a shell had run the touch inside the link.
  EXPECT_FALSE(fs::exists(dir / "owned"));
  fs::remove_all(dir);
}

TEST(OpenUrl, AMissingOpenerIsLoggedNotThrown) {
  logging::clearCaptured();
  // A failed start is reported as -1, where a successful one returns the process id, and leaves
  // exactly one log line.
  EXPECT_EQ(platform::startOpener("no-such-opener-program", "https://example.com"), -1);
  EXPECT_EQ(logging::captured().size(), 1u);
}

TEST(OpenUrl, TheInstalledHandlerRefusesUnsafeLinks) {
  platform::installUrlOpener();
  logging::clearCaptured();
  application::openURL("file:///etc/passwd");
  ASSERT_EQ(logging::captured().size(), 1u);
  EXPECT_NE(logging::captured()[0].find("Not opening"), std::string::npos);
  // The handler stays installed beyond this test unless it is removed here.
  application::setOpenURLHandler(nullptr);
}

TEST(Platform, HeadlessVibrationOnlyLogs) {
  logging::clearCaptured();
  platform::vibrate();
  EXPECT_TRUE(logging::wasLogged("Vibrate"));
}

// Without a backend both calls must return false and log a line each, the empty path included.
TEST(Platform, HeadlessScreenshotsFailAndSaySo) {
  logging::clearCaptured();
  EXPECT_FALSE(platform::captureScreenshot("/tmp/never-written.png"));
  EXPECT_FALSE(platform::captureScreenshot(""));
  EXPECT_EQ(logging::captured().size(), 2u);
  EXPECT_FALSE(std::filesystem::exists("/tmp/never-written.png"));
}

TEST(Platform, ABackendReceivesVibrationsAndScreenshots) {
  int vibrations = 0;
  std::string shotPath;
  // The first function receives vibrations, the second screenshot paths. Both capture locals by
  // reference, so the backend must be cleared before the test ends; clearing it also returns later
  // tests to headless behaviour.
  platform::setBackend({[&] { ++vibrations; },
                        [&](const std::string& p) {
                          shotPath = p;
                          return true;
                        }});
  platform::vibrate();
  EXPECT_TRUE(platform::captureScreenshot("shot.png"));
  platform::setBackend({});
  EXPECT_EQ(vibrations, 1);
  EXPECT_EQ(shotPath, "shot.png");
}

}  // namespace
