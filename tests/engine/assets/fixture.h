// Shared by the asset tests: a scratch folder, a quiet captured log, running a host tool.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <sys/wait.h>

#include "engine/core/log.h"

namespace assets_test {

struct ToolResult {
  // Stays -1 when the command couldn't be started or didn't exit normally.
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Makes one shell word. A single quote can't appear inside single quotes, so it closes them, adds
// an escaped quote and opens them again: it's becomes 'it'\''s'.
inline std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// popen hands the line to a shell, so paths must pass through quoted() first.
inline ToolResult runTool(const std::string& commandLine) {
  ToolResult result;
  FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 512> buffer;
  // Reads until the tool closes its output; only then does pclose wait for it and give its status.
  while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Counts lines, so a line with several matches counts once.
inline size_t loggedLinesContaining(std::string_view part) {
  size_t n = 0;
  for (const auto& line : engine::logging::captured())
    if (line.find(part) != std::string::npos) ++n;
  return n;
}

// Creates missing folders and replaces an existing file.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
}

// A file that can't be opened reads as an empty string.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh folder per test, removed afterwards; the log is captured, not printed.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logging::setStderr(false);
    engine::logging::clearCaptured();
    // mkdtemp replaces the X's in place, so dir_ is set afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "playbox-assets-XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The error code overload keeps a failed cleanup from throwing.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace assets_test
