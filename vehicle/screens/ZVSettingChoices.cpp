/*
 * Turns speeds between three forms: the register's metres per hour, an index into a list of whole
 * km/h, and the text shown.
 */
#include "vehicle/screens/ZVSettingChoices.h"

#include <cstdio>

std::vector<std::string> ZVSettingChoices::entries(const std::vector<std::string>& values, const std::string& unit) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (const auto& v : values) out.push_back(ZVSpeedText::withUnit(v, unit));
  return out;
}

int64_t ZVSettingChoices::selectedIndex(int16_t metresPerHour, int firstKmh, size_t count) {
  // A fraction matches no entry, so 12500 gives -1. With a first entry of 4, 12000 gives index 8
  // and 3000 falls before the list.
  if (metresPerHour % 1000 != 0) return -1;
  const int64_t index = metresPerHour / 1000 - firstKmh;
  return index >= 0 && index < static_cast<int64_t>(count) ? index : -1;
}

int16_t ZVSettingChoices::metresPerHour(int firstKmh, int64_t index) {
  // Undoes selectedIndex: 4 and 8 give 12000. The 16-bit result holds at most 32 whole km/h.
  return static_cast<int16_t>((firstKmh + index) * 1000);
}

std::string ZVSpeedText::limitText(int16_t metresPerHour, bool mile) {
  // Integer division drops the fraction before converting: 15700 becomes 15, shown as "15.0" or
  // "9.3".
  const int whole = metresPerHour / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", whole * (mile ? 0.621 : 1.0));
  return text;
}

std::string ZVSpeedText::unit(bool mile) { return mile ? "mph" : "km/h"; }

std::string ZVSpeedText::withUnit(const std::string& value, const std::string& unit) {
  std::string text;
  text.reserve(value.size() + unit.size() + 1);
  text.append(value).append(1, ' ').append(unit);
  return text;
}
