// The kill table: the real program is killed with SIGKILL at random moments while it credits
// the wallet, sets a new best score, buys a knife (a spend and an unlock together) and writes a
// float and a string through `playbox settings`. After each kill the store must pass the full
// integrity check, every key must hold the last value whose write returned (or the one being
// written when the kill came), and no purchase may be half on disk. The next round is the
// restart. PLAYBOX_KILLS=N runs N rounds of each row (default 3) and prints the figures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Values as text: "int 5", "float 0.5", "string <bytes>"; a missing key is absent.
using Values = std::map<std::string, std::string>;

std::string unhex(const std::string& h) {
  if (h == "-") return "";
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out += char(std::stoi(h.substr(i, 2), nullptr, 16));
  return out;
}

std::string floatText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", float(v));
  return buf;
}

// Reads the store file as another program would; `check` is the first line of the full check.
struct OnDisk {
  std::string check;
  Values values;
};
OnDisk readStore(const fs::path& file) {
  OnDisk d;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    d.check = "cannot open";
    sqlite3_close(db);
    return d;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    d.check = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM settings", -1, &st, nullptr) ==
      SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                      size_t(sqlite3_column_bytes(st, 0)));
      std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      std::string value;
      if (kind == "int")
        value = std::to_string(sqlite3_column_int64(st, 2));
      else if (kind == "float")
        value = floatText(sqlite3_column_double(st, 2));
      else
        value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                            size_t(sqlite3_column_bytes(st, 2)));
      d.values[key] = kind + " " + value;
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return d;
}

// The program, its stdout and stderr on one pipe (its log lines never look like trace lines).
struct Child {
  pid_t pid = -1;
  int out = -1;
  std::string pending;  // bytes read but not yet a whole line
  bool eof = false;

