/*
 * Keeps accounts, their links to outside services and the versions they reported in three SQLite
 * tables, and seeds the first two when they are made. Account lookups select one shared column
 * list and build a copy through readAccount, so an Account in hand does not follow later changes.
 * Setters are single UPDATEs by uid, and one that matches no row passes silently. No method opens
 * a transaction, so changes that belong together need one around the calls.
 */
#include "sim/server/tables/AccountTable.h"

#include <algorithm>

#include "sim/server/SeedText.h"
#include "sim/server/store/Database.h"
#include "sim/server/store/Digest.h"

namespace zv::sim {

using store::Database;
using store::Statement;

namespace {

// The order is a contract: readAccount reads these columns by position and add() binds its values
// in the same order. A new column has to go into all three places, with one more "?" in add().
constexpr const char* kAccountColumns =
    "uid, username, email, tel, avatar, avatarstatus, groupid, password_salt, password_digest, profile,"
    " dianzan_count, pinglun_count, letter_count, points, last_attend_day, off_talk";

Account readAccount(Statement& s) {
  Account a;
  a.uid = s.text(0);
  a.username = s.text(1);
  a.email = s.text(2);
  a.tel = s.text(3);
  a.avatar = s.text(4);
  a.avatarstatus = s.integer(5);
  a.groupid = s.integer(6);
  a.passwordSalt = s.text(7);
  a.passwordDigest = s.text(8);
  // With exceptions off, text that does not parse gives a discarded value, which the next line
  // turns into an empty object along with arrays, numbers and the like.
  a.profile = nlohmann::json::parse(s.text(9), nullptr, false);
  if (!a.profile.is_object()) a.profile = nlohmann::json::object();
  a.unread = {s.integer(10), s.integer(11), s.integer(12)};
  a.points = s.integer(13);
  a.lastAttendDay = s.optionalInteger(14);
  a.offTalk = s.boolean(15);
  return a;
}

// Migrator::apply calls this in the transaction that made the tables. An exception here, such as a
// uid listed twice breaking the primary key, therefore undoes the tables too, and the step stays
// pending.
void seedAccounts(Database& db, const nlohmann::json& seed) {
  AccountTable accounts(db);
  for (const auto& entry : seed.value("accounts", nlohmann::json::array())) {
    // Without this, add() would give an entry with no uid a new one.
    if (!entry.is_object() || seedText(entry, "uid").empty()) continue;
    Account account;
    account.uid = seedText(entry, "uid");
    account.username = seedText(entry, "username");
    account.email = seedText(entry, "email");
    account.tel = seedText(entry, "tel");
    account.avatar = seedText(entry, "avatar");
    account.avatarstatus = account.avatar.empty() ? 0 : 1;
    account.groupid = seedNumber(entry, "groupid", 10);
    if (auto profile = entry.find("profile"); profile != entry.end() && profile->is_object()) account.profile = *profile;
    if (auto unread = entry.find("unread"); unread != entry.end() && unread->is_object()) {
      account.unread = {seedNumber(*unread, "dianzan_count", 0), seedNumber(*unread, "pinglun_count", 0),
                        seedNumber(*unread, "letter_count", 0)};
    }
    account.points = seedNumber(entry, "points", 0);
    account.offTalk = entry.value("off_talk", false);
    // An entry without a password keeps an empty digest, which checkPassword refuses.
    if (const std::string password = seedText(entry, "password"); !password.empty()) {
      AccountTable::hashPassword(account, password);
    }
    accounts.add(account);
    const nlohmann::json outside = entry.value("outside", nlohmann::json::object());
    for (const auto& [service, openid] : outside.items()) {
      if (openid.is_string()) accounts.linkOutsideId(service, openid.get<std::string>(), account.uid);
    }
  }
}

}  // namespace

// The counts go out as text: 3 becomes "3".
nlohmann::json Unread::record() const {
  return {{"dianzan_count", std::to_string(dianzan_count)},
          {"pinglun_count", std::to_string(pinglun_count)},
          {"letter_count", std::to_string(letter_count)}};
}

// A database that has recorded "accounts" skips this step, so later changes to these tables need a
// migration of their own. The indexes on username, email and tel are not unique: the table accepts
// two accounts with the same value.
std::vector<store::Migration> AccountTable::migrations() {
  return {{"accounts", R"sql(
    CREATE TABLE accounts (
      uid TEXT PRIMARY KEY,
      username TEXT NOT NULL DEFAULT '',
      email TEXT NOT NULL DEFAULT '',
      tel TEXT NOT NULL DEFAULT '',
      avatar TEXT NOT NULL DEFAULT '',
      avatarstatus INTEGER NOT NULL DEFAULT 0,
      groupid INTEGER NOT NULL DEFAULT 10,
      password_salt TEXT NOT NULL DEFAULT '',
      password_digest TEXT NOT NULL DEFAULT '',
      profile TEXT NOT NULL DEFAULT '{}',
      dianzan_count INTEGER NOT NULL DEFAULT 0,
      pinglun_count INTEGER NOT NULL DEFAULT 0,
      letter_count INTEGER NOT NULL DEFAULT 0,
      points INTEGER NOT NULL DEFAULT 0,
      last_attend_day INTEGER,
      off_talk INTEGER NOT NULL DEFAULT 0);
    CREATE INDEX accounts_username ON accounts (username);
    CREATE INDEX accounts_email ON accounts (email);
    CREATE INDEX accounts_tel ON accounts (tel);
    CREATE TABLE outside_ids (
      service TEXT NOT NULL,
      openid TEXT NOT NULL,
      uid TEXT NOT NULL,
      PRIMARY KEY (service, openid));
    CREATE TABLE reported_versions (
      uid TEXT NOT NULL,
      version TEXT NOT NULL,
      PRIMARY KEY (uid, version));
  )sql", seedAccounts}};
}

// The condition is joined into the SQL, so it must be a column name from the program itself; only
// the value is bound. Where several accounts share a value, the lowest rowid wins.
std::optional<Account> AccountTable::where(const char* condition, const std::string& value) {
  // Unset names, emails and phone numbers are stored as empty text, so an empty value would match
  // some unrelated account.
  if (value.empty()) return std::nullopt;
  return db_.one(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " + condition + " = ? ORDER BY rowid LIMIT 1",
                 readAccount, value);
}

std::optional<Account> AccountTable::byUid(const std::string& uid) { return where("uid", uid); }
std::optional<Account> AccountTable::byName(const std::string& username) { return where("username", username); }
std::optional<Account> AccountTable::byEmail(const std::string& email) { return where("email", email); }
std::optional<Account> AccountTable::byTel(const std::string& tel) { return where("tel", tel); }

// Looks up the link, then the account; a link whose uid has no account answers nothing.
std::optional<Account> AccountTable::byOutsideId(const std::string& service, const std::string& openid) {
  const auto uid = db_.one("SELECT uid FROM outside_ids WHERE service = ? AND openid = ?",
                           [](Statement& s) { return s.text(0); }, service, openid);
  return uid ? byUid(*uid) : std::nullopt;
}

std::vector<Account> AccountTable::all() {
  return db_.all(std::string("SELECT ") + kAccountColumns + " FROM accounts ORDER BY rowid", readAccount);
}

std::string AccountTable::newUid() {
  // The uid is text, where "9" sorts above "10", so it is cast to compare as a number. An empty
  // table gives 0 and so 20001; a highest uid of 20007 gives 20008. Nothing is reserved: until
  // add() stores a row, another call answers the same uid.
  const int64_t highest = db_.one("SELECT COALESCE(MAX(CAST(uid AS INTEGER)), 0) FROM accounts",
                                  [](Statement& s) { return s.integer(0); })
                              .value_or(0);
  return std::to_string(std::max<int64_t>(highest + 1, 20001));
}

// The account is taken by value, so the uid filled in here reaches the caller through the result.
// A uid already in the table breaks the primary key and throws StoreError.
Account AccountTable::add(Account account) {
  if (account.uid.empty()) account.uid = newUid();
  db_.run(std::string("INSERT INTO accounts (") + kAccountColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          account.uid, account.username, account.email, account.tel, account.avatar, account.avatarstatus,
          account.groupid, account.passwordSalt, account.passwordDigest, account.profile.dump(),
          account.unread.dianzan_count, account.unread.pinglun_count, account.unread.letter_count, account.points,
          account.lastAttendDay, account.offTalk);
  return account;
}

void AccountTable::linkOutsideId(const std::string& service, const std::string& openid, const std::string& uid) {
  // Service and openid form the key, so linking a pair again moves it to the new uid. One account
  // can hold several links.
  db_.run("INSERT OR REPLACE INTO outside_ids (service, openid, uid) VALUES (?, ?, ?)", service, openid, uid);
}

void AccountTable::hashPassword(Account& account, const std::string& password) {
  // Each call draws a new salt of 16 bytes (32 hex digits), so the same password gives a different
  // digest each time. checkPassword must join salt and password in this same order.
  account.passwordSalt = store::randomHex(16);
  account.passwordDigest = store::sha256Hex(account.passwordSalt + password);
}

bool AccountTable::checkPassword(const Account& account, const std::string& password) {
  // An empty digest means no password was set, so no password matches.
  if (account.passwordDigest.empty()) return false;
  return store::sameText(store::sha256Hex(account.passwordSalt + password), account.passwordDigest);
}

void AccountTable::setPassword(const std::string& uid, const std::string& password) {
  // A scratch account carries just the salt and digest; one UPDATE writes both, so a stored digest
  // keeps its own salt.
  Account hashed;
  hashPassword(hashed, password);
  db_.run("UPDATE accounts SET password_salt = ?, password_digest = ? WHERE uid = ?", hashed.passwordSalt,
          hashed.passwordDigest, uid);
}

void AccountTable::setNames(const std::string& uid, const std::string& username, const std::string& email) {
  db_.run("UPDATE accounts SET username = ?, email = ? WHERE uid = ?", username, email, uid);
}

void AccountTable::setProfile(const std::string& uid, const nlohmann::json& profile) {
  db_.run("UPDATE accounts SET profile = ? WHERE uid = ?", profile.dump(), uid);
}

void AccountTable::setAvatar(const std::string& uid, const std::string& avatar, int64_t status) {
  db_.run("UPDATE accounts SET avatar = ?, avatarstatus = ? WHERE uid = ?", avatar, status, uid);
}

void AccountTable::addPoints(const std::string& uid, int64_t delta) {
  // SQLite does the sum, so no earlier read can go stale. A negative delta takes points away, with
  // no floor at 0.
  db_.run("UPDATE accounts SET points = points + ? WHERE uid = ?", delta, uid);
}

void AccountTable::setLastAttendDay(const std::string& uid, int64_t day) {
  db_.run("UPDATE accounts SET last_attend_day = ? WHERE uid = ?", day, uid);
}

void AccountTable::setOffTalk(const std::string& uid, bool offTalk) {
  db_.run("UPDATE accounts SET off_talk = ? WHERE uid = ?", offTalk, uid);
}

void AccountTable::bumpUnread(const std::string& uid, UnreadCounter counter, int64_t delta) {
  // A column name can't be a bound parameter, so each counter has its own SQL. A count of 2
  // changed by -5 ends at 0, not -3.
  switch (counter) {
    case UnreadCounter::praises:
      db_.run("UPDATE accounts SET dianzan_count = MAX(0, dianzan_count + ?) WHERE uid = ?", delta, uid);
      break;
    case UnreadCounter::comments:
      db_.run("UPDATE accounts SET pinglun_count = MAX(0, pinglun_count + ?) WHERE uid = ?", delta, uid);
      break;
    case UnreadCounter::letters:
      db_.run("UPDATE accounts SET letter_count = MAX(0, letter_count + ?) WHERE uid = ?", delta, uid);
      break;
  }
}

bool AccountTable::addReportedVersion(const std::string& uid, const std::string& version) {
  db_.run("INSERT OR IGNORE INTO reported_versions (uid, version) VALUES (?, ?)", uid, version);
  // An ignored insert changes 0 rows, a new one 1. This has to be read before another statement
  // changes the count.
  return db_.changes() > 0;
}

}  // namespace zv::sim
