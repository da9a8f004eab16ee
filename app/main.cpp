// playbox: the program. Parses the command line, opens the stored settings, registers the
// scenes and runs the first one, in a window or headless on the simulated clock.
#include <CLI/CLI.hpp>

#include <chrono>
#include <climits>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "app/input_script.h"
#include "app/run.h"
#include "app/settings_command.h"
#include "engine/assets/sound.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/gallery/gallery.h"
#include "engine/store/store.h"
#include "engine/strings/strings.h"
#include "scenes/registry.h"

namespace {
// Arguments and file text reach the terminal with their control bytes escaped.
std::string printable(const std::string& text) {
  return engine::logging::printable(text, std::string::npos);
}
}  // namespace

// The order matters: the command line is parsed and checked first, then the scenes are registered,
// the data folder locked, the store opened and the run started. Refused arguments end with 2 and a
// data folder in use with 3; otherwise the code comes from the run or the settings command.
int main(int argc, char** argv) {
  CLI::App app{"Playbox: six casual games"};
  playbox::RunOptions run;
  std::string dataDir, logFile, inputFile, recordFile;
  // Optional, so that --seed 0 is a real seed and differs from no seed at all.
  std::optional<uint64_t> seed;
  app.add_option("--scene", run.scene, "First scene (default: the start-up scene)");
  app.add_option("--data-dir", dataDir, "Folder of the stored settings");
  app.add_option("--seed", seed, "Seed of the random generator (repeatable runs)");
  app.add_flag("--headless", run.headless, "No window: the simulated clock, as fast as it goes");
  app.add_option("--frames", run.frames, "End after this many frames");
  app.add_option("--seconds", run.seconds, "End after this many seconds of game clock");
  app.add_option("--input", inputFile, "Input script to play");
  app.add_option("--record", recordFile, "Write the player's input as an input script");
  app.add_option("--log", logFile, "Also write the platform log to this file");
  app.add_flag("--autoplay", run.autoplay, "Let the scene's autoplayer play");
  app.add_option("--screenshot", run.screenshots, "Write the window as PNG (with --at)");
  app.add_option("--at", run.screenshotTimes, "Seconds at which each --screenshot is taken");
  app.add_option("--mic-file", run.micFile, "Play this WAV into the microphone");
  std::string lang;
  app.add_option("--lang", lang,
                 "Language of the screens: zh or en (default: the system's, from LC_ALL, "
                 "LC_MESSAGES or LANG; Chinese for any language but English)")
      ->check(CLI::IsMember({"zh", "en"}));
  app.add_option("--frame-log", run.frameLog,
                 "Write each windowed frame's start, work and present times to this file");
  std::string windowSize;
  app.add_option("--window", windowSize,
                 "Open the window at this size in screen points, WIDTHxHEIGHT (default: where it "
                 "was last time)")
      ->check([](const std::string& s) {
        int w = 0, h = 0;
        char x = 0, rest = 0;
        // The last %c is there to fail: "540x960" fills three values, while "540x960p" fills four
        // and is refused, as is "540x" with only two. Each side must be from 1 to 16384.
        if (std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < 1 ||
            h < 1 || w > 16384 || h > 16384)
          return std::string("WIDTHxHEIGHT, for example 540x960");
        return std::string();
      });
  app.footer(playbox::kKeysHelp);
  bool traceWrites = false;
  app.add_flag("--trace-writes", traceWrites,
               "Print each stored change to stdout as it is written and once it is on disk "
               "(for crash tests)");
  // Must come before the parse, as it adds the host options to the same command line.
  playbox::addRunOptions(app, run);

  std::vector<std::string> settingsArgs;
  // Kept apart from the program's own --data-dir, so the option can stand before or after the word
  // "settings".
  std::string settingsDataDir;
  CLI::App* settings = app.add_subcommand(
      "settings",
      "Read and change the stored settings. Changes are refused while a game runs with the same "
      "data folder (its copy would overwrite them). Control bytes in keys and strings are "
      "printed escaped (\\n, \\t, \\xHH, \\\\)");
  settings->add_option("--data-dir", settingsDataDir, "Folder of the stored settings");
  settings->add_option("command", settingsArgs,
                       "list | get KEY | set KEY KIND VALUE | delete KEY | clear");
  // Lets options follow the command words, as in "settings list --data-dir DIR".
  settings->positionals_at_end(false);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help ends with 0; every refused command line with the one code for bad usage. The
    // message quotes the arguments, so its lines are written with control bytes escaped.
    std::ostringstream out, err;
    const int code = app.exit(e, out, err);
    std::cout << out.str();
    // Split into lines before escaping, because the message's own line breaks would otherwise be
    // escaped too.
    std::istringstream lines(err.str());
    for (std::string line; std::getline(lines, line);) std::cerr << printable(line) << "\n";
    return code == 0 ? 0 : 2;
  }

  if (settings->parsed()) {
    // The folder given after "settings" wins over the one given before it; with neither, the
    // default is used.
    std::string dir = !settingsDataDir.empty() ? settingsDataDir : dataDir;
    return playbox::runSettingsCommand(
        dir.empty() ? engine::defaultDataDir() : std::filesystem::path(dir), settingsArgs,
        std::cout, std::cerr);
  }

  // The two lists are separate options, so their lengths must agree for each picture to have its
  // time.
  if (run.screenshots.size() != run.screenshotTimes.size()) {
    std::cerr << "Each --screenshot needs one --at\n";
    return 2;
  }
  // Frames are counted in an int at 60 a second; NaN or infinite lengths would never end.
  constexpr double kMaxSeconds = double(INT_MAX) / 60.0;
  // Written as a negated range so that NaN, which fails both comparisons, is refused. The limit is
  // 2147483647 / 60, shown as 35791394. A value of 0 sets no limit.
  if (!(run.seconds >= 0 && run.seconds <= kMaxSeconds)) {
    std::cerr << "--seconds must be a number from 0 to " << int(kMaxSeconds) << "\n";
    return 2;
  }
  if (run.frames < 0) {
    std::cerr << "--frames must be a whole number from 0 to " << INT_MAX << "\n";
    return 2;
  }
  // The same negated form refuses NaN here, and one bad time refuses the whole command.
  for (double at : run.screenshotTimes)
    if (!(at >= 0 && at <= kMaxSeconds)) {
      std::cerr << "--at must be a number of seconds from 0 to " << int(kMaxSeconds) << "\n";
      return 2;
    }
  // Without a limit the headless loop would end only when something in the game asks to quit.
  if (run.headless && run.frames <= 0 && run.seconds <= 0) {
    std::cerr << "--headless needs --frames N or --seconds S\n";
    return 2;
  }
  if (run.headless && !run.frameLog.empty()) {
    std::cerr << "--frame-log times the window's frames; a --headless run has none\n";
    return 2;
  }
  // Every argument is checked before anything is made: a refused run leaves no folder or file.
  if (!inputFile.empty()) {
    // The script is read and parsed in full here, so a bad line ends the program before a scene is
    // registered or the data folder touched.
    playbox::ParsedScript script = playbox::loadInputScript(inputFile);
    if (!script.ok()) {
      std::cerr << printable(inputFile) << ": " << printable(script.error) << "\n";
      return 2;
    }
    run.script = std::move(script.events);
    run.fixedStep = true;  // a scripted run replays exactly
  }
  run.recordFile = recordFile;
  // The option's check has already accepted the text, so both numbers are sure to be filled.
  // Without --window they keep their 0 x 0 default.
  if (!windowSize.empty())
    std::sscanf(windowSize.c_str(), "%dx%d", &run.windowWidth, &run.windowHeight);

  if (!run.micFile.empty()) {
    std::string why;
    // Read here only to test the file, and the samples are dropped; runProgram passes the path on
    // to the audio module.
    if (!engine::assets::readWav(run.micFile, why)) {
      std::cerr << "--mic-file " << printable(run.micFile) << ": " << printable(why)
                << " (a 16-bit PCM or 32-bit float WAV file of at most "
                << (engine::assets::kMaxWavBytes >> 20) << " MB)\n";
      return 2;
    }
  }
  // Registration must come before firstScene, which without --scene asks for the scene at build
  // index 0.
  playbox::registerAllScenes();
  engine::registerGalleryScene();
  if (const std::string first = playbox::firstScene(run); !engine::findScene(first)) {
    std::cerr << "No scene named '" << printable(first) << "' in this build\n";
    return 2;
  }

  run.dataDir = dataDir.empty() ? engine::defaultDataDir() : std::filesystem::path(dataDir);
  // One game per data folder: a second one would keep its own copy of the settings and write
  // it back over the first one's. Taken before the store opens, so the second changes nothing.
  playbox::DataDirLock dataLock;
  // The lock object lives until main returns, so the folder stays held through the run and its
  // last checkpoint. A settings command that holds the folder briefly is waited for, up to about a
  // second.
  if (!dataLock.lock(run.dataDir, /*exclusive=*/true)) {
    std::cerr << "Playbox is already running with " << printable(run.dataDir.string())
              << "; only one game at a time can use a data folder\n";
    return 3;
  }
  // Set after the lock is taken, so a second game that is turned away does not touch the log file.
  if (!logFile.empty()) engine::logging::setFile(logFile);
  // The store must be in place before the write trace is set and before runProgram, which
  // checkpoints it.
  engine::setStore(engine::Store::open(run.dataDir));
  if (traceWrites) engine::store().setWriteTrace(playbox::printWriteTrace);
  if (seed) {
    engine::random().setSeed(*seed);
    // The same random numbers repeat a run only if the steps are the same too, so a seed also asks
    // for fixed steps.
    run.fixedStep = true;
  } else {
    // Without --seed the clock's count is the seed, so runs differ from each other.
    engine::random().setSeed(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  }
  // The dereference rests on the check of --lang, which lets only zh and en through.
  engine::strings::setLanguage(lang.empty() ? engine::strings::fromEnvironment()
                                            : *engine::strings::parseCode(lang));
  engine::application::setAutoplay(run.autoplay);
  const int code = playbox::runProgram(run);
  engine::logging::reportDropped();
  return code;
}
