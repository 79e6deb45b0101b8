#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "sim/server/store/Database.h"
#include "sim/server/store/Migration.h"
#include "sim/server/tables/AccountTable.h"
#include "sim/server/tables/AddressTable.h"
#include "sim/server/tables/AreaTable.h"
#include "sim/server/tables/BannerReadTable.h"
#include "sim/server/tables/CertificationTable.h"
#include "sim/server/tables/CommentTable.h"
#include "sim/server/tables/LetterTable.h"
#include "sim/server/tables/LevelTable.h"
#include "sim/server/tables/LotteryTable.h"
#include "sim/server/tables/MileageTable.h"
#include "sim/server/tables/OrderTable.h"
#include "sim/server/tables/OutsideTokenTable.h"
#include "sim/server/tables/PartitionTable.h"
#include "sim/server/tables/PointsRecordTable.h"
#include "sim/server/tables/PositionTable.h"
#include "sim/server/tables/PostTable.h"
#include "sim/server/tables/PraiseTable.h"
#include "sim/server/tables/ProductTable.h"
#include "sim/server/tables/PushLineTable.h"
#include "sim/server/tables/RemindTable.h"
#include "sim/server/tables/ReportTable.h"
#include "sim/server/tables/ServerKeyTable.h"
#include "sim/server/tables/SessionTable.h"
#include "sim/server/tables/TextCodeTable.h"
#include "sim/server/tables/UploadTable.h"
#include "sim/server/tables/WinTable.h"

namespace zv::sim {

// A text message the server sent (the stand-in for the SMS gateway): what
// the rider's phone received. Kept in memory only; the server keeps just a
// digest of the code.
struct TextMessage {
  std::string tel;
  std::string purpose;  // "login", "findpwd", "delauth:<serial>"
  std::string code;
  NSTimeInterval sentAt = 0;
};

// The server's state: one SQLite database (a file of the server's data
// folder, or a fresh one in memory) with a typed table per kind of record
// (sim/server/tables). Made and brought up to date by the migrations of
// every table, each seeded from the fixtures' seed when it is applied. Not
// locked itself: ApiServer holds its lock and a transaction around every
// use. docs/stand-in-server.md says how to add a table or a column.
class ServerState {
 public:
  // The database file name inside the server's data folder.
  static constexpr const char* kDatabaseFileName = "server.sqlite";

  // databasePath: a file (made 0600) or store::Database::kInMemory. The seed
  // is asked for only when a migration that seeds is applied. Throws
  // store::StoreError when the database can't be opened or brought up to date.
  ServerState(const std::string& databasePath, const std::function<nlohmann::json()>& seed);
  ServerState(const ServerState&) = delete;
  ServerState& operator=(const ServerState&) = delete;

  // Every table's migrations, in the order they are applied.
  static std::vector<store::Migration> migrations();

  store::Database& database() { return *db_; }
  int64_t schemaVersion();

  // A new code to the number by text message: false when one went less than
  // a minute ago.
  bool sendCode(const std::string& tel, const std::string& purpose);
  const std::vector<TextMessage>& textMessages() const { return messages_; }

 private:
  std::unique_ptr<store::Database> db_;
  std::vector<TextMessage> messages_;

 public:
  // The tables, declared after db_, which they use.
  AccountTable accounts{*db_};
  SessionTable sessions{*db_};
  TextCodeTable codes{*db_};
  PostTable posts{*db_};
  CommentTable comments{*db_};
  PraiseTable praises{*db_};
  RemindTable reminds{*db_};
  LetterTable letters{*db_};
  PositionTable positions{*db_};
  PushLineTable pushLines{*db_};
  BannerReadTable bannerReads{*db_};
  CertificationTable certifications{*db_};
  MileageTable mileages{*db_};
  ReportTable reports{*db_};
  UploadTable uploads{*db_};
  ProductTable products{*db_};
  AreaTable areas{*db_};
  AddressTable addresses{*db_};
  OrderTable orders{*db_};
  WinTable wins{*db_};
  LotteryTable lottery{*db_};
  OutsideTokenTable outsideTokens{*db_};
  PartitionTable partitions{*db_};
  PointsRecordTable pointsRecords{*db_};
  LevelTable levels{*db_};
  ServerKeyTable serverKeys{*db_};
};

}  // namespace zv::sim
