#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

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

// The members' delivery addresses; at most one default per member.
class AddressTable {
 public:
  explicit AddressTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  // The member's own address of the id.
  std::optional<Address> find(const std::string& address_id, const std::string& uid);
  // Oldest first.
  std::vector<Address> of(const std::string& uid);
  // A new address (its id made here), answered as stored.
  Address add(Address address);
  // Changes the rider's fields (province, city, address, name, tel).
  void update(const Address& address);
  void remove(const std::string& address_id);
  // Makes the address its member's default, and no other.
  void makeDefault(const Address& address);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
