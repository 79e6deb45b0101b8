/*
 * Answers small questions for the app's screens and requests: whether typed text is well formed,
 * what day or language applies, which cache file or message text to use, and how the device
 * identifies itself. The results come from the arguments, the user defaults, the phone's language
 * list and the rank period flag. That flag picks the file name in localPath, so ifCacheFileExist
 * follows it too. The stored device identifier from uuid goes into the lottery key, so the key
 * depends on both that value and the logged-in user.
 */
#include "common/ZVHelper.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <random>

#include "common/NSString+Hashing.h"
#include "common/ZVBuildSettings.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/network/NSURLError.h"
#include "platform/uikit/UIDevice.h"

std::atomic<bool> gRankIsTotal{false};

namespace {

// The constant exists only so that its initializer runs and registers the hook; a reset then puts
// the rank lists back to the week period.
const bool kRankPeriodResetHooked = [] {
  zv::ResetHooks::add([] { gRankIsTotal = false; });
  return true;
}();

constexpr const char* kDeviceIdKey = "zv_device_uuid";

// Plain range tests do not depend on the locale, and they reject the bytes of multi-byte UTF-8
// characters, which the <cctype> functions must not be given as negative chars.
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Empty text passes, so callers check the length themselves.
bool allDigits(std::string_view text) {
  for (char c : text) {
    if (!isAsciiDigit(c)) return false;
  }
  return true;
}

// Only the first preferred language counts. The prefix test accepts every regional form, such as
// "zh-Hans-CN".
bool languageIsChinese() {
  auto languages = NSLocale::preferredLanguages();
  return !languages.empty() && languages.front().starts_with("zh");
}

}  // namespace

std::shared_ptr<ZVHelper> ZVHelper::sharedManager() { return zv::sharedInstance<ZVHelper>(); }

// Hand-written matchers instead of std::regex: its recursive matcher can
// exhaust the stack on a long text typed or pasted by the user.

bool ZVHelper::validateEmail(const std::string& email) const {
  // [A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4}
  auto at = email.find('@');
  // This is the first "@". A second one lands in the domain, where the character check below
  // rejects it.
  if (at == std::string::npos || at == 0) return false;
  for (size_t i = 0; i < at; ++i) {
    char c = email[i];
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '.' && c != '_' && c != '%' && c != '+' && c != '-') {
      return false;
    }
  }
  std::string_view domain(email);
  domain.remove_prefix(at + 1);
  for (char c : domain) {
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '.' && c != '-') return false;
  }
  // The top-level part holds letters only, so it follows the last dot.
  auto dot = domain.rfind('.');
  // A dot in first place would leave no name before the top-level part, so "a@.com" fails. An
  // empty domain has no dot and fails here as well.
  if (dot == std::string_view::npos || dot == 0) return false;
  auto top = domain.substr(dot + 1);
  if (top.size() < 2 || top.size() > 4) return false;
  for (char c : top) {
    if (!isAsciiLetter(c)) return false;
  }
  return true;
}

bool ZVHelper::validateUserName(const std::string& name) const {
  // The size is in bytes, which equals characters for any name that passes, since the loop accepts
  // ASCII only.
  if (name.size() < 6 || name.size() > 20) return false;
  for (char c : name) {
    if (!isAsciiLetter(c) && !isAsciiDigit(c)) return false;
  }
  return true;
}

bool ZVHelper::validateMobile(const std::string& mobile, bool actVarNet) const {
  if (mobile.size() == 11 && mobile[0] == '1' && mobile[1] >= '3' && mobile[1] <= '9' && allDigits(mobile)) {
    return true;
  }
  // The wider form is tried only after the strict one fails: "12345678901" has a 2 in second
  // place, so it passes only with actVarNet set.
  if (!actVarNet) return false;
  std::string_view digits(mobile);
  // The sign is removed before counting, so the limits apply to digits alone; a second "+" fails
  // the digit test.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  return digits.size() >= 6 && digits.size() <= 15 && allDigits(digits);
}

