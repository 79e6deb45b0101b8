#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

// The user's settings: one JSON object kept in memory and written to
// Library/Preferences/standard.json under the data folder, replaced atomically
// by a file only the user can read (a link there is replaced, never written
// through). A file that can't be read as a JSON object (damaged, unreadable,
// not a regular file, longer than kMaxFileLength) is moved aside as
// standard.json.corrupt-<date>-<n>, logged, and the settings start empty;
// when it can't be moved, changes stay in memory and never replace it. A
// failed write is logged and tried again at the next synchronize.
//
// Getters answer the platform's defaults for a missing key: null, "", false, 0.
// Numbers and texts convert the way the platform converts them ("12" reads
// as 12, true as 1, 3 as "3").
class NSUserDefaults {
 public:
  static NSUserDefaults* standardUserDefaults();

  nlohmann::json objectForKey(const std::string& key) const;
  std::string stringForKey(const std::string& key) const;
  bool boolForKey(const std::string& key) const;
  int64_t integerForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;
  float floatForKey(const std::string& key) const { return static_cast<float>(doubleForKey(key)); }
  nlohmann::json arrayForKey(const std::string& key) const;       // null unless an array
  nlohmann::json dictionaryForKey(const std::string& key) const;  // null unless an object

  // Setting null removes the key, as setting nil does.
  void setObject(const nlohmann::json& value, const std::string& key);
  void setBool(bool value, const std::string& key) { setObject(value, key); }
  void setInteger(int64_t value, const std::string& key) { setObject(value, key); }
  void setDouble(double value, const std::string& key) { setObject(value, key); }
  void setFloat(float value, const std::string& key) { setObject(static_cast<double>(value), key); }
  void removeObjectForKey(const std::string& key);

  // Writes pending changes now; they are also written shortly after each change.
  bool synchronize();

  static std::string filePath();
  static constexpr uint64_t kMaxFileLength = 16ull * 1024 * 1024;

 private:
  NSUserDefaults() = default;
  void loadIfNeeded() const;
  void scheduleSave();

  mutable std::recursive_mutex mutex_;
  mutable bool loaded_ = false;
  mutable nlohmann::json values_ = nlohmann::json::object();
  bool dirty_ = false;
  bool saveScheduled_ = false;
  mutable bool blocked_ = false;  // an unread file is in the way
};
