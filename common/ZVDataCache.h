#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Values kept in the standard user defaults under the caller's key.
struct ZVDataCache {
  static void setKey(const std::string& key, const nlohmann::json& value);
  // null when missing.
  static nlohmann::json valueForKey(const std::string& key);
  static void defaultSettings() {}
};
