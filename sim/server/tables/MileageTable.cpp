/*
 * Keeps one mileage per wnumber as JSON text, so its type survives storage: the number 12.5 is
 * saved as 12.5, the text "12.5" with its quotes.
 */
#include "sim/server/tables/MileageTable.h"

#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Statement;

std::vector<store::Migration> MileageTable::migrations() {
  return {{"vehicle mileages", R"sql(
    CREATE TABLE vehicle_mileages (
      wnumber TEXT PRIMARY KEY,
      km TEXT NOT NULL);
  )sql"}};
}

nlohmann::json MileageTable::of(const std::string& wnumber) {
  const auto text = db_.one("SELECT km FROM vehicle_mileages WHERE wnumber = ?", [](Statement& s) { return s.text(0); },
                            wnumber);
  if (!text) return nullptr;
  // With exceptions turned off, unreadable text yields a discarded value, which is answered as
  // null just like a missing row.
  nlohmann::json km = nlohmann::json::parse(*text, nullptr, false);
  return km.is_discarded() ? nlohmann::json() : km;
}

void MileageTable::set(const std::string& wnumber, const nlohmann::json& km) {
  db_.run("INSERT OR REPLACE INTO vehicle_mileages (wnumber, km) VALUES (?, ?)", wnumber, km.dump());
}

}  // namespace zv::sim
