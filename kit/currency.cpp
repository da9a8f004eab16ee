// KCurrencyController: the balance in the stored settings.
#include "kit/currency.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/store/store.h"

namespace kit {
namespace {

// Keeps one integer in the engine's store and tells listeners when a credit or debit goes through.
// Both save before they raise a callback, so a listener that reads the balance back gets the new
// amount.
struct Callbacks {
  Callback<> changed;
  Callback<int> increased;
};
engine::Static<Callbacks> callbacks;

}  // namespace

Callback<>& KCurrencyController::onBalanceChanged() {
  return callbacks->changed;
}

Callback<int>& KCurrencyController::onBallanceIncreased() {
  return callbacks->increased;
}

int KCurrencyController::GetBalance() {
  return engine::store().getInt(CURRENCY, DEFAULT_CURRENCY);
}

void KCurrencyController::SetBalance(int value) {
  // Raises neither callback, unlike a credit or a debit, so listeners are not told of a balance
  // set this way.
  engine::store().setInt(CURRENCY, value);
  engine::store().save();
}

void KCurrencyController::CreditBalance(int value) {
  if (value < 0) {
    engine::log("KCurrencyController.CreditBalance: negative amount " + std::to_string(value));
    return;
  }
  engine::store().addInt(CURRENCY, value, DEFAULT_CURRENCY);  // saturates at the int range
  engine::store().save();
  callbacks->changed.invoke();
  callbacks->increased.invoke(value);
}

bool KCurrencyController::DebitBalance(int value) {
  if (value < 0) {
    engine::log("KCurrencyController.DebitBalance: negative amount " + std::to_string(value));
    return false;
  }
  int balance = GetBalance();
  // With 10 stored, a debit of 10 passes and leaves 0, while 11 is refused before anything is
  // written. Past this check value is at least 0, so negating it cannot overflow.
  if (balance < value) return false;
  engine::store().addInt(CURRENCY, -value, DEFAULT_CURRENCY);
  engine::store().save();
  callbacks->changed.invoke();
  return true;
}

}  // namespace kit
