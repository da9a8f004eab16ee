// The string tables: each key in both languages with the same placeholders, the code and the
// data tables naming exactly the keys the tables hold, and each text of every screen, the host's
// screens included, inside its box in both languages, measured with the real font under the
// label's own rules (wrapping at its width, or one line shrunk to fit).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/world.h"
#include "engine/gallery/gallery.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host.h"
#include "engine/strings/strings.h"
#include "engine/testing/sim.h"
#include "engine/ui/ui.h"
#include "scenes/registry.h"
#include "shell/protocol.h"

namespace {

using engine::strings::Language;
const Language kLanguages[] = {Language::Chinese, Language::English};

std::set<std::string> placeholders(const std::string& text) {
  std::set<std::string> out;
  static const std::regex braces(R"(\{[a-z_]+\})");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), braces);
       it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

TEST(StringTables, EveryKeyIsInBothLanguagesWithTheSamePlaceholders) {
  engine::testing::Sim sim;
  const auto zh = engine::strings::loadTables(Language::Chinese);
  const auto en = engine::strings::loadTables(Language::English);
  ASSERT_FALSE(zh.empty()) << "no tables in the asset folder";
  std::set<std::string> names;
  for (const auto& [name, table] : zh) names.insert(name);
  for (const auto& [name, table] : en) names.insert(name);
  for (const std::string& name : names) {
    SCOPED_TRACE("table " + name);
    ASSERT_TRUE(zh.count(name)) << "no Chinese table";
    ASSERT_TRUE(en.count(name)) << "no English table";
    const engine::strings::Table& z = zh.at(name);
    const engine::strings::Table& e = en.at(name);
    EXPECT_EQ(z.error, "");
    EXPECT_EQ(e.error, "");
    for (const auto& [key, text] : z.texts) {
      EXPECT_EQ(key.rfind(name + ".", 0), 0u) << key << " is not named after its table";
      EXPECT_FALSE(text.empty()) << key << " is empty in Chinese";
      auto other = e.texts.find(key);
      if (other == e.texts.end()) {
        ADD_FAILURE() << key << " is missing in English";
        continue;
      }
      EXPECT_FALSE(other->second.empty()) << key << " is empty in English";
      EXPECT_EQ(placeholders(text), placeholders(other->second)) << key;
    }
    for (const auto& [key, text] : e.texts)
      EXPECT_TRUE(z.texts.count(key)) << key << " is missing in Chinese";
  }
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The keys the program names: every string literal of its sources and every string of its data
// tables that starts with a table's name and a dot. Each is held by the tables, and each key of
// the tables is named somewhere (a key nothing names is a text no screen shows any more).
TEST(StringTables, TheCodeAndTheDataNameExactlyTheKeysOfTheTables) {
  engine::testing::Sim sim;
  const auto zh = engine::strings::loadTables(Language::Chinese);
  std::set<std::string> known, tables;
  for (const auto& [name, table] : zh) {
    tables.insert(name);
    for (const auto& [key, text] : table.texts) known.insert(key);
  }
  const std::filesystem::path root = PLAYBOX_SOURCE_DIR;
  std::set<std::string> named;
  static const std::regex literal(R"x("([a-z]+)\.([A-Za-z0-9_.]+)")x");
  auto scan = [&](const std::filesystem::path& file) {
    const std::string text = readFile(file);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), literal);
         it != std::sregex_iterator(); ++it) {
      if (!tables.count((*it)[1].str())) continue;
      const std::string key = (*it)[1].str() + "." + (*it)[2].str();
      named.insert(key);
      EXPECT_TRUE(known.count(key))
          << file.lexically_relative(root).string() << " names " << key << ", which no table holds";
    }
  };
  for (const char* folder : {"engine", "shell", "kit", "scenes", "app", "knife", "chicken", "bird",
                             "snake", "gunman", "zigzag"}) {
    if (!std::filesystem::is_directory(root / folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder))
      if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
        scan(entry.path());
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "assets/data"))
    if (entry.path().extension() == ".json" &&
        entry.path().filename().string().rfind("strings.", 0) != 0)
      scan(entry.path());
  for (const std::string& key : known)
    EXPECT_TRUE(named.count(key)) << key << " is in the tables but nothing names it";
}

std::string pathOf(const engine::Object& o) {
  std::string p = o.name();
  for (const engine::Transform* t = o.transform().parent(); t; t = t->parent())
    p = t->object().name() + "/" + p;
  return p;
}

// A shrinking one-line label may give up this much of its size before it reads as squeezed.
constexpr float kSmallestFit = 0.75f;

