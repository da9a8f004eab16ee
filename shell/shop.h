// The hub's coin shop: six packs paid through the host (CallPay1..CallPay6), listed in
// assets/data/shell_shop.json with their product index and price text.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace shell {

struct ShopPack {
  int order = 0;    // 1..6: CallPay1..CallPay6
  int product = 0;  // the product index handed to the host
  std::string title;
  std::string price;
};

/// Reads the packs; a missing or broken file logs one line and gives none.
std::vector<ShopPack> LoadShopPacks();

/// Opens and closes the shop panel; hides the one-time pack once it has been delivered.
class CoinShop : public engine::Component {
 public:
  engine::Ref<engine::Object> panel;
  void Open();
  void Close();
  void Buy(int order, int product);
  void update() override;
};

}  // namespace shell
