/*
 * Stores delivery addresses in one table, several to a uid. Ids are integers in SQLite but text in
 * Address, so they are converted on the way out. find() and of() look within one uid, while
 * update() and remove() go by the id alone.
 */
#include "sim/server/tables/AddressTable.h"

#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Statement;

namespace {

// readAddress takes these columns by position; the closing space lets a WHERE follow directly.
constexpr const char* kSelectAddress =
    "SELECT address_id, uid, province, city, address, name, tel, is_default, time FROM addresses ";

Address readAddress(Statement& s) {
  return {std::to_string(s.integer(0)), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6),
          s.boolean(7), s.real(8)};
}

}  // namespace

std::vector<store::Migration> AddressTable::migrations() {
  return {{"addresses", R"sql(
    CREATE TABLE addresses (
      address_id INTEGER PRIMARY KEY,
      uid TEXT NOT NULL,
      province TEXT NOT NULL,
      city TEXT NOT NULL,
      address TEXT NOT NULL,
      name TEXT NOT NULL,
      tel TEXT NOT NULL,
      is_default INTEGER NOT NULL DEFAULT 0,
      time REAL NOT NULL);
    CREATE INDEX addresses_uid ON addresses (uid);
  )sql"}};
}

std::optional<Address> AddressTable::find(const std::string& address_id, const std::string& uid) {
  if (address_id.empty()) return std::nullopt;
  // The id is bound as text, and SQLite converts it to compare with the integer column: "12" finds
  // 12.
  return db_.one(std::string(kSelectAddress) + "WHERE address_id = ? AND uid = ?", readAddress, address_id, uid);
}

std::vector<Address> AddressTable::of(const std::string& uid) {
  return db_.all(std::string(kSelectAddress) + "WHERE uid = ? ORDER BY address_id", readAddress, uid);
}

Address AddressTable::add(Address a) {
  db_.run("INSERT INTO addresses (uid, province, city, address, name, tel, is_default, time)"
          " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          a.uid, a.province, a.city, a.address, a.name, a.tel, a.isDefault, a.time);
  // Any id passed in is replaced by the one SQLite gave, read before another insert can change it.
  a.address_id = std::to_string(db_.lastInsertId());
  return a;
}

void AddressTable::update(const Address& a) {
  db_.run("UPDATE addresses SET province = ?, city = ?, address = ?, name = ?, tel = ? WHERE address_id = ?",
          a.province, a.city, a.address, a.name, a.tel, a.address_id);
}

void AddressTable::remove(const std::string& address_id) {
  db_.run("DELETE FROM addresses WHERE address_id = ?", address_id);
}

void AddressTable::makeDefault(const Address& address) {
  // The comparison gives 1 for the chosen row and 0 for the uid's others: choosing 4 among 3, 4
  // and 5 stores 0, 1, 0.
  db_.run("UPDATE addresses SET is_default = (address_id = ?) WHERE uid = ?", address.address_id, address.uid);
}

}  // namespace zv::sim
