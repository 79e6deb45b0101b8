// The app's string tables: every language has a text for every key, so no
// screen falls back to showing a key in one language only.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/foundation/NSBundle.h"

namespace {

std::map<std::string, std::string> table(const std::string& localization) {
  const std::string path = NSBundle::mainBundle()->resourcePath() + "/" + localization + ".lproj/Localizable.strings";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return zv::parseStringsFile(text.str());
}

}  // namespace

TEST(StringTables, EveryLanguageHasEveryKeyWithAText) {
  const auto english = table("en");
  ASSERT_FALSE(english.empty());
  for (const auto& localization : NSBundle::mainBundle()->localizations()) {
    SCOPED_TRACE(localization);
    const auto other = table(localization);
    for (const auto& [key, text] : english) {
      auto it = other.find(key);
      ASSERT_NE(it, other.end()) << key;
      EXPECT_FALSE(it->second.empty()) << key;
    }
    for (const auto& [key, text] : other) EXPECT_TRUE(english.count(key)) << key << " is missing in en";
  }
}
