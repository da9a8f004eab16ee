// The text lookup: the language a locale or --lang value names, placeholders, table files that
// cannot be used, and a key no table holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/assets/root.h"
#include "engine/core/log.h"
#include "engine/strings/strings.h"
#include "engine/testing/sim.h"

namespace {

using engine::strings::Language;

// A match needs "en" in either letter case, followed by the end of the text or by "_", "-" or "@".
// So "EN_us" is English, while "english" and "eo" are not, though they share letters with it.
// Anything else, the empty string and "C" included, gives Chinese instead of an error.
TEST(Strings, ALocaleNamesEnglishOnlyForEnglishAndItsRegions) {
  struct Case {
    const char* locale;
    Language expected;
  };
  const Case cases[] = {
      {"en", Language::English},      {"en_GB.UTF-8", Language::English},
      {"en-US", Language::English},   {"EN_us", Language::English},
      {"en@euro", Language::English}, {"zh_CN.UTF-8", Language::Chinese},
      {"zh-TW", Language::Chinese},   {"fr_FR.UTF-8", Language::Chinese},
      {"eo", Language::Chinese},      {"english", Language::Chinese},
      {"C", Language::Chinese},       {"", Language::Chinese},
      {"e", Language::Chinese},       {"C.UTF-8", Language::Chinese},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::strings::fromLocale(c.locale), c.expected) << c.locale;
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides alone. In the last
// row de_DE stops the search and gives Chinese, even though LANG names English.
TEST(Strings, TheEnvironmentIsReadInPosixOrderSkippingEmptyValues) {
  struct Case {
    const char *all, *messages, *lang;
    Language expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, Language::Chinese},
      {nullptr, nullptr, "en_US.UTF-8", Language::English},
      {nullptr, "en_GB", "zh_CN", Language::English},
      {"zh_CN", "en_GB", "en_US", Language::Chinese},
      {"", "", "en_US", Language::English},
      {"de_DE", nullptr, "en_US", Language::Chinese},
  };
  for (const Case& c : cases) {
    // A null value unsets the variable and "" sets it to empty. The two are different states for
    // the process, and both have to be passed over by the lookup.
    auto put = [](const char* name, const char* value) {
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    };
    put("LC_ALL", c.all);
    put("LC_MESSAGES", c.messages);
    put("LANG", c.lang);
    EXPECT_EQ(engine::strings::fromEnvironment(), c.expected)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  // The environment belongs to the whole process, so the last row's values would otherwise reach
  // tests that run later.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
}

// Unlike fromLocale, this match is exact and case-sensitive, and it has no default: an unknown
// value gives a result that tests false, so a caller can tell it from a request for Chinese.
TEST(Strings, LangValuesAreZhAndEnOnly) {
  EXPECT_EQ(engine::strings::parseCode("zh"), Language::Chinese);
  EXPECT_EQ(engine::strings::parseCode("en"), Language::English);
  EXPECT_FALSE(engine::strings::parseCode("EN"));
  EXPECT_FALSE(engine::strings::parseCode("en_US"));
  EXPECT_FALSE(engine::strings::parseCode(""));
}

TEST(Strings, PlaceholdersAreFilledByName) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // With order = 3 and product = 101, "{order}{order}" becomes "33". An unclosed brace and an
  // empty name are plain text, not errors.
  const Case cases[] = {
      {"订单 {order} · 商品 {product}", "订单 3 · 商品 101"},
      {"{order}{order}", "33"},
      {"{n} and {other}", "{n} and {other}"},  // names not given stay as written
      {"{order", "{order"},
      {"{}", "{}"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::strings::fill(c.text, {{"order", "3"}, {"product", "101"}}), c.expected)
        << c.text;
}

// Joining before, the number and after gives the full text, so the spaces next to {n} must stay in
// the two parts. A pattern without {n} goes wholly into before and leaves after empty.
TEST(Strings, ANumberPatternSplitsAroundItsNumber) {
  struct Case {
    const char* pattern;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"已拥有 {n} 金币", "已拥有 ", " 金币"},
      {"{n} coins", "", " coins"},
      {"Best: {n}", "Best: ", ""},
      {"第{n}关", "第", "关"},
      {"no number", "no number", ""},
  };
  for (const Case& c : cases) {
    const engine::strings::AroundNumber a = engine::strings::aroundNumber(c.pattern);
    EXPECT_EQ(a.before, c.before) << c.pattern;
    EXPECT_EQ(a.after, c.after) << c.pattern;
  }
}

// A data folder of its own, with a table per language.
class Tables : public ::testing::Test {
 protected:
  void SetUp() override {
    // sim_ is already constructed when SetUp runs, so its data folder can hold the asset root.
    root_ = sim_.dataDir() / "assets";
    std::filesystem::create_directories(root_ / "data" / "demo");
    engine::assets::setRoot(root_);
  }
  // The root is set outside the fixture and would outlast it, so it is reset while sim_ still
  // exists.
  void TearDown() override { engine::assets::setRoot({}); }
  // The path is relative to the data folder, and an existing file is replaced. The stream is a
  // temporary, so the text is flushed and the file closed before the next statement reads it.
  void write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((root_ / "data" / relative).parent_path());
    std::ofstream(root_ / "data" / relative) << text;
  }
  engine::testing::Sim sim_;
  std::filesystem::path root_;
};