  explicit Child(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], STDOUT_FILENO);
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(PLAYBOX_BINARY));
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(PLAYBOX_BINARY, argv.data());
      _exit(127);
    }
    close(fds[1]);
    out = fds[0];
  }
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }

  // The next whole line, waiting at most until `deadline`.
  std::optional<std::string> line(Clock::time_point deadline) {
    for (;;) {
      if (size_t nl = pending.find('\n'); nl != std::string::npos) {
        std::string l = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        return l;
      }
      if (eof) return std::nullopt;
      int wait = int(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
      if (wait < 0) return std::nullopt;
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, wait) <= 0) return std::nullopt;
      char buf[4096];
      ssize_t n = read(out, buf, sizeof buf);
      if (n <= 0) {
        eof = true;
        continue;
      }
      pending.append(buf, size_t(n));
    }
  }

  // Kills (if still running) and returns true when the kill ended it; else `code` is the
  // exit code.
  bool killAndReap(int* code = nullptr) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    if (code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  // Everything left on the pipe.
  std::string rest() {
    std::string all;
    while (auto l = line(Clock::now() + std::chrono::seconds(5))) all += *l + "\n";
    return all + pending;
  }
  int exitCode() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// What a run's trace says each key may hold now: the last value on disk, or one being written.
struct Allowed {
  std::map<std::string, std::set<std::string>> byKey;  // "" in a set: the key may be absent

  void start(const Values& before, const std::string& key) {
    if (byKey.count(key)) return;
    auto it = before.find(key);
    byKey[key] = {it == before.end() ? "" : it->second};
  }
  void apply(const Values& before, const std::string& traceLine) {
    char stage[16] = {}, key[4096] = {}, kind[16] = {}, value[65536] = {};
    if (std::sscanf(traceLine.c_str(), "write %15s %4095s %15s %65535s", stage, key, kind, value) !=
        4)
      return;
    std::string k = unhex(key),
                v = std::string(kind) == "none" ? "" : std::string(kind) + " " + unhex(value);
    start(before, k);
    if (std::string(stage) == "done")
      byKey[k] = {v};  // on disk: nothing older may show
    else
      byKey[k].insert(v);
  }
};

struct Figures {
  int rounds = 0, kills = 0, ranToEnd = 0, mismatches = 0, integrityFailures = 0, halfDone = 0;
};

class KillTable : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "playbox-kill-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    data = root / "data";
    if (const char* n = std::getenv("PLAYBOX_KILLS")) rounds = std::max(1, std::atoi(n));
  }
  void TearDown() override { fs::remove_all(root); }

  int settings(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"settings", "--data-dir", data.string()};
    all.insert(all.end(), args.begin(), args.end());
    Child c(all);
    while (c.line(Clock::now() + std::chrono::seconds(30))) {
    }
    return c.exitCode();
  }

  // Compares the disk with what the run allows; counts what fails.
  void check(const Values& before, const Allowed& allowed, Figures& f, const std::string& row) {
    // A kill before the program made its store leaves no file: a valid round as long as no key
    // had a value to lose (the comparison below holds every key to what it may hold).
    const bool stored = fs::exists(data / "settings.sqlite3");
    OnDisk d = stored ? readStore(data / "settings.sqlite3") : OnDisk{"ok", {}};
    if (d.check != "ok") {
      ++f.integrityFailures;
      ADD_FAILURE() << row << ": integrity check: " << d.check;
    }
    std::set<std::string> keys;
    for (const auto& [k, v] : before) keys.insert(k);
    for (const auto& [k, v] : d.values) keys.insert(k);
    for (const auto& [k, s] : allowed.byKey) keys.insert(k);
    for (const std::string& k : keys) {
      auto got = d.values.count(k) ? d.values.at(k) : "";
      std::set<std::string> ok;
      if (auto it = allowed.byKey.find(k); it != allowed.byKey.end())
        ok = it->second;
      else
        ok = {before.count(k) ? before.at(k) : ""};
      if (!ok.count(got)) {
        ++f.mismatches;
        std::string want;
        for (const std::string& v : ok) want += " '" + v + "'";
        ADD_FAILURE() << row << ": key '" << k << "' holds '" << got
                      << "', which no write left; allowed:" << want;
      }
    }
    if (fs::exists(data))
      for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) {
          ++f.integrityFailures;
          ADD_FAILURE() << row << ": the program found its store damaged: " << e.path();
        }
  }

  void report(const std::string& row, const Figures& f) {
    std::printf(
        "kill table, %s: %d rounds, %d killed, %d ran to the end, %d mismatches, "
        "%d integrity failures, %d purchases half on disk\n",
        row.c_str(), f.rounds, f.kills, f.ranToEnd, f.mismatches, f.integrityFailures, f.halfDone);
    std::fflush(stdout);
  }

  // One game run killed either at a random moment or just as it writes one of `watched` (the
  // first such write, or one of the first `spread` picked at random). Returns the trace line
  // of the write it was killed at ("" for a kill at a random moment or a run that ended).
  // `atOnce`: killed as soon as it starts, before it can have written anything.
  std::string gameRound(const std::vector<std::string>& args, const std::set<std::string>& watched,
                        double maxSeconds, Figures& f, const std::string& row, int spread = 1,
                        bool atOnce = false) {
    Values before = readStore(data / "settings.sqlite3").values;
    Allowed allowed;
    Child c(args);
    Clock::time_point start = Clock::now();
    bool inWrite = !atOnce && rng() % 2 == 0;
    int skip = inWrite ? int(rng() % unsigned(spread)) : 0;
    std::string killedAt;
    auto killAt = atOnce ? start
                         : start + std::chrono::microseconds(std::uniform_int_distribution<int>(
                                       0, int(maxSeconds * 1e6))(rng));
    std::string l;
    while (true) {
      Clock::time_point until = inWrite ? start + std::chrono::seconds(60) : killAt;
      std::optional<std::string> got = c.line(until);
      if (!got) break;
      allowed.apply(before, *got);
      if (inWrite && got->rfind("write begin ", 0) == 0) {
        char key[4096] = {};
        std::sscanf(got->c_str(), "write begin %4095s", key);
        if (watched.count(unhex(key)) && skip-- == 0) {
          killedAt = *got;
          std::this_thread::sleep_for(
              std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400)(rng)));
          break;
        }
      }
    }
    bool killed = c.killAndReap();
    while (auto rest = c.line(Clock::now() + std::chrono::seconds(5))) allowed.apply(before, *rest);
    ++f.rounds;
    killed ? ++f.kills : ++f.ranToEnd;
    check(before, allowed, f, row);
    return killed ? killedAt : "";
  }

  std::mt19937 rng{16};
  fs::path root, data;
  int rounds = 3;
};

