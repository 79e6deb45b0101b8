#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace zv::sim {

// A seed or stored value as the server's replies carry it: a text as it
// stands, a whole number as its digits, anything else (or nothing) as "".
std::string seedText(const nlohmann::json& object, const char* key);
// The value as a whole number ("12" or 12); otherwise when it has none.
int64_t seedNumber(const nlohmann::json& object, const char* key, int64_t otherwise = 0);
// When a seeded record was made: "minutes_ago" before the seeding; 0 (1970)
// without it.
double seedTime(const nlohmann::json& object);

}  // namespace zv::sim
