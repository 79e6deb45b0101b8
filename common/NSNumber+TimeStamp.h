#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// Time stamps and their texts. A number argument may be null (nil); null or 0
// gives the empty text. Texts are in the phone's time zone.
struct NSNumberTimeStamp {
  static std::string timeFromNumer(const nlohmann::json& seconds);       // "yyyy-MM-dd HH:mm:ss"
  static std::string timeFromNumerShort(const nlohmann::json& seconds);  // "MM-dd HH:mm"
  // "HH:mm" today, "昨天" yesterday, "前天" the day before, else "MM-dd".
  static std::string shortTimeFromNumer(const nlohmann::json& seconds);
  static std::string stdTimeFromNumer(const nlohmann::json& milliseconds);  // "MM-dd HH:mm:ss"
  static int64_t currentTimeStamp();                                        // milliseconds, rounded
  static int64_t earlyTwoSecondFormNowTimeStamp(int64_t milliseconds);
  // Milliseconds of a "yyyy-MM-dd HH:mm:ss" text; 0 when it does not parse.
  static int64_t timeStampFromString(const std::string& text);
  // The same for "yyyy-MM-dd HH:mm".
  static int64_t timeStampFromStringHoureAndMiniute(const std::string& text);
};
