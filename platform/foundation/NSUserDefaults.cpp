/*
 * Keeps the settings as one JSON object in memory, read from disk on first use and saved in
 * batches. Each getter passes through objectForKey, which locks, loads and copies the value out,
 * so the typed getters convert without holding the lock. Changes go through setObject, which marks
 * the object dirty and queues one synchronize on the main queue. mutex_ guards values_ and the
 * flags; loadIfNeeded and scheduleSave rely on their caller holding it.
 */
#include "platform/foundation/NSUserDefaults.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileSafety.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSJSONSerialization.h"
#include "platform/foundation/ResetHooks.h"

namespace {

double numberFrom(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    char* end = nullptr;
    // strtod reads a leading number and ignores the rest, so "12abc" gives 12; text with no
    // number, as well as "inf" and "nan", gives 0.
    const double parsed = std::strtod(text.c_str(), &end);
    return end == text.c_str() || !std::isfinite(parsed) ? 0 : parsed;
  }
  return 0;
}

}  // namespace

NSUserDefaults* NSUserDefaults::standardUserDefaults() {
  static NSUserDefaults* defaults = [] {
    auto* created = new NSUserDefaults;  // lives as long as the process
    // Clears the memory only: the next access reads the file again, and unsaved changes are gone.
    zv::ResetHooks::add([created] {
      std::lock_guard lock(created->mutex_);
      created->loaded_ = false;
      created->dirty_ = false;
      created->saveScheduled_ = false;
      created->blocked_ = false;
      created->values_ = nlohmann::json::object();
    });
    return created;
  }();
  return defaults;
}

std::string NSUserDefaults::filePath() {
  return NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, true)[0] +
         "/Preferences/standard.json";
}

void NSUserDefaults::loadIfNeeded() const {
  if (loaded_) return;
  // Set before reading, so a failed load is not tried again on every access.
  loaded_ = true;
  values_ = nlohmann::json::object();
  const std::string path = filePath();
  const auto read = zv::readFile(path, kMaxFileLength);
  if (read.status == zv::FileRead::missing) return;
  std::string reason = read.reason(kMaxFileLength);
  if (read.isOK()) {
    auto parsed = NSJSONSerialization::JSONObjectWithData(read.data);
    if (parsed.is_object()) {
      values_ = std::move(parsed);
      return;
    }
    reason = "not a JSON object";
  }
  // Kept for a person to look at, under a name of its own; the settings
  // start empty. A file that can't be moved is never written over.
  if (auto aside = zv::moveAside(path, "corrupt")) {
    std::fprintf(stderr, "NSUserDefaults: %s was %s; kept as %s, starting empty\n", path.c_str(), reason.c_str(),
                 aside->c_str());
  } else {
    blocked_ = true;
    std::fprintf(stderr, "NSUserDefaults: %s was %s and can't be moved aside; starting empty, changes stay in memory\n",
                 path.c_str(), reason.c_str());
  }
}

nlohmann::json NSUserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  auto it = values_.find(key);
  return it == values_.end() ? nlohmann::json() : *it;
}

std::string NSUserDefaults::stringForKey(const std::string& key) const {
  const auto value = objectForKey(key);
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  if (value.is_number()) return value.dump();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  return "";
}

bool NSUserDefaults::boolForKey(const std::string& key) const {
  const auto value = objectForKey(key);
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    // strtod would read these words as 0, so they are matched first; other texts, such as "1",
    // count by their number.
    if (text == "YES" || text == "yes" || text == "true") return true;
  }
  return numberFrom(value) != 0;
}

int64_t NSUserDefaults::integerForKey(const std::string& key) const {
  const auto value = objectForKey(key);
  // Integers skip the double, which is exact only up to 2^53.
  if (value.is_number_integer()) return value.get<int64_t>();
  const double number = numberFrom(value);
  // Casting a double outside int64_t's range is undefined; the bounds sit just inside 2^63, about
  // 9.22e18. Within them the fraction is cut, so 12.9 gives 12.
  if (number >= 9.2e18 || number <= -9.2e18) return 0;
  return static_cast<int64_t>(number);
}

double NSUserDefaults::doubleForKey(const std::string& key) const { return numberFrom(objectForKey(key)); }

nlohmann::json NSUserDefaults::arrayForKey(const std::string& key) const {
  auto value = objectForKey(key);
  return value.is_array() ? value : nlohmann::json();
}

nlohmann::json NSUserDefaults::dictionaryForKey(const std::string& key) const {
  auto value = objectForKey(key);
  return value.is_object() ? value : nlohmann::json();
}

void NSUserDefaults::setObject(const nlohmann::json& value, const std::string& key) {
  std::lock_guard lock(mutex_);
  loadIfNeeded();
  if (value.is_null()) {
    values_.erase(key);
  } else {
    values_[key] = value;
  }
  scheduleSave();
}

void NSUserDefaults::removeObjectForKey(const std::string& key) { setObject(nullptr, key); }

void NSUserDefaults::scheduleSave() {
  dirty_ = true;
  // One queued save covers the changes made before it runs: three setObject calls in a row lead to
  // one write.
  if (saveScheduled_) return;
  saveScheduled_ = true;
  dispatch_async(dispatch_get_main_queue(), [this] { synchronize(); });
}

bool NSUserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  // Cleared before anything can fail, so that the next change queues a new save even if this one
  // doesn't write.
  saveScheduled_ = false;
  if (!dirty_) return true;
  const std::string path = filePath();
  if (blocked_) {
    // The move that failed at load is tried again first, because the write below would replace the
    // unread file. While it fails, dirty_ stays set and the changes wait.
    if (!zv::moveAside(path, "corrupt")) {
      std::fprintf(stderr, "NSUserDefaults: %s can't be moved aside; the settings are not written\n", path.c_str());
      return false;
    }
    blocked_ = false;
  }
  // Invalid UTF-8 is replaced rather than left to make dump throw.
  const std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  // The file holds the login and the rider's position: the user's eyes only.
  if (!zv::writeFileAtomically(dataFromString(text), path, 0600)) {
    std::fprintf(stderr, "NSUserDefaults: can't write %s (%s); the changes stay in memory\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  dirty_ = false;
  return true;
}
