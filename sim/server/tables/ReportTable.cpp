/*
 * Files each report as one row plus one row per attached file, and puts them together again when
 * listing. The form fields are kept as one JSON text, while files are tied to their report by its
 * id and ordered by position. The filing time is taken from the clock on add and is not part of
 * what all gives back.
 */
#include "sim/server/tables/ReportTable.h"

#include <nlohmann/json.hpp>

#include "sim/server/store/Database.h"

namespace zv::sim {

using store::Statement;

std::vector<store::Migration> ReportTable::migrations() {
  return {{"reports", R"sql(
    CREATE TABLE reports (
      id INTEGER PRIMARY KEY,
      action TEXT NOT NULL,
      uid TEXT NOT NULL,
      fields TEXT NOT NULL,
      time REAL NOT NULL);
    CREATE TABLE report_files (
      report_id INTEGER NOT NULL,
      position INTEGER NOT NULL,
      name TEXT NOT NULL,
      size INTEGER NOT NULL,
      PRIMARY KEY (report_id, position));
  )sql"},
          {"report_files: stored", "ALTER TABLE report_files ADD COLUMN stored TEXT NOT NULL DEFAULT '';"}};
}

void ReportTable::add(const FiledReport& report) {
  db_.run("INSERT INTO reports (action, uid, fields, time) VALUES (?, ?, ?, ?)", report.action, report.uid,
          nlohmann::json(report.fields).dump(), Clock::now());
  // Taken before the loop, because each file inserted below changes the last insert id.
  const int64_t id = db_.lastInsertId();
  for (size_t i = 0; i < report.fileNames.size(); ++i) {
    // The names decide how many files are stored; a size or stored name missing from a shorter
    // list becomes 0 or empty text.
    db_.run("INSERT INTO report_files (report_id, position, name, size, stored) VALUES (?, ?, ?, ?, ?)", id, i,
            report.fileNames[i], i < report.fileSizes.size() ? report.fileSizes[i] : 0,
            i < report.storedNames.size() ? report.storedNames[i] : std::string());
  }
}

std::vector<FiledReport> ReportTable::all() {
  struct Row {
    int64_t id;
    FiledReport report;
  };
  auto rows = db_.all("SELECT id, action, uid, fields FROM reports ORDER BY id", [](Statement& s) {
    Row row{s.integer(0), {s.text(1), s.text(2), {}, {}, {}, {}}};
    // With false as the last argument, broken JSON gives a discarded value instead of an
    // exception, and the report is listed without fields.
    const nlohmann::json fields = nlohmann::json::parse(s.text(3), nullptr, false);
    if (fields.is_object()) {
      for (const auto& [key, value] : fields.items()) {
        if (value.is_string()) row.report.fields[key] = value.get<std::string>();
      }
    }
    return row;
  });
  std::vector<FiledReport> out;
  for (Row& row : rows) {
    db_.all("SELECT name, size, stored FROM report_files WHERE report_id = ? ORDER BY position",
            [&](Statement& s) {
              row.report.fileNames.push_back(s.text(0));
              row.report.fileSizes.push_back(static_cast<size_t>(s.integer(1)));
              row.report.storedNames.push_back(s.text(2));
              // The rows are collected into the report above; the returned 0 is just a value for
              // all to gather, and is dropped.
              return 0;
            },
            row.id);
    out.push_back(std::move(row.report));
  }
  return out;
}

}  // namespace zv::sim
