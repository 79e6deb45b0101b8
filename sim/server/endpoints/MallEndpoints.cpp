// The points mall: goods, the rider's delivery addresses, and exchange
// orders paid with points (or taking a lottery prize), for the session's user.
#include "platform/kits/CheckCodeKit.h"
#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

constexpr size_t kGoodsPageSize = 6;

nlohmann::json productRecord(const Product& product) {
  return {{"product_id", product.product_id},         {"title", product.title},
          {"imgsmall", product.imgsmall},             {"img", product.img},
          {"zpoint", std::to_string(product.zpoint)}, {"inventory", std::to_string(product.inventory)},
          {"desc", product.desc},                     {"process", product.process},
          {"notice", product.notice},                 {"market_price", product.market_price}};
}

nlohmann::json addressRecord(const Address& address) {
  return {{"address_id", address.address_id}, {"uid", address.uid},         {"province", address.province},
          {"city", address.city},             {"address", address.address}, {"name", address.name},
          {"tel", address.tel},               {"status", address.isDefault ? "1" : "0"},
          {"time", endpoint::timeText(address.time)}};
}

std::string balance(const Account& account) { return std::to_string(account.points); }

// Code 1 while further pages follow, 2 for the last page.
EndpointReply goodsPage(EndpointContext& c) {
  const auto page = endpoint::pageNumber(c);
  if (!page) return EndpointReply::withCode("03");
  std::vector<const Product*> all;
  for (const Product& product : c.state.mall.goods) all.push_back(&product);
  const auto [shown, more] = endpoint::pageOf(all, *page, kGoodsPageSize);
  nlohmann::json goods = nlohmann::json::array();
  for (const Product* product : shown) goods.push_back(productRecord(*product));
  EndpointReply reply = EndpointReply::withCode(more ? "01" : "02");
  reply.extra["point_count"] = balance(*c.user);
  reply.extra["productdata"] = std::move(goods);
  return reply;
}

EndpointReply goodsDetail(EndpointContext& c) {
  const Product* product = c.state.mall.product(c.field("product_id"));
  if (!product) return EndpointReply::withCode("02");
  EndpointReply reply = EndpointReply::withCode("01");
  reply.extra["my_zpoint"] = balance(*c.user);
  reply.extra["productdata"] = productRecord(*product);
  return reply;
}

EndpointReply exchangeRecords(EndpointContext& c) {
  nlohmann::json records = nlohmann::json::array();
  for (auto it = c.state.mall.orders.rbegin(); it != c.state.mall.orders.rend(); ++it) {
    if (it->uid != c.user->uid) continue;
    records.push_back({{"record_id", it->record_id},
                       {"product_id", it->product_id},
                       {"title", it->title},
                       {"zpoint", std::to_string(it->zpoint)},
                       {"address", it->address},
                       {"note", it->note},
                       {"status", "0"},
                       {"time", endpoint::timeText(it->time)}});
  }
  EndpointReply reply = EndpointReply::withCode("01");
  reply.extra["exchange_record"] = std::move(records);
  reply.extra["my_zpoint"] = balance(*c.user);
  return reply;
}

// The default address first.
EndpointReply addressList(EndpointContext& c) {
  auto addresses = c.state.mall.addressesOf(c.user->uid);
  if (addresses.empty()) return EndpointReply::withCode("02");
  std::stable_partition(addresses.begin(), addresses.end(), [](const Address* a) { return a->isDefault; });
  nlohmann::json data = nlohmann::json::array();
  for (const Address* address : addresses) data.push_back(addressRecord(*address));
  return EndpointReply::withCode("01", std::move(data));
}

// The provinces for an empty id, else the cities of that province.
EndpointReply areas(EndpointContext& c) {
  const std::string id = c.field("province_id");
  nlohmann::json out = nlohmann::json::array();
  for (const auto& province : c.state.mall.areas) {
    if (!province.is_object()) continue;
    if (id.empty()) {
      out.push_back({{"name", province.value("name", "")}, {"province_id", province.value("province_id", "")}});
    } else if (province.value("province_id", "") == id) {
      for (const auto& city : province.value("cities", nlohmann::json::array())) {
        if (city.is_object()) out.push_back({{"name", city.value("name", "")}, {"province_id", city.value("province_id", "")}});
      }
      return EndpointReply::withCode("01", std::move(out));
    }
  }
  return id.empty() ? EndpointReply::withCode("01", std::move(out)) : EndpointReply::withCode("02");
}

// A new address for an empty id, else a change of the rider's own. Status
// "1" (or the rider's first address) makes it the default.
EndpointReply saveAddress(EndpointContext& c) {
  if (c.anyMissing({"province", "city", "address", "name", "tel"})) return EndpointReply::withCode("02");
  if (!endpoint::isPhoneNumber(c.field("tel"))) return EndpointReply::withCode("04");
  MallState& mall = c.state.mall;
  Address* address = nullptr;
  if (c.field("address_id").empty()) {
    Address added;
    added.address_id = std::to_string(mall.nextAddress++);
    added.uid = c.user->uid;
    added.time = Clock::now();
    mall.addresses.push_back(std::move(added));
    address = &mall.addresses.back();
  } else {
    address = mall.address(c.field("address_id"), c.user->uid);
    if (!address) return EndpointReply::withCode("03");
  }
  address->province = c.field("province");
  address->city = c.field("city");
  address->address = c.field("address");
  address->name = c.field("name");
  address->tel = c.field("tel");
  if (c.field("status") == "1" || mall.addressesOf(c.user->uid).size() == 1) mall.makeDefault(*address);
  return EndpointReply::withCode("01", {{"address_id", address->address_id}});
}

