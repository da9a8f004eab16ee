// The purchase journal: every pay request is written to the stored settings when it is made and
// removed when its pack is delivered, so only a real answer to a real request pays, and each
// request pays once, across restarts too (an order paid while the program was killed is still
// there for the host's restore on the next run; an order the host refused or cancelled is
// dropped at once, so no later answer pays it).
//
// Stored format (key "PayJournal", a string; missing or empty = nothing undelivered):
//   entries joined by "|", one per order number (a new request of the same order replaces it):
//     <order>,<product index>,<request time, Unix seconds>
//   while a delivery is under way the entry carries a fourth field, the coin balance just
//   before the credit:
//     <order>,<product index>,<request time>,<coins before>
//   e.g. "3,2,1798000000|5,4,1798000100,1200". All fields are decimal ints. The fourth field
//   makes the delivery safe against a kill between its writes: at the next start an entry that
//   still carries it is finished, crediting the coins only if the balance is still the one
//   noted (the credit had not been written), then removed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shell {

class PayJournal {
 public:
  struct Entry {
    int order = 0;
    int index = 0;
    long long time = 0;              // Unix seconds of the request
    std::optional<int> coinsBefore;  // set while the delivery is under way
  };

  /// The entries as stored (unreadable entries are skipped with one log line).
  static std::vector<Entry> Entries();
  /// Notes a pay request of `order` for product `index`, replacing an older one of that order.
  static void Record(int order, int index) { TryRecord(order, index); }
  /// Records a pay request; false (nothing recorded) when the store could not write it, so the
  /// purchase must not go ahead: coins delivered now would be lost at exit.
  static bool TryRecord(int order, int index);
  /// True while `order` was asked for and not delivered.
  static bool Holds(int order);
  /// Drops `order` (the host refused or cancelled it): no later answer or restore pays it.
  static void Drop(int order);
  /// Delivers a journalled order once: notes the coin balance, runs `credit` (the coins) and
  /// `after` (flags that may be set twice), then removes the entry. False, doing nothing, for
  /// an order the journal does not hold.
  static bool Deliver(int order, const std::function<void()>& credit,
                      const std::function<void()>& after);
  /// Finishes deliveries a kill interrupted (see the format above); run when a bridge starts.
  static void Recover(const std::function<void(int order)>& credit,
                      const std::function<void(int order)>& after);

  /// The stored text of entries, and back (nullopt for text that is not an entry).
  static std::string Text(const std::vector<Entry>& entries);
  static std::optional<Entry> ParseEntry(const std::string& text);
};

}  // namespace shell
