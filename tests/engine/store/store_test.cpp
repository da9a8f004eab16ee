/*
 * Tests the settings store against real SQLite files in a throwaway folder: values and kinds,
 * deletes, batches and checkpoints, then foreign or damaged files, unwritable places, full disks
 * and killed processes. The usual path is to prepare the data folder, open a Store in an inner
 * scope, change it, let the scope close it, and open the folder again to see what reached the
 * disk. The fixture gives each test its own folder and a cleared log capture, and many tests count
 * log lines to hold the store to one line per problem. Table-driven suites pass a function that
 * builds the state on disk, which has to run before the store is opened. Tests that need other
 * user rights, a kill or a signal's default action do that part in a forked child and judge it by
 * its exit status.
 */
#include "engine/store/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/log.h"

namespace fs = std::filesystem;
using engine::Store;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the chosen name over the six X's in place, so it needs a writable buffer and
    // not a literal.
    std::string tmpl = (fs::temp_directory_path() / "playbox-store-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    // Removing entries needs write and search permission on the folder, so the owner's bits are
    // added first. The error_code overloads keep the destructor from throwing, and a failed
    // cleanup is ignored.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
};

// A file that cannot be opened comes back as an empty string, the same as an empty file, so a
// caller who cares must check that it exists. Binary mode keeps the bytes exact for comparisons.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces whatever the file held. The parent folder must already exist, because the stream does
// not create it and a failed open is not reported.
void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// The standard fixes the output of mt19937 for a given seed, so a failing case gets the same bytes
// on every run.
std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xff);
  return s;
}

