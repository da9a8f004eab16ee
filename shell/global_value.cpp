// GlobalValue: straight reads and writes of the stored settings.
#include "shell/global_value.h"

#include <cstdio>
#include <ctime>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "kit/sound_switches.h"
#include "shell/exposed.h"
#include "shell/stored_array_codec.h"

namespace shell {
namespace {

int readInt(const std::string& key, int missing) {
  return engine::store().getInt(key, missing);
}

// The host switches are written with their default the first time they are read.
int readWritingDefault(const std::string& key, int missing) {
  if (!engine::store().hasKey(key)) {
    engine::store().setInt(key, missing);
    return missing;
  }
  return engine::store().getInt(key, missing);
}

void write(const std::string& key, int v) {
  engine::store().setInt(key, v);
}

}  // namespace

int GlobalValue::Coin() {
  return readInt(coin, 0);
}
void GlobalValue::SetCoin(int v) {
  write(coin, v);
}
int GlobalValue::AddCoin(int delta) {
  return engine::store().addInt(coin, delta);
}
int GlobalValue::Apple() {
  return readInt(apple, 0);
}
void GlobalValue::SetApple(int v) {
  write(apple, v);
  callOn("GeneralFunction", "UpdateApple");
}
int GlobalValue::AddApple(int delta) {
  int now = engine::store().addInt(apple, delta);
  callOn("GeneralFunction", "UpdateApple");
  return now;
}
int GlobalValue::VideoAppear() {
  return readWritingDefault(videoAppear, 0);
}
void GlobalValue::SetVideoAppear(int v) {
  write(videoAppear, v);
}
int GlobalValue::CommentAppear() {
  return readWritingDefault(commentAppear, 0);
}
void GlobalValue::SetCommentAppear(int v) {
  write(commentAppear, v);
}
int GlobalValue::UITpyeAppear() {
  return readWritingDefault(uiTpyeAppear, 1);
}
void GlobalValue::SetUITpyeAppear(int v) {
  write(uiTpyeAppear, v);
}
int GlobalValue::HutuiAppear() {
  return readWritingDefault(hutuiAppear, 0);
}
void GlobalValue::SetHutuiAppear(int v) {
  write(hutuiAppear, v);
}
bool GlobalValue::AllSoundPlay() {
  return kit::AllSoundPlay();
}
void GlobalValue::SetAllSoundPlay(bool v) {
  kit::SetAllSoundPlay(v);
}
int GlobalValue::GetNoTest_BL() {
  return readInt(getNoTest_BL, 100);
}
void GlobalValue::SetGetNoTest_BL(int v) {
  write(getNoTest_BL, v);
}
int GlobalValue::GetShowAdsLevel() {
  return readInt(getShowAdsLevel, 0);
}
void GlobalValue::SetGetShowAdsLevel(int v) {
  write(getShowAdsLevel, v);
}
int GlobalValue::SevenDayValue() {
  return readInt(sevenDayValue, 0);
}
void GlobalValue::SetSevenDayValue(int v) {
  write(sevenDayValue, v);
}
int GlobalValue::Budan() {
  return readInt(budan, 0);
}
void GlobalValue::SetBudan(int v) {
  write(budan, v);
}
int GlobalValue::Item1() {
  return readInt(item1, 2);
}
void GlobalValue::SetItem1(int v) {
  write(item1, v);
}
int GlobalValue::Item2() {
  return readInt(item2, 2);
}
void GlobalValue::SetItem2(int v) {
  write(item2, v);
}
int GlobalValue::Item3() {
  return readInt(item3, 2);
}
void GlobalValue::SetItem3(int v) {
  write(item3, v);
}

void GlobalValue::LoadRecordNumber() {
  // Always ten elements: a shorter stored array (or text that is no array) reads its missing
  // elements as 0, so every flag can still be set and the next change stores all ten.
  std::vector<int> record = StoredArrayCodec::GetIntArray(theRecordNumber, 0, kRecordSize);
  if (record.size() < size_t(kRecordSize)) record.resize(size_t(kRecordSize), 0);
  state->TheRecordNumber = std::move(record);
}

void GlobalValue::SetRecord(int index, int value) {
  std::vector<int>& record = state->TheRecordNumber;
  if (index < 0 || index >= int(record.size())) {
    engine::log("TheRecordNumber has no element " + std::to_string(index));
    return;
  }
  record[size_t(index)] = value;
  StoredArrayCodec::SetIntArray(theRecordNumber, record);
}

int GlobalValue::Record(int index) {
  const std::vector<int>& record = state->TheRecordNumber;
  return index >= 0 && index < int(record.size()) ? record[size_t(index)] : 0;
}

// --- date-times ----------------------------------------------------------------------------------

DateTime GlobalValue::Now() {
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

std::string GlobalValue::DateTimeText(DateTime t) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&seconds, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

bool GlobalValue::ParseDateTime(const std::string& text, DateTime& out) {
  std::tm local{};
  int consumed = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &local.tm_year, &local.tm_mon,
                  &local.tm_mday, &local.tm_hour, &local.tm_min, &local.tm_sec, &consumed) != 6 ||
      consumed != int(text.size()))
    return false;
  if (local.tm_mon < 1 || local.tm_mon > 12 || local.tm_mday < 1 || local.tm_mday > 31 ||
      local.tm_hour > 23 || local.tm_min > 59 || local.tm_sec > 60)
    return false;
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  local.tm_isdst = -1;
  std::time_t seconds = std::mktime(&local);
  if (seconds == std::time_t(-1)) return false;
  out = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::from_time_t(seconds));
  return true;
}

namespace {
// Reads one stored date-time into `field`; a missing one starts a day back and is stored.
void readDateTime(const std::string& key, DateTime& field, const std::string& logText,
                  void (*refresh)()) {
  std::string text = engine::store().getString(key, "");
  if (text.empty()) {
    field = GlobalValue::Now() - std::chrono::hours(24);
    refresh();
    return;
  }
  DateTime parsed;
  if (!GlobalValue::ParseDateTime(text, parsed)) {
    engine::log("bug");
    return;
  }
  field = parsed;
  engine::log(logText + GlobalValue::DateTimeText(field));
}
}  // namespace

void GlobalValue::ReadLastChoujiangTime() {
  readDateTime(lastChoujiangTime, state->LastChoujiangTime, "读取上次抽奖时间：",
               &RefreshLastChoujiangTime);
}

void GlobalValue::RefreshLastChoujiangTime() {
  std::string text = DateTimeText(state->LastChoujiangTime);
  engine::log("保存抽奖时间：" + text);
  engine::store().setString(lastChoujiangTime, text);
}

void GlobalValue::ReadLastAutoOpenChoujiangTime() {
  readDateTime(lastAutoOpenChoujiangTime, state->LastAutoOpenChoujiangTime,
               "读取上次自动打开转盘时间：", &RefreshLastAutoOpenChoujiangTime);
}

void GlobalValue::RefreshLastAutoOpenChoujiangTime() {
  engine::store().setString(lastAutoOpenChoujiangTime,
                            DateTimeText(state->LastAutoOpenChoujiangTime));
}

}  // namespace shell
