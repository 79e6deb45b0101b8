#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Typed access to the standard user defaults; nothing more.
struct ZVUserDefault {
  static void setBool(bool value, const std::string& key);
  static void setInteger(int64_t value, const std::string& key);
  // Stored as a 32-bit float, as the platform's setFloat does.
  static void setFloat(double value, const std::string& key);
  static void setString(const std::string& value, const std::string& key);

  static bool boolForKey(const std::string& key);
  static int64_t integerForKey(const std::string& key);
  // The stored 32-bit float widened to double; 0 when missing.
  static double floatForKey(const std::string& key);
  // nullopt when missing.
  static std::optional<std::string> stringForKey(const std::string& key);
};
