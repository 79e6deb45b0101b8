#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/server/store/Migration.h"

namespace zv::sim {

namespace store {
class Database;
}

// The unread counts News/unread answers.
struct Unread {
  int64_t dianzan_count = 0;  // praises
  int64_t pinglun_count = 0;  // comments
  int64_t letter_count = 0;
  nlohmann::json record() const;
};
enum class UnreadCounter { praises, comments, letters };

// One account of the stand-in server. Passwords are kept as salted digests;
// an account made by a phone code or an outside service has none until the
// rider completes it. A value read from the table: changes go through
// AccountTable.
struct Account {
  std::string uid;
  std::string username;
  std::string email;
  std::string tel;
  std::string avatar;  // an address; empty: none
  int64_t avatarstatus = 0;
  int64_t groupid = 10;
  std::string passwordSalt;
  std::string passwordDigest;
  nlohmann::json profile = nlohmann::json::object();  // realname, field2, gender, birth..., level texts
  Unread unread;
  int64_t points = 0;
  std::optional<int64_t> lastAttendDay;  // days since 1970 (UTC) of the last sign-in
  bool offTalk = false;                  // banned from posting
};

// Accounts, the outside services' ids linked to them and the app versions
// each reported.
class AccountTable {
 public:
  explicit AccountTable(store::Database& db) : db_(db) {}
  static std::vector<store::Migration> migrations();

  std::optional<Account> byUid(const std::string& uid);
  std::optional<Account> byName(const std::string& username);
  std::optional<Account> byEmail(const std::string& email);
  std::optional<Account> byTel(const std::string& tel);
  std::optional<Account> byOutsideId(const std::string& service, const std::string& openid);
  // Oldest first.
  std::vector<Account> all();

  // A uid no account has (20001 and up).
  std::string newUid();
  // Adds the account (a new uid when it has none) and answers it as stored.
  Account add(Account account);
  void linkOutsideId(const std::string& service, const std::string& openid, const std::string& uid);

  // Sets the salt and digest of a password in an account not yet added.
  static void hashPassword(Account& account, const std::string& password);
  static bool checkPassword(const Account& account, const std::string& password);
  void setPassword(const std::string& uid, const std::string& password);
  void setNames(const std::string& uid, const std::string& username, const std::string& email);
  void setProfile(const std::string& uid, const nlohmann::json& profile);
  void setAvatar(const std::string& uid, const std::string& avatar, int64_t status);
  void addPoints(const std::string& uid, int64_t delta);
  void setLastAttendDay(const std::string& uid, int64_t day);
  void setOffTalk(const std::string& uid, bool offTalk);
  // Changes one unread count, never below 0.
  void bumpUnread(const std::string& uid, UnreadCounter counter, int64_t delta);
  // False when the account reported the version before.
  bool addReportedVersion(const std::string& uid, const std::string& version);

 private:
  std::optional<Account> where(const char* condition, const std::string& value);
  store::Database& db_;
};

}  // namespace zv::sim
