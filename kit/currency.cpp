// KCurrencyController: the balance in the stored settings.
#include "kit/currency.h"

#include <climits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/store/store.h"

namespace kit {
namespace {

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
  engine::store().setInt(CURRENCY, value);
  engine::store().save();
}

void KCurrencyController::CreditBalance(int value) {
  if (value < 0) {
    engine::log("KCurrencyController.CreditBalance: negative amount " + std::to_string(value));
    return;
  }
  long long sum = (long long)GetBalance() + value;
  SetBalance(sum > INT_MAX ? INT_MAX : int(sum));
  callbacks->changed.invoke();
  callbacks->increased.invoke(value);
}

bool KCurrencyController::DebitBalance(int value) {
  if (value < 0) {
    engine::log("KCurrencyController.DebitBalance: negative amount " + std::to_string(value));
    return false;
  }
  int balance = GetBalance();
  if (balance < value) return false;
  SetBalance(balance - value);
  callbacks->changed.invoke();
  return true;
}

}  // namespace kit
