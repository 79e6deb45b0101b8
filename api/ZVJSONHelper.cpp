/*
 * Converts JSON both ways: nlohmann writes the text, the platform's reader parses it.
 */
#include "api/ZVJSONHelper.h"

#include "platform/foundation/NSJSONSerialization.h"

std::string ZVJSONHelper::jsonString(const nlohmann::json& object) {
  // Invalid UTF-8 becomes U+FFFD; the default strict handler would throw.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json ZVJSONHelper::jsonObj(const std::string& text) { return NSJSONSerialization::JSONObjectWithString(text); }
