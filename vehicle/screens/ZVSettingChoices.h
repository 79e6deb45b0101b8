#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIView;
class UIActionSheet;

// The lists of values the speed and riding pages open: a sheet of the
// entries over the page; picking one hands its index on, "Cancel" nothing.
class ZVSettingChoices {
 public:
  using Picked = std::function<void(int64_t index)>;
  static std::shared_ptr<UIActionSheet> show(const std::string& title, const std::vector<std::string>& entries,
                                             const std::shared_ptr<UIView>& inView, Picked picked);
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
