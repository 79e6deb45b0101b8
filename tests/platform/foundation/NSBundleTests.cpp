/*
 * Checks how localized texts, preferred languages and bundle resources are looked up, and how a
 * strings table is parsed. The lookup cases first store a language list in the shared user
 * defaults, which the bundle and locale calls then consult.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {
void preferLanguages(const nlohmann::json& languages) {
  NSUserDefaults::standardUserDefaults()->setObject(languages, "AppleLanguages");
}
}  // namespace

TEST(NSBundle, LooksUpTextsInThePhonesLanguage) {
  struct Case {
    nlohmann::json languages;
    std::string sure;
  };
  // A region may be dropped to find a match, so zh-Hans-CN finds zh-Hans. The script may not, so
  // zh-Hant-TW falls back to the development language.
  const Case cases[] = {
      {{"en-US"}, "OK"},
      {{"zh-Hans-CN", "en"}, "确定"},
      {{"zh-Hans"}, "确定"},
      {{"fr-FR", "zh-Hans-CN"}, "确定"},  // the first language the app has
      {{"fr-FR"}, "OK"},                  // none: the development language
      {{"zh-Hant-TW"}, "OK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.languages.dump());
    preferLanguages(c.languages);
    EXPECT_EQ(NSLocalizedString("Sure"), c.sure);
  }
}

TEST(NSBundle, AMissingKeyGivesTheKeyOrTheGivenDefault) {
  preferLanguages({"zh-Hans-CN"});
  EXPECT_EQ(NSLocalizedString("l_no_such_key"), "l_no_such_key");
  EXPECT_EQ(NSBundle::mainBundle()->localizedStringForKey("l_no_such_key", "fallback", ""), "fallback");
  // The key exists in the default table, but an unknown table name still yields the given default.
  EXPECT_EQ(NSBundle::mainBundle()->localizedStringForKey("Sure", "fallback", "NoSuchTable"), "fallback");
}

TEST(NSBundle, PreferredLanguagesComeFromTheSettingOrTheEnvironment) {
  // Needs the language setting to be absent when the case starts.
  EXPECT_EQ(NSLocale::preferredLanguages(), std::vector<std::string>{"en-US"});  // LANG of the test run
  preferLanguages({"zh-Hans-CN", "en"});
  EXPECT_EQ(NSLocale::preferredLanguages(), (std::vector<std::string>{"zh-Hans-CN", "en"}));
}

TEST(NSBundle, FindsResourcesAndRefusesPathsOutsideThem) {
  EXPECT_NE(NSBundle::mainBundle()->pathForResource("Localizable", "strings"), "");
  EXPECT_EQ(NSBundle::mainBundle()->pathForResource("nothing", "png"), "");
  EXPECT_EQ(NSBundle::mainBundle()->pathForResource("../CMakeLists", "txt"), "");
  const auto localizations = NSBundle::mainBundle()->localizations();
  EXPECT_EQ(localizations, (std::vector<std::string>{"en", "zh-Hans"}));
}

TEST(StringsFile, ParsesTheTableFormat) {
  // The input opens with a UTF-8 byte order mark and a comment, both to be skipped. The entry
  // without a value is dropped, yet parsing resumes after it, so "c" is still found. An unclosed
  // value at the end adds no entry.
  const auto table = zv::parseStringsFile(
      "\xEF\xBB\xBF/* c */ \"a\" = \"1\";\n// line\n\"b\"=\"say \\\"hi\\\"\\n\";\n"
      "\"broken\" = ;\n\"c\" = \"\\U4E2D\";\n\"unterminated\" = \"x");
  EXPECT_EQ(table.at("a"), "1");
  EXPECT_EQ(table.at("b"), "say \"hi\"\n");
  EXPECT_EQ(table.at("c"), "中");
  EXPECT_EQ(table.count("broken"), 0u);
  EXPECT_EQ(table.count("unterminated"), 0u);
}
