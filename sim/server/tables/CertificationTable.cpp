/*
 * Keeps one row per wnumber with the owner's uid, tel and email. Seeding goes through the same add
 * as later callers, so a repeated wnumber is handled alike in both. Lookups go by wnumber, while
 * the count and list go by uid through its index.
 */
#include "sim/server/tables/CertificationTable.h"

#include "sim/server/SeedText.h"
#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Database;
using store::Statement;

namespace {

void seedCertifications(Database& db, const nlohmann::json& seed) {
  CertificationTable certifications(db);
  for (const auto& entry : seed.value("certifications", nlohmann::json::array())) {
    if (!entry.is_object()) continue;
    certifications.add(
        {seedText(entry, "wnumber"), seedText(entry, "uid"), seedText(entry, "tel"), seedText(entry, "email")});
  }
}

}  // namespace

std::vector<store::Migration> CertificationTable::migrations() {
  return {{"certifications", R"sql(
    CREATE TABLE certifications (
      wnumber TEXT PRIMARY KEY,
      uid TEXT NOT NULL,
      tel TEXT NOT NULL,
      email TEXT NOT NULL);
    CREATE INDEX certifications_uid ON certifications (uid);
  )sql", seedCertifications}};
}

std::optional<Certification> CertificationTable::find(const std::string& wnumber) {
  return db_.one("SELECT wnumber, uid, tel, email FROM certifications WHERE wnumber = ?",
                 [](Statement& s) { return Certification{s.text(0), s.text(1), s.text(2), s.text(3)}; }, wnumber);
}

// Certifying a wnumber again overwrites its owner and contacts. SQLite's REPLACE deletes the old
// row and inserts a new one with a new rowid, so the vehicle moves to the end of the list that of
// gives.
void CertificationTable::add(const Certification& c) {
  db_.run("INSERT OR REPLACE INTO certifications (wnumber, uid, tel, email) VALUES (?, ?, ?, ?)", c.wnumber, c.uid,
          c.tel, c.email);
}

void CertificationTable::remove(const std::string& wnumber) {
  db_.run("DELETE FROM certifications WHERE wnumber = ?", wnumber);
}

// Counts the same rows that of would list, without reading them out.
int64_t CertificationTable::countOf(const std::string& uid) {
  return db_.one("SELECT COUNT(*) FROM certifications WHERE uid = ?", [](Statement& s) { return s.integer(0); }, uid)
      .value_or(0);
}

std::vector<Certification> CertificationTable::of(const std::string& uid) {
  // The table has no time column; the implicit rowid, which grows with each insert, stands for the
  // order.
  return db_.all("SELECT wnumber, uid, tel, email FROM certifications WHERE uid = ? ORDER BY rowid",
                 [](Statement& s) { return Certification{s.text(0), s.text(1), s.text(2), s.text(3)}; }, uid);
}

}  // namespace zv::sim
