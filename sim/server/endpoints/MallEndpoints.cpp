// The points mall: goods, the rider's delivery addresses, and exchange
// orders paid with points (or taking a lottery prize), for the session's user.
#include "platform/kits/CheckCodeKit.h"
#include "sim/server/EndpointRegistry.h"

namespace zv::sim {

namespace {

// Lets a rider browse goods, keep delivery addresses and turn points or a lottery win into an
// order. The handlers read the request's fields, work on the stores under c.state and answer with
// a code and extra fields. confirm only previews an order and changes nothing; order looks up
// product, address and prize itself before it pays, so no earlier call is required. Product and
// address JSON is built in one place each, and the address form is also what an order keeps.
constexpr size_t kGoodsPageSize = 6;

// Points and stock are sent as text. There is one large picture and one market price, each sent
// under two names.
nlohmann::json productRecord(const Product& product, const std::string& base) {
  const std::string large = endpoint::pictureAddress(product.img, base);
  return {{"product_id", product.product_id},
          {"title", product.title},
          {"imgsmall", endpoint::pictureAddress(product.imgsmall, base)},
          {"img", large},
          {"imgbig", large},
          {"zpoint", std::to_string(product.zpoint)},
          {"inventory", std::to_string(product.inventory)},
          {"desc", product.desc},
          {"process", product.process},
          {"notice", product.notice},
          {"market_price", product.market_price},
          {"price", product.market_price}};
}

// order stores this JSON in the order it places, so a change of the fields here also changes what
// new order records carry.
nlohmann::json addressRecord(const Address& address) {
  return {{"address_id", address.address_id}, {"uid", address.uid},         {"province", address.province},
          {"city", address.city},             {"address", address.address}, {"name", address.name},
          {"tel", address.tel},               {"status", address.isDefault ? "1" : "0"},
          {"time", endpoint::timeText(address.time)}};
}

// Read from the account store rather than from c.user, so that a reply sent after points were
// spent shows what is left.
std::string balance(EndpointContext& c) {
  const auto account = c.state.accounts.byUid(c.user->uid);
  return std::to_string(account ? account->points : 0);
}

// Code 1 for a page of goods, 2 for a page past the last one (no goods):
// the shop asks for pages until it hears 2.
EndpointReply goodsPage(EndpointContext& c) {
  const auto page = endpoint::pageNumber(c);
  if (!page) return EndpointReply::withCode("03");
  // Only the goods are taken from the pair, as the empty page ends the list: with 13 goods, pages
  // 1 to 3 hold 6, 6 and 1, and page 4 answers 2.
  const auto shown = endpoint::pageOf(c.state.products.all(), *page, kGoodsPageSize).first;
  nlohmann::json goods = nlohmann::json::array();
  for (const Product& product : shown) goods.push_back(productRecord(product, c.baseAddress));
  EndpointReply reply = EndpointReply::withCode(shown.empty() ? "02" : "01");
  reply.extra["point_count"] = balance(c);
  reply.extra["productdata"] = std::move(goods);
  return reply;
}

EndpointReply goodsDetail(EndpointContext& c) {
  const auto product = c.state.products.find(c.field("product_id"));
  if (!product) return EndpointReply::withCode("02");
  EndpointReply reply = EndpointReply::withCode("01");
  reply.extra["my_zpoint"] = balance(c);
  reply.extra["productdata"] = productRecord(*product, c.baseAddress);
  return reply;
}

EndpointReply exchangeRecords(EndpointContext& c) {
  nlohmann::json records = nlohmann::json::array();
  for (const Order& order : c.state.orders.of(c.user->uid)) {
    // The product may no longer be found; the order has its own title and price, so only the
    // picture is left empty.
    const auto product = c.state.products.find(order.product_id);
    records.push_back({{"record_id", order.record_id},
                       {"product_id", order.product_id},
                       {"title", order.title},
                       {"imgsmall", product ? endpoint::pictureAddress(product->imgsmall, c.baseAddress) : ""},
                       {"zpoint", std::to_string(order.zpoint)},
                       {"address", order.address},
                       {"note", order.note},
                       {"status", "0"},
                       {"time", endpoint::timeText(order.time)}});
  }
  EndpointReply reply = EndpointReply::withCode("01");
  reply.extra["exchange_record"] = std::move(records);
  reply.extra["my_zpoint"] = balance(c);
  return reply;
}

// The default address first.
EndpointReply addressList(EndpointContext& c) {
  auto addresses = c.state.addresses.of(c.user->uid);
  if (addresses.empty()) return EndpointReply::withCode("02");
  // A stable partition keeps the other addresses in their order: A, B and a default C become C, A,
  // B.
  std::stable_partition(addresses.begin(), addresses.end(), [](const Address& a) { return a.isDefault; });
  nlohmann::json data = nlohmann::json::array();
  for (const Address& address : addresses) data.push_back(addressRecord(address));
  return EndpointReply::withCode("01", std::move(data));
}

// The provinces for an empty id, else the cities of that province.
EndpointReply areas(EndpointContext& c) {
  const std::string id = c.field("province_id");
  // The provinces are wrapped in an optional to give both branches one type; code 2 can therefore
  // only come from the city lookup.
  const auto list = id.empty() ? std::optional(c.state.areas.provinces()) : c.state.areas.citiesOf(id);
  if (!list) return EndpointReply::withCode("02");
  nlohmann::json out = nlohmann::json::array();
  for (const Area& area : *list) out.push_back({{"name", area.name}, {"province_id", area.province_id}});
  return EndpointReply::withCode("01", std::move(out));
}

// A new address for an empty id, else a change of the rider's own. Status
// "1" (or the rider's first address) makes it the default.
EndpointReply saveAddress(EndpointContext& c) {
  if (c.anyMissing({"province", "city", "address", "name", "tel"})) return EndpointReply::withCode("02");
  if (!endpoint::isPhoneNumber(c.field("tel"))) return EndpointReply::withCode("04");
  Address address;
  if (c.field("address_id").empty()) {
    address.uid = c.user->uid;
    address.time = Clock::now();
  } else {
    // Looked up together with the rider's uid, so the id of someone else's address gets code 3.
    const auto found = c.state.addresses.find(c.field("address_id"), c.user->uid);
    if (!found) return EndpointReply::withCode("03");
    // Starting from the stored address keeps its id, owner, time and default mark, which the
    // request doesn't set.
    address = *found;
  }
  address.province = c.field("province");
  address.city = c.field("city");
  address.address = c.field("address");
  address.name = c.field("name");
  address.tel = c.field("tel");
  // A new address has no id yet; the result of add is taken over because makeDefault and the reply
  // below need the id.
  if (address.address_id.empty()) address = c.state.addresses.add(address);
  else c.state.addresses.update(address);
  // Counted after the add, so a size of 1 means this address is the only one. A status other than
  // "1" never takes the default mark away.
  if (c.field("status") == "1" || c.state.addresses.of(c.user->uid).size() == 1) c.state.addresses.makeDefault(address);
  return EndpointReply::withCode("01", {{"address_id", address.address_id}});
}

EndpointReply deleteAddress(EndpointContext& c) {
  const auto address = c.state.addresses.find(c.field("address_id"), c.user->uid);
  if (!address) return EndpointReply::withCode("02");
  c.state.addresses.remove(address->address_id);
  // The address was copied before the removal, so its default mark can still be read, while the
  // list is fetched afterwards and lacks it. If the default went, the first one left takes its
  // place.
  if (auto left = c.state.addresses.of(c.user->uid); address->isDefault && !left.empty()) {
    c.state.addresses.makeDefault(left.front());
  }
  return EndpointReply::withCode("01");
}

EndpointReply defaultAddress(EndpointContext& c) {
  const auto address = c.state.addresses.find(c.field("address_id"), c.user->uid);
  if (!address) return EndpointReply::withCode("02");
  c.state.addresses.makeDefault(*address);
  return EndpointReply::withCode("01");
}

// Code 1 is in stock, 2 sold out, 3 unknown product. Nothing is reserved, so order checks the
// stock again.
EndpointReply inventory(EndpointContext& c) {
  const auto product = c.state.products.find(c.field("product_id"));
  if (!product) return EndpointReply::withCode("03");
  return EndpointReply::withCode(product->inventory > 0 ? "01" : "02");
}

// The address an order goes to: the one named, else the rider's default.
std::optional<Address> orderAddress(EndpointContext& c, const std::string& id) {
  // A named address that isn't found gives none; it doesn't fall back to the default.
  if (!id.empty()) return c.state.addresses.find(id, c.user->uid);
  for (const Address& address : c.state.addresses.of(c.user->uid)) {
    if (address.isDefault) return address;
  }
  return std::nullopt;
}

// The preview of an order; without an address (none yet, or one deleted
// meanwhile) "address" is null and the goods show all the same.
EndpointReply confirm(EndpointContext& c) {
  const auto product = c.state.products.find(c.field("product_id"));
  if (!product) return EndpointReply::withCode("03");
  const auto address = orderAddress(c, c.field("address_id"));
  EndpointReply reply = EndpointReply::withCode("01");
  // An empty JSON value is null, which keeps the "address" key in the reply.
  reply.extra["address"] = address ? addressRecord(*address) : nlohmann::json();
  reply.extra["product"] = productRecord(*product, c.baseAddress);
  return reply;
}

// The order travels as one check-coded JSON text in "content".
EndpointReply order(EndpointContext& c) {
  // With exceptions turned off, text that doesn't parse gives a discarded value, which is no
  // object and so ends in code 3 below.
  const nlohmann::json fields = nlohmann::json::parse(CheckCodeKit::decode(c.field("content")), nullptr, false);
  if (!fields.is_object()) return EndpointReply::withCode("03");
  // A missing field and one that isn't a string both read as empty, so an id sent as 12 instead of
  // "12" counts as not given.
  auto text = [&](const char* key) {
    auto it = fields.find(key);
    return it != fields.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const auto product = c.state.products.find(text("product_id"));
  if (!product) return EndpointReply::withCode("03");
  // Unlike the preview, the order must name its address; the default isn't filled in.
  const auto address = c.state.addresses.find(text("address_id"), c.user->uid);
  if (!address) return EndpointReply::withCode("05");
  std::optional<Win> prize;
  if (!text("record_id").empty()) {
    prize = c.state.wins.find(text("record_id"), c.user->uid);
    // A win pays for one order only, and just for the product that was won.
    if (!prize || prize->taken || prize->product_id != product->product_id) return EndpointReply::withCode("06");
  }
  // For a product at 500 points, a rider with 480 gets code 2, but with a matching win the price
  // is 0 and the same rider passes.
  const int64_t price = prize ? 0 : product->zpoint;
  if (c.user->points < price) return EndpointReply::withCode("02");
  // The last check before anything changes. Nothing below is rolled back, so a new check belongs
  // above the payment. A prize needs stock as well.
  if (product->inventory <= 0) return EndpointReply::withCode("04");

  endpoint::changePoints(c, -price, "Exchanged: " + product->title);
  c.state.products.takeOne(product->product_id);
  // Without this mark the same win would pass the check above again.
  if (prize) c.state.wins.markTaken(prize->record_id);
  Order placed;
  placed.uid = c.user->uid;
  placed.product_id = product->product_id;
  placed.title = product->title;
  placed.zpoint = price;
  // A copy rather than the address id, so the order still shows where it went after the rider
  // edits or deletes the address.
  placed.address = addressRecord(*address);
  placed.note = text("note");
  // The lottery's list of wins finds the order that took a prize by this id; it is empty for an
  // order paid with points.
  placed.prize_record = text("record_id");
  placed.time = Clock::now();
  c.state.orders.add(std::move(placed));
  EndpointReply reply = EndpointReply::withCode("01");
  reply.extra["my_zpoint"] = balance(c);
  return reply;
}

}  // namespace

// Some paths differ from what they serve: "address" lists provinces and cities, while the rider's
// own addresses are under "lst_address". The handlers use c.user untested and so need session
// access.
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