// Why `t` does not fit its box, or "" when it does.
std::string misfit(const engine::ui::Text& t) {
  if (t.text().empty()) return "";
  const auto box = t.rectTransform()->rect();
  if (t.fitsOneLine()) {
    if (t.drawnFontSize() < t.fontSize() * kSmallestFit - 0.01f)
      return "shrinks from " + std::to_string(t.fontSize()) + " to " +
             std::to_string(t.drawnFontSize()) + " to fit a box " + std::to_string(box.width) +
             " wide";
    return "";
  }
  const engine::text::TextLayout& layout = t.layout();
  if (layout.width > box.width + 0.5f)
    return "is " + std::to_string(layout.width) + " wide in a box " + std::to_string(box.width) +
           " wide";
  // Lines are spaced wider than their em; what must fit is the em of the last line.
  const float size = t.drawnFontSize();
  const float lineHeight = layout.lines.size() ? layout.height / float(layout.lines.size()) : 0;
  const float ink = layout.lines.empty() ? 0 : layout.height - lineHeight + size;
  if (t.verticalOverflow() == engine::ui::Text::VerticalOverflow::Truncate) {
    if (t.preferredHeight() > layout.height + 0.01f) return "loses lines to its box's height";
  } else if (ink > box.height + 0.5f) {
    return "is " + std::to_string(ink) + " high in a box " + std::to_string(box.height) + " high";
  }
  return "";
}

struct Bounds {
  float left, bottom, right, top;
};
Bounds boundsOf(const std::array<engine::Vec3, 4>& c) {
  return {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
          std::max(c[0].y, c[2].y)};
}

// The name of a control beside `t` (a button or a switch under the same parent) that its letters
// run into, or "": a label's box may reach under a control where its own text stays clear.
std::string controlItRunsInto(const engine::ui::Text& t) {
  const engine::Transform* parent = t.object().transform().parent();
  if (!parent || t.text().empty() || t.fitsOneLine()) return "";
  const engine::text::TextLayout& layout = t.layout();
  if (layout.lines.empty()) return "";
  const auto box = t.rectTransform()->rect();
  const Bounds world = boundsOf(t.rectTransform()->worldCorners());
  if (box.width <= 0 || box.height <= 0) return "";
  const float sx = (world.right - world.left) / box.width;
  const float sy = (world.top - world.bottom) / box.height;
  // Each line's em sits centred in its line box.
  const float lineHeight = layout.height / float(layout.lines.size());
  const float emGap = (lineHeight - t.drawnFontSize()) / 2;
  float inkLeft = box.width, inkRight = 0, inkTop = box.height, inkBottom = 0;
  for (const engine::text::TextLine& l : layout.lines) {
    inkLeft = std::min(inkLeft, l.x);
    inkRight = std::max(inkRight, l.x + l.width);
    inkTop = std::min(inkTop, l.y + emGap);
    inkBottom = std::max(inkBottom, l.y + lineHeight - emGap);
  }
  const Bounds ink{world.left + inkLeft * sx, world.top - inkBottom * sy,
                   world.left + inkRight * sx, world.top - inkTop * sy};
  for (int i = 0; i < parent->childCount(); ++i) {
    const engine::Object& other = parent->child(i)->object();
    if (&other == &t.object()) continue;
    if (!other.getComponent<engine::ui::Button>() && !other.getComponent<engine::ui::Toggle>())
      continue;
    const engine::ui::RectTransform* r = other.getComponent<engine::ui::RectTransform>();
    if (!r) continue;
    const Bounds b = boundsOf(r->worldCorners());
    const float overlapX = std::min(ink.right, b.right) - std::max(ink.left, b.left);
    const float overlapY = std::min(ink.top, b.top) - std::max(ink.bottom, b.bottom);
    if (overlapX > 1 && overlapY > 1) return other.name();
  }
  return "";
}

// Every text under the scene (shown or hidden) that does not fit, one line each.
void checkTexts(engine::Sim& sim, const std::string& where, std::vector<std::string>& faults) {
  for (engine::ui::Text* t : sim.world().findObjectsOfType<engine::ui::Text>(true)) {
    std::string why = misfit(*t);
    if (const std::string control = controlItRunsInto(*t); why.empty() && !control.empty())
      why = "runs into " + control;
    if (why.empty()) continue;
    const std::string line = pathOf(t->object()) + " \"" + t->text() + "\" " + why;
    bool seen = false;
    for (const std::string& f : faults) seen = seen || f.rfind(line, 0) == 0;
    if (!seen) faults.push_back(line + " (" + where + ")");
  }
}

