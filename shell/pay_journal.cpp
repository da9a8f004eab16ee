// The purchase journal in the stored settings.
#include "shell/pay_journal.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "shell/global_value.h"
#include "shell/stored_array_codec.h"
#include "shell/stored_values.h"

namespace shell {
namespace {

// Keeps the purchase journal as one stored string: an operation parses it through Entries, edits
// the list and writes the whole text back through store. Deliver notes the coin balance in the
// entry before it runs the credit, and Recover compares that note with the balance at the next
// start to tell whether the credit still has to run. No list is kept between calls, so each call
// works from what was last stored.
template <class T>
std::optional<T> wholeNumber(const std::string& text) {
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The number must fill the whole text: "12" gives 12, while "", " 12", "+12", "12x" and a value
  // too large for T give nullopt.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

bool store(const std::vector<PayJournal::Entry>& entries) {
  return stored::payJournal.set(PayJournal::Text(entries));
}

long long nowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<PayJournal::Entry> PayJournal::ParseEntry(const std::string& text) {
  std::vector<std::string> fields = StoredArrayCodec::Split(text, ',');
  if (fields.size() != 3 && fields.size() != 4) return std::nullopt;
  Entry e;
  auto order = wholeNumber<int>(fields[0]);
  auto index = wholeNumber<int>(fields[1]);
  auto time = wholeNumber<long long>(fields[2]);
  if (!order || !index || !time) return std::nullopt;
  e.order = *order;
  e.index = *index;
  e.time = *time;
  if (fields.size() == 4) {
    e.coinsBefore = wholeNumber<int>(fields[3]);
    // A damaged fourth field rejects the entry; dropping just the field would make a started
    // delivery look like a plain request.
    if (!e.coinsBefore) return std::nullopt;
  }
  return e;
}

std::string PayJournal::Text(const std::vector<Entry>& entries) {
  std::string text;
  for (const Entry& e : entries) {
    if (!text.empty()) text += '|';
    text += std::to_string(e.order) + ',' + std::to_string(e.index) + ',' + std::to_string(e.time);
    if (e.coinsBefore) text += ',' + std::to_string(*e.coinsBefore);
  }
  return text;
}

std::vector<PayJournal::Entry> PayJournal::Entries() {
  std::vector<Entry> entries;
  std::string text = stored::payJournal.get();
  if (text.empty()) return entries;
  for (const std::string& piece : StoredArrayCodec::Split(text, '|')) {
    if (std::optional<Entry> e = ParseEntry(piece))
      entries.push_back(*e);
    else
      engine::log("PayJournal: skipped an unreadable entry '" + piece + "'");
  }
  return entries;
}

bool PayJournal::TryRecord(int order, int index) {
  std::vector<Entry> entries = Entries();
  // Removing the older entry first keeps one per order and also discards any balance noted in it.
  std::erase_if(entries, [order](const Entry& e) { return e.order == order; });
  entries.push_back({order, index, nowSeconds(), std::nullopt});
  return store(entries);
}

void PayJournal::Drop(int order) {
  std::vector<Entry> entries = Entries();
  // The store is written only if an entry was removed.
  if (std::erase_if(entries, [order](const Entry& e) { return e.order == order; }) > 0)
    store(entries);
}

bool PayJournal::Holds(int order) {
  std::vector<Entry> entries = Entries();
  return std::any_of(entries.begin(), entries.end(),
                     [order](const Entry& e) { return e.order == order; });
}

bool PayJournal::Deliver(int order, const std::function<void()>& credit,
                         const std::function<void()>& after) {
  std::vector<Entry> entries = Entries();
  auto it = std::find_if(entries.begin(), entries.end(),
                         [order](const Entry& e) { return e.order == order; });
  if (it == entries.end()) return false;
  // Three writes: the note, the credit, the removal. A kill between any two is finished by
  // Recover at the next start, without paying twice.
  it->coinsBefore = GlobalValue::Coin();
  store(entries);
  if (credit) credit();
  if (after) after();
  // The list was read before the callbacks ran and replaces the whole text here, so `credit` and
  // `after` must not change the journal themselves.
  std::erase_if(entries, [order](const Entry& e) { return e.order == order; });
  store(entries);
  return true;
}

void PayJournal::Recover(const std::function<void(int)>& credit,
                         const std::function<void(int)>& after) {
  std::vector<Entry> entries = Entries();
  bool changed = false;
  for (auto it = entries.begin(); it != entries.end();) {
    // No noted balance means the delivery never began; the request stays for a later answer.
    if (!it->coinsBefore) {
      ++it;
      continue;
    }
    // The balance still reads as it did before the credit: the credit was never written.
    bool credited = GlobalValue::Coin() != *it->coinsBefore;
    engine::log("PayJournal: finishing the delivery of order " + std::to_string(it->order) +
                (credited ? " (already credited)" : ""));
    // With 1200 noted, a balance of 1200 runs the credit and one of 1500 skips it. `after` runs
    // either way, since the kill may have come before it.
    if (!credited && credit) credit(it->order);
    if (after) after(it->order);
    it = entries.erase(it);
    changed = true;
  }
  if (changed) store(entries);
}

}  // namespace shell
