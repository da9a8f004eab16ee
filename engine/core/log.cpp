// The platform log's sinks: stderr, the --log file and the in-memory capture tests read.
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace engine {
namespace {
// Lines of one shape (the same text once numbers and quoted parts are set aside) beyond the
// first kLinesPerShape are counted, not written: a flood of forged host answers or a fault
// repeated every frame would otherwise fill the disk. Every kReportEvery dropped lines, and
// at reportDropped(), one line says how many went.
constexpr int kLinesPerShape = 100;
constexpr long kReportEvery = 10000;
constexpr size_t kMaxShapes = 4096;  // more shapes than this count as one

struct Shape {
  int written = 0;
  long dropped = 0;  // since the last report
};

struct LogState {
  std::FILE* file = nullptr;
  bool toStderr = true;
  std::vector<std::string> captured;
  std::unordered_map<std::string, Shape> shapes;
};
LogState& state() {
  static LogState s;
  return s;
}

// Length of the well-formed UTF-8 sequence starting at `i`, or 0.
size_t utf8Length(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c >= 0xc2 && c <= 0xdf   ? 2
             : c >= 0xe0 && c <= 0xef ? 3
             : c >= 0xf0 && c <= 0xf4 ? 4
                                      : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return 0;
  unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
  if ((c == 0xe0 && c1 < 0xa0) || (c == 0xed && c1 > 0x9f) || (c == 0xf0 && c1 < 0x90) ||
      (c == 0xf4 && c1 > 0x8f))
    return 0;                             // overlong, surrogate or past U+10FFFF
  if (c == 0xc2 && c1 <= 0x9f) return 0;  // C1 controls: escaped like the C0 ones
  return n;
}

// Digits become '#', text between single quotes '…', and the rest stays: "GetPayCallback:
// 'x' is not true or false" and "... 'y' ..." share a shape.
std::string shapeOf(const std::string& line) {
  std::string out;
  bool quoted = false;
  for (char c : line) {
    if (c == '\'') {
      quoted = !quoted;
      if (quoted) out += "'…'";
    } else if (!quoted && (c < '0' || c > '9')) {
      out += c;
    } else if (!quoted && (out.empty() || out.back() != '#')) {
      out += '#';
    }
    if (out.size() >= 80) break;
  }
  return out;
}

void write(LogState& s, const std::string& line) {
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

std::string droppedLine(long count, const std::string& shape) {
  return "(" + std::to_string(count) + " more line(s) like \"" + shape + "\" were not written)";
}

}  // namespace

std::string logging::printable(std::string_view text, size_t maxCharacters) {
  std::string out;
  out.reserve(std::min(text.size(), maxCharacters) + 8);
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++characters) {
    if (characters == maxCharacters) {
      out += "...";
      break;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += char(c);
      ++i;
      continue;
    }
    if (size_t n = c >= 0x80 ? utf8Length(text, i) : 0; n > 0) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", c);
        out += buf;
      }
    }
    ++i;
  }
  return out;
}

void log(std::string_view raw) {
  LogState& s = state();
  // Lines often carry text from outside (host answers, keys, file names): one call is one
  // line, whatever bytes it holds.
  const std::string line = logging::printable(raw);
  std::string shape = shapeOf(line);
  if (s.shapes.size() >= kMaxShapes && !s.shapes.count(shape)) shape = "…";
  Shape& seen = s.shapes[shape];
  if (seen.written < kLinesPerShape) {
    ++seen.written;
    write(s, line);
    return;
  }
  if (++seen.dropped == kReportEvery) {
    write(s, droppedLine(seen.dropped, shape));
    seen.dropped = 0;
  }
}

void logging::reportDropped() {
  LogState& s = state();
  for (auto& [shape, seen] : s.shapes)
    if (seen.dropped > 0) {
      write(s, droppedLine(seen.dropped, shape));
      seen.dropped = 0;
    }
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
  state().shapes.clear();  // a fresh simulated process starts with no lines seen
}
bool wasLogged(std::string_view line) {
  const std::string written = printable(line);
  for (const auto& l : state().captured)
    if (l == written) return true;
  return false;
}
}  // namespace logging
}  // namespace engine
