#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"

namespace zv::sim {

struct Product {
  std::string product_id;
  std::string title;
  std::string imgsmall;
  std::string img;
  std::string desc;
  std::string process;
  std::string notice;
  std::string market_price;
  int64_t zpoint = 0;  // the price in points
  int64_t inventory = 0;
};

struct Address {
  std::string address_id;
  std::string uid;
  std::string province;
  std::string city;
  std::string address;
  std::string name;
  std::string tel;
  bool isDefault = false;
  NSTimeInterval time = 0;
};

// An exchange: goods bought with points, or a prize taken.
struct Order {
  std::string record_id;
  std::string uid;
  std::string product_id;
  std::string title;
  int64_t zpoint = 0;  // what it cost
  nlohmann::json address;
  std::string note;
  std::string prize_record;  // the win it took, if any
  NSTimeInterval time = 0;
};

// A prize won in the lottery; taken once, with an order.
struct Win {
  std::string record_id;
  std::string uid;
  std::string product_id;
  std::string title;
  std::string pointer_id;
  std::string pointerimg;
  NSTimeInterval time = 0;
  bool taken = false;
};

// One place on the lottery's wheel: a prize (product_id set) or nothing.
struct WheelPlace {
  std::string pointer_id;
  std::string product_id;
  std::string desc;
  std::string pointerimg;
};

// The lottery's settings ("lottery" of the seed file).
struct LotterySettings {
  int64_t needPoint = 50;   // what one draw costs
  int64_t dailyDraws = 3;   // draws per member and day
  std::string rules;
  std::string pointerimg;   // the wheel's picture
  std::vector<WheelPlace> sequence;  // the outcomes in turn, round and round
};

// What the points mall keeps. Not locked itself: it is part of ServerState.
struct MallState {
  std::vector<Product> goods;
  nlohmann::json areas = nlohmann::json::array();  // provinces, each with its "cities"
  std::deque<Address> addresses;
  std::deque<Order> orders;
  std::deque<Win> wins;
  LotterySettings lottery;
  size_t nextDraw = 0;  // place in the lottery's sequence
  std::map<std::string, std::pair<int64_t, int64_t>> drawsToday;  // uid -> (day, draws)
  int64_t nextAddress = 1;
  int64_t nextOrder = 1;
  int64_t nextWin = 1;

  // "goods", "areas" and "lottery" of the seed file.
  void loadSeed(const nlohmann::json& seed);

  Product* product(const std::string& product_id);
  Address* address(const std::string& address_id, const std::string& uid);
  std::vector<Address*> addressesOf(const std::string& uid);
  // Makes the address the member's default (and no other).
  void makeDefault(Address& address);
  Win* win(const std::string& record_id, const std::string& uid);
};

}  // namespace zv::sim
