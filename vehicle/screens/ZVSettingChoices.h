#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The speed lists of the speed and riding pages, opened in the shared sheet
// menu: whole km/h from a first value up, shown in the rider's unit, the
// vehicle's current value marked.
struct ZVSettingChoices {
  // The first entries of the facade's lists (ZVRobotAdaptor::limitSpeed and
  // normalSpeedArray).
  static constexpr int kFirstLimitKmh = 4, kFirstNormalKmh = 11;
  // "12.0 km/h" for each value.
  static std::vector<std::string> entries(const std::vector<std::string>& values, const std::string& unit);
  // The entry a register of m/h stands for, in a list of `count` whole km/h
  // from `firstKmh`; -1 (no entry marked) when it is none of them.
  static int64_t selectedIndex(int16_t metresPerHour, int firstKmh, size_t count);
  // The register value of an entry.
  static int16_t metresPerHour(int firstKmh, int64_t index);
};

// Speed texts of the speed and riding pages.
struct ZVSpeedText {
  // A register of m/h as the pages show it: whole km/h (the fraction
  // dropped, toward zero), times 0.621 in miles, "%.1f".
  static std::string limitText(int16_t metresPerHour, bool mile);
  // "km/h" or "mph".
  static std::string unit(bool mile);
  // "12.0 km/h".
  static std::string withUnit(const std::string& value, const std::string& unit);
};