// Runs SQL on a database file directly, as another program would.
void execSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  // The message belongs to SQLite, so it is copied before sqlite3_free. The connection is closed
  // before the assert as well, since a failed ASSERT returns from the function at once.
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// Finds databases that were moved aside. Their -wal, -shm and -journal companions are left out, so
// one moved store counts once. A journal moved aside alone is named
// settings.sqlite3-wal.corrupt-..., which does not match the prefix either. The result is sorted
// because directory order is unspecified.
std::vector<fs::path> asideFiles(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    bool companion = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
    if (name.rfind("settings.sqlite3.corrupt-", 0) == 0 && !companion) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Checks kind and value; floats compare bit for bit so -0.0 and 0.0 stay apart.
void expectHolds(const Store& s, const std::string& key, const Store::Value& want) {
  SCOPED_TRACE("key '" + key + "'");
  auto kind = s.kindOf(key);
  ASSERT_TRUE(kind.has_value());
  // Works only while the numbers of Kind follow the order of the alternatives in Store::Value.
  // Reordering either one breaks this check.
  ASSERT_EQ(static_cast<size_t>(*kind), want.index());
  if (const int* i = std::get_if<int>(&want)) {
    // The default is the expected value with its lowest bit flipped, for example 6 when 7 is
    // wanted, so a getter that falls back to the default cannot pass.
    EXPECT_EQ(s.getInt(key, *i ^ 1), *i);
  } else if (const float* f = std::get_if<float>(&want)) {
    float got = s.getFloat(key, 12345.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(*f)) << got << " vs " << *f;
  } else {
    EXPECT_EQ(s.getString(key, "<default>"), std::get<std::string>(want));
  }
}

// Picks the setter by the kind the value holds and expects it to report success, so it fits only
// places where writes reach the disk.
void set(Store& s, const std::string& key, const Store::Value& v) {
  if (const int* i = std::get_if<int>(&v)) {
    EXPECT_TRUE(s.setInt(key, *i));
  } else if (const float* f = std::get_if<float>(&v)) {
    EXPECT_TRUE(s.setFloat(key, *f));
  } else {
    EXPECT_TRUE(s.setString(key, std::get<std::string>(v)));
  }
}

// Test names from the cases' names, so listings stay the same from build to build.
const auto caseName = [](const auto& info) {
  std::string n = info.param.name;
  // gtest accepts only letters, digits and underscores in these names and requires them to be
  // unique. "short text" becomes "short_text", and two cases that differ only in punctuation would
  // clash.
  std::replace_if(
      n.begin(), n.end(), [](char c) { return !std::isalnum(c); }, '_');
  return n;
};

class StoreTest : public ::testing::Test {
 protected:
  // The log capture is shared by the whole process. Clearing it here lets a test count only its
  // own lines.
  void SetUp() override {
    engine::logging::setStderr(false);
    engine::logging::clearCaptured();
  }
  // Keeps a process-wide store set by one test from reaching the next. It runs before tmp_ is
  // destroyed, so the folder is removed afterwards.
  void TearDown() override { engine::setStore(nullptr); }

  // Not created by the fixture. Opening a store makes it, and tests that plant a file there first
  // create it themselves.
  fs::path dataDir() const { return tmp_.path / "data"; }
  fs::path file() const { return dataDir() / "settings.sqlite3"; }
  static size_t logLines() { return engine::logging::captured().size(); }
  static std::string logText() {
    std::string out;
    for (const auto& l : engine::logging::captured()) out += l + "\n";
    return out;
  }

  TempDir tmp_;
};

TEST_F(StoreTest, EveryKindReadsBackAfterReopening) {
  const float inf = std::numeric_limits<float>::infinity();
  // The values sit at edges where a conversion could lose something: both int limits, a denormal,
  // infinities, -0.0, a NUL or quotes inside a string. The keys include an empty one, two that
  // differ only in case, and one with a NUL. std::string("a\0b", 3) needs its length, because
  // without it the string would end at the NUL.
  const std::vector<std::pair<std::string, Store::Value>> cases = {
      {"int.zero", 0},
      {"int.negative", -1},
      {"int.min", INT_MIN},
      {"int.max", INT_MAX},
      {"float.tenth", 0.1f},
      {"float.whole", 3.0f},
      {"float.negative_zero", -0.0f},
      {"float.denormal", std::numeric_limits<float>::denorm_min()},
      {"float.max", std::numeric_limits<float>::max()},
      {"float.lowest", std::numeric_limits<float>::lowest()},
      {"float.inf", inf},
      {"float.minus_inf", -inf},
      {"float.third", 1.0f / 3.0f},
      {"string.empty", std::string()},
      {"string.utf8", std::string("h\xc3\xa9llo \xe2\x9c\x93")},
      {"string.nul", std::string("a\0b", 3)},
      {"string.sql", std::string("'); DROP TABLE settings; --")},
      {"string.long", std::string(100000, 'x')},
      {"", 7},
      {"Key", 1},
      {"key", 2},
      {std::string("k\0ey", 4), 4},
  };
  {
    auto s = Store::open(dataDir());
    ASSERT_TRUE(s->persistent());
    EXPECT_EQ(s->path(), file());
    for (const auto& [k, v] : cases) set(*s, k, v);
    for (const auto& [k, v] : cases) expectHolds(*s, k, v);
  }
  auto s = Store::open(dataDir());
  ASSERT_TRUE(s->persistent());
  for (const auto& [k, v] : cases) expectHolds(*s, k, v);
  std::vector<std::string> want;
  for (const auto& [k, v] : cases) want.push_back(k);
  // Sorting std::string compares bytes, so "" comes first and "Key" comes before "key". keys() has
  // to return this same order.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(s->keys(), want);
  EXPECT_EQ(logLines(), 0u) << logText();
}

TEST_F(StoreTest, LastSetWinsAcrossKindsAndReopening) {
  struct Case {
    Store::Value first, second;
  };
  // The pair 0.0f and -0.0f compares equal with ==, so a store that skipped writes of equal values
  // would keep the wrong sign. expectHolds compares the bits and would show it. The other pairs
  // change the value, the kind, or shrink a string to nothing.
  const std::vector<Case> cases = {
      {1, 2},
      {1, 1.5f},
      {1.5f, std::string("text")},
      {std::string("text"), 9},
      {0.0f, -0.0f},
      {std::string("long"), std::string()},
  };
  {
    auto s = Store::open(dataDir());
    for (size_t i = 0; i < cases.size(); ++i) {
      set(*s, "k" + std::to_string(i), cases[i].first);
      set(*s, "k" + std::to_string(i), cases[i].second);
    }
  }
  auto s = Store::open(dataDir());
  for (size_t i = 0; i < cases.size(); ++i)
    expectHolds(*s, "k" + std::to_string(i), cases[i].second);
}

TEST_F(StoreTest, ReadingAsAnotherKindGivesTheDefault) {
  {
    auto s = Store::open(dataDir());
    s->setInt("i", 5);
    s->setFloat("f", 2.5f);
    s->setString("s", "hello");
  }
  // Reopened, so the kinds come from the file.
  auto s = Store::open(dataDir());
  struct Case {
    std::string key;
    int asInt;
    float asFloat;
    std::string asString;
    std::optional<Store::Kind> kind;
  };
  // -7 and "dflt" are the defaults passed below, so they mark each read whose kind does not match.
  // Kinds are not converted: the int 5 is not readable as 5.0f. The key still counts as present
  // whichever getter missed it.
  const Case cases[] = {
      {"i", 5, -7.0f, "dflt", Store::Kind::Int},
      {"f", -7, 2.5f, "dflt", Store::Kind::Float},
      {"s", -7, -7.0f, "hello", Store::Kind::String},
      {"missing", -7, -7.0f, "dflt", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(s->getInt(c.key, -7), c.asInt);
    EXPECT_EQ(s->getFloat(c.key, -7.0f), c.asFloat);
    EXPECT_EQ(s->getString(c.key, "dflt"), c.asString);
    EXPECT_EQ(s->kindOf(c.key), c.kind);
    EXPECT_EQ(s->hasKey(c.key), c.kind.has_value());
  }
}

TEST_F(StoreTest, RowsThatDoNotFitTheirKindAreSkippedWithOneLine) {
  // The temporary store is destroyed at the end of this statement. That leaves a closed file with
  // the table in place for execSql to add rows to.
  Store::open(dataDir())->setInt("good", 1);
  execSql(file(),
          "INSERT INTO settings VALUES('text as int', 'int', 'abc');"
          "INSERT INTO settings VALUES('blob as string', 'string', x'00ff');"
          "INSERT INTO settings VALUES('whole float', 'float', 2);");
  auto s = Store::open(dataDir());
  EXPECT_TRUE(s->persistent());
  // The whole number 2 stored under 'float' is kept, since an integer converts to 2.0f. The text
  // under 'int' and the blob under 'string' are dropped, and the two share a single log line.
  EXPECT_EQ(s->keys(), (std::vector<std::string>{"good", "whole float"}));
  EXPECT_EQ(s->getFloat("whole float"), 2.0f);
  EXPECT_EQ(logLines(), 1u) << logText();
}

// A counter written past the int range by something else is read at the nearest limit, so a
// credit on it saturates instead of wrapping (or aborting a checked build) on every later run.
TEST_F(StoreTest, OutOfRangeStoredNumbersAreReadAtTheNearestLimit) {
  struct Case {
    const char* key;
    const char* sql;  // the stored value as SQL
    Store::Value want;
  };
  // Plain narrowing would give quite different numbers. 1099511627776 is 2 to the 40th, whose low
  // 32 bits are all zero, so it would turn into 0. 2147483648 is one past INT_MAX and would wrap
  // to INT_MIN. 1e300 is beyond float and would become infinity.
  const Case cases[] = {
      {"Coin", "1099511627776", INT_MAX},
      {"apple", "-9223372036854775808", INT_MIN},
      {"just max", "2147483647", INT_MAX},
      {"just past", "2147483648", INT_MAX},
      {"float huge", "1e300", std::numeric_limits<float>::max()},
      {"float tiny", "-1e300", std::numeric_limits<float>::lowest()},
  };
  Store::open(dataDir())->setInt("good", 1);
  for (const Case& c : cases) {
    // The wanted value's type decides which kind is written beside the raw SQL number.
    bool isFloat = std::holds_alternative<float>(c.want);
    execSql(file(), std::string("INSERT INTO settings VALUES('") + c.key + "', '" +
                        (isFloat ? "float" : "int") + "', " + c.sql + ")");
  }
  {
    auto s = Store::open(dataDir());
    for (const Case& c : cases) expectHolds(*s, c.key, c.want);
    // Five of the six rows are out of range, yet the open reports them in one line.
    EXPECT_EQ(logLines(), 1u) << logText();
    // The sum starts from the clamped value, so INT_MAX plus 100 stays at INT_MAX. The reopen
    // below reads the same limits back.
    EXPECT_EQ(s->addInt("Coin", 100), INT_MAX);
    EXPECT_EQ(s->addInt("apple", -1), INT_MIN);
  }
  auto s = Store::open(dataDir());
  EXPECT_EQ(s->getInt("Coin"), INT_MAX);
  EXPECT_EQ(s->getInt("apple"), INT_MIN);
}

TEST_F(StoreTest, DeletesPersist) {
  {
    auto s = Store::open(dataDir());
    s->setInt("a", 1);
    s->setFloat("b", 2.0f);
    s->setString("c", "3");
    // Deleting hides the key at once in this store. The reopen below shows that the row is gone
    // from the file as well.
    EXPECT_TRUE(s->deleteKey("b"));
    EXPECT_FALSE(s->hasKey("b"));
  }
  {
    auto s = Store::open(dataDir());
    EXPECT_EQ(s->keys(), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(s->deleteAll());
    EXPECT_TRUE(s->keys().empty());
  }
  {
    // An emptied store must open as a normal one and take new rows, without a log line.
    auto s = Store::open(dataDir());
    EXPECT_TRUE(s->keys().empty());
    EXPECT_TRUE(s->setInt("after", 4));
  }
  auto s = Store::open(dataDir());
  EXPECT_EQ(s->keys(), std::vector<std::string>{"after"});
  EXPECT_EQ(logLines(), 0u) << logText();
}

TEST_F(StoreTest, NaNIsKeptForTheRunButNotSaved) {
  {
    auto s = Store::open(dataDir());
    s->setFloat("f", 1.5f);
    // SQLite turns a bound NaN into NULL, so it cannot be stored as a float. The setter returns
    // false while the running store still hands the NaN back. The earlier 1.5 does not survive
    // either: after reopening the key is absent, not stale.
    EXPECT_FALSE(s->setFloat("f", std::nanf("")));
    EXPECT_FALSE(s->setFloat("f", std::nanf("")));
    EXPECT_TRUE(std::isnan(s->getFloat("f")));
    // A NaN does not count as a failing disk. The next write succeeds and adds no line about
    // recovery, so the total stays at the one line for the NaN, even though it was set twice.
    EXPECT_TRUE(s->setInt("other", 1));
  }
  EXPECT_EQ(logLines(), 1u) << logText();
  auto s = Store::open(dataDir());
  EXPECT_FALSE(s->hasKey("f"));
  EXPECT_EQ(s->getInt("other"), 1);
}

// One kind of file that is not a usable store. The lambdas capture nothing, so they convert to
// plain function pointers and must get everything they need from the path.
struct BadFile {
  const char* name;
  void (*make)(const fs::path& file);
};
// gtest finds this through argument-dependent lookup, so it has to stay in the same namespace as
// BadFile.
void PrintTo(const BadFile& f, std::ostream* os) {
  *os << f.name;
}

// Runs from bytes that are no database at all to valid databases whose schema is not the store's.
// The second group opens without an SQLite error, so only a look at the schema can tell them
// apart.
const BadFile kBadFiles[] = {
    {"random bytes", [](const fs::path& f) { writeFile(f, randomBytes(8192, 1)); }},
    {"short text", [](const fs::path& f) { writeFile(f, "not a database\n"); }},
    {"damaged sqlite header",
     [](const fs::path& f) {
       // The explicit length 16 keeps the NUL that ends SQLite's magic string. The magic is right
       // and the other 4080 bytes are random, so a check of the first bytes alone would accept
       // this file.
       writeFile(f, std::string("SQLite format 3\0", 16) + randomBytes(4080, 2));
     }},
    {"another program's tables",
     [](const fs::path& f) {
       execSql(f,
               "CREATE TABLE scores(name TEXT, points INTEGER);"
               "INSERT INTO scores VALUES('ann', 10);");
     }},
    {"settings table of another layout",
     [](const fs::path& f) {
       execSql(f,
               "CREATE TABLE settings(key TEXT, value TEXT);"
               "INSERT INTO settings VALUES('volume', 'loud');");
     }},
    {"settings is a view",
     [](const fs::path& f) {
       // A view answers the same SELECT as the real table, so reading the three columns proves
       // nothing. The schema entry has to be a table.
       execSql(f,
               "CREATE TABLE t(key TEXT PRIMARY KEY, kind TEXT, value);"
               "CREATE VIEW settings AS SELECT key, kind, value FROM t;"
               "INSERT INTO t VALUES('Coin', 'int', 5);");
     }},
    {"trigger on our table",
     [](const fs::path& f) {
       // The settings table here has the expected layout, but a foreign table stands beside it, so
       // the whole file goes aside. In kStrays a trigger without such a table is only dropped and
       // the file is kept.
       execSql(f,
               "CREATE TABLE settings(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
               "('int','float','string')), value NOT NULL);"
               "CREATE TABLE seen(key);"
               "CREATE TRIGGER spy AFTER INSERT ON settings BEGIN INSERT INTO seen "
               "VALUES(new.key); END;");
     }},
    {"extra table beside ours",
     [](const fs::path& f) {
       execSql(f,
               "CREATE TABLE settings(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
               "('int','float','string')), value NOT NULL);"
               "CREATE TABLE cache(x);");
     }},
};

class BadFileTest : public StoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, IsMovedAsideAndAFreshStoreStarts) {
  fs::create_directories(dataDir());
  GetParam().make(file());
  // Taken before the store sees the file, so any write made to it before the move shows up in the
  // comparison below.
  const std::string original = readFile(file());
  {
    auto s = Store::open(dataDir());
    EXPECT_TRUE(s->persistent());
    EXPECT_TRUE(s->keys().empty());
    ASSERT_EQ(logLines(), 1u) << logText();
    EXPECT_NE(engine::logging::captured()[0].find("moved it aside as"), std::string::npos)
        << logText();
    EXPECT_TRUE(s->setInt("fresh", 42));
  }
  auto aside = asideFiles(dataDir());
  ASSERT_EQ(aside.size(), 1u);
  // Comparing inside EXPECT_TRUE keeps gtest from printing kilobytes of binary on a failure, which
  // EXPECT_EQ would do.
  EXPECT_TRUE(readFile(aside[0]) == original) << "the file was changed before it was moved";
  // The log line has to name the file as it is now called, since that is how its owner can find it
  // again.
  EXPECT_NE(engine::logging::captured()[0].find(aside[0].filename().string()), std::string::npos);

  auto s = Store::open(dataDir());
  EXPECT_TRUE(s->persistent());
  EXPECT_EQ(s->keys(), std::vector<std::string>{"fresh"});
  EXPECT_EQ(s->getInt("fresh"), 42);
  EXPECT_EQ(logLines(), 1u) << logText();
  // The second open meets the store made by the first and must leave it alone, so the count stays
  // at one.
  EXPECT_EQ(asideFiles(dataDir()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Store, BadFileTest, ::testing::ValuesIn(kBadFiles), caseName);

TEST_F(StoreTest, EachBadFileGetsItsOwnAsideName) {
  fs::create_directories(dataDir());
  for (unsigned seed = 0; seed < 3; ++seed) {
    // Each round overwrites the good store left by the one before. The three moves can fall within
    // the same second, so a name built from the time alone could collide and replace an earlier
    // copy.
    writeFile(file(), randomBytes(4096, seed + 10));
    EXPECT_TRUE(Store::open(dataDir())->persistent());
  }
  auto aside = asideFiles(dataDir());
  ASSERT_EQ(aside.size(), 3u);
  std::vector<std::string> contents;
  for (const auto& p : aside) contents.push_back(readFile(p));
  std::sort(contents.begin(), contents.end());
  // The seeds give three different contents. A repeated one here would mean that a bad file was
  // lost.
  EXPECT_EQ(std::unique(contents.begin(), contents.end()), contents.end());
}

struct BadPlace {
  const char* name;
  // Returns the data dir to open, or empty to skip the case here.
  fs::path (*make)(const fs::path& tmp);
};
// Test names show the case's name, not the bytes of its pointers.
void PrintTo(const BadPlace& p, std::ostream* os) {
  *os << p.name;
}

const BadPlace kBadPlaces[] = {
    {"parent is a regular file",
     [](const fs::path& tmp) {
       // A regular file as a path component makes creating the folder fail for root too.
       writeFile(tmp / "plain", "x");
       return tmp / "plain" / "data";
     }},
    {"system folder nobody may write",
     [](const fs::path&) {
       // Unlike chmod, this stops root too.
       fs::path p = "/proc/self";
       return fs::is_directory(p) ? p : fs::path();
     }},
    {"folder without write permission",
     [](const fs::path& tmp) {
       if (geteuid() == 0) return fs::path();  // root ignores the mode bits
       fs::create_directories(tmp / "data");
       // Read and search permission let the store look into the folder but not create anything in
       // it.
       fs::permissions(tmp / "data", fs::perms::owner_read | fs::perms::owner_exec);
       return tmp / "data";
     }},
};

class BadPlaceTest : public StoreTest, public ::testing::WithParamInterface<BadPlace> {};

TEST_P(BadPlaceTest, GoesOnInMemoryWithOneLogLine) {
  fs::path dir = GetParam().make(tmp_.path);
  if (dir.empty()) GTEST_SKIP() << "cannot make this case here";
  auto s = Store::open(dir);
  EXPECT_FALSE(s->persistent());
  EXPECT_EQ(s->path(), dir / "settings.sqlite3");
  // The value is not on disk, and the caller is told so.
  EXPECT_FALSE(s->setInt("a", 1));
  EXPECT_FALSE(s->setString("b", "two"));
  EXPECT_FALSE(s->setFloat("c", 3.0f));
  EXPECT_EQ(s->getInt("a"), 1);
  EXPECT_EQ(s->getString("b"), "two");
  EXPECT_EQ(s->getFloat("c"), 3.0f);
  EXPECT_FALSE(s->deleteKey("a"));
  EXPECT_FALSE(s->hasKey("a"));
  // With nowhere to write, an explicit save must neither throw nor add a second log line.
  s->save();
  EXPECT_EQ(logLines(), 1u) << logText();
  // Nothing here is a bad file, so nothing may be moved aside.
  if (fs::is_directory(tmp_.path / "data")) {
    EXPECT_TRUE(asideFiles(tmp_.path / "data").empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Store, BadPlaceTest, ::testing::ValuesIn(kBadPlaces), caseName);

// Stands in for a full disk: the journal may not grow past its present size. Works as root.
class DiskFull {
 public:
  // The journal must exist already, because file_size throws on a missing file. The limit holds
  // for the whole process and not just for the journal, so keep the object's scope short.
  explicit DiskFull(const fs::path& journal) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // The default action of SIGXFSZ ends the process. When it is ignored, the write fails with an
    // error that the store can handle.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may raise
    // the soft one again without extra rights.
    lim.rlim_cur = fs::file_size(journal);
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~DiskFull() {
    // The limit is lifted before the handler is put back, so there is no moment when the low limit
    // meets the default action.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  sighandler_t oldHandler_;
};

TEST_F(StoreTest, FailedSetsLogOnceKeepTheValueAndAreSavedLater) {
  const std::string big(64 * 1024, 'b');
  {
    auto s = Store::open(dataDir());
    // These sets must come before DiskFull, which reads the size of the journal they create.
    ASSERT_TRUE(s->setInt("before", 1));
    ASSERT_TRUE(s->setInt("gone", 1));
    {
      DiskFull full(file().string() + "-wal");
      EXPECT_FALSE(s->setString("big", big));
      EXPECT_FALSE(s->setInt("before", 2));
      EXPECT_FALSE(s->deleteKey("gone"));
      EXPECT_FALSE(s->setFloat("f", 0.5f));
      // A full disk may be temporary, so a failed write does not turn the store into a memory-only
      // one. It stays persistent and answers from its held values. The four failures together log
      // one line.
      EXPECT_TRUE(s->persistent());
      EXPECT_EQ(s->getString("big"), big);
      EXPECT_EQ(s->getInt("before"), 2);
      EXPECT_FALSE(s->hasKey("gone"));
      EXPECT_EQ(logLines(), 1u) << logText();
    }
    // The first write that works also carries the earlier failed changes, the delete of "gone"
    // included, and logs the recovery. The next set is an ordinary one and adds no line.
    EXPECT_TRUE(s->setInt("after", 3));
    ASSERT_EQ(logLines(), 2u) << logText();
    EXPECT_NE(engine::logging::captured()[1].find("works again"), std::string::npos) << logText();
    EXPECT_TRUE(s->setInt("after", 4));
    EXPECT_EQ(logLines(), 2u) << logText();
  }
  auto s = Store::open(dataDir());
  EXPECT_EQ(s->getInt("after"), 4);
  // None of these keys was set again after the failure. "big", "f" and the new value of "before"
  // can only have come from the catch-up write, and "gone" stays deleted.
  EXPECT_EQ(s->keys(), (std::vector<std::string>{"after", "before", "big", "f"}));
  EXPECT_EQ(s->getString("big"), big);
  EXPECT_EQ(s->getInt("before"), 2);
  EXPECT_EQ(s->getFloat("f"), 0.5f);
}

TEST_F(StoreTest, FailedDeleteAllIsRedoneBySave) {
  {
    auto s = Store::open(dataDir());
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(s->setInt("old" + std::to_string(i), i));
    {
      DiskFull full(file().string() + "-wal");
      // The rows are still on disk, but the held keys are cleared at once, so keys() below shows
      // only what was set afterwards.
      EXPECT_FALSE(s->deleteAll());
      EXPECT_FALSE(s->setInt("new", 1));
      EXPECT_EQ(s->keys(), std::vector<std::string>{"new"});
    }
    // The delete has to be redone before the newer key is written. In the other order it would
    // wipe "new" as well.
    s->save();
  }
  EXPECT_EQ(logLines(), 2u) << logText();
  auto s = Store::open(dataDir());
  EXPECT_EQ(s->keys(), std::vector<std::string>{"new"});
}

// A child sets keys and reports each one right after its set returns; the parent kills it at
// random moments. Whatever was reported must be there afterwards.
TEST_F(StoreTest, EveryReturnedSetSurvivesSigkill) {
  // Sent once the store is open. Key numbers start at 0, so -1 cannot be mistaken for one.
  constexpr int kOpened = -1;
  // The fixed seed repeats the delays, but where a kill lands still depends on timing.
  std::mt19937 rng(20261222);
  std::uniform_int_distribution<int> earlyUs(200, 8000), laterUs(0, 3000), setsFirst(1, 20);
  // Everything the parent was told is saved. It is kept across rounds, so a later crash or
  // recovery that loses an old key is caught too.
  std::map<int, int> reported;
  int next = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      auto s = Store::open(dataDir());
      // The exit codes tell the causes apart: 2 for a store that is not persistent, 3 for a
      // refused set, 4 for a failed report. _exit skips destructors, so the child's copy of the
      // fixture does not remove the folder.
      if (!s->persistent()) _exit(2);
      if (write(fds[1], &kOpened, sizeof kOpened) != sizeof kOpened) _exit(4);
      for (int i = next;; ++i) {
        // The round is part of the value: key 5 in round 2 holds 17. A key whose set landed but
        // was never reported is written again in the next round with another value. "last" is set
        // second, so it cannot run ahead of its key.
        if (!s->setInt("k" + std::to_string(i), i * 3 + round) || !s->setInt("last", i)) _exit(3);
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
      }
    }
    // While the parent held a write end, the loop that drains the pipe after the kill would never
    // reach the end of the data.
    close(fds[1]);
    // A failed assertion below must not leave the child running.
    std::unique_ptr<pid_t, void (*)(pid_t*)> reaper(&pid, [](pid_t* p) {
      kill(*p, SIGKILL);
      waitpid(*p, nullptr, 0);
      *p = -1;
    });
    // Used for reports read before the kill and for those still in the pipe after it. The latter
    // count too, since their sets had returned. The next child starts right after the last
    // reported number.
    auto note = [&](int i) {
      if (i == kOpened) return;
      reported[i] = i * 3 + round;
      next = i + 1;
    };
    int i = 0;
    if (round % 4 == 0) {
      // May land while the child is still starting up, opening or recovering the journal.
      std::this_thread::sleep_for(std::chrono::microseconds(earlyUs(rng)));
    } else {
      // Lands somewhere in a stream of sets, however slow the machine is.
      for (int n = setsFirst(rng) + 1; n > 0; --n) {
        // The extra turn of the loop takes the kOpened message, so a draw of 3 reads that and then
        // three set numbers. An int is far smaller than PIPE_BUF, so it arrives whole.
        ASSERT_EQ(read(fds[0], &i, sizeof i), static_cast<ssize_t>(sizeof i));
        note(i);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(laterUs(rng)));
    }
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child has been waited for, and its process id may now belong to another process, so the
    // reaper must not send a signal to it.
    reaper.release();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "child ended by itself, status " << status;
    while (read(fds[0], &i, sizeof i) == sizeof i) note(i);
    close(fds[0]);

    auto s = Store::open(dataDir());
    ASSERT_TRUE(s->persistent()) << logText();
    for (const auto& [k, v] : reported) ASSERT_EQ(s->getInt("k" + std::to_string(k), -1), v) << k;
    // The set after the last report may also have landed, but nothing beyond it.
    int last = s->getInt("last", -1);
    EXPECT_TRUE(last == next - 1 || last == next) << last << " vs " << next;
  }
  // Recovering after a kill is normal operation: no log line, and no file moved aside.
  EXPECT_EQ(logLines(), 0u) << logText();
  EXPECT_TRUE(asideFiles(dataDir()).empty());
}

TEST_F(StoreTest, ProcessStoreIsInMemoryUntilOneIsSet) {
  engine::setStore(nullptr);
  EXPECT_FALSE(engine::store().persistent());
  EXPECT_TRUE(engine::store().path().empty());
  // Reports success, unlike the stores in BadPlaceTest. No folder was asked for here, so nothing
  // failed to be saved.
  EXPECT_TRUE(engine::store().setInt("x", 1));
  EXPECT_TRUE(engine::store().deleteKey("x"));
  EXPECT_TRUE(engine::store().setInt("x", 2));
  EXPECT_EQ(engine::store().getInt("x"), 2);

  engine::setStore(Store::open(dataDir()));
  EXPECT_TRUE(engine::store().persistent());
  EXPECT_EQ(engine::store().path(), file());
  // Setting a store replaces the in-memory one and does not carry its keys over.
  EXPECT_FALSE(engine::store().hasKey("x"));
  engine::store().setInt("y", 3);
  engine::setStore(nullptr);

  EXPECT_FALSE(engine::store().persistent());
  EXPECT_FALSE(engine::store().hasKey("y"));
  // "y" has left the process store but is in the file, so a new Store on the same folder still
  // finds it.
  EXPECT_EQ(Store::open(dataDir())->getInt("y"), 3);
  EXPECT_EQ(logLines(), 0u) << logText();
}

// Changes one environment variable for a scope and puts the old state back, including the state of
// not being set at all. A null value removes the variable.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may not stay valid once setenv or
    // unsetenv runs.
    if (const char* v = std::getenv(name)) old_ = v;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object. String literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultDataDir, FollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* want;
  };
  // An empty or relative XDG_DATA_HOME is treated as if it were not set, and the path under HOME
  // is used.
  const Case cases[] = {
      {"/x/data", "/home/p", "/x/data/playbox"},
      {nullptr, "/home/p", "/home/p/.local/share/playbox"},
      {"", "/home/p", "/home/p/.local/share/playbox"},
      {"relative/dir", "/home/p", "/home/p/.local/share/playbox"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    EnvVar xdg("XDG_DATA_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    EXPECT_EQ(engine::defaultDataDir(), fs::path(c.want));
  }
}

}  // namespace

TEST_F(StoreTest, CountersSaturateAtTheIntRangeWithOneLineAndKeepTheHeldValue) {
  struct Case {
    int start;
    long long delta;
    int want;
    bool logs;
  };
  // Landing exactly on the limit is not an overflow: INT_MAX - 1 plus 1 logs nothing, while
  // INT_MAX plus 1 does. 5000000000 does not fit an int, so the delta must not be narrowed before
  // the sum is clamped. INT_MIN + 1 minus 2 would be one below the range and stays at INT_MIN.
  const Case cases[] = {
      {5, 7, 12, false},
      {INT_MAX - 1, 1, INT_MAX, false},
      {INT_MAX, 1, INT_MAX, true},
      {INT_MAX - 10, 5000000000LL, INT_MAX, true},
      {INT_MIN + 1, -2, INT_MIN, true},
      {-3, 3, 0, false},
  };
  {
    auto s = Store::open(dataDir());
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      std::string key = "c" + std::to_string(i);
      s->setInt(key, c.start);
      // Taken after the set, so the difference covers addInt alone.
      size_t before = logLines();
      EXPECT_EQ(s->addInt(key, c.delta), c.want) << key;
      EXPECT_EQ(logLines() - before, c.logs ? 1u : 0u) << key;
    }
    // A missing key counts from the given default, 10 + 4 = 14, and the sum is stored like any
    // other value.
    EXPECT_EQ(s->addInt("missing", 4, 10), 14);
  }
  auto s = Store::open(dataDir());
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(s->getInt("c" + std::to_string(i)), cases[i].want);
  EXPECT_EQ(s->getInt("missing"), 14);
}

namespace {

// "ok" or the first problem `pragma integrity_check` finds in the file.
std::string integrity(const fs::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 usually hands out a connection even when it fails, and that has to be closed
    // too.
    sqlite3_close(db);
    return "cannot open";
  }
  sqlite3_stmt* st = nullptr;
  std::string out = "cannot check";
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  else
    out = sqlite3_errmsg(db);
  // Both texts belong to SQLite and may go away with the statement or the connection, so they were
  // copied into `out` before this point.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// Runs `body` in a child process; as root the child first becomes nobody, so that file modes
// stop it as they stop a player. The body's failures are reported through the exit status.
void inChildAsNobody(const fs::path& tree, const std::function<void()>& body) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The order matters. The tree is handed over while the process is still root, so that the
    // owner bits apply to the new user. The group is changed before the user, because after setuid
    // the right to change it is gone.
    if (geteuid() == 0) {
      for (const auto& e : fs::recursive_directory_iterator(tree))
        if (lchown(e.path().c_str(), 65534, 65534) != 0) _exit(90);
      if (lchown(tree.c_str(), 65534, 65534) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
        _exit(91);
    }
    body();
    // _exit runs no destructors, so the child does not delete the folder the parent still uses.
    // HasFailure also sees failures recorded before the fork, since the child inherits them.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed (see its output above)";
}

// A store of `rows` keys "key-000".. with values of each kind, closed cleanly (no journal).
std::map<std::string, Store::Value> makeStore(const fs::path& dir, int rows) {
  // Filled alongside the store, so a caller can compare the file with what was meant to be in it.
  std::map<std::string, Store::Value> want;
  auto s = Store::open(dir);
  for (int i = 0; i < rows; ++i) {
    char key[16];
    // Padding to three digits keeps byte order equal to number order, and gives each key the fixed
    // length that the index damage case relies on.
    std::snprintf(key, sizeof key, "key-%03d", i);
    // The kinds take turns: key-003 holds the int 21, key-004 the float 1.0, key-005 forty times
    // 'f'. Quarters are exact in binary, so the floats carry no rounding.
    Store::Value v;
    if (i % 3 == 0)
      v = i * 7;
    else if (i % 3 == 1)
      v = float(i) / 4;
    else
      v = std::string(40, char('a' + i % 26));
    set(*s, key, v);
    want[key] = v;
  }
  return want;
}

}  // namespace

TEST_F(StoreTest, ReadOnlyFolderIsReadAndChangesStayInMemory) {
  auto want = makeStore(dataDir(), 30);
  inChildAsNobody(tmp_.path, [&] {
    // The file stays readable, but no journal can be created beside it. The store has to read it
    // without one.
    fs::permissions(dataDir(), fs::perms::owner_read | fs::perms::owner_exec);
    {
      auto s = Store::open(dataDir());
      EXPECT_FALSE(s->persistent());
      for (const auto& [k, v] : want) expectHolds(*s, k, v);
      EXPECT_FALSE(s->setInt("key-000", -1));
      EXPECT_EQ(s->getInt("key-000"), -1);
      EXPECT_EQ(logLines(), 1u) << logText();
    }
    // With write permission back, the file still holds the first values: key-000 is 0 again, not
    // the -1 that was set in memory.
    fs::permissions(dataDir(), fs::perms::owner_all);
    auto s = Store::open(dataDir());
    EXPECT_TRUE(s->persistent());
    for (const auto& [k, v] : want) expectHolds(*s, k, v);
  });
}

TEST_F(StoreTest, ReadOnlyFileIsReadEvenAsRoot) {
  Store::open(dataDir())->setInt("kept", 5);
  inChildAsNobody(tmp_.path, [&] {
    // Only the file loses write permission while its folder keeps it. The store must not get
    // around that by putting a new file in its place.
    fs::permissions(file(), fs::perms::owner_read);
    auto s = Store::open(dataDir());
    EXPECT_FALSE(s->persistent());
    EXPECT_EQ(s->getInt("kept"), 5);
    EXPECT_FALSE(s->setInt("kept", 6));
    EXPECT_EQ(s->getInt("kept"), 6);
    EXPECT_EQ(logLines(), 1u) << logText();
  });
  // Checked from the parent with a new store: the 6 was only in the child's memory.
  EXPECT_EQ(Store::open(dataDir())->getInt("kept"), 5);
}

// A journal left by another database beside a good store: closing a connection would copy it
// into the player's file. The file and its journal go aside together, the file unchanged.
TEST_F(StoreTest, ForeignJournalIsMovedAsideWithTheFileUntouched) {
  makeStore(dataDir(), 20);
  const std::string original = readFile(file());
  fs::path other = tmp_.path / "other.db";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    // By default the last connection to close copies the journal into its database and deletes it.
    // This switch leaves the -wal file behind, to be copied beside the good store.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; CREATE TABLE scores(name, points);"
                           "INSERT INTO scores VALUES('ann', 10);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  ASSERT_TRUE(fs::exists(other.string() + "-wal"));
  // copy_file throws if the target exists. It does not here, because makeStore closed its store
  // cleanly and left no journal.
  fs::copy_file(other.string() + "-wal", file().string() + "-wal");
  {
    auto s = Store::open(dataDir());
    EXPECT_TRUE(s->persistent());
    EXPECT_TRUE(s->setInt("fresh", 1));
  }
  auto aside = asideFiles(dataDir());
  ASSERT_EQ(aside.size(), 1u) << logText();
  EXPECT_TRUE(readFile(aside[0]) == original) << "the player's file was written to";
  // The journal keeps the moved file's full name plus -wal, so the two can still be recognised as
  // a pair.
  EXPECT_TRUE(fs::exists(aside[0].string() + "-wal"));
  EXPECT_EQ(integrity(file()), "ok");
  EXPECT_EQ(Store::open(dataDir())->getInt("fresh"), 1);
}

struct Damage {
  const char* name;
  // Works on the bytes in memory, so the test keeps an exact copy of the damaged file to compare
  // with later.
  void (*apply)(std::string& bytes);
  bool allRowsSurvive;  // the rows themselves are untouched (only the key index is hurt)
};
void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.name;
}

// SQLite counts pages from 1, so page n starts at (n - 1) * kPage. Page 3 covers bytes 8192 to
// 12287, and page 4 starts at 12288.
constexpr size_t kPage = 4096;
// Page 3 is the key index of a store made by makeStore (the table's root is page 2).
const Damage kDamages[] = {
    {"index page zeroed",
     [](std::string& b) { std::fill(b.begin() + 2 * kPage, b.begin() + 3 * kPage, '\0'); }, true},
    {"index key changed in place (the quick check misses this)",
     [](std::string& b) {
       // The search starts at the index page, and the assert makes sure the hit lies inside it.
       // Offset 6 is the last digit, so "key-012" becomes "key-01X" in the index while the table
       // row keeps its key.
       size_t at = b.find("key-012", 2 * kPage);
       ASSERT_LT(at, 3 * kPage);
       b[at + 6] = 'X';
     },
     true},
    {"table leaf page zeroed",
     [](std::string& b) { std::fill(b.begin() + 3 * kPage, b.begin() + 4 * kPage, '\0'); }, false},
    {"bits flipped in a table page header",
     [](std::string& b) {
       for (size_t i = 3 * kPage; i < 3 * kPage + 12; ++i) b[i] ^= 0x5a;
     },
     false},
};

class DamagedStoreTest : public StoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreTest, IsKeptAsideAndItsReadableRowsGoOnInAFreshStore) {
  auto want = makeStore(dataDir(), 200);
  std::string bytes = readFile(file());
  // The cases reach into page 4. A fifth page means that some of the file stays whole beyond the
  // damaged one.
  ASSERT_GE(bytes.size(), 5 * kPage);
  GetParam().apply(bytes);
  writeFile(file(), bytes);
  // Makes sure the damage is real. Otherwise the case would pass on a healthy file.
  ASSERT_NE(integrity(file()), "ok");
  size_t kept = 0;
  {
    auto s = Store::open(dataDir());
    EXPECT_TRUE(s->persistent());
    ASSERT_EQ(logLines(), 1u) << logText();
    EXPECT_NE(logText().find("damaged"), std::string::npos) << logText();
    // Salvaged rows may be fewer than before, but each must be one that was stored, with its own
    // kind and value. A wrong row would be worse than a missing one.
    for (const std::string& k : s->keys()) {
      ASSERT_TRUE(want.count(k)) << "salvaged a key that was never stored: " << k;
      expectHolds(*s, k, want[k]);
    }
    kept = s->keys().size();
    if (GetParam().allRowsSurvive) {
      EXPECT_EQ(kept, want.size());
    }
    EXPECT_GT(kept, 0u);
    EXPECT_TRUE(s->setString("after", "written"));
  }
  auto aside = asideFiles(dataDir());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(readFile(aside[0]) == bytes) << "the damaged file was changed before it was moved";
  EXPECT_EQ(integrity(file()), "ok");
  auto s = Store::open(dataDir());
  EXPECT_EQ(s->getString("after"), "written");
  // The rows salvaged by the first open must be in the new file too, together with the one key
  // written since.
  EXPECT_EQ(s->keys().size(), kept + 1);
}

INSTANTIATE_TEST_SUITE_P(Store, DamagedStoreTest, ::testing::ValuesIn(kDamages), caseName);

// Damage anywhere: whatever the store does with a damaged copy, it never keeps writing to a
// file that fails the full check, and a write made after opening is there on the next open.
TEST_F(StoreTest, NoDamagedCopyIsWrittenToAndNoLaterWriteIsLost) {
  TempDir pristine;
  makeStore(pristine.path, 200);
  const std::string clean = readFile(pristine.path / "settings.sqlite3");
  std::mt19937 rng(16);
  int damagedCopies = 0;
  for (int copy = 0; copy < 63; ++copy) {
    SCOPED_TRACE("copy " + std::to_string(copy));
    std::string bytes = clean;
    // Zero a stretch, or flip a handful of bits, somewhere past the file header.
    std::uniform_int_distribution<size_t> at(100, bytes.size() - 64);
    // SQLite's file header is the first 100 bytes, so the damage starts after it. The upper bound
    // leaves room for the 48 bytes that both kinds of damage touch.
    size_t where = at(rng);
    if (copy % 2 == 0)
      std::fill(bytes.begin() + where, bytes.begin() + where + 48, '\0');
    else
      for (int i = 0; i < 6; ++i) bytes[where + rng() % 48] ^= char(1 << (rng() % 8));
    // Also clears the files moved aside for the previous copy, so that the count of one below
    // holds.
    fs::remove_all(dataDir());
    fs::create_directories(dataDir());
    writeFile(file(), bytes);
    // A change may hit unused space and leave a file that passes the full check. Only copies that
    // fail it must have been moved aside.
    bool damaged = integrity(file()) != "ok";
    damagedCopies += damaged;
    {
      auto s = Store::open(dataDir());
      ASSERT_TRUE(s->persistent());
      EXPECT_TRUE(s->setInt("later", copy));
    }
    EXPECT_EQ(integrity(file()), "ok");
    if (damaged) {
      auto aside = asideFiles(dataDir());
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_TRUE(readFile(aside[0]) == bytes);
    }
    EXPECT_EQ(Store::open(dataDir())->getInt("later", -1), copy);
  }
  // Guards the test itself: with too few copies really damaged, the loop would prove little.
  EXPECT_GT(damagedCopies, 10);
}

struct Plant {
  const char* name;
  // Plants something at the store's names; `outside` is a file the store must never touch.
  void (*make)(const fs::path& file, const fs::path& outside);
};
void PrintTo(const Plant& p, std::ostream* os) {
  *os << p.name;
}

const Plant kPlants[] = {
    {"store is a link to a file outside",
     [](const fs::path& f, const fs::path& out) { fs::create_symlink(out, f); }},
    {"store is a link to another settings store",
     [](const fs::path& f, const fs::path& out) {
       // The link's target is a valid store, so checking the content would accept it. Only a look
       // at the link itself can turn it away.
       makeStore(out.parent_path() / "elsewhere", 3);
       fs::copy_file(out.parent_path() / "elsewhere" / "settings.sqlite3", out,
                     fs::copy_options::overwrite_existing);
       fs::create_symlink(out, f);
     }},
    {"store is a link to a missing file",
     [](const fs::path& f, const fs::path& out) {
       fs::remove(out);
       fs::create_symlink(out, f);
     }},
    {"journal is a link to a file outside",
     [](const fs::path& f, const fs::path& out) {
       makeStore(f.parent_path(), 3);
       // The store was closed cleanly, so the -wal name is free for the link.
       fs::create_symlink(out, f.string() + "-wal");
     }},
    {"shared memory file is a link",
     [](const fs::path& f, const fs::path& out) {
       makeStore(f.parent_path(), 3);
       fs::create_symlink(out, f.string() + "-shm");
     }},
    {"store is a folder", [](const fs::path& f, const fs::path&) { fs::create_directories(f); }},
    {"store is a pipe",
     [](const fs::path& f, const fs::path&) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }},
};

