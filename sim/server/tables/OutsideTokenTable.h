#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// The access tokens the outside services (WeChat, QQ, Facebook, the
// partner's passport) issued for their accounts. A token travels to the app
// and back in a login; the table keeps only its digest.
class OutsideTokenTable {
 public:
  explicit OutsideTokenTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  // A new token of the service for the account's open id.
  std::string issue(const std::string& service, const std::string& openid, const std::string& clientId);
  // The open id the service issued the token for; nullopt for a token it never issued.
  std::optional<std::string> openidOf(const std::string& service, const std::string& token);

 private:
  store::Database& db_;
};

}  // namespace zv::sim
