// Links to the system browser through posix_spawnp and an argument vector (in the browser: a
// new tab, with no way back to this page).
#include "engine/platform/open_url.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

extern char** environ;

namespace engine::platform {
namespace {
std::vector<pid_t>& openers() {
  static std::vector<pid_t> pids;
  return pids;
}
}  // namespace

bool isOpenableUrl(std::string_view url) {
  if (url.size() > 2048) return false;
  const bool scheme =
      url.starts_with("https://") || url.starts_with("http://") || url.starts_with("mailto:");
  if (!scheme) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

#ifdef __EMSCRIPTEN__

// No processes in a page: the link opens in a new tab, and the tab cannot reach back here.
int startOpener(const std::string& program, const std::string& url) {
  const int opened =
      EM_ASM_INT({ return window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer') ? 1 : 0; },
                 url.c_str());
  if (!opened) log("The browser did not open a tab for the link (a pop-up blocker?)");
  return opened ? 0 : -1;  // no process to wait for
}

void reapOpeners() {}

#else

int startOpener(const std::string& program, const std::string& url) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()),
                             nullptr};
  pid_t pid = -1;
  const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (err != 0) {
    log("Could not start " + program + ": " + std::strerror(err));
    return -1;
  }
  return int(pid);
}

#endif

void installUrlOpener() {
  application::setOpenURLHandler([](const std::string& url) {
    if (!isOpenableUrl(url)) {
      log("Not opening the link \"" + url.substr(0, 200) +
          "\": only http, https and mailto links are opened");
      return;
    }
    log("Open URL " + url);
    reapOpeners();
    if (int pid = startOpener("xdg-open", url); pid > 0) openers().push_back(pid);
  });
}

#ifndef __EMSCRIPTEN__
void reapOpeners() {
  auto& pids = openers();
  std::erase_if(pids, [](pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) != 0;  // finished, or not ours any more
  });
}

#endif

}  // namespace engine::platform