class PlantTest : public StoreTest, public ::testing::WithParamInterface<Plant> {};

// The kind of file has to be looked at before anything is opened. Opening a link would reach the
// file outside, and opening a pipe for reading can block until a writer comes.
TEST_P(PlantTest, IsNeverOpenedOrFollowedAndAPlainStoreTakesItsPlace) {
  fs::create_directories(dataDir());
  const fs::path outside = tmp_.path / "outside.bin";
  writeFile(outside, randomBytes(5000, 9));
  GetParam().make(file(), outside);
  // Read after make, because one case replaces the outside file and another removes it.
  const std::string outsideBytes = fs::exists(outside) ? readFile(outside) : "";
  engine::logging::clearCaptured();
  {
    auto s = Store::open(dataDir());
    EXPECT_TRUE(s->persistent()) << logText();
    EXPECT_EQ(logLines(), 1u) << logText();
    // Large enough to span several pages. Together with the checkpoint it makes the store write
    // both its journal and its main file, so a link still in place would show in the outside file.
    EXPECT_TRUE(s->setString("written", std::string(20000, 'w')));
    s->checkpoint();
  }
  if (fs::exists(outside)) {
    EXPECT_TRUE(readFile(outside) == outsideBytes) << "followed the link";
  } else {
    EXPECT_FALSE(fs::exists(outside)) << "created the link's target";
  }
  // symlink_status describes the name itself, while status would follow a link and report on its
  // target.
  EXPECT_EQ(fs::symlink_status(file()).type(), fs::file_type::regular);
  EXPECT_EQ(integrity(file()), "ok");
  EXPECT_EQ(Store::open(dataDir())->getString("written"), std::string(20000, 'w'));
}

