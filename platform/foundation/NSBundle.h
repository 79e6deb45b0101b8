#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

// The app's resources: the folder named by $ZV_RESOURCE_DIR, else the
// resources/ folder of the source tree the program was built from. String
// tables are <language>.lproj/<table>.strings in the platform's text format.
class NSBundle {
 public:
  static NSBundle* mainBundle();

  std::string resourcePath() const;
  // The full path of name.type, looked for in the chosen localization's folder
  // first, then in directory (or the top); "" when there is none.
  std::string pathForResource(const std::string& name, const std::string& type,
                              const std::string& directory = "") const;

  // The localizations present, e.g. {"en", "zh-Hans"}.
  std::vector<std::string> localizations() const;
  // The localization that best matches the preferred languages; "en" when none does.
  std::string preferredLocalization() const;

  // As on the platform: the text of key in the table of the chosen
  // localization; when the key is missing, value if it is not empty, else the
  // key itself.
  std::string localizedStringForKey(const std::string& key, const std::string& value = "",
                                    const std::string& table = "") const;

  // The bundle's Info.plist (an XML property list in the resources folder):
  // its top-level values as texts (numbers and booleans as the platform
  // prints them; nested arrays and dictionaries are left out). Empty without
  // a readable file.
  std::map<std::string, std::string> infoDictionary() const;
  // "" when the key is missing.
  std::string objectForInfoDictionaryKey(const std::string& key) const;

 private:
  const std::map<std::string, std::string>& tableFor(const std::string& localization,
                                                     const std::string& table) const;

  mutable std::mutex mutex_;
  mutable std::map<std::string, std::map<std::string, std::string>> tables_;
};

inline std::string NSLocalizedString(const std::string& key, const std::string& /*comment*/ = "") {
  return NSBundle::mainBundle()->localizedStringForKey(key, "", "");
}

namespace zv {
// Reads the top level of an XML property list (see infoDictionary).
std::map<std::string, std::string> parsePropertyList(const std::string& xml);
// Parses a string table ("key" = "value"; with comments); malformed entries are skipped.
std::map<std::string, std::string> parseStringsFile(const std::string& text);
}  // namespace zv
