#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// An exchange: goods bought with points, or a prize taken.
struct Order {
  std::string record_id;
  std::string uid;
  std::string product_id;
  std::string title;
  int64_t zpoint = 0;      // what it cost
  nlohmann::json address;  // the delivery address as it was
  std::string note;
  std::string prize_record;  // the win it took, if any
  NSTimeInterval time = 0;
};

class OrderTable {
 public:
  explicit OrderTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  Order add(Order order);
  // Newest first.
  std::vector<Order> of(const std::string& uid);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