bool ZVHelper::validateIdentityCard(const std::string& number) const {
  // The 15-digit form carries no check character, so there is nothing more to verify.
  if (number.size() == 15) return allDigits(number);
  if (number.size() != 18) return false;
  std::string_view body(number.data(), 17);
  // Must come before the sum, which turns each character into a number by subtracting '0'.
  if (!allDigits(body)) return false;
  static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  static constexpr char kCheck[11] = {'1', '0', 'X', '9', '8', '7', '6', '5', '4', '3', '2'};
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += (body[i] - '0') * kWeights[i];
  char last = number[17];
  if (last == 'x') last = 'X';
  // The weighted sum modulo 11 indexes the table. Sixteen zeros followed by a 1 give 1 * 2 = 2, so
  // the last character must be 'X'.
  return kCheck[sum % 11] == last;
}

bool ZVHelper::containChinese(const std::string& text) {
  for (char16_t unit : NSString::utf16(text)) {
    // The ranges are the main ideograph block and Extension A. Chinese punctuation and Japanese
    // kana lie outside them, so text made only of those returns false.
    if ((unit >= 0x4E00 && unit <= 0x9FFF) || (unit >= 0x3400 && unit <= 0x4DBF)) return true;
  }
  return false;
}

bool ZVHelper::isSameDay(const NSDate& date1, const NSDate& date2) const {
  auto calendar = NSCalendar::currentCalendar();
  const uint64_t units = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay;
  auto a = calendar.components(units, date1);
  auto b = calendar.components(units, date2);
  // All three units are needed: 5 March and 5 April share the day number, and the same date recurs
  // each year.
  return a.day == b.day && a.month == b.month && a.year == b.year;
}

std::vector<std::string> ZVHelper::ZVDateArray(double unixSeconds) const {
  NSDateFormatter formatter;
  formatter.setDateFormat("yyyy-MM-dd");
  // The parts stay text and keep their leading zeros, as in "2024", "03", "05".
  return NSString::componentsSeparatedByString(formatter.stringFromDate(NSDate(unixSeconds)), "-");
}

uint64_t ZVHelper::strToInt16(const std::string& text) {
  std::string_view digits(text);
  if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
  // Sixteen hex digits fill 64 bits exactly, so accepted text cannot overflow. Leading zeros count
  // towards the limit.
  if (digits.empty() || digits.size() > 16) return 0;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // from_chars stops at the first character that is not a hex digit, so the end is compared too;
  // otherwise "1G" would read as 1. A result of 0 can therefore mean either zero or invalid text.
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  return value;
}

// std::popcount takes unsigned types only. The cast keeps the bit pattern, so -1 counts 64.
int ZVHelper::maskCount(int64_t mask) { return std::popcount(static_cast<uint64_t>(mask)); }

std::string ZVHelper::medalNameNormal(int level) {
  return NSString::stringWithFormat("zv_medal_mileage_level_%i_%@", level, languageIsChinese() ? "zh" : "en");
}

std::string ZVHelper::medalNameGray(int level) {
  return NSString::stringWithFormat("zv_medal_mileage_level_%i_%@_gray", level, languageIsChinese() ? "zh" : "en");
}

std::string ZVHelper::uuid() const {
  auto* defaults = NSUserDefaults::standardUserDefaults();
  std::string stored = defaults->stringForKey(kDeviceIdKey);
  // Once stored, the same identifier is returned on every call, which keeps the signed keys
  // stable.
  if (!stored.empty()) return stored;
  std::random_device device;
  std::mt19937_64 generator((static_cast<uint64_t>(device()) << 32) ^ device());
  uint64_t hi = generator(), lo = generator();
  // Bits 12 to 15 of hi print as the first digit of the third group, which is therefore always 4.
  hi = (hi & ~0xF000ull) | 0x4000ull;                  // version 4
  // The top two bits of lo become 10, so the fourth group starts with 8, 9, A or B.
  lo = (lo & ~(0xC0ull << 56)) | (0x80ull << 56);       // variant 1
  // 36 characters, hyphens included, plus the terminating null.
  char text[37];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  defaults->setObject(std::string(text), kDeviceIdKey);
  return text;
}