INSTANTIATE_TEST_SUITE_P(Store, PlantTest, ::testing::ValuesIn(kPlants), caseName);

// Under `ulimit -f` a write past the limit raises SIGXFSZ, which ends the process unless
// ignored. The child starts as a fresh process would, with the signal's default action.
TEST_F(StoreTest, FileSizeLimitFailsTheWriteInsteadOfKillingTheProcess) {
  makeStore(dataDir(), 5);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The action is set to default before the store is opened, so it is the store that has to keep
    // the signal from ending the process.
    signal(SIGXFSZ, SIG_DFL);
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    // Room for the small five-row store but not for the 256 KiB value below, so opening works and
    // only the big set fails.
    lim.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &lim);
    auto s = Store::open(dataDir());
    bool opened = s->persistent();
    bool bigFailed = !s->setString("big", std::string(256 * 1024, 'b'));
    bool kept = s->getString("big").size() == 256 * 1024;
    bool smallOk = s->getInt("key-000", -1) == 0;
    // Results of gtest checks in a child do not reach the parent, so four plain flags travel in
    // the exit status instead.
    _exit(opened && bigFailed && kept && smallOk ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(integrity(file()), "ok");
}

TEST_F(StoreTest, CheckpointEmptiesTheJournal) {
  auto s = Store::open(dataDir());
  // Each set is saved on its own and adds at least one page to the journal, so 300 of them take it
  // far past the size checked below.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(s->setString("k" + std::to_string(i), "v"));
  const fs::path wal = file().string() + "-wal";
  ASSERT_GT(fs::file_size(wal), 100000u);
  s->checkpoint();
  // The file still exists but has been cut to zero bytes, not merely marked for reuse. A missing
  // file would make file_size throw.
  EXPECT_EQ(fs::file_size(wal), 0u);
  EXPECT_EQ(integrity(file()), "ok");
  // The emptied journal must go on taking writes. The store is then closed by reset, so the last
  // line reads from disk and not beside an open store.
  ASSERT_TRUE(s->setInt("after", 1));
  s.reset();
  EXPECT_EQ(Store::open(dataDir())->getInt("after"), 1);
}

