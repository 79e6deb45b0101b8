/*
 * Turns loosely typed JSON values and the phone's language setting into texts and choices for the
 * mall, with the empty text standing in for values that can't be used.
 */
#include "mall/ZVMallText.h"

#include <cmath>

#include "common/ZVHelper.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/kits/ModelMapper.h"

namespace ZVMallText {

std::string textOf(const nlohmann::json& record, const char* key) {
  if (!record.is_object()) return "";
  auto value = record.find(key);
  if (value == record.end() || value->is_null()) return "";
  return zv::model_detail::asString(*value).value_or("");
}

std::string timeText(const nlohmann::json& seconds) {
  const auto value = zv::model_detail::asDouble(seconds);
  // Infinity and NaN are turned away here, before they can reach the date.
  if (!value || !std::isfinite(*value)) return "";
  NSDateFormatter formatter;
  formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
  return formatter.stringFromDate(NSDate::dateWithTimeIntervalSince1970(*value));
}

// A match at position 0 is a prefix test, so "zh-Hans" counts.
bool isChinese() { return ZVHelper::getPreferredLanguage().rfind("zh", 0) == 0; }

}  // namespace ZVMallText