TEST_F(KillTable, CreditsAndBestScoresOfAGameSurviveKills) {
  Figures f;
  // The first round is killed at once, on a data folder the program has not made yet; the
  // rounds after it at random moments and in writes.
  for (int i = 0; i <= rounds; ++i)
    gameRound({"--headless", "--scene", "1.Game", "--autoplay", "--seed", std::to_string(i + 1),
               "--seconds", "120", "--data-dir", data.string(), "--trace-writes"},
              {"Coin", "Player's HighScore"}, 1.5, f, "game", 1, i == 0);
  report("wallet credit and best score (knife game, autoplay)", f);
  EXPECT_GT(f.kills, 0);
}

TEST_F(KillTable, PurchasesAreNeverHalfOnDisk) {
  fs::create_directories(root);
  const std::string shop = "GeneralFunction/ShopUI/ParentBG/";
  {
    std::ofstream s(root / "buy.txt");
    s << "0.5 click HomeCanvas/Shop\n";
    double t = 1.0;
    for (int i = 1; i <= 11; ++i, t += 0.2)
      s << t << " click " << shop << "Content/" << i << "\n"
        << t + 0.1 << " click " << shop << "UnlockNow\n";
  }
  constexpr int kApples = 100000, kPrice = 250;
  Figures f;
  for (int i = 0; i < rounds; ++i) {
    ASSERT_EQ(settings({"clear"}), 0);
    ASSERT_EQ(settings({"set", "apple", "int", std::to_string(kApples)}), 0);
    gameRound({"--headless", "--scene", "1.Home", "--seed", "1", "--seconds", "4", "--input",
               (root / "buy.txt").string(), "--data-dir", data.string(), "--trace-writes"},
              {"apple", "KnifeUnlock_" + std::to_string(1 + i % 11)}, 0.25, f, "purchase");
    // Every spend has its knife and every knife its spend.
    Values now = readStore(data / "settings.sqlite3").values;
    int owned = 0;
    for (int k = 1; k <= 11; ++k) owned += now["KnifeUnlock_" + std::to_string(k)] == "int 1";
    if (now["apple"] != "int " + std::to_string(kApples - kPrice * owned)) {
      ++f.halfDone;
      ADD_FAILURE() << "apples " << now["apple"] << " with " << owned << " knives bought";
    }
  }
  report("purchase: spend and unlock (knife shop)", f);
  EXPECT_GT(f.kills, 0);
}

