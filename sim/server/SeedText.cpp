/*
 * Reads loosely typed JSON fields: seedText turns a value into text, and seedNumber and seedTime
 * build on it.
 */
#include "sim/server/SeedText.h"

#include "platform/foundation/Clock.h"

namespace zv::sim {

std::string seedText(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  return {};
}

int64_t seedNumber(const nlohmann::json& object, const char* key, int64_t otherwise) {
  const std::string text = seedText(object, key);
  // Only an empty text gives otherwise; "abc" gives 0, as atoll finds no digits.
  return text.empty() ? otherwise : std::atoll(text.c_str());
}

double seedTime(const nlohmann::json& object) {
  const int64_t minutes = seedNumber(object, "minutes_ago", -1);
  return minutes < 0 ? 0 : Clock::now() - 60.0 * static_cast<double>(minutes);
}

}  // namespace zv::sim
