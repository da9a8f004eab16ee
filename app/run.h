// Running the program: the first scene, the frame loop (headless or windowed), scripted input.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "app/input_script.h"

namespace playbox {

struct RunOptions {
  std::string scene;
  bool headless = false;
  int frames = 0;
  double seconds = 0;
  bool autoplay = false;
  bool fixedStep = false;
  std::vector<std::string> screenshots;
  std::vector<double> screenshotTimes;
  std::string micFile;
  std::vector<ScriptEvent> script;
  std::string recordFile;
  std::filesystem::path dataDir;
  /// The window's size in screen points; 0 x 0: where it was last time (else 540 x 960).
  int windowWidth = 0, windowHeight = 0;
  /// Where each windowed frame's times are written (app/frame_log.h); empty: nowhere.
  std::filesystem::path frameLog;
};

/// The keys every game reads, for --help.
extern const char* const kKeysHelp;

/// Options of the modules linked into the program (the host, for example).
void addRunOptions(CLI::App& app, RunOptions& run);
/// The scene the run opens: --scene, else the one at build index 0 ("" when none is registered).
std::string firstScene(const RunOptions& run);
int runProgram(const RunOptions& run);
/// The closing line of a run: "scene=<active scene> frames=<n>".
void printRunEnd(engine::World& world, int frames);
/// The frame loop in a window (app/windowed.cpp).
int runInWindow(engine::World& world, const RunOptions& run);

}  // namespace playbox