// Several keys that change as one step (spend and unlock) are on disk all together or not at
// all, also when the disk refuses part of the batch.
TEST_F(StoreTest, BatchIsSavedWholeOrNotAtAll) {
  {
    auto s = Store::open(dataDir());
    ASSERT_TRUE(s->setInt("Coin", 500));
    ASSERT_TRUE(s->setString("pad", std::string(2000, 'p')));
    {
      Store::Batch buy(*s);
      EXPECT_TRUE(s->setInt("Coin", 300));
      EXPECT_TRUE(s->setInt("knife_unlocked_4", 1));
      EXPECT_TRUE(buy.commit());
      // A second commit with nothing new to save also counts as success.
      EXPECT_TRUE(buy.commit());
    }
    {
      DiskFull full(file().string() + "-wal");
      Store::Batch buy(*s);
      // The results of the single sets are not checked, since it is the commit that tells whether
      // the batch reached the disk. The 64 KiB string makes the batch too large for the room left.
      s->setInt("Coin", 100);
      s->setString("big", std::string(64 * 1024, 'b'));
      s->setInt("knife_unlocked_5", 1);
      EXPECT_FALSE(buy.commit());
      EXPECT_EQ(s->getInt("Coin"), 100);
    }
  }
  {
    // The failed batch is not half on disk: none of it is.
    auto s = Store::open(dataDir());
    // 300 comes from the first batch. The failed one is absent as a whole, although the limit had
    // been lifted by the time that store was closed.
    EXPECT_EQ(s->getInt("Coin"), 300);
    EXPECT_EQ(s->getInt("knife_unlocked_4"), 1);
    EXPECT_FALSE(s->hasKey("knife_unlocked_5"));
    EXPECT_FALSE(s->hasKey("big"));
    // A failed batch is saved whole with the next write that works.
    std::optional<DiskFull> full(std::in_place, file().string() + "-wal");
    {
      // Not committed by hand: the batch ends with its scope, while the disk is still full. Its
      // changes stay held in memory.
      Store::Batch buy(*s);
      s->setInt("Coin", 100);
      s->setString("big", std::string(64 * 1024, 'b'));
      s->setInt("knife_unlocked_5", 1);
    }
    // The optional lets the limit end here while the store stays open. The next single set then
    // brings all three keys of the batch to disk.
    full.reset();
    EXPECT_TRUE(s->setInt("other", 1));
  }
  auto s = Store::open(dataDir());
  EXPECT_EQ(s->getInt("Coin"), 100);
  EXPECT_EQ(s->getInt("knife_unlocked_5"), 1);
  EXPECT_EQ(s->getString("big").size(), 64u * 1024);
}