std::string ZVHelper::getPreferredLanguage() {
  auto languages = NSLocale::preferredLanguages();
  return languages.empty() ? std::string("en") : languages.front();
}

std::string ZVHelper::getPreferredPushTag() { return languageIsChinese() ? "zh" : "en"; }

std::optional<std::string> ZVHelper::lotteryWithServerKey(const std::string& serverKey) {
  std::string uid = NSUserDefaults::standardUserDefaults()->stringForKey("zv_uid");
  if (uid.empty()) return std::nullopt;
  // The field order and every "&" are part of the hashed text, so changing any of them changes the
  // key.
  std::string text = NSString::stringWithFormat("&uid=%@&mac=%@&%@&", uid, sharedManager()->uuid(), serverKey);
  return NSStringHashing::md5(text + zv::buildSetting(zv::kSettingRequestSalt));
}

std::string ZVHelper::networkError(const NSError& error) {
  // Error codes have meaning only within their domain, so errors from other domains get the
  // general text.
  if (error.domain() == NSURLErrorDomain) {
    switch (error.code()) {
      case NSURLErrorNotConnectedToInternet:
      case NSURLErrorNetworkConnectionLost:
      case NSURLErrorCannotFindHost:
      case NSURLErrorCannotConnectToHost:
        return NSLocalizedString("no_network");
      case NSURLErrorTimedOut:
        return NSLocalizedString("s_request_timeout");
      default:
        break;
    }
  }
  return NSLocalizedString("s_network_error");
}

bool ZVHelper::isVarNetRobot(const std::string& serialNumber) {
  // The size test comes first and guards both index reads.
  return serialNumber.size() >= 2 && (serialNumber[0] == 'V' || serialNumber[0] == 'v') &&
         (serialNumber[1] == 'N' || serialNumber[1] == 'n');
}

std::string ZVHelper::genderString(const std::string& gender) {
  if (gender == "1") return NSLocalizedString("s_male");
  if (gender == "2") return NSLocalizedString("s_female");
  return "";
}

std::string ZVHelper::localPath(int kind) {
  static constexpr const char* kTotal[] = {"KeldRank.json", "UvarRank.json", "BexaRank.json", "TessarRank.json",
                                           "LocalRank.json"};
  // The local week file is "WeeLocalRank.json": the name the rank lists have always used.
  static constexpr const char* kWeek[] = {"WeekKeldRank.json", "WeekUvarRank.json", "WeekBexaRank.json",
                                          "WeekTessarRank.json", "WeeLocalRank.json"};
  // Both tables share one order and length, so this single check covers either; a new kind needs
  // an entry in each.
  if (kind < 0 || kind >= static_cast<int>(std::size(kTotal))) return "";
  auto caches = NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true);
  if (caches.empty()) return "";
  return caches.front() + "/" + (gRankIsTotal ? kTotal : kWeek)[kind];
}

bool ZVHelper::ifCacheFileExist(int kind) {
  std::string path = localPath(kind);
  bool directory = false;
  // An empty path ends the test before the file system is asked, and a directory of that name does
  // not count as a cache file.
  return !path.empty() && NSFileManager::defaultManager()->fileExistsAtPath(path, &directory) && !directory;
}

bool ZVHelper::isOpenCamera() const {
  std::string access;
  // A non-empty environment value takes precedence over the user default.
  if (const char* env = std::getenv("ZV_CAMERA_ACCESS"); env && *env) {
    access = env;
  } else {
    access = NSUserDefaults::standardUserDefaults()->stringForKey("ZVCameraAccess");
  }
  // Any other text, including none at all, allows the camera.
  return access != "denied" && access != "restricted";
}

bool ZVHelper::checkDevice(const std::string& text) {
  // Searching for empty text succeeds at position 0, so without the first test it would match
  // every model.
  return !text.empty() && UIDevice::currentDevice()->model().find(text) != std::string::npos;
}