// A change of language takes effect at the next tr call, in both directions, and lookups that
// succeed add nothing to missingKeys.
TEST_F(Tables, TheLanguageChoosesTheTableAndChineseIsTheDefault) {
  write("demo/strings.zh.json", R"({"demo.play": "开始游戏"})");
  write("demo/strings.en.json", R"({"demo.play": "Play"})");
  EXPECT_EQ(engine::strings::language(), Language::Chinese);
  EXPECT_EQ(engine::tr("demo.play"), "开始游戏");
  engine::strings::setLanguage(Language::English);
  EXPECT_EQ(engine::tr("demo.play"), "Play");
  engine::strings::setLanguage(Language::Chinese);
  EXPECT_EQ(engine::tr("demo.play"), "开始游戏");
  EXPECT_TRUE(engine::strings::missingKeys().empty());
}

// The key is looked up twice, once with arguments, yet it gives one log line and one entry in
// missingKeys.
TEST_F(Tables, AMissingKeyShowsAsItselfIsLoggedOnceAndListed) {
  write("demo/strings.zh.json", R"({"demo.play": "开始游戏"})");
  EXPECT_EQ(engine::tr("demo.gone"), "demo.gone");
  EXPECT_EQ(engine::tr("demo.gone", {{"n", "3"}}), "demo.gone");
  ASSERT_EQ(engine::strings::missingKeys(), std::vector<std::string>{"demo.gone"});
  int lines = 0;
  for (const std::string& l : sim_.logLines()) lines += l.find("demo.gone") != std::string::npos;
  EXPECT_EQ(lines, 1);
  // An English table that does not exist: every key is missing, none is a crash.
  engine::strings::setLanguage(Language::English);
  EXPECT_EQ(engine::tr("demo.play"), "demo.play");
}

// One bad value rejects the whole table: in the third case demo.a is a proper string, but texts
// still ends up empty.
TEST_F(Tables, AFileThatIsNotATableIsReportedAndUnused) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"[1, 2]", "not a JSON object"},
      {"{\"demo.a\": ", "not a JSON object"},
      {R"({"demo.a": "x", "demo.b": 3})", "the value of demo.b is not a string"},
  };
  for (const Case& c : cases) {
    write("demo/strings.zh.json", c.text);
    const engine::strings::Table t =
        engine::strings::loadTable(root_ / "data/demo/strings.zh.json");
    EXPECT_EQ(t.error, c.error) << c.text;
    EXPECT_TRUE(t.texts.empty()) << c.text;
  }
  std::filesystem::create_directories(root_ / "data/demo/folder.json");
  EXPECT_EQ(engine::strings::loadTable(root_ / "data/demo/folder.json").error, "not a file");
  // The text is well-formed JSON of a little over 2 MiB (2 << 20 = 2097152 letters), so its size
  // is the only reason to refuse it.
  write("demo/big.json", "{\"demo.a\": \"" + std::string(2 << 20, 'x') + "\"}");
  EXPECT_EQ(engine::strings::loadTable(root_ / "data/demo/big.json").error,
            "larger than a table can be");
}

// The result is keyed by folder name, and a folder without a file for the language has no entry:
// demo is absent from the English result. loose.json lies directly in the data folder and adds no
// entry.
TEST_F(Tables, EachTableIsNamedByItsFolder) {
  write("demo/strings.zh.json", R"({"demo.a": "甲"})");
  write("other/strings.zh.json", R"({"other.b": "乙"})");
  write("other/strings.en.json", R"({"other.b": "B"})");
  write("loose.json", R"({"loose.c": "丙"})");
  const auto zh = engine::strings::loadTables(Language::Chinese);
  ASSERT_EQ(zh.size(), 2u);
  EXPECT_EQ(zh.at("demo").texts.at("demo.a"), "甲");
  EXPECT_EQ(zh.at("other").texts.at("other.b"), "乙");
  const auto en = engine::strings::loadTables(Language::English);
  ASSERT_EQ(en.size(), 1u);
  EXPECT_EQ(en.at("other").texts.at("other.b"), "B");
}

// The inner block ends the first Sim before the second begins, so English set in one must not
// carry over to the next.
TEST(StringsProcess, EachSimulatedProcessStartsInChinese) {
  {
    engine::testing::Sim sim;
    engine::strings::setLanguage(Language::English);
  }
  engine::testing::Sim sim;
  EXPECT_EQ(engine::strings::language(), Language::Chinese);
}

}  // namespace
