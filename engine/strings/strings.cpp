/*
 * Looks up player texts by key in one merged map that holds a single language at a time. The first
 * tr() after the start or after a language change reads each table folder's JSON file for that
 * language and merges the results; later lookups touch only the map. Unusable files and unknown
 * keys never stop a lookup: the file is logged and left out, and the key stands in for its text.
 * The locale and placeholder helpers work on their arguments alone, apart from fromEnvironment,
 * which reads environment variables.
 */
#include "engine/strings/strings.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/assets/root.h"
#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace engine {
namespace strings {
namespace {

// A table is a few kilobytes; anything far larger is not one of ours.
constexpr std::uintmax_t kMaxTableBytes = 1 << 20;

struct State {
  Language language = Language::Chinese;
  bool loaded = false;
  std::map<std::string, std::string, std::less<>> texts;  // every table of `language`
  std::vector<std::string> missing;
};
Static<State> state;

void loadCurrent() {
  State& s = *state;
  // Set before reading and whatever the outcome, so missing or broken tables are not read again at
  // each lookup.
  s.loaded = true;
  // This also drops the keys tr() stored as their own text, so they are looked up afresh in the
  // new language. References returned by tr() before this point end here.
  s.texts.clear();
  for (auto& [name, table] : loadTables(s.language)) {
    if (!table.error.empty()) engine::log("Text table " + name + ": " + table.error);
    // emplace keeps the first text of a key, and tables come in name order, so for a key in two
    // tables the alphabetically first folder wins.
    for (auto& [key, text] : table.texts) s.texts.emplace(key, text);
  }
}

}  // namespace

std::string_view code(Language language) {
  return language == Language::English ? "en" : "zh";
}

std::optional<Language> parseCode(std::string_view c) {
  if (c == "zh") return Language::Chinese;
  if (c == "en") return Language::English;
  return std::nullopt;
}

Language fromLocale(std::string_view locale) {
  // "en", "en_GB.UTF-8", "en-US", "en@euro"; not "eo" or "english".
  if (locale.size() >= 2 && (locale[0] == 'e' || locale[0] == 'E') &&
      (locale[1] == 'n' || locale[1] == 'N') &&
      (locale.size() == 2 || locale[2] == '_' || locale[2] == '-' || locale[2] == '.' ||
       locale[2] == '@'))
    return Language::English;
  return Language::Chinese;
}

Language fromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name); v && *v) return fromLocale(v);
  return Language::Chinese;
}

Language language() {
  return state->language;
}

void setLanguage(Language language) {
  if (state->language == language) return;
  state->language = language;
  // Only marks the texts as stale; the map is replaced at the next tr(), which reads the new
  // language's tables.
  state->loaded = false;
}

Table loadTable(const std::filesystem::path& file) {
  Table t;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    t.error = "not a file";
    return t;
  }
  // When the size cannot be read, `ec` is set and the file is refused here with the same message.
  if (std::filesystem::file_size(file, ec) > kMaxTableBytes || ec) {
    t.error = "larger than a table can be";
    return t;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  // Without exceptions a syntax error gives a discarded value, which is not an object, so broken
  // JSON and a top-level array both end in the error below.
  nlohmann::json j = nlohmann::json::parse(buffer.str(), nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) {
    t.error = "not a JSON object";
    return t;
  }
  for (auto& [key, value] : j.items()) {
    if (!value.is_string()) {
      // A table is taken whole or not at all: one wrong value also drops the texts read before it.
      t.texts.clear();
      t.error = "the value of " + key + " is not a string";
      return t;
    }
    t.texts.emplace(key, value.get<std::string>());
  }
  return t;
}

std::map<std::string, Table> loadTables(Language language) {
  std::map<std::string, Table> tables;
  const std::filesystem::path data = assets::path("data");
  const std::string file = "strings." + std::string(code(language)) + ".json";
  std::error_code ec;
  // If the folder cannot be opened, `ec` makes this the end iterator and the result is empty.
  for (const auto& entry : std::filesystem::directory_iterator(data, ec)) {
    std::error_code dirEc;
    if (!entry.is_directory(dirEc)) continue;
    const std::filesystem::path path = entry.path() / file;
    // A folder without a file for this language is skipped silently; a file that exists but cannot
    // be used stays in the result, so that loadCurrent can log its error.
    if (std::filesystem::exists(path, dirEc))
      tables.emplace(entry.path().filename().string(), loadTable(path));
  }
  return tables;
}

const std::vector<std::string>& missingKeys() {
  return state->missing;
}

std::string fill(std::string_view text,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    if (text[i] == '{') {
      for (const auto& [name, value] : values) {
        // When '{' is the last character, i + 1 equals the size, which compare still accepts; the
        // length test then guards the read of the closing brace.
        if (text.compare(i + 1, name.size(), name) == 0 && i + 1 + name.size() < text.size() &&
            text[i + 1 + name.size()] == '}') {
          out += value;
          // Steps over the name and both braces, 3 characters for "{n}". The inserted value is not
          // scanned again, so braces inside it stay as they are.
          i += name.size() + 2;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

AroundNumber aroundNumber(std::string_view pattern) {
  const size_t at = pattern.find("{n}");
  if (at == std::string_view::npos) return {std::string(pattern), {}};
  // Splits at the first "{n}" only; a second one stays in the text after it.
  return {std::string(pattern.substr(0, at)), std::string(pattern.substr(at + 3))};
}

}  // namespace strings

const std::string& tr(std::string_view key) {
  strings::State& s = *strings::state;
  if (!s.loaded) strings::loadCurrent();
  // The reference points into a map node, so later insertions leave it valid; it lasts until the
  // tables are loaded again.
  if (auto it = s.texts.find(key); it != s.texts.end()) return it->second;
  // Shown as the key, so a gap is seen on screen; logged and listed once.
  const std::string k(key);
  s.missing.push_back(k);
  engine::log("No text for the key " + k + " in the " + std::string(strings::code(s.language)) +
              " tables");
  // Storing the key as its own text makes the next lookup a hit, which is what keeps the log to
  // one line. Loading another language clears that entry but not `missing`, so the key can be
  // listed again.
  return s.texts.emplace(k, k).first->second;
}

std::string tr(std::string_view key,
               std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  return strings::fill(tr(key), values);
}

}  // namespace engine
