#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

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

// The points mall's goods, in the seed's order.
class ProductTable {
 public:
  explicit ProductTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  std::vector<Product> all();
  std::optional<Product> find(const std::string& product_id);
  void add(const Product& product);
  // One fewer in stock.
  void takeOne(const std::string& product_id);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
