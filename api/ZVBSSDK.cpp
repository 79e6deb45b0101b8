#include "api/ZVBSSDK.h"

#include "api/ZVJSONHelper.h"
#include "common/ZVLog.h"
#include "platform/kits/CheckCodeKit.h"

std::string ZVBSSDK::checkCode(const nlohmann::json& object) {
  const std::string text = ZVJSONHelper::jsonString(object);
  // The plain text is what the code protects (an order, a catalogue): only its size is logged.
  ZVLog("check code of %zu bytes of JSON", text.size());
  return CheckCodeKit::encode(text, kDataStyle);
}

nlohmann::json ZVBSSDK::deCheckCode(const std::string& text) { return ZVJSONHelper::jsonObj(CheckCodeKit::decode(text)); }
