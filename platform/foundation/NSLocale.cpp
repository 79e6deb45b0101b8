/*
 * Picks the preferred languages from the first source that yields one: the stored list, then the
 * process environment, then a fixed "en". Stored entries pass through as they are, while
 * languageFromPosix turns an environment locale name into a language tag.
 */
#include "platform/foundation/NSLocale.h"

#include <cstdlib>

#include "platform/foundation/NSUserDefaults.h"

namespace {

// "zh_CN.UTF-8" -> "zh-Hans-CN", "en_US" -> "en-US", "C" -> "".
std::string languageFromPosix(std::string value) {
  value = value.substr(0, value.find_first_of(".@:"));
  if (value.empty() || value == "C" || value == "POSIX") return "";
  const auto underscore = value.find('_');
  const std::string language = value.substr(0, underscore);
  const std::string region = underscore == std::string::npos ? "" : value.substr(underscore + 1);
  // Chinese gets a script as well: "zh_TW" gives "zh-Hant-TW", and a bare "zh" gives "zh-Hans".
  if (language == "zh") {
    const bool traditional = region == "TW" || region == "HK" || region == "MO";
    return std::string(traditional ? "zh-Hant" : "zh-Hans") + (region.empty() ? "" : "-" + region);
  }
  return region.empty() ? language : language + "-" + region;
}

}  // namespace

std::vector<std::string> NSLocale::preferredLanguages() {
  const auto stored = NSUserDefaults::standardUserDefaults()->arrayForKey("AppleLanguages");
  std::vector<std::string> languages;
  if (stored.is_array()) {
    for (const auto& entry : stored) {
      if (entry.is_string() && !entry.get<std::string>().empty()) languages.push_back(entry.get<std::string>());
    }
  }
  if (!languages.empty()) return languages;
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    // A colon-separated value counts by its first entry alone. If that is "C", the result is empty
    // and the loop tries the next variable.
    const std::string language = languageFromPosix(std::string(value).substr(0, std::string(value).find(':')));
    if (!language.empty()) return {language};
  }
  return {"en"};
}
