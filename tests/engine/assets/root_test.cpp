/*
 * Tests how the asset root is chosen: first an override, then the PLAYBOX_ASSETS variable, then a
 * search relative to the executable. The override and the variable belong to the whole process, so
 * RootTest clears the variable before each test and puts both back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/root.h"
#include "fixture.h"

namespace {
namespace fs = std::filesystem;
using engine::assets::findRootFrom;

class RootTest : public assets_test::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // Copied into a string, because the pointer from getenv may not survive unsetenv.
    if (const char* env = std::getenv("PLAYBOX_ASSETS")) savedEnv_ = env;
    unsetenv("PLAYBOX_ASSETS");
  }
  void TearDown() override {
    // An empty path removes the override, so it can't leak into the next test.
    engine::assets::setRoot({});
    if (savedEnv_)
      setenv("PLAYBOX_ASSETS", savedEnv_->c_str(), 1);
    else
      unsetenv("PLAYBOX_ASSETS");
    ScratchTest::TearDown();
  }
  std::optional<std::string> savedEnv_;
};

TEST_F(RootTest, FindsTheFirstAssetFolderNextToTheExecutable) {
  struct Case {
    const char* name;
    std::vector<const char*> folders;  // made under the case's own folder
    const char* expected;              // relative to it; "" for none
  };
  // An assets folder counts here when it holds atlases, sounds or data; one with just CMakeFiles
  // does not.
  const Case cases[] = {
      {"build tree", {"app", "assets/atlases"}, "assets"},
      {"beside the exe", {"app/assets/sounds"}, "app/assets"},
      {"installed", {"bin", "share/playbox/assets/data"}, "share/playbox/assets"},
      {"build tree wins over beside", {"app/assets/sounds", "assets/data"}, "assets"},
      {"beside wins over installed",
       {"app/assets/data", "share/playbox/assets/data"},
       "app/assets"},
      {"a folder named assets is not enough", {"app", "assets/CMakeFiles"}, ""},
      {"nothing", {"app"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path base = dir() / c.name;
    for (const char* f : c.folders) fs::create_directories(base / f);
    // The installed case is the one with a bin folder; the others run from app.
    const fs::path exeDir = fs::exists(base / "bin") ? base / "bin" : base / "app";
    const fs::path want = *c.expected ? (base / c.expected).lexically_normal() : fs::path();
    EXPECT_EQ(findRootFrom(exeDir), want);
  }
}

TEST_F(RootTest, OverrideBeatsTheEnvironmentWhichBeatsTheSearch) {
  // Depends on where the test runs, so it is only compared with itself at the end.
  const fs::path searched = engine::assets::root();
  setenv("PLAYBOX_ASSETS", (dir() / "from-env").c_str(), 1);
  EXPECT_EQ(engine::assets::root(), dir() / "from-env");
  engine::assets::setRoot(dir() / "forced");
  EXPECT_EQ(engine::assets::root(), dir() / "forced");
  EXPECT_EQ(engine::assets::path("sounds/engine/click.wav"),
            dir() / "forced" / "sounds" / "engine" / "click.wav");
  engine::assets::setRoot({});
  EXPECT_EQ(engine::assets::root(), dir() / "from-env");
  unsetenv("PLAYBOX_ASSETS");
  EXPECT_EQ(engine::assets::root(), searched);
}

}  // namespace
