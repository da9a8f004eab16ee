// The platform log: diagnostic lines as the caller gives them, one per line. Control bytes,
// backslashes and broken UTF-8 are written escaped (\n, \t, \xHH, \\), so text from outside
// can neither forge a line nor drive a terminal, and a line is cut after 200 characters. Lines
// of one shape (the same once numbers and quoted text are set aside) are written 100 times;
// the rest are counted, and a line says how many were not written (every 10000, and at
// reportDropped()).
// Lines go to stderr, to an optional file and to an in-memory capture that tests read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Writes one line to the platform log (stderr, the --log file, the capture).
void log(std::string_view line);

namespace logging {
/// Also write every line to this file (appending). Empty path closes it.
void setFile(const std::string& path);
/// Turns stderr output on or off (tests keep it off to stay quiet).
void setStderr(bool on);
/// Every line logged since the last clearCaptured(), oldest first.
const std::vector<std::string>& captured();
/// Clears the capture and the count of lines seen (a fresh simulated process).
void clearCaptured();
/// Writes, for each shape of line some of which were not written, how many were not.
void reportDropped();
/// True when some captured line equals `line` (as it would be written) exactly.
bool wasLogged(std::string_view line);
/// `text` as a log line writes it: escaped and cut after `maxCharacters` characters.
std::string printable(std::string_view text, size_t maxCharacters = 200);
}  // namespace logging

}  // namespace engine
