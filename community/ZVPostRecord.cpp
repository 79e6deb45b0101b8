/*
 * Reads fields from JSON records whose values may be missing or of another type, giving a default
 * instead of throwing.
 */
#include "community/ZVPostRecord.h"

#include <cmath>
#include <cstdlib>

// 12, 12.0 and "12" all give "12", so ids compare equal however they were sent. Whole doubles are
// converted only below 9e15, where they are still exact.
std::string ZVPostRecord::text(const nlohmann::json& record, const char* key) {
  if (!record.is_object()) return "";
  auto it = record.find(key);
  if (it == record.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  if (it->is_number()) {
    const double value = it->get<double>();
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9e15) {
      return std::to_string(static_cast<int64_t>(value));
    }
    return it->dump();
  }
  return "";
}

double ZVPostRecord::number(const nlohmann::json& record, const char* key) {
  if (!record.is_object()) return 0;
  auto it = record.find(key);
  if (it == record.end()) return 0;
  double value = 0;
  if (it->is_number()) {
    value = it->get<double>();
  } else if (it->is_string()) {
    // Takes the leading number: "12px" gives 12 and "abc" gives 0.
    value = std::strtod(it->get_ref<const std::string&>().c_str(), nullptr);
  }
  return std::isfinite(value) ? value : 0;
}

int64_t ZVPostRecord::integer(const nlohmann::json& record, const char* key) {
  const double value = number(record, key);
  // Casting a double outside the int64_t range is undefined, so such values become 0. Others are
  // truncated: 3.9 gives 3.
  if (value >= 9.2e18 || value <= -9.2e18) return 0;
  return static_cast<int64_t>(value);
}

// The result refers into the record or to the shared empty array, so the record must outlive it.
const nlohmann::json& ZVPostRecord::list(const nlohmann::json& record, const char* key) {
  static const nlohmann::json empty = nlohmann::json::array();
  if (!record.is_object()) return empty;
  auto it = record.find(key);
  return it != record.end() && it->is_array() ? *it : empty;
}

int64_t ZVPostRecord::indexOfId(const nlohmann::json& records, const std::string& id) {
  // An empty id matches nothing; otherwise records without an "id" would match it.
  if (!records.is_array() || id.empty()) return -1;
  for (size_t i = 0; i < records.size(); ++i) {
    if (text(records[i], "id") == id) return static_cast<int64_t>(i);
  }
  return -1;
}
