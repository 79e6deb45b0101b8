#pragma once

// Reading the community's post and comment records (dictionaries exactly as
// the server serves them): values come as strings or numbers, and a part of
// the wrong kind counts as empty.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

struct ZVPostRecord {
  // The value as text: a string as it is, a number as its digits, anything else "".
  static std::string text(const nlohmann::json& record, const char* key);
  // The value as a whole number (a string's leading digits); 0 when there is none.
  static int64_t integer(const nlohmann::json& record, const char* key);
  static double number(const nlohmann::json& record, const char* key);
  // The value when it is an array, else an empty array.
  static const nlohmann::json& list(const nlohmann::json& record, const char* key);
  // The index of the record with this "id" in a list of records, or -1.
  static int64_t indexOfId(const nlohmann::json& records, const std::string& id);
};
