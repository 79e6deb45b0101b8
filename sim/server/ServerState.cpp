#include "sim/server/ServerState.h"

#include "sim/server/store/Migrator.h"

namespace zv::sim {

namespace {

template <class... Tables>
std::vector<store::Migration> migrationsOf() {
  std::vector<store::Migration> out;
  (
      [&] {
        for (auto& migration : Tables::migrations()) out.push_back(migration);
      }(),
      ...);
  return out;
}

}  // namespace

std::vector<store::Migration> ServerState::migrations() {
  // Reminds before the comments and praises whose seed tells members of them.
  // A new table goes at the end; a new column is a new migration of its table.
  return migrationsOf<AccountTable, SessionTable, TextCodeTable, PostTable, RemindTable, CommentTable, PraiseTable,
                      LetterTable, PositionTable, PushLineTable, BannerReadTable, CertificationTable, MileageTable,
                      ReportTable, UploadTable, ProductTable, AreaTable, AddressTable, OrderTable, WinTable,
                      LotteryTable, OutsideTokenTable, PartitionTable, PointsRecordTable, LevelTable, ServerKeyTable>();
}

ServerState::ServerState(const std::string& databasePath, const std::function<nlohmann::json()>& seed)
    : db_(std::make_unique<store::Database>(databasePath)) {
  store::Migrator(*db_).apply(migrations(), seed);
}

int64_t ServerState::schemaVersion() { return store::Migrator(*db_).schemaVersion(); }

bool ServerState::sendCode(const std::string& tel, const std::string& purpose) {
  const std::string code = codes.make(tel, purpose);
  if (code.empty()) return false;
  messages_.push_back({tel, purpose, code, Clock::now()});
  return true;
}

}  // namespace zv::sim
