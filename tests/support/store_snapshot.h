// Every stored setting as one text, for tests that check a press changed nothing stored.
#pragma once

#include <string>

#include "engine/store/store.h"

namespace playbox::testing {

/// "key=kind:value" lines for every key, sorted by key.
inline std::string storeSnapshot() {
  const engine::Store& s = engine::store();
  std::string out;
  for (const std::string& key : s.keys()) {
    out += key + "=";
    switch (s.kindOf(key).value_or(engine::Store::Kind::String)) {
      case engine::Store::Kind::Int:
        out += "int:" + std::to_string(s.getInt(key));
        break;
      case engine::Store::Kind::Float:
        out += "float:" + std::to_string(s.getFloat(key));
        break;
      case engine::Store::Kind::String:
        out += "string:" + s.getString(key);
        break;
    }
    out += "\n";
  }
  return out;
}

}  // namespace playbox::testing
