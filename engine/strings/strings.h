// Player texts by key. Each game, the shell, the kit and the engine's own screens keep one
// table per language in assets/data/<table>/strings.<lang>.json: a flat JSON object from key to
// text, every key starting with "<table>.". Chinese is the default language and the one used
// for any language without tables; the program picks the language once at start.
//
//   label->setText(engine::tr("knife.home.play"));
//   engine::tr("engine.host.pay.body", {{"order", "3"}});   // "{order}" in the text is replaced
//
// A key no table holds reads as the key itself (so the screen shows what is missing) and logs
// one line; missingKeys() lists them for tests. Tables are read on the first lookup.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

namespace strings {

enum class Language { Chinese, English };

/// "zh" or "en", the tables' file suffix and the --lang value.
std::string_view code(Language language);
/// The language of a --lang value ("zh", "en"); nullopt for any other.
std::optional<Language> parseCode(std::string_view code);
/// The language a locale names, as in LANG ("en_GB.UTF-8") or a browser ("en-US"): English
/// for "en" and its regions, Chinese for anything else.
Language fromLocale(std::string_view locale);
/// The desktop's language: the first non-empty of LC_ALL, LC_MESSAGES and LANG (the order
/// POSIX gives them), through fromLocale; Chinese when none is set.
Language fromEnvironment();

/// The language lookups use (Chinese in each new simulated process).
Language language();
void setLanguage(Language language);

/// One table file: key to text. `error` says why a file could not be used (then texts is
/// empty): unreadable, not JSON, not an object of strings.
struct Table {
  std::map<std::string, std::string> texts;
  std::string error;
};
Table loadTable(const std::filesystem::path& file);
/// Every table of `language` in the asset folder's data/, by table name (its folder).
std::map<std::string, Table> loadTables(Language language);

/// Keys looked up since the process (or simulated process) started that no table holds.
const std::vector<std::string>& missingKeys();

/// `text` with each "{name}" of `values` replaced by its value; other braces are left alone.
std::string fill(std::string_view text,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> values);

/// The text around the number of a pattern such as "已拥有 {n} 金币": what comes before and
/// after "{n}" (all of it before when there is none).
struct AroundNumber {
  std::string before, after;
};
AroundNumber aroundNumber(std::string_view pattern);

}  // namespace strings

/// The text of `key` in the current language; the key itself when no table holds it.
const std::string& tr(std::string_view key);
/// tr(key) with "{name}" placeholders replaced.
std::string tr(std::string_view key,
               std::initializer_list<std::pair<std::string_view, std::string_view>> values);

}  // namespace engine
