// The files the program keeps beside its stored settings (the window's place, the desktop
// host's memory, pictures): read only when they are regular files of a bounded size, never
// through a link and never waiting on a pipe; written to a new file renamed into place, so a
// link planted at the name, or at the name of an older temporary copy, is never written through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/window_state.h"
#include "engine/assets/image.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/host/host_memory.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

struct DataFiles : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "playbox-files-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    engine::logging::clearCaptured();
  }
  void TearDown() override { fs::remove_all(dir); }
};

const char* const kPlace = "x 10\ny 20\nwidth 300\nheight 400\n";

// What each reader gets in place of its file; every one is refused, at once, with one line.
struct Planted {
  const char* what;
  std::function<void(const fs::path& file, const fs::path& dir)> plant;
  const char* why;
};
const Planted kPlanted[] = {
    {"a link to a good file",
     [](const fs::path& f, const fs::path& d) {
       std::ofstream(d / "good") << kPlace;
       fs::create_symlink(d / "good", f);
     },
     "it is a link"},
    {"a link to /dev/zero",
     [](const fs::path& f, const fs::path&) { fs::create_symlink("/dev/zero", f); },
     "it is a link"},
    {"a pipe with no writer",
     [](const fs::path& f, const fs::path&) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
     "it is not a regular file"},
    {"a folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f); },
     "it is a folder"},
    {"a file of a megabyte",
     [](const fs::path& f, const fs::path&) { std::ofstream(f) << std::string(1 << 20, '#'); },
     "it is larger than"},
};

TEST_F(DataFiles, TheReadersRefuseLinksPipesFoldersAndHugeFilesWithOneLine) {
  struct Reader {
    const char* name;
    std::function<bool(const fs::path&)> loads;  // true when the file was taken
    const char* line;                            // the start of the one log line
  };
  const Reader readers[] = {
      {"window.txt", [](const fs::path& f) { return playbox::loadWindowPlace(f).has_value(); },
       "The window place in "},
      {"desktop_host.json",
       [](const fs::path& f) {
         engine::host::HostMemory m = engine::host::HostMemory::load(f);
         return m.rated || !m.bought.empty();
       },
       "Desktop host: "},
  };
  for (const Reader& reader : readers)
    for (const Planted& p : kPlanted) {
      SCOPED_TRACE(std::string(reader.name) + ": " + p.what);
      const fs::path file = dir / reader.name;
      fs::remove_all(file);
      fs::remove_all(dir / "good");
      engine::logging::clearCaptured();
      p.plant(file, dir);
      EXPECT_FALSE(reader.loads(file));
      ASSERT_EQ(engine::logging::captured().size(), 1u);
      const std::string& line = engine::logging::captured()[0];
      EXPECT_EQ(line.rfind(reader.line, 0), 0u) << line;
      EXPECT_NE(line.find(p.why), std::string::npos) << line;
    }
}

TEST_F(DataFiles, WritersNeverWriteThroughALinkAtTheNameOrAtAnOldTemporaryName) {
  struct Writer {
    const char* name;
    std::function<bool(const fs::path&)> save;
  };
  const Writer writers[] = {
      {"window.txt",
       [](const fs::path& f) {
         return playbox::saveWindowPlace(f, {{5, 6, 700, 800}, false});
       }},
      {"desktop_host.json",
       [](const fs::path& f) {
         engine::host::HostMemory m;
         m.rated = true;
         return m.save(f);
       }},
      {"shot.png",
       [](const fs::path& f) {
         return engine::assets::writePng(f, {2, 2, std::vector<uint8_t>(16, 200)});
       }},
  };
  const fs::path outside = dir / "outside";
  fs::create_directory(outside);
  const fs::path data = dir / "data";
  fs::create_directory(data);
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    const fs::path file = data / w.name, victim = outside / (std::string(w.name) + ".victim");
    std::ofstream(victim) << "keep me";
    // Links where a temporary copy named after this process went, and at the name itself.
    const fs::path oldTemporary = file.string() + ".tmp-" + std::to_string(getpid());
    fs::create_symlink(victim, oldTemporary);
    fs::create_symlink(victim, file);
    ASSERT_TRUE(w.save(file));
    EXPECT_EQ(read(victim), "keep me");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_NE(read(file), "keep me");
    fs::remove(oldTemporary);
  }
  // Nothing but the files themselves is left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 3);
}

TEST_F(DataFiles, ANewFileLeftUncommittedLeavesTheOldOneWhole) {
  const fs::path file = dir / "place.txt";
  std::ofstream(file) << "old";
  {
    engine::files::NewFile f;
    ASSERT_TRUE(f.open(file));
    EXPECT_TRUE(f.write("half of a new"));
  }  // a run that stops before commit
  EXPECT_EQ(read(file), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // A regular file at exactly the cap is read; one byte more is refused.
  std::ofstream(file, std::ios::trunc) << std::string(100, 'a');
  EXPECT_EQ(engine::files::readRegular(file, 100).value_or(""), std::string(100, 'a'));
  std::string why;
  EXPECT_FALSE(engine::files::readRegular(file, 99, &why));
  EXPECT_NE(why.find("larger than 99"), std::string::npos) << why;
  EXPECT_FALSE(engine::files::readRegular(dir / "absent", 100, &why));
  EXPECT_EQ(why, "");
}

}  // namespace
