// KCurrencyController: the balance in the stored settings.
#include "kit/currency.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/store/store.h"

namespace kit {
namespace {

// Keeps the balance in a stored counter and saves after each change. Credits and debits raise
// their callbacks after the save, so a listener that calls GetBalance reads the new amount;
// SetBalance raises none.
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
  return stored::currency.get();
}

void KCurrencyController::SetBalance(int value) {
  stored::currency.set(value);
  engine::store().save();
}

void KCurrencyController::CreditBalance(int value) {
  if (value < 0) {
    engine::log("KCurrencyController.CreditBalance: negative amount " + std::to_string(value));
    return;
  }
  stored::currency.add(value);  // saturates at the int range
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
  // An exact match is enough: a balance of 10 pays 10 and ends at 0, while 11 is refused.
  if (balance < value) return false;
  // The value is known to be zero or more here, so negating it cannot overflow.
  stored::currency.add(-value);
  engine::store().save();
  callbacks->changed.invoke();
  return true;
}

}  // namespace kit