std::string join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "  " + l + "\n";
  return out;
}

std::vector<std::string> everyScene() {
  playbox::registerAllScenes();
  engine::registerGalleryScene();
  std::vector<std::string> names;
  for (const engine::SceneInfo* s : engine::allScenes()) names.push_back(s->name);
  return names;
}

class ScreenTexts : public ::testing::TestWithParam<std::tuple<std::string, Language>> {
 protected:
  // Every scene, the gallery and a host that says no, in the case's language.
  static void startIn(Language language) {
    playbox::registerAllScenes();
    engine::registerGalleryScene();
    engine::host::set(std::make_unique<engine::host::AutoHost>(
        engine::host::AutoHost::Mode::No, engine::host::Reports{}, shell::hostProtocol()));
    engine::strings::setLanguage(language);
  }
};

TEST_P(ScreenTexts, FitTheirBoxesAndNameOnlyKeysTheTablesHold) {
  const auto& [scene, language] = GetParam();
  engine::testing::Sim sim;
  startIn(language);
  std::vector<std::string> faults;
  sim.loadScene(scene);
  sim.frame();
  checkTexts(sim, "loaded", faults);
  sim.runSeconds(1.5f);
  checkTexts(sim, "after 1.5 s", faults);
  EXPECT_TRUE(faults.empty()) << join(faults);
  EXPECT_TRUE(engine::strings::missingKeys().empty()) << join(engine::strings::missingKeys());
}

// The texts a game sets as it goes (a level, a boss's name, the continue offer, game over), read
// while its autoplayer plays.
TEST_P(ScreenTexts, FitTheirBoxesThroughPlay) {
  const auto& [scene, language] = GetParam();
  engine::testing::Sim sim;
  startIn(language);
  engine::application::setAutoplay(true);
  std::vector<std::string> faults;
  sim.loadScene(scene);
  for (int i = 0; i < 60 && sim.world().activeSceneName() == scene; ++i) {
    sim.runSeconds(0.5f);
    checkTexts(sim, "at " + std::to_string(0.5f * float(i + 1)) + " s of play", faults);
  }
  EXPECT_TRUE(faults.empty()) << join(faults);
  EXPECT_TRUE(engine::strings::missingKeys().empty()) << join(engine::strings::missingKeys());
}

std::string screenName(const ::testing::TestParamInfo<std::tuple<std::string, Language>>& info) {
  std::string n = std::get<0>(info.param);
  std::erase_if(n, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
  return n + "_" + std::string(engine::strings::code(std::get<1>(info.param)));
}

INSTANTIATE_TEST_SUITE_P(EveryScene, ScreenTexts,
                         ::testing::Combine(::testing::ValuesIn(everyScene()),
                                            ::testing::ValuesIn(kLanguages)),
                         screenName);

// The desktop host's screens, each opened over a hub and read while it shows.
class HostScreenTexts : public ::testing::TestWithParam<Language> {};

TEST_P(HostScreenTexts, FitTheirBoxes) {
  engine::testing::Sim sim;
  playbox::registerAllScenes();
  engine::strings::setLanguage(GetParam());
  auto owned = std::make_unique<engine::host::DesktopHost>(
      shell::hostProtocol(), engine::host::Reports{}, sim.dataDir() / "desktop_host.json");
  engine::host::DesktopHost* host = owned.get();
  engine::host::set(std::move(owned));
  sim.loadScene("Main");
  sim.runSeconds(0.5f);
  std::vector<std::string> faults;
  const engine::host::Call calls[] = {
      {"show_Inter_Video_Ad", {5}},
      {"show_Inter_Ad", {}},
      {"SDKPay", {106, 6}},
      {"show_Cm_Dialog", {1}},
      {"show_Need_Recording_Permission_Dialog", {}},
      {"showToast", {std::string(engine::tr("shell.toast.unsaved"))}},
      {"JD_MoreGame", {}},
  };
  for (const engine::host::Call& call : calls) {
    host->call(call);
    sim.runSeconds(0.3f);
    checkTexts(sim, call.method, faults);
    if (host->covering()) host->choose(false);
    sim.runSeconds(2.5f);
  }
  EXPECT_TRUE(faults.empty()) << join(faults);
  EXPECT_TRUE(engine::strings::missingKeys().empty()) << join(engine::strings::missingKeys());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, HostScreenTexts, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) {
                           return std::string(engine::strings::code(info.param));
                         });

}  // namespace
