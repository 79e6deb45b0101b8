/*
 * Pins down ZVHelper's text validation, date, number, language and signing functions, along with
 * the colour and text measuring helpers of NSStringHelper. Most tests feed in edge values on both
 * sides of a limit. Language, user id and salt come from the user defaults or the environment, so
 * those tests set them first and then watch the result change. The signing test also relies on the
 * device UUID staying the same between calls.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/NSString+Hashing.h"
#include "common/NSString+Helper.h"
#include "common/ZVBuildSettings.h"
#include "common/ZVHelper.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {

void setLanguages(std::vector<std::string> languages) {
  NSUserDefaults::standardUserDefaults()->setObject(languages, "AppleLanguages");
}

}  // namespace

TEST(ZVHelperValidation, UserNameIsSixToTwentyLettersAndDigits) {
  auto helper = ZVHelper::sharedManager();
  // Lengths 5, 6, 20 and 21 sit on both sides of the two limits. The last row ends in a line
  // break, which the $ of many pattern engines lets through, so the whole text has to match.
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {"abcde", false},
      {"abcdef", true},
      {"ABCdef123", true},
      {std::string(20, 'a'), true},
      {std::string(21, 'a'), false},  // a naive port of the possessive pattern takes this one
      {std::string(64, '9'), false},
      {"abc def", false},
      {"abc_def", false},
      {"abcdé1", false},
      {"", false},
      {"abcdef\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(helper->validateUserName(c.text), c.ok) << c.text;
}

TEST(ZVHelperValidation, Email) {
  auto helper = ZVHelper::sharedManager();
  // The part after the last dot must be two to four letters. An underscore is fine before the @
  // but not in the domain.
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {"rider@example.de", true},
      {"a.b_c%d+e-f@mail.example.info", true},
      {"rider@example.c", false},      // one letter at the end
      {"rider@example.comes", false},  // five
      {"rider@example.c0m", false},
      {"@example.com", false},
      {"rider@.com", false},
      {"rider@com", false},
      {"ri der@example.com", false},
      {"rider@@example.com", false},
      {"rider@exa_mple.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(helper->validateEmail(c.text), c.ok) << c.text;
  // A very long text is refused without exhausting the stack.
  EXPECT_FALSE(helper->validateEmail(std::string(200000, 'a') + "@" + std::string(200000, 'b') + ".c"));
  // The same long name with a valid ending passes, so the refusal above is due to the one-letter
  // ending and not to the length.
  EXPECT_TRUE(helper->validateEmail(std::string(200000, 'a') + "@b.cd"));
}

TEST(ZVHelperValidation, MobileAndIdentityCard) {
  auto helper = ZVHelper::sharedManager();
  // The second argument picks the rule: false takes the eleven-digit form without a country code,
  // true takes a plus followed by digits alone, so the dash fails.
  EXPECT_TRUE(helper->validateMobile("13812345678", false));
  EXPECT_FALSE(helper->validateMobile("12812345678", false));
  EXPECT_FALSE(helper->validateMobile("1381234567", false));
  EXPECT_FALSE(helper->validateMobile("+4915112345678", false));
  EXPECT_TRUE(helper->validateMobile("+4915112345678", true));
  EXPECT_FALSE(helper->validateMobile("+49-151", true));

  // The 18th character is a check character over the first 17 digits. Their weighted sum is 167,
  // which leaves 2 when divided by 11, and remainder 2 calls for X. A final 1 therefore fails,
  // while the older 15-digit form has no check character and needs only digits.
  EXPECT_TRUE(helper->validateIdentityCard("11010519491231002X"));
  EXPECT_TRUE(helper->validateIdentityCard("11010519491231002x"));
  EXPECT_FALSE(helper->validateIdentityCard("110105194912310021"));
  EXPECT_TRUE(helper->validateIdentityCard("110105491231002"));
  EXPECT_FALSE(helper->validateIdentityCard("1101054912310A2"));

  EXPECT_TRUE(ZVHelper::containChinese("ride 骑行"));
  EXPECT_FALSE(ZVHelper::containChinese("ride é"));
}

TEST(ZVHelperDates, SameDayAndDateArray) {
  // Which day a moment falls on depends on the time zone, so it is fixed before any date is
  // compared.
  NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("UTC"));
  auto helper = ZVHelper::sharedManager();
  const double jan1 = 1767225600;  // 2026-01-01 00:00 UTC
  EXPECT_TRUE(helper->isSameDay(NSDate(jan1), NSDate(jan1 + 86399)));
  EXPECT_FALSE(helper->isSameDay(NSDate(jan1 - 60), NSDate(jan1 + 60)));  // 23:59 and 00:01
  // Exactly one year later: day and month agree, so the year must be compared too.
  EXPECT_FALSE(helper->isSameDay(NSDate(jan1), NSDate(jan1 + 365 * 86400)));
  // This Monday already belongs to the first ISO week of 2015, so a format using the week-based
  // year would wrongly give 2015.
  EXPECT_EQ(helper->ZVDateArray(1419811200), (std::vector<std::string>{"2014", "12", "29"}));
}

TEST(ZVHelperNumbers, HexAndMask) {
  EXPECT_EQ(ZVHelper::strToInt16("1f"), 31u);
  EXPECT_EQ(ZVHelper::strToInt16("0xFFFF"), 65535u);
  EXPECT_EQ(ZVHelper::strToInt16("zz"), 0u);
  // Seventeen hex digits need 68 bits. A value too large for 64 bits gives 0, the same as
  // unreadable text, and is not cut to the largest number.
  EXPECT_EQ(ZVHelper::strToInt16(std::string(17, 'f')), 0u);
  EXPECT_EQ(ZVHelper::maskCount(0b1011), 3);
  // A negative number is counted by its 64-bit two's complement pattern, and in -1 every bit is
  // set.
  EXPECT_EQ(ZVHelper::maskCount(-1), 64);
}

TEST(ZVHelperLanguage, MedalNamesAndPushTagFollowTheFirstLanguage) {
  setLanguages({"zh-Hans"});
  EXPECT_EQ(ZVHelper::medalNameGray(3), "zv_medal_mileage_level_3_zh_gray");
  EXPECT_EQ(ZVHelper::medalNameNormal(3), "zv_medal_mileage_level_3_zh");
  EXPECT_EQ(ZVHelper::getPreferredPushTag(), "zh");
  EXPECT_EQ(ZVHelper::getPreferredLanguage(), "zh-Hans");

  // Chinese in second place has no effect, and German, which has no images of its own here, falls
  // back to en.
  setLanguages({"de-DE", "zh-Hans"});
  EXPECT_EQ(ZVHelper::medalNameGray(3), "zv_medal_mileage_level_3_en_gray");
  EXPECT_EQ(ZVHelper::medalNameNormal(12), "zv_medal_mileage_level_12_en");
  EXPECT_EQ(ZVHelper::getPreferredPushTag(), "en");
}

namespace {
// A random (version 4) UUID in upper-case hexadecimal.
bool isRandomUuid(const std::string& id) {
  // In this template h stands for a hex digit and v for the variant digit; the dashes and the 4
  // must appear as they are.
  const std::string shape = "hhhhhhhh-hhhh-4hhh-vhhh-hhhhhhhhhhhh";
  if (id.size() != shape.size()) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    switch (shape[i]) {
      case 'h':
        if (!hex) return false;
        break;
      case 'v':
        // The variant's top two bits are 10, which leaves 8, 9, A and B.
        if (c != '8' && c != '9' && c != 'A' && c != 'B') return false;
        break;
      default:
        if (c != shape[i]) return false;
    }
  }
  return true;
}
}  // namespace

TEST(ZVHelperDevice, UuidIsMadeOnceAndKept) {
  auto id = ZVHelper::sharedManager()->uuid();
  EXPECT_TRUE(isRandomUuid(id)) << id;
  EXPECT_EQ(ZVHelper::sharedManager()->uuid(), id);
}

TEST(ZVHelperSigning, LotteryKeySignsUidMacKeyAndSalt) {
  ::setenv(zv::kSettingRequestSalt, "s4lT!x#9", 1);
  NSUserDefaults::standardUserDefaults()->setObject("42", "zv_uid");
  const std::string mac = ZVHelper::sharedManager()->uuid();
  const auto key = ZVHelper::lotteryWithServerKey("k7");
  // The order of the parts is fixed: uid, the UUID in the mac field, the server key, then the
  // salt. Changing the order or a separator gives a different hash.
  EXPECT_EQ(key, NSStringHashing::md5("&uid=42&mac=" + mac + "&k7&s4lT!x#9"));
  EXPECT_EQ(key.value_or("").size(), 32u);
  ::unsetenv(zv::kSettingRequestSalt);
  // Without the environment the user default of the same name is the setting.
  NSUserDefaults::standardUserDefaults()->setObject("abcdefgh", zv::kSettingRequestSalt);
  EXPECT_EQ(ZVHelper::lotteryWithServerKey("k7"), NSStringHashing::md5("&uid=42&mac=" + mac + "&k7&abcdefgh"));
  // No logged-in user, no key.
  NSUserDefaults::standardUserDefaults()->removeObjectForKey("zv_uid");
  EXPECT_EQ(ZVHelper::lotteryWithServerKey("k7"), std::nullopt);
  // An empty uid counts as logged out, just like a missing one.
  NSUserDefaults::standardUserDefaults()->setObject("", "zv_uid");
  EXPECT_EQ(ZVHelper::lotteryWithServerKey("k7"), std::nullopt);
}

TEST(NSStringHelper, ColorComponent) {
  EXPECT_DOUBLE_EQ(NSStringHelper::colorComponentFrom("#FF8000", 1, 2), 1.0);
  EXPECT_NEAR(NSStringHelper::colorComponentFrom("#FF8000", 3, 2), 128 / 255.0, 1e-12);
  EXPECT_DOUBLE_EQ(NSStringHelper::colorComponentFrom("#FF8000", 5, 2), 0.0);
  EXPECT_DOUBLE_EQ(NSStringHelper::colorComponentFrom("#F80", 1, 1), 1.0);  // f reads ff
  // A single digit is doubled, so 8 reads as 88, which is 136.
  EXPECT_NEAR(NSStringHelper::colorComponentFrom("#F80", 2, 1), 136 / 255.0, 1e-12);
  EXPECT_DOUBLE_EQ(NSStringHelper::colorComponentFrom("#F", 1, 2), 0.0);  // outside the text
  EXPECT_DOUBLE_EQ(NSStringHelper::colorComponentFrom("#ZZ", 1, 2), 0.0);
}

TEST(NSStringHelper, HexColourAndTextMeasures) {
  auto colour = NSStringHelper::convertHexDataToTargetColor("#FF8000");
  EXPECT_DOUBLE_EQ(colour->red(), 1.0);
  EXPECT_NEAR(colour->green(), 0.50196, 1e-5);
  EXPECT_DOUBLE_EQ(colour->blue(), 0.0);
  EXPECT_DOUBLE_EQ(colour->alpha(), 1.0);
  // Wrong lengths, letters outside hex and a missing # all give no colour. The text with the space
  // has the right length, but number parsers such as strtol skip leading spaces and would read its
  // last pair as 0.
  for (const char* bad : {"#FF", "", "#FF80", "#GG8000", "#FF80 0", "FF8000"}) {
    EXPECT_FALSE(NSStringHelper::convertHexDataToTargetColor(bad)) << bad;
  }

  const std::string text = "a long text that wraps over more than one line at this width";
  // One line's height serves as the unit, so the wrapping check below does not depend on exact
  // font metrics.
  const double oneLine = NSStringHelper::autoLayoutHeightWithFontSize("a", 14, 100);
  EXPECT_GT(oneLine, 0);
  EXPECT_GT(NSStringHelper::autoLayoutHeightWithFontSize(text, 14, 100), oneLine * 2);
  EXPECT_GT(NSStringHelper::autoLayoutWidthWithFontSize(text, 14), 200);
}