EndpointReply deleteAddress(EndpointContext& c) {
  MallState& mall = c.state.mall;
  const Address* address = mall.address(c.field("address_id"), c.user->uid);
  if (!address) return EndpointReply::withCode("02");
  const bool wasDefault = address->isDefault;
  const std::string id = address->address_id;
  std::erase_if(mall.addresses, [&](const Address& a) { return a.address_id == id; });
  if (auto left = mall.addressesOf(c.user->uid); wasDefault && !left.empty()) mall.makeDefault(*left.front());
  return EndpointReply::withCode("01");
}

EndpointReply defaultAddress(EndpointContext& c) {
  Address* address = c.state.mall.address(c.field("address_id"), c.user->uid);
  if (!address) return EndpointReply::withCode("02");
  c.state.mall.makeDefault(*address);
  return EndpointReply::withCode("01");
}

EndpointReply inventory(EndpointContext& c) {
  const Product* product = c.state.mall.product(c.field("product_id"));
  if (!product) return EndpointReply::withCode("03");
  return EndpointReply::withCode(product->inventory > 0 ? "01" : "02");
}

// The address an order goes to: the one named, else the rider's default.
Address* orderAddress(EndpointContext& c, const std::string& id) {
  if (!id.empty()) return c.state.mall.address(id, c.user->uid);
  for (Address* address : c.state.mall.addressesOf(c.user->uid)) {
    if (address->isDefault) return address;
  }
  return nullptr;
}

EndpointReply confirm(EndpointContext& c) {
  const Product* product = c.state.mall.product(c.field("product_id"));
  if (!product) return EndpointReply::withCode("03");
  const Address* address = orderAddress(c, c.field("address_id"));
  EndpointReply reply = EndpointReply::withCode(address ? "01" : "02");
  reply.extra["address"] = address ? addressRecord(*address) : nlohmann::json();
  reply.extra["product"] = productRecord(*product);
  return reply;
}

// The order travels as one check-coded JSON text in "content".
EndpointReply order(EndpointContext& c) {
  const nlohmann::json fields = nlohmann::json::parse(CheckCodeKit::decode(c.field("content")), nullptr, false);
  if (!fields.is_object()) return EndpointReply::withCode("03");
  auto text = [&](const char* key) {
    auto it = fields.find(key);
    return it != fields.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  MallState& mall = c.state.mall;
  Product* product = mall.product(text("product_id"));
  if (!product) return EndpointReply::withCode("03");
  const Address* address = text("address_id").empty() ? nullptr : mall.address(text("address_id"), c.user->uid);
  if (!address) return EndpointReply::withCode("05");
  Win* prize = nullptr;
  if (!text("record_id").empty()) {
    prize = mall.win(text("record_id"), c.user->uid);
    if (!prize || prize->taken || prize->product_id != product->product_id) return EndpointReply::withCode("06");
  }
  const int64_t price = prize ? 0 : product->zpoint;
  if (c.user->points < price) return EndpointReply::withCode("02");
  if (product->inventory <= 0) return EndpointReply::withCode("04");

  c.user->points -= price;
  --product->inventory;
  if (prize) prize->taken = true;
  Order placed;
  placed.record_id = std::to_string(mall.nextOrder++);
  placed.uid = c.user->uid;
  placed.product_id = product->product_id;
  placed.title = product->title;
  placed.zpoint = price;
  placed.address = addressRecord(*address);
  placed.note = text("note");
  placed.prize_record = text("record_id");
  placed.time = Clock::now();
  mall.orders.push_back(std::move(placed));
  EndpointReply reply = EndpointReply::withCode("01");
  reply.extra["my_zpoint"] = balance(*c.user);
  return reply;
}

}  // namespace

void registerMallEndpoints(EndpointRegistry& registry) {
  registry.add("Zpointstore/index", EndpointAccess::session, goodsPage);
  registry.add("Zpointstore/productdetail", EndpointAccess::session, goodsDetail);
  registry.add("Zpointstore/order_record", EndpointAccess::session, exchangeRecords);
  registry.add("Zpointstore/lst_address", EndpointAccess::session, addressList);
  registry.add("Zpointstore/address", EndpointAccess::session, areas);
  registry.add("Zpointstore/add_address", EndpointAccess::session, saveAddress);
  registry.add("Zpointstore/del_address", EndpointAccess::session, deleteAddress);
  registry.add("Zpointstore/set_defaddress", EndpointAccess::session, defaultAddress);
  registry.add("Zpointstore/check_inventory", EndpointAccess::session, inventory);
  registry.add("Zpointstore/confirm_order", EndpointAccess::session, confirm);
  registry.add("Zpointstore/order", EndpointAccess::session, order);
}

}  // namespace zv::sim
