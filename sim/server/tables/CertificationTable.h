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

struct Certification {
  std::string wnumber;
  std::string uid;
  std::string tel;
  std::string email;
};

// Vehicles certified to their owners, one owner per vehicle.
class CertificationTable {
 public:
  explicit CertificationTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  std::optional<Certification> find(const std::string& wnumber);
  void add(const Certification& certification);
  void remove(const std::string& wnumber);
  int64_t countOf(const std::string& uid);
  // The vehicles certified to the user, in the order they were certified.
  std::vector<Certification> of(const std::string& uid);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
