/*
 * Records exchanges and lists them per member. Title, price and delivery address are stored in the
 * order's own row, the address as JSON text, so reading an order needs no other table.
 */
#include "sim/server/tables/OrderTable.h"

#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Statement;

std::vector<store::Migration> OrderTable::migrations() {
  return {{"orders", R"sql(
    CREATE TABLE orders (
      record_id INTEGER PRIMARY KEY,
      uid TEXT NOT NULL,
      product_id TEXT NOT NULL,
      title TEXT NOT NULL,
      zpoint INTEGER NOT NULL,
      address TEXT NOT NULL,
      note TEXT NOT NULL,
      prize_record TEXT NOT NULL,
      time REAL NOT NULL);
    CREATE INDEX orders_uid ON orders (uid);
  )sql"}};
}

// The record_id passed in is ignored; the caller gets the order back with the id the database gave
// it, read right after the insert.
Order OrderTable::add(Order o) {
  db_.run("INSERT INTO orders (uid, product_id, title, zpoint, address, note, prize_record, time)"
          " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          o.uid, o.product_id, o.title, o.zpoint, o.address.dump(), o.note, o.prize_record, o.time);
  o.record_id = std::to_string(db_.lastInsertId());
  return o;
}

std::vector<Order> OrderTable::of(const std::string& uid) {
  return db_.all(
      "SELECT record_id, uid, product_id, title, zpoint, address, note, prize_record, time FROM orders"
      " WHERE uid = ? ORDER BY record_id DESC",
      [](Statement& s) {
        nlohmann::json address = nlohmann::json::parse(s.text(5), nullptr, false);
        // An address that does not parse becomes null, so one bad row does not stop the whole
        // list.
        if (address.is_discarded()) address = nullptr;
        return Order{std::to_string(s.integer(0)), s.text(1), s.text(2), s.text(3), s.integer(4), std::move(address),
                     s.text(6), s.text(7), s.real(8)};
      },
      uid);
}

}  // namespace zv::sim
