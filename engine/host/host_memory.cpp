// The desktop host's memory file.
#include "engine/host/host_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/store/store.h"

namespace engine::host {

std::filesystem::path HostMemory::defaultFile() {
  const std::filesystem::path& store = engine::store().path();
  if (store.empty()) return {};
  return store.parent_path() / "desktop_host.json";
}

HostMemory HostMemory::load(const std::filesystem::path& file) {
  HostMemory memory;
  if (file.empty()) return memory;
  std::ifstream in(file);
  if (!in) return memory;  // nothing remembered yet
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    log("Desktop host: " + file.string() + " is not a memory file; starting afresh");
    return memory;
  }
  if (auto r = j.find("rated"); r != j.end() && r->is_boolean()) memory.rated = r->get<bool>();
  if (auto b = j.find("bought"); b != j.end() && b->is_array())
    for (const nlohmann::json& order : *b)
      if (order.is_number_integer()) memory.bought.push_back(order.get<int>());
  if (auto m = j.find("microphone"); m != j.end() && m->is_boolean())
    memory.microphone = m->get<bool>();
  return memory;
}

bool HostMemory::save(const std::filesystem::path& file) const {
  if (file.empty()) return true;
  nlohmann::json j = {{"rated", rated}, {"bought", bought}};
  if (microphone) j["microphone"] = *microphone;
  std::string text = j.dump() + "\n";
  std::filesystem::path temporary = file;
  temporary += ".tmp-" + std::to_string(::getpid());
  // A new file, never through a link planted there; then renamed over the old one at once.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0)
      ok = false;
    else
      done += size_t(n);
  }
  if (ok) ok = ::fsync(fd) == 0;
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(temporary, file, ec);
    ok = !ec;
  }
  if (!ok) {
    std::filesystem::remove(temporary, ec);
    log("Desktop host: could not write " + file.string());
  }
  return ok;
}

}  // namespace engine::host
