// The coin shop: packs from data, pay buttons through the bridge.
#include "shell/shop.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets/root.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "shell/global_value.h"
#include "shell/service.h"
#include "shell/ui_kit.h"

namespace shell {

// Reads the coin packs from a JSON file and runs the panel that sells them. Open and Close show
// and hide that panel, Buy hands a purchase to Service, and update keeps one buy button hidden
// while record 0 is 1. Without a panel object, Open, Close and update do nothing.
std::vector<ShopPack> LoadShopPacks() {
  std::vector<ShopPack> packs;
  std::filesystem::path file = engine::assets::path("data/shell_shop.json");
  std::ifstream in(file);
  nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
  if (!in || data.is_discarded() || !data.contains("packs") || !data["packs"].is_array()) {
    engine::log("Coin shop: cannot read " + file.string());
    return packs;
  }
  for (const nlohmann::json& p : data["packs"]) {
    ShopPack pack;
    pack.order = p.value("order", 0);
    pack.product = p.value("product", 0);
    pack.title = p.value("title", "");
    pack.price = p.value("price", "");
    // A pack with no "order" field gets 0 from value() and is dropped here, while 1 and 6 both
    // pass.
    if (pack.order < 1 || pack.order > 6) {
      engine::log("Coin shop: a pack has order " + std::to_string(pack.order) + ", skipped");
      continue;
    }
    packs.push_back(pack);
  }
  return packs;
}

void CoinShop::Open() {
  if (engine::Object* p = panel.get()) p->setActive(true);
}

void CoinShop::Close() {
  ui::hidePanel(panel.get());
}

void CoinShop::Buy(int order, int product) {
  // CallPay takes the product first, the reverse of Buy; both are ints, so a swap would still
  // compile.
  Service::CallPay(product, order);
}

void CoinShop::update() {
  // The one-time pack stays sold out once it has been delivered.
  engine::Object* p = panel.get();
  if (!p || !p->activeInHierarchy() || GlobalValue::Record(0) != 1) return;
  if (engine::Transform* buy = p->transform().find("MainMenuShop(Clone)/Commodity1/Buy1"))
    if (buy->object().activeSelf()) buy->object().setActive(false);
}

}  // namespace shell