// The hub's packs, bought through the desktop host's payment sheet and killed at random
// moments or just as the purchase journal or the wallet is written (the delivery's note, its
// credit and its removal all come between the host's confirmation and the end of delivery).
// After each kill the next start must deliver what the host was paid for: the wallet holds
// exactly the coins of every pack the host remembers selling, none lost and none twice.
TEST_F(KillTable, EveryPackTheHostWasPaidForIsCreditedOnceAfterTheNextStart) {
  const std::string shop = "Canvas/MainMenuBackground/Shop/MainMenuShop(Clone)/";
  {
    std::ofstream s(root / "packs.txt");
    s << "0.5 click Canvas/MainMenuBackground/CoinPill/ShopBtn\n";
    double t = 1.0;
    for (int order : {2, 3, 4, 5, 6}) {
      s << t << " click " << shop << "Commodity" << order << "/Buy" << order << "\n"
        << t + 0.3 << " click HostOverlay/HostPay/Sheet/Yes\n";
      t += 0.6;
    }
  }
  auto bought = [&] {
    std::ifstream in(data / "desktop_host.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> orders;
    const size_t open = text.find("\"bought\":[");
    if (open == std::string::npos) return orders;
    std::istringstream list(text.substr(open + 10, text.find(']', open) - open - 10));
    for (std::string n; std::getline(list, n, ',');)
      if (!n.empty()) orders.push_back(std::stoi(n));
    return orders;
  };
  constexpr int kCoins[] = {0, 500, 1000, 5000, 10000, 20000, 50000};
  ASSERT_EQ(settings({"set", "Coin", "int", "0"}), 0);  // a store from the start
  Figures f;
  int notCredited = 0, creditedTwice = 0, lastBought = 0, restored = 0;
  int betweenConfirmationAndDelivery = 0;
  for (int i = 0; i < rounds; ++i) {
    // Five packs of four watched writes each: the request's entry, then, after the host's
    // confirmation, the delivery's note, the credit and the removal.
    const std::string at =
        gameRound({"--headless", "--scene", "Main", "--seed", "1", "--seconds", "4.5", "--input",
                   (root / "packs.txt").string(), "--data-dir", data.string(), "--trace-writes"},
                  {"PayJournal", "Coin"}, 0.3, f, "packs", 20);
    // A note carries a fourth field, a removal writes the empty text ("-"), a credit is Coin.
    char key[64] = {}, kind[16] = {}, value[256] = {};
    std::sscanf(at.c_str(), "write begin %63s %15s %255s", key, kind, value);
    const std::string text = unhex(value);
    if (unhex(key) == "Coin" ||
        (unhex(key) == "PayJournal" &&
         (std::string(value) == "-" || std::count(text.begin(), text.end(), ',') == 3)))
      ++betweenConfirmationAndDelivery;
    auto coinsNow = [&] {
      Values now = readStore(data / "settings.sqlite3").values;
      return now.count("Coin") ? std::stoll(now["Coin"].substr(4)) : 0;
    };
    const long long coinsBefore = coinsNow();
    // The next start: the bridge asks what was sold and not taken, the host answers.
    Child next({"--headless", "--scene", "Main", "--frames", "10", "--data-dir", data.string()});
    const std::string said = next.rest();  // read to the end first: a full pipe would stall it
    ASSERT_EQ(next.exitCode(), 0) << said;
    const std::vector<int> sold = bought();
    long long want = 0;
    for (int order : sold) want += kCoins[order];
    const long long coins = coinsNow();
    if (coins > coinsBefore) ++restored;
    if (coins < want) ++notCredited;
    if (coins > want) ++creditedTwice;
    EXPECT_EQ(coins, want) << "round " << i << ": " << sold.size() << " packs sold, "
                           << int(sold.size()) - lastBought << " in this round";
    lastBought = int(sold.size());
  }
  report("hub packs bought through the desktop host", f);
  std::printf(
      "kill table, hub packs: %d packs sold, %d kills between the host's confirmation and the "
      "end of delivery, %d delivered at the next start, %d paid and not credited, %d credited "
      "twice\n",
      lastBought, betweenConfirmationAndDelivery, restored, notCredited, creditedTwice);
  EXPECT_GT(f.kills, 0);
}

TEST_F(KillTable, FloatAndStringWritesOfTheSettingsCommandSurviveKills) {
  // Kills spread over the whole of a run, however long one takes on this machine.
  Clock::time_point t0 = Clock::now();
  ASSERT_EQ(settings({"set", "ratio", "float", "1"}), 0);
  const int runMicros =
      int(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count());
  Figures f;
  const char* const kinds[] = {"float", "string"};
  for (int i = 0; i < 2 * rounds; ++i) {
    const std::string kind = kinds[i % 2], key = kind == "float" ? "ratio" : "name";
    std::string value;
    if (kind == "float") {
      value = floatText(std::uniform_real_distribution<double>(-1e6, 1e6)(rng));
    } else {
      for (int n = int(rng() % 40); n > 0; --n) value += char(' ' + rng() % 95);
      value += "\n\ttail";
    }
    Values before = readStore(data / "settings.sqlite3").values;
    Allowed allowed;
    allowed.start(before, key);
    allowed.byKey[key].insert(kind + " " + value);
    // "--": a value may start with '-'.
    Child c({"settings", "--data-dir", data.string(), "--", "set", key, kind, value});
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, runMicros * 5 / 4)(rng)));
    int code = -1;
    bool killed = c.killAndReap(&code);
    ++f.rounds;
    if (killed) {
      ++f.kills;
    } else {
      ++f.ranToEnd;
      // It returned: only the new value will do.
      EXPECT_EQ(code, 0) << "settings set ended with " << code << ":\n" << c.rest();
      if (code == 0) allowed.byKey[key] = {kind + " " + value};
    }
    if (fs::exists(data / "settings.sqlite3")) check(before, allowed, f, "settings " + kind);
  }
  report("float and string writes (playbox settings set)", f);
  EXPECT_GT(f.kills, 0);
  // The program itself reads what is left.
  Child list({"settings", "--data-dir", data.string(), "list"});
  while (list.line(Clock::now() + std::chrono::seconds(30))) {
  }
  EXPECT_EQ(list.exitCode(), 0);
}

}  // namespace
