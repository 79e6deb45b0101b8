#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Texts of the mall's reply records.
namespace ZVMallText {

// The record's value under the key as text (a number as its digits); the
// empty text when it is missing, null or no object.
std::string textOf(const nlohmann::json& record, const char* key);
// Seconds since 1970 (a number or its text) as "yyyy-MM-dd HH:mm:ss" in the
// phone's zone; the empty text for anything else.
std::string timeText(const nlohmann::json& seconds);
// Whether the phone's first preferred language is Chinese.
bool isChinese();

}  // namespace ZVMallText
