// The platform log's sinks: stderr, the --log file and the in-memory capture tests read.
#include "engine/core/log.h"

#include <cstdio>

namespace engine {
namespace {
struct LogState {
  std::FILE* file = nullptr;
  bool toStderr = true;
  std::vector<std::string> captured;
};
LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

void log(std::string_view line) {
  LogState& s = state();
  if (s.toStderr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file) {
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fputc('\n', s.file);
    std::fflush(s.file);
  }
  // Bounded so a long soak run cannot grow without limit.
  if (s.captured.size() >= 100000) s.captured.erase(s.captured.begin(), s.captured.begin() + 50000);
  s.captured.emplace_back(line);
}

namespace logging {
void setFile(const std::string& path) {
  LogState& s = state();
  if (s.file) std::fclose(s.file);
  s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
  if (!path.empty() && !s.file) log("Could not open log file " + path);
}
void setStderr(bool on) {
  state().toStderr = on;
}
const std::vector<std::string>& captured() {
  return state().captured;
}
void clearCaptured() {
  state().captured.clear();
}
bool wasLogged(std::string_view line) {
  for (const auto& l : state().captured)
    if (l == line) return true;
  return false;
}
}  // namespace logging
}  // namespace engine