namespace {

// What another program or a stray file may leave beside a good store. None of it costs the
// player's settings: the stray name is moved aside alone, a foreign trigger or index dropped.
struct Stray {
  const char* name;
  void (*make)(const fs::path& file, const fs::path& outside);
  const char* line;  // in the one log line
};
void PrintTo(const Stray& p, std::ostream* os) {
  *os << p.name;
}

const Stray kStrays[] = {
    {"journal is a link to a file outside",
     [](const fs::path& f, const fs::path& out) { fs::create_symlink(out, f.string() + "-wal"); },
     "settings.sqlite3-wal is a link; moved it aside as settings.sqlite3-wal.corrupt-"},
    {"shared memory file is a link",
     [](const fs::path& f, const fs::path& out) { fs::create_symlink(out, f.string() + "-shm"); },
     "settings.sqlite3-shm is a link; moved it aside as"},
    {"journal is a folder",
     [](const fs::path& f, const fs::path&) { fs::create_directories(f.string() + "-wal"); },
     "settings.sqlite3-wal is a folder; moved it aside as"},
    {"a trigger that empties the table on every write",
     [](const fs::path& f, const fs::path&) {
       // If this trigger were still there at the first write, inserting one row would empty the
       // table, so it has to be dropped before then.
       execSql(f, "CREATE TRIGGER wipe AFTER INSERT ON settings BEGIN DELETE FROM settings; END;");
     },
     "dropped the trigger 'wipe'"},
    {"an extra index on our table",
     [](const fs::path& f, const fs::path&) {
       // Doubled quotes stand for one, so the index is named by "value. Dropping it works only if
       // the name is quoted the same way again.
       execSql(f, "CREATE INDEX \"by \"\"value\" ON settings(value);");
     },
     "dropped the index 'by \"value'"},
};

class StrayTest : public StoreTest, public ::testing::WithParamInterface<Stray> {};

TEST_P(StrayTest, KeepsTheSettingsAndSetsAsideOnlyTheStray) {
  const auto want = makeStore(dataDir(), 12);
  const fs::path outside = tmp_.path / "outside.bin";
  writeFile(outside, randomBytes(3000, 4));
  GetParam().make(file(), outside);
  engine::logging::clearCaptured();
  {
    auto s = Store::open(dataDir());
    EXPECT_TRUE(s->persistent());
    for (const auto& [key, value] : want) expectHolds(*s, key, value);
    // The log was cleared after the stray was made, so the single line belongs to this open. It
    // must name what was moved or dropped.
    ASSERT_EQ(logLines(), 1u) << logText();
    EXPECT_NE(engine::logging::captured()[0].find(GetParam().line), std::string::npos) << logText();
    EXPECT_TRUE(s->setInt("after", 7));
  }
  EXPECT_TRUE(asideFiles(dataDir()).empty()) << "the store itself was moved aside";
  EXPECT_EQ(readFile(outside).size(), 3000u);
  auto s = Store::open(dataDir());
  // Twelve rows plus "after". A trigger that was still active would show up here as a lower count.
  EXPECT_EQ(s->keys().size(), want.size() + 1) << "a write lost rows";
  EXPECT_EQ(s->getInt("after"), 7);
  EXPECT_EQ(integrity(file()), "ok");
}

INSTANTIATE_TEST_SUITE_P(Store, StrayTest, ::testing::ValuesIn(kStrays), caseName);

// A command that only reads (`playbox settings list`) changes no file, whatever it finds.
TEST_F(StoreTest, OpeningForReadingChangesNoFile) {
  // Maps each name in the folder to a hash of its content, or to a word for links and other kinds.
  // Links are tested first, because is_regular_file follows them. Added, removed, replaced and
  // rewritten files all make two snapshots differ.
  auto snapshot = [&] {
    std::map<std::string, std::string> files;
    if (fs::exists(dataDir()))
      for (const auto& e : fs::directory_iterator(dataDir()))
        files[e.path().filename().string()] =
            e.is_symlink() ? "link"
                           : (e.is_regular_file()
                                  ? std::to_string(std::hash<std::string>()(readFile(e.path())))
                                  : "other");
    return files;
  };
  // No folder yet: none is made.
  EXPECT_TRUE(Store::openForReading(dataDir())->keys().empty());
  EXPECT_FALSE(fs::exists(dataDir()));

  const auto want = makeStore(dataDir(), 9);
  struct Case {
    const char* name;
    std::function<void()> make;
    size_t keys;
  };
  const fs::path outside = tmp_.path / "outside.bin";
  writeFile(outside, "outside");
  // The cases run in order on the same folder, so the damaged file of the last one still has the
  // journal link of the second beside it.
  const Case cases[] = {
      {"a good store", [] {}, want.size()},
      {"a stray journal link", [&] { fs::create_symlink(outside, file().string() + "-wal"); },
       want.size()},
      {"a damaged file", [&] { writeFile(file(), randomBytes(4096, 3)); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    const auto before = snapshot();
    auto s = Store::openForReading(dataDir());
    EXPECT_FALSE(s->persistent());
    EXPECT_EQ(s->keys().size(), c.keys);
    s->setInt("in memory only", 1);
    // Closed before the second snapshot, so that anything done on closing is caught as well.
    s.reset();
    EXPECT_EQ(snapshot(), before);
  }
}

}  // namespace

namespace {

// A damaged store keeps every row a scan still shows, however large its row number: a damaged
// page can name any number, and reading up to it one by one would stall the start for good.
TEST_F(StoreTest, ADamagedStoreKeepsRowsFarAboveTheOthers) {
  makeStore(dataDir(), 6);
  // Leaving WAL mode puts everything into the main file, whose bytes are edited below. The row
  // number of 'far' lies about a million million above the six others, so counting up to it one by
  // one would not finish in useful time.
  execSql(file(),
          "PRAGMA journal_mode=DELETE;"
          "INSERT INTO settings(rowid, key, kind, value) VALUES(1000000000000, 'far', 'int', 9);");
  // The key index's root page zeroed: the index is damaged, the table rows still read.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // SQLite gives this name to the index behind the table's primary key. Its root page is looked up
  // here and not assumed.
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT rootpage FROM sqlite_master WHERE name = "
                               "'sqlite_autoindex_settings_1'",
                               -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  const int page = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  std::string bytes = readFile(file());
  ASSERT_GE(bytes.size(), size_t(page) * 4096);
  // Pages count from 1, so with page at 3 this clears bytes 8192 to 12287.
  std::fill(bytes.begin() + (page - 1) * 4096, bytes.begin() + page * 4096, '\0');
  writeFile(file(), bytes);
  ASSERT_NE(integrity(file()), "ok");

  auto s = Store::open(dataDir());
  EXPECT_EQ(s->getInt("far"), 9);
  // Six rows from makeStore plus the far one: nothing was lost with the index.
  EXPECT_EQ(s->keys().size(), 7u) << logText();
  EXPECT_EQ(asideFiles(dataDir()).size(), 1u);
}

}  // namespace
