// The real program, run as a user or a script would run it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/window_state.h"
#include "engine/assets/image.h"

namespace {

namespace fs = std::filesystem;

// Starts the built program through a shell and checks its exit code, its output and the files it
// leaves. The Cli fixture gives each test its own temporary folder for scripts, logs and data, so
// runs share stored state only when a test passes them the same --data-dir. Tests that need a
// window skip themselves when DISPLAY is not set, and refusals are recognised by exit code 2.
struct RunResult {
  int code = -1;
  std::string out;
};

// Runs the program with arguments that are ours (no user text reaches the shell), under a time
// limit so that a run that never ends fails the test; `withErrors` keeps stderr in the output;
// `environment` is put before it as `env` takes it ("-u LC_ALL LANG=en_US.UTF-8").
RunResult runPlaybox(const std::string& args, bool withErrors = false,
                     const std::string& environment = "") {
  std::string cmd = "env " + environment + " timeout -s KILL 60 " + std::string(PLAYBOX_BINARY) +
                    " " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A file that cannot be opened reads as an empty string, so a check on its text has to be one that
// empty text would fail.
std::string readFile(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X's in place, so it needs a string of our own that
    // it may change.
    std::string tmpl = (fs::temp_directory_path() / "playbox-cli-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// Runs the same seed and script twice, each with a fresh data folder, so that nothing stored by
// the first run can change the second. The closing line, the log and the stored settings must all
// match.
TEST_F(Cli, SameSeedAndInputReplayExactly) {
  fs::path script = dir / "input.txt";
  std::ofstream(script) << "# taps on the start-up screen and the hub\n"
                           "0.5 tap 0.5 0.5\n"
                           "1.0 key Space\n"
                           "2.0 tap 0.3 0.7\n"
                           "2.5 tap 0.7 0.3\n";
  std::string outputs[2], logs[2], settings[2];
  for (int i = 0; i < 2; ++i) {
    fs::path data = dir / ("data" + std::to_string(i));
    fs::path log = dir / ("log" + std::to_string(i));
    RunResult r = runPlaybox("--headless --seed 1 --input " + script.string() +
                             " --seconds 3 --data-dir " + data.string() + " --log " + log.string());
    ASSERT_EQ(r.code, 0);
    outputs[i] = r.out;
    logs[i] = readFile(log);
    // Lists the settings through a second process after the run has ended, so only what reached
    // the disk is compared.
    settings[i] = runPlaybox("settings --data-dir " + data.string() + " list").out;
  }
  // True only when the output begins with the six characters "scene=".
  EXPECT_EQ(outputs[0], "scene=" + outputs[0].substr(6));
  // 3 seconds at 60 frames a second make 180 frames.
  EXPECT_NE(outputs[0].find(" frames=180\n"), std::string::npos) << outputs[0];
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_EQ(logs[0], logs[1]);
  EXPECT_EQ(settings[0], settings[1]);
}

// Drawing changes nothing in the game: a scripted run in a window ends where the headless one
// does, with the same stored settings.
TEST_F(Cli, WindowAndHeadlessRunsAgree) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  fs::path script = dir / "throws.txt";
  {
    std::ofstream f(script);
    // Taps run from 0.5 s to 0.5 + 23 * 0.35 = 8.55 s, so the last one still falls inside the 9
    // second run.
    for (int i = 0; i < 24; ++i) f << 0.5 + i * 0.35 << " tap 0.5 0.7\n";
  }
  std::string settings[2], closing[2];
  // Pass 0 is headless and pass 1 opens a window; the other arguments differ only in the data
  // folder.
  for (int i = 0; i < 2; ++i) {
    fs::path data = dir / ("data" + std::to_string(i));
    RunResult r = runPlaybox(std::string(i == 0 ? "--headless " : "") +
                             "--scene 1.Game --seed 3 --seconds 9 --input " + script.string() +
                             " --data-dir " + data.string());
    ASSERT_EQ(r.code, 0) << (i == 0 ? "headless" : "window");
    closing[i] = r.out;
    settings[i] = runPlaybox("settings --data-dir " + data.string() + " list").out;
  }
  // Without this check, two runs in which nothing happened would agree as well.
  EXPECT_NE(settings[0].find("apple int"), std::string::npos) << settings[0];  // apples were hit
  EXPECT_EQ(settings[0], settings[1]);
  EXPECT_EQ(closing[0], closing[1]);
}

// The frame log of a short windowed run: a line per frame, in order, each presented after its
// work began, and the header's first presented frame is frame 0's present time.
TEST_F(Cli, TheFrameLogHasEveryWindowedFrameInOrder) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const fs::path log = dir / "frames.txt";
  RunResult r = runPlaybox("--scene 1.Game --frames 40 --window 270x480 --frame-log " +
                           log.string() + " --data-dir " + (dir / "d").string());
  ASSERT_EQ(r.code, 0);
  std::istringstream in(readFile(log));
  std::string line;
  double firstPresent = -1;
  int frames = 0;
  double lastStart = -1, lastPresent = -1;
  bool sawColumns = false;
  while (std::getline(in, line)) {
    if (line.rfind("# first presented frame: ", 0) == 0) {
      firstPresent = std::stod(line.substr(25));
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line ==
        "frame start_ms work_ms present_ms spin_ms draws programs textures blends buffers "
        "fragments first_use") {
      sawColumns = true;
      continue;
    }
    std::istringstream f(line);
    int frame = -1;
    double start = 0, work = -1, present = 0, spin = -1;
    int draws = -1, programs = -1, textures = -1, blends = -1, buffers = -1, firstUse = -1;
    long fragments = -2;
    ASSERT_TRUE(f >> frame >> start >> work >> present >> spin >> draws >> programs >> textures >>
                blends >> buffers >> fragments >> firstUse)
        << line;
    // Every frame of the game draws and shades at least half of the window's pixels.
    EXPECT_GT(draws, 0) << line;
    if (fragments != -1) {  // a counting build (the dev preset's) on a GL that counts
      EXPECT_GE(fragments, 270 * 480 / 2) << line;
      EXPECT_GE(programs, 1) << line;
      EXPECT_GE(textures, draws) << line;
      EXPECT_GE(blends, 1) << line;
      EXPECT_GE(buffers, 1) << line;
      if (frame == 0) EXPECT_GT(firstUse, 0) << line;
    }
    EXPECT_EQ(frame, frames) << line;
    EXPECT_GT(start, lastStart) << line;
    EXPECT_GE(work, 0) << line;
    EXPECT_GE(present, start + work - 0.002) << line;  // printed to a microsecond
    // The spin is part of the wait between the work and the present.
    EXPECT_GE(spin, 0) << line;
    EXPECT_LE(spin, present - start - work + 0.003) << line;
    EXPECT_GT(present, lastPresent) << line;
    if (frame == 0) {
      EXPECT_DOUBLE_EQ(present, firstPresent) << line;
    }
    lastStart = start;
    lastPresent = present;
    ++frames;
  }
  EXPECT_TRUE(sawColumns);
  EXPECT_EQ(frames, 40);
  // From the process start: the window, the context and the first pictures come first.
  EXPECT_GT(firstPresent, 0);
  EXPECT_LT(firstPresent, 60000);
}

// The headless half needs no display, so it comes before the skip and is checked on every machine.
TEST_F(Cli, AFrameLogWithNoWindowOrNoWritablePlaceIsRefused) {
  const std::string data = " --data-dir " + (dir / "d").string();
  RunResult headless =
      runPlaybox("--headless --frames 2 --frame-log " + (dir / "f.txt").string() + data);
  EXPECT_EQ(headless.code, 2);
  EXPECT_FALSE(fs::exists(dir / "f.txt"));
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  RunResult nowhere =
      runPlaybox("--frames 2 --frame-log " + (dir / "no" / "such" / "f.txt").string() + data);
  EXPECT_EQ(nowhere.code, 2);
  EXPECT_EQ(nowhere.out, "");  // refused before the run
}

TEST_F(Cli, MalformedScriptIsRefusedBeforeTheRun) {
  fs::path script = dir / "bad.txt";
  // The first line is good and due at time 0, so a program that parsed while playing would already
  // have begun the run when it met the second.
  std::ofstream(script) << "0 tap 0.5 0.5\n1 wiggle\n";
  RunResult r = runPlaybox("--headless --frames 10 --data-dir " + (dir / "d").string() +
                           " --input " + script.string());
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");  // no run, so no closing line
}

TEST_F(Cli, HeadlessNeedsALengthAndUnknownScenesAreRefused) {
  EXPECT_EQ(runPlaybox("--headless --data-dir " + (dir / "d").string()).code, 2);
  // Refused before anything is made, and the name is shown with its control bytes escaped.
  RunResult r =
      runPlaybox("--headless --frames 2 --scene \"$(printf 'No\\033[31mScene')\" --data-dir " +
                     (dir / "d").string() + " --log " + (dir / "log.txt").string(),
                 /*withErrors=*/true);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "No scene named 'No\\x1b[31mScene' in this build\n");
  EXPECT_FALSE(fs::exists(dir / "d")) << "the data folder was made for a run that never started";
  EXPECT_FALSE(fs::exists(dir / "log.txt"));
}

// Lengths and scripts that would never end, read forever or run with nothing are refused
// before the run, with a message and exit code 2.
TEST_F(Cli, HostileLengthsAndScriptsAreRefusedBeforeTheRun) {
  std::ofstream(dir / "nan_time.txt") << "0 tap 0.5 0.5\nnan tap 0.5 0.5\n1 key Space\n";
  std::ofstream(dir / "nan_point.txt") << "0 tap nan nan\n";
  {
    std::ofstream big(dir / "big.txt");
    std::string line = "0 key Space\n";
    for (size_t n = 0; n < (17u << 20) / line.size(); ++n) big << line;
  }
  fs::create_directories(dir / "folder.txt");
  ASSERT_EQ(mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
  std::ofstream(dir / "text.wav") << "RIFF, but not a sound";
  {
    // A sparse file: large on paper, nothing on disk.
    std::ofstream sparse(dir / "huge.wav");
    sparse << "RIFF";
  }
  fs::resize_file(dir / "huge.wav", 100u << 20);
  const std::string d = " --data-dir " + (dir / "d").string();
  struct Case {
    std::string args, message;
  };
  const Case cases[] = {
      {"--headless --seconds nan", "--seconds must be"},
      {"--headless --seconds 1e400", "--seconds"},
      {"--headless --seconds inf", "--seconds must be"},
      {"--headless --seconds -1", "--seconds must be"},
      {"--headless --seconds 1e12", "--seconds must be"},
      {"--headless --frames 3000000000", "--frames"},
      {"--headless --frames -5", "--frames must be"},
      {"--headless --seconds 1 --screenshot x.png --at nan", "--at must be"},
      {"--headless --seconds 1 --input " + (dir / "nan_time.txt").string(), "bad time 'nan'"},
      {"--headless --seconds 1 --input " + (dir / "nan_point.txt").string(), "between 0 and 1"},
      {"--headless --seconds 1 --input " + (dir / "folder.txt").string(), "not a plain file"},
      {"--headless --seconds 1 --input /dev/zero", "not a plain file"},
      {"--headless --seconds 1 --input " + (dir / "pipe.txt").string(), "not a plain file"},
      {"--headless --seconds 1 --input " + (dir / "big.txt").string(), "larger than 16 MB"},
      {"--headless --seconds 1 --input " + (dir / "missing.txt").string(), "cannot read"},
      {"--headless --seconds 1 --mic-file " + (dir / "folder.txt").string(), "it is a folder"},
      {"--headless --seconds 1 --mic-file /dev/zero", "it is not a regular file"},
      {"--headless --seconds 1 --mic-file " + (dir / "pipe.txt").string(),
       "it is not a regular file"},
      {"--headless --seconds 1 --mic-file " + (dir / "huge.wav").string(), "larger than"},
      {"--headless --seconds 1 --mic-file " + (dir / "text.wav").string(), "not a RIFF/WAVE file"},
      {"--headless --seconds 1 --mic-file " + (dir / "missing.wav").string(), "cannot open it"},
  };
  for (const Case& c : cases) {
    RunResult r = runPlaybox(c.args + d, /*withErrors=*/true);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_EQ(r.out.find("scene="), std::string::npos) << c.args << ": it ran\n" << r.out;
    EXPECT_FALSE(fs::exists(dir / "d")) << c.args << ": made the data folder";
  }
  // The limits themselves are fine.
  EXPECT_EQ(runPlaybox("--headless --seconds 0.05" + d).code, 0);
}

// A picture is written as a new file renamed into place: a link planted at its name is
// replaced, and what it pointed at is never written.
TEST_F(Cli, ScreenshotsReplaceAPlantedLinkInsteadOfFollowingIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // The second path is never created by the test, so if it exists after a run, the program wrote
  // through the link.
  const fs::path target = dir / "target.txt", missing = dir / "created-through-link.png";
  std::ofstream(target) << "keep me";
  struct Case {
    const char* name;
    // Every case gets all three paths and uses what it needs. The lambdas capture nothing, which
    // is what lets them convert to plain function pointers.
    void (*plant)(const fs::path& shot, const fs::path& target, const fs::path& missing);
  };
  const Case cases[] = {
      {"link to a file",
       [](const fs::path& s, const fs::path& t, const fs::path&) { fs::create_symlink(t, s); }},
      {"link to a missing file",
       [](const fs::path& s, const fs::path&, const fs::path& m) { fs::create_symlink(m, s); }},
      {"older picture",
       [](const fs::path& s, const fs::path&, const fs::path&) { std::ofstream(s) << "old"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path shot = dir / (std::string(c.name) + ".png");
    c.plant(shot, target, missing);
    // The quotes are needed because the file name comes from the case name, which contains spaces.
    RunResult r = runPlaybox("--data-dir " + (dir / "d").string() + " --screenshot '" +
                             shot.string() + "' --at 0.3 --seconds 0.6");
    ASSERT_EQ(r.code, 0);
    // symlink_status looks at the name itself. Plain status would follow a surviving link and
    // report the type of its target.
    EXPECT_EQ(fs::symlink_status(shot).type(), fs::file_type::regular);
    // A PNG file starts with the byte 0x89 followed by the letters "PNG", hence the offset of 1.
    EXPECT_EQ(readFile(shot).substr(1, 3), "PNG");
    EXPECT_EQ(readFile(target), "keep me");
    EXPECT_FALSE(fs::exists(missing));
  }
  // No temporary file is left behind.
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// The screens' language: --lang, else the first of LC_ALL, LC_MESSAGES and LANG that is set;
// English only for English. Told apart by the start-up screen's picture in each language.
TEST_F(Cli, TheScreensSpeakTheLanguageOfLangOrOfTheSystem) {
  EXPECT_EQ(runPlaybox("--lang fr --headless --frames 1").code, 2);
  EXPECT_EQ(runPlaybox("--lang EN --headless --frames 1").code, 2);
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  int run = 0;
  auto shot = [&](const std::string& environment, const std::string& args) {
    const fs::path file = dir / ("shot" + std::to_string(run++) + ".png");
    const RunResult r = runPlaybox("--scene Launch --seed 1 --window 270x480 --data-dir " +
                                       (dir / ("d" + std::to_string(run))).string() + " " + args +
                                       " --screenshot " + file.string() + " --at 0.3 --seconds 0.4",
                                   false, environment);
    EXPECT_EQ(r.code, 0) << environment << " " << args;
    return readFile(file);
  };
  const std::string chinese = shot("LC_ALL=C.UTF-8", "--lang zh");
  const std::string english = shot("LC_ALL=C.UTF-8", "--lang en");
  ASSERT_FALSE(chinese.empty());
  ASSERT_NE(chinese, english);
  struct Case {
    const char* environment;
    const char* args;
    bool english;
  };
  const Case cases[] = {
      {"-u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8", "", true},
      {"-u LC_ALL LC_MESSAGES=en_GB.UTF-8 LANG=zh_CN.UTF-8", "", true},
      {"LC_ALL=zh_CN.UTF-8 LANG=en_US.UTF-8", "", false},
      {"-u LC_ALL -u LC_MESSAGES LANG=fr_FR.UTF-8", "", false},
      {"-u LC_ALL -u LC_MESSAGES -u LANG", "", false},
      {"LC_ALL=en_US.UTF-8", "--lang zh", false},
      {"LC_ALL=zh_CN.UTF-8", "--lang en", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shot(c.environment, c.args), c.english ? english : chinese)
        << c.environment << " " << c.args;
}

// Set and get are separate processes, so the value can only pass between them through the data
// folder.
TEST_F(Cli, SettingsCommandWorksOnTheDataDir) {
  std::string d = (dir / "d").string();
  EXPECT_EQ(runPlaybox("settings --data-dir " + d + " set Coin int 7").code, 0);
  EXPECT_EQ(runPlaybox("settings --data-dir " + d + " get Coin").out, "int 7\n");
}

TEST_F(Cli, HelpListsTheKeys) {
  const RunResult r = runPlaybox("--help");
  EXPECT_EQ(r.code, 0);
  for (const char* key :
       {"Space, Return, Up", "Left / A, Right / D", "M ", "Escape", "F11, Alt+Return", "--window"})
    EXPECT_NE(r.out.find(key), std::string::npos) << key;
  // A size needs both width and height, so 400 alone must fail although the other arguments form a
  // valid run.
  EXPECT_NE(runPlaybox("--window 400 --headless --frames 1").code, 0);
}

// The window opens where it last was, at the size it had; a place off every screen opens
// centred instead, and a size asked for on the command line wins. The screenshot is the window.
TEST_F(Cli, TheWindowReopensWhereItWasUnlessThatIsOffEveryScreen) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  struct Case {
    const char* what;
    const char* saved;
    const char* args;
    engine::platform::WindowRect want;  // x or y of -1: anywhere on screen
    bool offScreenLine;
    bool fullscreen = false;
  };
  const Case cases[] = {
      {"where it was", "x 100\ny 50\nwidth 300\nheight 600\n", "", {100, 50, 300, 600}, false},
      {"off every screen", "x 30000\ny 50\nwidth 300\nheight 600\n", "", {-1, -1, 300, 600}, true},
      {"asked for",
       "x 100\ny 50\nwidth 300\nheight 600\n",
       "--window 400x1000",
       {-1, -1, 400, 1000},
       false},
      {"fullscreen again",
       "x 100\ny 50\nwidth 300\nheight 600\nfullscreen 1\n",
       "",
       {100, 50, 300, 600},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path data = dir / "data", shot = dir / "shot.png", log = dir / "log.txt";
    // Each case starts without the folder and log of the one before, so an old window place or log
    // line cannot satisfy its checks.
    fs::remove_all(data);
    fs::create_directories(data);
    fs::remove(log);
    // Plants the remembered place before the program starts, at the path the app's own function
    // gives.
    std::ofstream(playbox::windowPlaceFile(data)) << c.saved;
    const RunResult r = runPlaybox("--scene Main --seconds 0.3 --screenshot " + shot.string() +
                                   " --at 0.2 --data-dir " + data.string() + " --log " +
                                   log.string() + " " + c.args);
    ASSERT_EQ(r.code, 0);
    std::optional<engine::assets::Image> img = engine::assets::loadPng(shot.string());
    ASSERT_TRUE(img.has_value());
    // The screen's size is unknown here, so the picture only has to be wider than the 300 pixel
    // window.
    if (c.fullscreen) {
      EXPECT_GT(img->width, c.want.width) << "the picture fills the screen";
    } else {
      EXPECT_EQ(img->width, c.want.width);
      EXPECT_EQ(img->height, c.want.height);
    }
    // Reads back what the run saved. For the fullscreen case the rectangle must still be the
    // 300x600 window, not the size of the screen.
    const std::optional<engine::platform::WindowPlace> kept =
        playbox::loadWindowPlace(playbox::windowPlaceFile(data));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->fullscreen, c.fullscreen);
    EXPECT_EQ(kept->rect.width, c.want.width);
    EXPECT_EQ(kept->rect.height, c.want.height);
    if (c.want.x >= 0) {
      EXPECT_EQ(kept->rect.x, c.want.x);
      EXPECT_EQ(kept->rect.y, c.want.y);
    } else {
      EXPECT_GE(kept->rect.x, 0);
      // The planted x was 30000, so this bound fails if the off-screen place was simply kept.
      EXPECT_LT(kept->rect.x, 10000);
      EXPECT_GE(kept->rect.y, 0);
    }
    // Compares two truth values, so the line must appear in the off-screen case and must be absent
    // in the others.
    EXPECT_EQ(
        readFile(log).find("The remembered window place is off every screen") != std::string::npos,
        c.offScreenLine);
  }
}

// One game per data folder: a second start on the folder says so in one line, exits with 3
// and changes nothing (no store opened, no log written, no run); read-only commands still work.
TEST_F(Cli, ASecondGameOnTheSameDataFolderIsRefused) {
  const fs::path data = dir / "data";
  ASSERT_EQ(runPlaybox("settings --data-dir " + data.string() + " set Coin int 5").code, 0);
  // The first game, running until it is killed.
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    const std::string d = data.string();
    execl(PLAYBOX_BINARY, PLAYBOX_BINARY, "--headless", "--seconds", "30000000", "--scene",
          "Chicken", "--data-dir", d.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  struct Reap {
    pid_t pid;
    ~Reap() {
      if (pid <= 0) return;  // kill(-1) would reach every process of the user
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reap{first};
  // It holds the folder once a settings change is refused (a change made before is a no-op).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (runPlaybox("settings --data-dir " + data.string() + " set Coin int 5").code != 1) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the first game never held the folder";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const fs::path log = dir / "second.log";
  RunResult second = runPlaybox(
      "--headless --frames 5 --scene Main --data-dir " + data.string() + " --log " + log.string(),
      /*withErrors=*/true);
  EXPECT_EQ(second.code, 3);
  EXPECT_EQ(second.out, "Playbox is already running with " + data.string() +
                            "; only one game at a time can use a data folder\n");
  EXPECT_FALSE(fs::exists(log)) << "the refused game started its log";
  EXPECT_EQ(runPlaybox("settings --data-dir " + data.string() + " get Coin").out, "int 5\n");
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  reap.pid = 0;
  // Once the first is gone, the folder is free again.
  EXPECT_EQ(runPlaybox("--headless --frames 5 --data-dir " + data.string()).code, 0);
}

// A command that only reads changes no file, whatever lies beside the store.
TEST_F(Cli, ReadingTheSettingsChangesNoFile) {
  const fs::path data = dir / "data";
  ASSERT_EQ(runPlaybox("settings --data-dir " + data.string() + " set Coin int 7").code, 0);
  fs::create_symlink(dir / "elsewhere", data / "settings.sqlite3-wal");
  auto listing = [&] {
    std::string out;
    for (const auto& e : fs::directory_iterator(data))
      out += e.path().filename().string() + " " +
             (e.is_symlink() ? "link" : std::to_string(fs::file_size(e.path()))) + "\n";
    return out;
  };
  const std::string before = listing();
  EXPECT_EQ(runPlaybox("settings --data-dir " + data.string() + " list").out,
            "shared\tCoin int 7\n");
  EXPECT_EQ(runPlaybox("settings --data-dir " + data.string() + " get Coin").out, "int 7\n");
  EXPECT_EQ(listing(), before);
  EXPECT_EQ(runPlaybox("settings --data-dir " + (dir / "none").string() + " list").code, 0);
  EXPECT_FALSE(fs::exists(dir / "none"));
}

// A data folder where nothing can be written (`ulimit -f 0`: every write fails, even as root)
// sells nothing: the purchase is refused before the host is asked, and the hub says once that
// progress is not being saved. With a host that confirms every payment at once.
TEST_F(Cli, AFolderThatCannotBeWrittenSellsNothing) {
  std::ofstream(dir / "buy.txt")
      << "0.5 click Canvas/MainMenuBackground/CoinPill/ShopBtn\n"
         "1.0 click Canvas/MainMenuBackground/Shop/MainMenuShop(Clone)/Commodity3/Buy3\n"
         "1.5 click Canvas/MainMenuBackground/Shop/MainMenuShop(Clone)/Commodity2/Buy2\n";
  const std::string run = "--headless --scene Main --seconds 2 --host auto-yes --input " +
                          (dir / "buy.txt").string() + " --data-dir " + (dir / "d").string();
  // Stdout and stderr are a pipe, which the limit does not reach.
  const std::string cmd =
      "ulimit -f 0; timeout -s KILL 60 " + std::string(PLAYBOX_BINARY) + " " + run + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::array<char, 4096> buf;
  for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  ASSERT_EQ(pclose(p), 0) << out;
  auto count = [&](const std::string& what) {
    int n = 0;
    for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Progress is not being saved"), 1) << out;
  EXPECT_EQ(count("CallPay3: the settings cannot be saved, so nothing is sold now"), 1) << out;
  EXPECT_EQ(count("CallPay2: the settings cannot be saved, so nothing is sold now"), 1) << out;
  EXPECT_EQ(count("GetPayCallback"), 0) << "the host was asked:\n" << out;
  // The same run where the folder can be written buys both packs.
  RunResult ok = runPlaybox(run + "-ok");
  ASSERT_EQ(ok.code, 0);
  EXPECT_EQ(runPlaybox("settings --data-dir " + (dir / "d-ok").string() + " get Coin").out,
            "int 6000\n");
}

// Error lines quote what they were given with its control bytes escaped, so an argument or a
// script line cannot drive the terminal.
TEST_F(Cli, ErrorLinesEscapeControlBytes) {
  std::ofstream(dir / "script.txt") << "0 tap 0.5 0.5\n1 \x1b[2Jwiggle\n";
  const std::string esc = "\"$(printf 'x\\033[2Jy')\"", d = " --data-dir " + (dir / "d").string();
  const std::string cases[] = {
      "--headless --frames 1 --bogus" + esc + d,
      "--headless --frames 1 --scene " + esc + d,
      "--headless --frames 1 --mic-file " + esc + d,
      "--headless --frames 1 --input " + (dir / "script.txt").string() + d,
      "settings" + d + " set key int " + esc,
  };
  for (const std::string& args : cases) {
    RunResult r = runPlaybox(args, /*withErrors=*/true);
    EXPECT_EQ(r.code, 2) << args << "\n" << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << args << ": a raw ESC in\n" << r.out;
    EXPECT_NE(r.out.find("\\x1b[2J"), std::string::npos) << args << "\n" << r.out;
  }
}

// Forged host answers by the ten thousand write a few hundred lines of log, not one each.
TEST_F(Cli, AFloodOfForgedHostLinesWritesABoundedLog) {
  {
    std::ofstream script(dir / "flood.txt");
    for (int i = 0; i < 20000; ++i) script << "0.1 host GetPayCallback forged" << i << "\n";
  }
  const fs::path log = dir / "log.txt";
  RunResult r =
      runPlaybox("--headless --frames 20 --scene Main --input " + (dir / "flood.txt").string() +
                 " --data-dir " + (dir / "d").string() + " --log " + log.string());
  ASSERT_EQ(r.code, 0);
  const std::string text = readFile(log);
  EXPECT_LT(std::count(text.begin(), text.end(), '\n'), 200) << text.substr(0, 2000);
  for (const char* dropped : {"(10000 more", "(9900 more"})
    EXPECT_NE(text.find(std::string(dropped) +
                        " line(s) like \"GetPayCallback: '…' is not true or false\" were not "
                        "written)"),
              std::string::npos)
        << dropped << "\n"
        << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
}

}  // namespace
