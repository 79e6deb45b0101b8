#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace zv::sim {

// A seed or stored value as the server's replies carry it: a text as it
// stands, a whole number as its digits, anything else (or nothing) as "".
std::string seedText(const nlohmann::json& object, const char* key);

}  // namespace zv::sim
