/*
 * Holds the goods that points can buy, along with their stock. The seed adds them one by one, and
 * the position each row gets on insertion is the order in which all lists them. Stock goes down
 * through takeOne, one piece at a time.
 */
#include "sim/server/tables/ProductTable.h"

#include "sim/server/SeedText.h"
#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Database;
using store::Statement;

namespace {

// readProduct takes these columns by number, so both lists must keep the same order. The position
// column is left out as it only serves sorting.
constexpr const char* kSelectProduct =
    "SELECT product_id, title, imgsmall, img, description, process, notice, market_price, zpoint, inventory"
    " FROM products ";

Product readProduct(Statement& s) {
  return {s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6), s.text(7), s.integer(8),
          s.integer(9)};
}

void seedGoods(Database& db, const nlohmann::json& seed) {
  ProductTable goods(db);
  for (const auto& entry : seed.value("goods", nlohmann::json::array())) {
    if (!entry.is_object()) continue;
    // The order of these values is the field order of Product. The seed calls the description
    // "desc", while the column is named "description".
    goods.add({seedText(entry, "product_id"), seedText(entry, "title"), seedText(entry, "imgsmall"),
               seedText(entry, "img"), seedText(entry, "desc"), seedText(entry, "process"), seedText(entry, "notice"),
               seedText(entry, "market_price"), seedNumber(entry, "zpoint"), seedNumber(entry, "inventory")});
  }
}

}  // namespace

std::vector<store::Migration> ProductTable::migrations() {
  return {{"products", R"sql(
    CREATE TABLE products (
      position INTEGER PRIMARY KEY,
      product_id TEXT NOT NULL UNIQUE,
      title TEXT NOT NULL,
      imgsmall TEXT NOT NULL,
      img TEXT NOT NULL,
      description TEXT NOT NULL,
      process TEXT NOT NULL,
      notice TEXT NOT NULL,
      market_price TEXT NOT NULL,
      zpoint INTEGER NOT NULL,
      inventory INTEGER NOT NULL);
  )sql", seedGoods}};
}

// SQLite fills position with one more than the highest so far, which keeps the order of adding.
std::vector<Product> ProductTable::all() { return db_.all(std::string(kSelectProduct) + "ORDER BY position", readProduct); }

std::optional<Product> ProductTable::find(const std::string& product_id) {
  if (product_id.empty()) return std::nullopt;
  return db_.one(std::string(kSelectProduct) + "WHERE product_id = ?", readProduct, product_id);
}

void ProductTable::add(const Product& p) {
  // Adding a product_id that exists deletes the old row and inserts a new one, with a new
  // position: the first of three products, added again, is then listed last.
  db_.run("INSERT OR REPLACE INTO products"
          " (product_id, title, imgsmall, img, description, process, notice, market_price, zpoint, inventory)"
          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          p.product_id, p.title, p.imgsmall, p.img, p.desc, p.process, p.notice, p.market_price, p.zpoint,
          p.inventory);
}

void ProductTable::takeOne(const std::string& product_id) {
  // The condition on inventory stops the count at 0. With none left, or an unknown id, nothing
  // changes and the caller is not told.
  db_.run("UPDATE products SET inventory = inventory - 1 WHERE product_id = ? AND inventory > 0", product_id);
}

}  // namespace zv::sim
