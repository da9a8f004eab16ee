#include "app/settings_command.h"

#include <cstdio>

#include "engine/store/store.h"

namespace playbox {
namespace {

std::string floatText(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

std::string describe(const engine::Store& s, const std::string& key) {
  switch (*s.kindOf(key)) {
    case engine::Store::Kind::Int:
      return "int " + std::to_string(s.getInt(key));
    case engine::Store::Kind::Float:
      return "float " + floatText(s.getFloat(key));
    case engine::Store::Kind::String:
      return "string " + s.getString(key);
  }
  return "";
}

}  // namespace

int runSettingsCommand(const std::filesystem::path& dataDir, const std::vector<std::string>& args,
                       std::ostream& out, std::ostream& err) {
  const char* usage =
      "usage: playbox settings [--data-dir DIR] list | get KEY | set KEY int|float|string VALUE | "
      "delete KEY | clear";
  if (args.empty()) {
    err << usage << "\n";
    return 2;
  }
  auto store = engine::Store::open(dataDir);
  const std::string& verb = args[0];
  if (verb == "list" && args.size() == 1) {
    for (const std::string& key : store->keys()) out << key << " " << describe(*store, key) << "\n";
    return 0;
  }
  if (verb == "get" && args.size() == 2) {
    if (!store->hasKey(args[1])) {
      err << "no key " << args[1] << "\n";
      return 1;
    }
    out << describe(*store, args[1]) << "\n";
    return 0;
  }
  if (verb == "set" && args.size() == 4) {
    const std::string &key = args[1], &kind = args[2], &value = args[3];
    bool written = false;
    try {
      size_t used = 0;
      if (kind == "int") {
        int v = std::stoi(value, &used);
        if (used != value.size()) throw std::invalid_argument(value);
        written = store->setInt(key, v);
      } else if (kind == "float") {
        float v = std::stof(value, &used);
        if (used != value.size()) throw std::invalid_argument(value);
        written = store->setFloat(key, v);
      } else if (kind == "string") {
        written = store->setString(key, value);
      } else {
        err << "kind must be int, float or string\n";
        return 2;
      }
    } catch (...) {
      err << "'" << value << "' is not a valid " << kind << "\n";
      return 2;
    }
    if (!written || !store->persistent()) {
      err << "could not write " << store->path().string() << "\n";
      return 1;
    }
    return 0;
  }
  if (verb == "delete" && args.size() == 2) {
    if (!store->hasKey(args[1])) {
      err << "no key " << args[1] << "\n";
      return 1;
    }
    return store->deleteKey(args[1]) ? 0 : 1;
  }
  if (verb == "clear" && args.size() == 1) return store->deleteAll() ? 0 : 1;
  err << usage << "\n";
  return 2;
}

}  // namespace playbox
