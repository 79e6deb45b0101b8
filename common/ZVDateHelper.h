#pragma once

#include <string>

#include <nlohmann/json.hpp>

class ZVDateHelper {
 public:
  // "yyyy-MM-dd" of Unix seconds given as a number or a text.
  static std::string stringFromTimestamp(const nlohmann::json& seconds);
  static std::string stringFromCurrentTime();
  // The current Unix time in whole seconds, rounded.
  static std::string timestampStr();
  // "%dh %dm %ds".
  static std::string formatDate(int seconds);

  // How long ago a "yyyy-MM-dd HH:mm:ss" moment was: "just now", minutes,
  // hours, and beyond a day its date. A text that does not parse comes back as it is.
  static std::string intervalSinceNow(const std::string& fullTime);
  // The same, but a moment more than a day ago shows the short time
  // ("MM-dd HH:mm") within the current year and its date in earlier years.
  static std::string intervalSinceNowBeShortOfYear(const std::string& fullTime, const std::string& shortTime);
  // Minutes, hours, days, months or years ago.
  static std::string compareCurrentTime(const std::string& fullTime);
  // True when at least timeout seconds have passed since `since`, seconds
  // after the platform's reference date (2001-01-01).
  static bool isTimeout(double timeout, double since);
};
