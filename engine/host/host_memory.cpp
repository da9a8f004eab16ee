// The desktop host's memory file.
#include "engine/host/host_memory.h"

#include <climits>
#include <nlohmann/json.hpp>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/store/store.h"

namespace engine::host {
namespace {
// The memory is a few flags and order numbers; a larger file is not one of ours.
constexpr size_t kMaxFileBytes = 64 * 1024;
}  // namespace

// Turns the host's memory into JSON text and back, and chooses where it is kept. load() passes
// size-limited text to parse() and falls back to default values when either step fails, so a bad
// file does not stop the host; save() writes what text() builds. An empty path, which
// defaultFile() returns for a store without one, makes load() return defaults and save() succeed
// without writing.
std::filesystem::path HostMemory::defaultFile() {
  const std::filesystem::path& store = engine::store().path();
  if (store.empty()) return {};
  return store.parent_path() / "desktop_host.json";
}

HostMemory HostMemory::load(const std::filesystem::path& file) {
  HostMemory memory;
  if (file.empty()) return memory;
  std::string why;
  std::optional<std::string> text = files::readRegular(file, kMaxFileBytes, &why);
  if (!text) {
    // Missing: nothing remembered yet.
    if (!why.empty()) log("Desktop host: " + file.string() + " is ignored: " + why);
    return memory;
  }
  std::optional<HostMemory> parsed = parse(*text);
  if (!parsed) {
    log("Desktop host: " + file.string() + " is not a memory file; starting afresh");
    return memory;
  }
  return *parsed;
}

std::optional<HostMemory> HostMemory::parse(std::string_view text) {
  // The false argument turns off exceptions: malformed text yields a discarded value, which the
  // next line tests.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  HostMemory memory;
  if (auto r = j.find("rated"); r != j.end() && r->is_boolean()) memory.rated = r->get<bool>();
  // Entries are judged one by one, so [1, "x", 2.5, 3] yields 1 and 3. The range is tested before
  // get<int>, which would narrow 4294967297 to 1.
  auto orders = [&j](const char* name, std::vector<int>& into) {
    if (auto b = j.find(name); b != j.end() && b->is_array())
      for (const nlohmann::json& order : *b)
        if (order.is_number_integer() && order >= INT_MIN && order <= INT_MAX)
          into.push_back(order.get<int>());
  };
  orders("bought", memory.bought);
  orders("undelivered", memory.undelivered);
  return memory;
}

std::string HostMemory::text() const {
  nlohmann::json j = {{"rated", rated}, {"bought", bought}, {"undelivered", undelivered}};
  return j.dump() + "\n";
}

bool HostMemory::save(const std::filesystem::path& file) const {
  if (file.empty()) return true;
  if (files::writeReplacing(file, text())) return true;
  log("Desktop host: could not write " + file.string());
  return false;
}

}  // namespace engine::host
