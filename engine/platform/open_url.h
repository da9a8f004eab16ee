// Opening links in the system browser: xdg-open started directly with the link as its one
// argument (no shell ever sees it), and only for web and mail links.
#pragma once

#include <string>
#include <string_view>

namespace engine::platform {

/// http://, https:// or mailto: links without spaces or control characters, at most 2048 bytes.
bool isOpenableUrl(std::string_view url);

/// Starts `program` with `url` as its only argument, searching PATH, without a shell. Returns
/// the child's process id, or -1 with a log line.
int startOpener(const std::string& program, const std::string& url);

/// Makes application::openURL open links with xdg-open; other links are refused with a log line.
void installUrlOpener();

/// Collects openers that have finished (call now and then; the run loop does).
void reapOpeners();

}  // namespace engine::platform
