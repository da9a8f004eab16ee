// GlobalValue: straight reads and writes of the stored settings.
#include "shell/global_value.h"

#include <cstdio>
#include <ctime>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "shell/exposed.h"
#include "shell/stored_array_codec.h"

namespace shell {
namespace {

// The host switches are written with their default the first time they are read.
int readWritingDefault(const engine::StoredInt& value) {
  // Once written, the key exists, so a later change of the default in code does not reach a store
  // that has already been read.
  if (!value.has()) {
    value.set(value.def);
    return value.def;
  }
  return value.get();
}

}  // namespace

int GlobalValue::Coin() {
  return stored::coin.get();
}
void GlobalValue::SetCoin(int v) {
  stored::coin.set(v);
}
int GlobalValue::AddCoin(int delta) {
  return stored::coin.add(delta);
}
int GlobalValue::Apple() {
  return stored::apple.get();
}
void GlobalValue::SetApple(int v) {
  stored::apple.set(v);
  // Runs after the store is written, so a refresh that reads the apple count sees the new value.
  callOn("GeneralFunction", "UpdateApple");
}
int GlobalValue::AddApple(int delta) {
  // The balance is kept before the label refresh, so the caller gets the result of this very
  // addition.
  int now = stored::apple.add(delta);
  callOn("GeneralFunction", "UpdateApple");
  return now;
}
int GlobalValue::VideoAppear() {
  return readWritingDefault(stored::videoAppear);
}
void GlobalValue::SetVideoAppear(int v) {
  stored::videoAppear.set(v);
}
int GlobalValue::CommentAppear() {
  return readWritingDefault(stored::commentAppear);
}
void GlobalValue::SetCommentAppear(int v) {
  stored::commentAppear.set(v);
}
int GlobalValue::UITpyeAppear() {
  return readWritingDefault(stored::uiTpyeAppear);
}
void GlobalValue::SetUITpyeAppear(int v) {
  stored::uiTpyeAppear.set(v);
}
int GlobalValue::HutuiAppear() {
  return readWritingDefault(stored::hutuiAppear);
}
void GlobalValue::SetHutuiAppear(int v) {
  stored::hutuiAppear.set(v);
}
bool GlobalValue::AllSoundPlay() {
  // The sound switch belongs to the kit, so both calls pass straight through and the shell keeps
  // no copy.
  return kit::AllSoundPlay();
}
void GlobalValue::SetAllSoundPlay(bool v) {
  kit::SetAllSoundPlay(v);
}
int GlobalValue::GetNoTest_BL() {
  // A plain read: unlike the host switches above, this one does not write a missing key.
  return stored::getNoTest_BL.get();
}
void GlobalValue::SetGetNoTest_BL(int v) {
  stored::getNoTest_BL.set(v);
}
int GlobalValue::GetShowAdsLevel() {
  return stored::getShowAdsLevel.get();
}
void GlobalValue::SetGetShowAdsLevel(int v) {
  stored::getShowAdsLevel.set(v);
}
int GlobalValue::SevenDayValue() {
  return stored::sevenDayValue.get();
}
void GlobalValue::SetSevenDayValue(int v) {
  stored::sevenDayValue.set(v);
}
int GlobalValue::Budan() {
  return stored::budan.get();
}
void GlobalValue::SetBudan(int v) {
  stored::budan.set(v);
}
int GlobalValue::Item1() {
  return stored::item1.get();
}
void GlobalValue::SetItem1(int v) {
  stored::item1.set(v);
}
int GlobalValue::Item2() {
  return stored::item2.get();
}
void GlobalValue::SetItem2(int v) {
  stored::item2.set(v);
}
int GlobalValue::Item3() {
  return stored::item3.get();
}
void GlobalValue::SetItem3(int v) {
  stored::item3.set(v);
}

void GlobalValue::LoadRecordNumber() {
  // Always ten elements: a shorter stored array (or text that is no array) reads its missing
  // elements as 0, so every flag can still be set and the next change stores all ten.
  std::vector<int> record =
      StoredArrayCodec::GetIntArray(stored::theRecordNumber.key, 0, kRecordSize);
  // Only grows the array: three stored elements become ten with seven zeros, and a longer array
  // keeps its extra elements. The store itself is not changed here.
  if (record.size() < size_t(kRecordSize)) record.resize(size_t(kRecordSize), 0);
  state->TheRecordNumber = std::move(record);
}

// Call LoadRecordNumber first. The array in memory starts as ten zeros and is stored whole, so
// setting one flag before loading would overwrite the saved ones with 0.
void GlobalValue::SetRecord(int index, int value) {
  std::vector<int>& record = state->TheRecordNumber;
  // The limit is the array's current size, which can be more than kRecordSize if a longer one was
  // stored.
  if (index < 0 || index >= int(record.size())) {
    engine::log("TheRecordNumber has no element " + std::to_string(index));
    return;
  }
  record[size_t(index)] = value;
  StoredArrayCodec::SetIntArray(stored::theRecordNumber.key, record);
}

// Reads memory, not the store, so saved flags show up only after LoadRecordNumber.
int GlobalValue::Record(int index) {
  const std::vector<int>& record = state->TheRecordNumber;
  return index >= 0 && index < int(record.size()) ? record[size_t(index)] : 0;
}

// --- date-times ----------------------------------------------------------------------------------

DateTime GlobalValue::Now() {
  // Whole seconds match the stored text, which has no fractions, so a time is not shortened
  // further by being saved.
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

std::string GlobalValue::DateTimeText(DateTime t) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The usual text is 19 characters plus the terminator, so 32 leaves room.
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

bool GlobalValue::ParseDateTime(const std::string& text, DateTime& out) {
  std::tm local{};
  int consumed = 0;
  // %n records how many characters were read and does not count towards the six fields. Comparing
  // it with the length rejects trailing text, which sscanf alone would accept.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &local.tm_year, &local.tm_mon,
                  &local.tm_mday, &local.tm_hour, &local.tm_min, &local.tm_sec, &consumed) != 6 ||
      consumed != int(text.size()))
    return false;
  // Checks each field by itself, not the length of the month. Second 60 is let through as a leap
  // second.
  if (local.tm_mon < 1 || local.tm_mon > 12 || local.tm_mday < 1 || local.tm_mday > 31 ||
      local.tm_hour > 23 || local.tm_min > 59 || local.tm_sec > 60)
    return false;
  // std::tm counts years from 1900 and months from 0, so the year 2000 is stored as 100 and March
  // as 2.
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  // -1 lets mktime decide whether daylight saving applies. A fixed 0 would shift summer times by
  // an hour.
  local.tm_isdst = -1;
  std::time_t seconds = std::mktime(&local);
  // -1 is how mktime reports failure. `out` is written only after every check, so a failed parse
  // leaves the caller's value alone.
  if (seconds == std::time_t(-1)) return false;
  out = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::from_time_t(seconds));
  return true;
}

