/*
 * Fills the shop's goods, areas and lottery settings from seed JSON and looks up products,
 * addresses and wins. Lookups return pointers into the state's own lists, so a caller changes the
 * stored record directly and must not keep the pointer once that record is removed. Addresses and
 * wins are found by id and owner together. Nothing here locks, so callers have to keep other
 * threads out.
 */
#include "sim/server/MallState.h"

#include <algorithm>

#include "sim/server/SeedText.h"

namespace zv::sim {

namespace {

// The fallback serves only when the text is empty. Text that does not start with a number gives 0,
// not the fallback.
int64_t number(const nlohmann::json& object, const char* key, int64_t otherwise) {
  const std::string value = seedText(object, key);
  return value.empty() ? otherwise : std::atoll(value.c_str());
}

}  // namespace

// Goods and lottery places are appended, so loading a second seed adds to the first. List entries
// that are not objects are skipped.
void MallState::loadSeed(const nlohmann::json& seed) {
  for (const auto& entry : seed.value("goods", nlohmann::json::array())) {
    if (!entry.is_object()) continue;
    Product product;
    product.product_id = seedText(entry, "product_id");
    product.title = seedText(entry, "title");
    product.imgsmall = seedText(entry, "imgsmall");
    product.img = seedText(entry, "img");
    product.desc = seedText(entry, "desc");
    product.process = seedText(entry, "process");
    product.notice = seedText(entry, "notice");
    product.market_price = seedText(entry, "market_price");
    product.zpoint = number(entry, "zpoint", 0);
    product.inventory = number(entry, "inventory", 0);
    goods.push_back(std::move(product));
  }
  if (auto list = seed.find("areas"); list != seed.end() && list->is_array()) areas = *list;
  if (auto settings = seed.find("lottery"); settings != seed.end() && settings->is_object()) {
    // The current values serve as fallbacks, so a seed that leaves these two out keeps the
    // defaults.
    lottery.needPoint = number(*settings, "need_point", lottery.needPoint);
    lottery.dailyDraws = number(*settings, "daily_draws", lottery.dailyDraws);
    lottery.rules = seedText(*settings, "rules");
    lottery.pointerimg = seedText(*settings, "pointerimg");
    for (const auto& place : settings->value("sequence", nlohmann::json::array())) {
      if (!place.is_object()) continue;
      lottery.sequence.push_back(
          {seedText(place, "pointer_id"), seedText(place, "product_id"), seedText(place, "desc"), seedText(place, "pointerimg")});
    }
  }
}

Product* MallState::product(const std::string& product_id) {
  auto it = std::find_if(goods.begin(), goods.end(), [&](const Product& p) { return p.product_id == product_id; });
  // An empty id finds nothing, even if a seed entry came without one. With duplicate ids the first
  // product wins.
  return product_id.empty() || it == goods.end() ? nullptr : &*it;
}

// Another member's address gives null just like an unknown id, so the caller cannot tell the two
// apart.
Address* MallState::address(const std::string& address_id, const std::string& uid) {
  auto it = std::find_if(addresses.begin(), addresses.end(),
                         [&](const Address& a) { return a.address_id == address_id && a.uid == uid; });
  return address_id.empty() || it == addresses.end() ? nullptr : &*it;
}

std::vector<Address*> MallState::addressesOf(const std::string& uid) {
  std::vector<Address*> out;
  for (Address& address : addresses) {
    if (address.uid == uid) out.push_back(&address);
  }
  return out;
}

void MallState::makeDefault(Address& chosen) {
  // Compares places in memory, not ids, so chosen must be an element of addresses. Passing a copy
  // would clear the member's default and set none. Other members' addresses are left alone.
  for (Address* address : addressesOf(chosen.uid)) address->isDefault = address == &chosen;
}

// The uid must match as well, so a member cannot reach someone else's win by its id.
Win* MallState::win(const std::string& record_id, const std::string& uid) {
  auto it = std::find_if(wins.begin(), wins.end(), [&](const Win& w) { return w.record_id == record_id && w.uid == uid; });
  return record_id.empty() || it == wins.end() ? nullptr : &*it;
}

}  // namespace zv::sim
