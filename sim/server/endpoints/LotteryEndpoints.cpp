// The points mall's lottery: its home page, draws paid with points, and the
// rider's wins, for the session's user.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sim/server/EndpointRegistry.h"
#include "sim/server/store/Digest.h"

namespace zv::sim {

namespace {

int64_t today() { return static_cast<int64_t>(std::floor(Clock::now() / 86400)); }

// Code 4 when the rider's points don't pay for a draw; the page shows either way.
EndpointReply home(EndpointContext& c) {
  const LotterySettings lottery = c.state.lottery.settings();
  EndpointReply reply = EndpointReply::withCode(c.user->points < lottery.needPoint ? "04" : "01");
  reply.extra["my_zpoint"] = std::to_string(c.user->points);
  reply.extra["rules"] = lottery.rules;
  reply.extra["need_point"] = std::to_string(lottery.needPoint);
  reply.extra["pointerimg"] = endpoint::pictureAddress(lottery.pointerimg, c.baseAddress);
  return reply;
}

// Whether the signed key is the app's signature of a key handed to this
// member and not used yet: the MD5 of "&uid=<uid>&mac=<device>&<key>&" and
// the signing suffix the app and the server share (ZV_REQUEST_SALT). The
// key it signs is used up.
bool takeSignedKey(EndpointContext& c) {
  const std::string signedKey = c.field("key");
  const char* suffix = std::getenv("ZV_REQUEST_SALT");
  const std::string signedPart = "&uid=" + c.user->uid + "&mac=" + c.field("mac") + "&";
  for (const std::string& key : c.state.serverKeys.unusedOf(c.user->uid, Clock::now() - ServerKeyTable::kLifetime)) {
    if (!store::sameText(store::md5Hex(signedPart + key + "&" + (suffix ? suffix : "")), signedKey)) continue;
    c.state.serverKeys.markUsed(key);
    return true;
  }
  return false;
}

// Codes: 1 a prize, 2 none, 3 no usable key (not signed by the app, or used
// already), 4 too few points, 5 no draws left today.
EndpointReply draw(EndpointContext& c) {
  if (!takeSignedKey(c)) return EndpointReply::withCode("03");
  const LotterySettings lottery = c.state.lottery.settings();
  if (c.state.lottery.drawsOn(c.user->uid, today()) >= lottery.dailyDraws) return EndpointReply::withCode("05");
  if (c.user->points < lottery.needPoint) return EndpointReply::withCode("04");
  endpoint::changePoints(c, -lottery.needPoint, "Lucky draw");
  c.state.lottery.countDraw(c.user->uid, today());

  const WheelPlace place = c.state.lottery.nextPlace();
  const auto product = c.state.products.find(place.product_id);
  EndpointReply reply;
  if (product) {
    Win win;
    win.uid = c.user->uid;
    win.product_id = product->product_id;
    win.title = product->title;
    win.pointer_id = place.pointer_id;
    win.pointerimg = place.pointerimg;
    win.time = Clock::now();
    win = c.state.wins.add(win);
    reply = EndpointReply::withCode("01", {{"desc", place.desc},
                                           {"product_id", win.product_id},
                                           {"pointer_id", win.pointer_id},
                                           {"record_id", win.record_id},
                                           {"pointerimg", endpoint::pictureAddress(win.pointerimg, c.baseAddress)}});
  } else {
    reply = EndpointReply::withCode(
        "02", {{"desc", place.desc}, {"pointer_id", place.pointer_id.empty() ? "0" : place.pointer_id},
               {"pointerimg", endpoint::pictureAddress(place.pointerimg, c.baseAddress)}});
  }
  reply.extra["my_zpoint"] = std::to_string(c.user->points - lottery.needPoint);
  return reply;
}

// A received prize carries the address and note of the order that took it.
EndpointReply wins(EndpointContext& c) {
  const std::vector<Order> orders = c.state.orders.of(c.user->uid);
  nlohmann::json data = nlohmann::json::array();
  for (const Win& win : c.state.wins.of(c.user->uid)) {
    nlohmann::json record = {{"record_id", win.record_id},
                             {"title", win.title},
                             {"uid", win.uid},
                             {"product_id", win.product_id},
                             {"time", endpoint::timeText(win.time)},
                             {"pointerimg", endpoint::pictureAddress(win.pointerimg, c.baseAddress)},
                             {"status", win.taken ? "1" : "0"},
                             {"note", ""}};
    auto taking = std::find_if(orders.begin(), orders.end(),
                               [&](const Order& order) { return order.prize_record == win.record_id; });
    if (taking != orders.end()) {
      record["address"] = taking->address;
      record["note"] = taking->note;
    }
    data.push_back(std::move(record));
  }
  return EndpointReply::withCode("01", std::move(data));
}

}  // namespace

void registerLotteryEndpoints(EndpointRegistry& registry) {
  registry.add("Zpointstore/lucky_index", EndpointAccess::session, home);
  registry.add("Zpointstore/lucky_draw", EndpointAccess::session, draw);
  registry.add("Zpointstore/lucky_draw_record", EndpointAccess::session, wins);
}

}  // namespace zv::sim