namespace {
// Reads one stored date-time into `field`; a missing one starts a day back and is stored.
void readDateTime(const engine::StoredText& value, DateTime& field, const std::string& logText,
                  void (*refresh)()) {
  std::string text = value.get();
  if (text.empty()) {
    // `field` must be set before refresh(), which takes no argument and stores what it finds in
    // the shared state. Each caller therefore has to pass the refresh function that belongs to its
    // field.
    field = GlobalValue::Now() - std::chrono::hours(24);
    refresh();
    return;
  }
  DateTime parsed;
  if (!GlobalValue::ParseDateTime(text, parsed)) {
    // Text that does not parse changes neither the field nor the store.
    engine::log("bug");
    return;
  }
  field = parsed;
  engine::log(logText + GlobalValue::DateTimeText(field));
}
}  // namespace

void GlobalValue::ReadLastChoujiangTime() {
  readDateTime(stored::lastChoujiangTime, state->LastChoujiangTime, "读取上次抽奖时间：",
               &RefreshLastChoujiangTime);
}

// Stores the time held in memory. To record a new draw, set LastChoujiangTime() first and then
// call this.
void GlobalValue::RefreshLastChoujiangTime() {
  std::string text = DateTimeText(state->LastChoujiangTime);
  engine::log("保存抽奖时间：" + text);
  stored::lastChoujiangTime.set(text);
}

void GlobalValue::ReadLastAutoOpenChoujiangTime() {
  // Same steps as for the draw time, with its own key, field and refresh function; those three
  // must stay matched.
  readDateTime(stored::lastAutoOpenChoujiangTime, state->LastAutoOpenChoujiangTime,
               "读取上次自动打开转盘时间：", &RefreshLastAutoOpenChoujiangTime);
}

void GlobalValue::RefreshLastAutoOpenChoujiangTime() {
  stored::lastAutoOpenChoujiangTime.set(DateTimeText(state->LastAutoOpenChoujiangTime));
}

}  // namespace shell
