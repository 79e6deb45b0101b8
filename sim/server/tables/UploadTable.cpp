/*
 * Stores uploaded files as blobs in one table and reads them back by the name that keep hands out,
 * so the caller must hold on to that name.
 */
#include "sim/server/tables/UploadTable.h"

#include "platform/foundation/Clock.h"
#include "sim/server/store/Database.h"
#include "sim/server/store/Digest.h"

namespace zv::sim {

using store::Statement;

std::vector<store::Migration> UploadTable::migrations() {
  return {{"uploads", R"sql(
    CREATE TABLE uploads (
      name TEXT PRIMARY KEY,
      uid TEXT NOT NULL,
      bytes BLOB NOT NULL,
      time REAL NOT NULL);
  )sql"}};
}

std::string UploadTable::keep(const std::vector<uint8_t>& bytes, const std::string& extension, const std::string& uid) {
  // The extension is passed without its dot, as in "png". The name is the primary key, so a
  // repeated one cannot overwrite a stored file.
  const std::string name = store::randomHex(8) + "." + extension;
  db_.run("INSERT INTO uploads (name, uid, bytes, time) VALUES (?, ?, ?, ?)", name, uid, bytes, Clock::now());
  return name;
}

std::optional<std::vector<uint8_t>> UploadTable::find(const std::string& name) {
  return db_.one("SELECT bytes FROM uploads WHERE name = ?", [](Statement& s) { return s.blob(0); }, name);
}

}  // namespace zv::sim
