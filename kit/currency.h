// KCurrencyController: the kit's stored soft currency ("ruby", 10 on a fresh install) with
// change callbacks. Amounts must not be negative: a negative credit or debit logs one line and
// changes nothing (a debit of -5 would otherwise pay the player).
//
//   if (kit::KCurrencyController::DebitBalance(price)) unlock();
//   kit::KCurrencyController::onBalanceChanged().add([] { refreshLabel(); });
#pragma once

#include "kit/callback.h"
#include "kit/stored_values.h"

namespace kit {

class KCurrencyController {
 public:
  // Declared in kit/stored_values.h.
  static inline const std::string& CURRENCY = stored::currency.key;
  static inline const int& DEFAULT_CURRENCY = stored::currency.def;

  static int GetBalance();
  /// Stores the balance and checkpoints the stored settings at once.
  static void SetBalance(int value);
  /// Adds `value` (capped at the int range), then raises onBalanceChanged and
  /// onBallanceIncreased(value).
  static void CreditBalance(int value);
  /// False, changing nothing, when the balance is below `value`; otherwise takes it, raises
  /// onBalanceChanged and returns true.
  static bool DebitBalance(int value);

  /// Process-wide callbacks (fresh in every simulated process).
  static Callback<>& onBalanceChanged();
  static Callback<int>& onBallanceIncreased();
};

}  // namespace kit
