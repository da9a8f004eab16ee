// The real program, run headless on a fresh data folder: the start-up screen opens the hub the
// host reports and stores the host's switches.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/store/store.h"

#ifndef PLAYBOX_PROGRAM
#error "PLAYBOX_PROGRAM names the program under test"
#endif

namespace {

// Runs the built program as a child process and judges it from outside, by its exit code, its
// printed output and the store it leaves behind. runProgram collects the first two in a
// ProgramRun, whose exit code stays -1 if the program cannot be started. The tests open the store
// once the program has ended, so only saved values count. Their data folders carry the test's
// process id and are emptied before use, which keeps earlier leftovers out.
struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

// The command passes through the shell, which splits args at spaces, so a path inside it must
// contain none. Error output is folded into the same pipe and shows up in failure messages.
ProgramRun runProgram(const std::string& args) {
  ProgramRun run;
  std::string command = std::string(PLAYBOX_PROGRAM) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  // Reads until fread returns 0 at the end of the output; only then does pclose wait for the exit
  // status.
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
    run.output.append(buffer.data(), n);
  int status = pclose(pipe);
  // A program ended by a signal has no exit code, and -1 keeps it apart from success.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

struct Case {
  const char* args;
  const char* scene;
  int uiType, videoAppear, commentAppear;  // -1: not stored
};

TEST(Program, HeadlessStartUpEndsInTheReportedHubWithTheHostsSwitchesStored) {
  const Case cases[] = {
      {"", "Main", 1, 1, 1},
      {"--ui-type 2", "Main1", 2, 1, 1},
      {"--videos 0 --rating 0", "Main", 1, 0, 0},
      {"--host auto-yes --ui-type 2 --rating 0", "Main1", 2, 1, 0},
      {"--host auto-no --ui-type 2", "Main1", 2, 1, 1},
      {"--host silent --ui-type 2", "Main", 1, 0, 0},
      {"--no-host --ui-type 2", "Main1", 2, -1, 0},  // never asked; read only in the reward panel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("playbox-program-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ProgramRun run =
        runProgram("--headless --seconds 4 --seed 1 --data-dir " + dir.string() + " " + c.args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The trailing space stops "scene=Main " from matching a run that ended in Main1.
    EXPECT_NE(run.output.find(std::string("scene=") + c.scene + " "), std::string::npos)
        << run.output;
    std::unique_ptr<engine::Store> store = engine::Store::open(dir);
    // The fallback -1 tells a key that was not stored from a stored 0.
    EXPECT_EQ(store->getInt("uiTpyeAppear", -1), c.uiType);
    EXPECT_EQ(store->getInt("videoAppear", -1), c.videoAppear);
    EXPECT_EQ(store->getInt("commentAppear", -1), c.commentAppear);
    // The store is released before its folder is deleted.
    store.reset();
    std::filesystem::remove_all(dir);
  }
}

TEST(Program, AHubSessionWithTheDesktopHostRunsToItsLastFrame) {
  // A video watched, a game visited and left, then the rating sheet closed with the back key:
  // the press closes the sheet only, even in a hub built after the host's overlay.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("playbox-session-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::path script = dir / "session.txt";
  // Each line gives a time in seconds, an action and its target. The click on Watched comes 3.6 s
  // after the one that starts the video, once the countdown is over.
  std::ofstream(script) << "4.0 click FreeMoney\n"
                           "7.6 click Watched\n"
                           "8.5 click More\n"
                           "9.5 click Chicken\n"
                           "12.5 key Escape\n"
                           "14.0 click More\n"
                           "15.0 click Knife\n"
                           "16.0 key Escape\n";
  ProgramRun run = runProgram("--headless --seconds 18 --seed 1 --data-dir " +
                              (dir / "data").string() + " --input " + script.string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // 18 seconds at 60 frames each make 1080, so neither back key press ended the program early.
  EXPECT_NE(run.output.find("scene=Main frames=1080"), std::string::npos) << run.output;
  std::unique_ptr<engine::Store> store = engine::Store::open(dir / "data");
  EXPECT_EQ(store->getInt("Bill", 0), 100) << "the watched video paid";
  EXPECT_EQ(store->getString("TheRecordNumber", ""), "") << "the rating was not given";
  store.reset();
  std::filesystem::remove_all(dir);
}

TEST(Program, BadHostOptionsAreRefused) {
  for (const char* args : {"--host phone", "--videos 2", "--ui-type 3", "--rating x"}) {
    ProgramRun run = runProgram(std::string("--headless --seconds 1 ") + args);
    EXPECT_NE(run.exitCode, 0) << args;
  }
}

}  // namespace
