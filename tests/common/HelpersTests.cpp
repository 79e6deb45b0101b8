/*
 * Checks the text, hash, Base64, cipher, date and log helpers against fixed expected values. Most
 * tests are plain input and output pairs, several of them held in local case tables. The time
 * tests instead depend on process-wide state: the virtual clock, the default time zone and the
 * language list in the user defaults. Their expected texts hold only if the clock starts at its
 * virtual epoch and the zone at UTC, so a test that moves these must not leak into the next.
 * Within a test, the order of clock, zone and language changes is part of the check.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "common/NSData+Base64.h"
#include "common/NSData+Encryption.h"
#include "common/NSNumber+TimeStamp.h"
#include "common/NSString+Hashing.h"
#include "common/NSString+ZVCFStringTransForm.h"
#include "common/NSString+ZVEncodingUTF8.h"
#include "common/ZVDateHelper.h"
#include "common/ZVLog.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {
constexpr double k20141229 = 1419811200;  // 2014-12-29 00:00:00 UTC
}

TEST(NSStringHashing, Digests) {
  EXPECT_EQ(NSStringHashing::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(NSStringHashing::MD5Hash("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(NSStringHashing::sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // A SHA-256 digest has 32 bytes, written as 64 hex digits.
  EXPECT_EQ(NSStringHashing::sha256("abc").size(), 64u);
  // Type 3 names no digest, and the answer is an empty optional rather than some default hash.
  EXPECT_FALSE(NSStringHashing::hashWithType("abc", 3));
  // The explicit length 7 matters: built from the bare literal, the string would already end at
  // the zero byte and both sides would hash the same input.
  EXPECT_EQ(NSStringHashing::md5(std::string("abc\0def", 7)), NSStringHashing::md5("abc"));  // up to the zero byte
  EXPECT_EQ(NSStringHashing::dataMD5(dataFromString("abc")), "900150983cd24fb0d6963f7d28e17f72");
  // RFC 4231 case 2, and the whole key counts: keys sharing 32 bytes differ.
  EXPECT_EQ(NSStringHashing::hmacWithKey("what do ya want for nothing?", "Jefe"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_NE(NSStringHashing::hmacWithKey("x", std::string(32, 'k') + "tail"),
            NSStringHashing::hmacWithKey("x", std::string(32, 'k')));
}

TEST(NSStringHashing, FileMD5ReadsInChunks) {
  const std::string path = NSTemporaryDirectory() + "big.bin";
  // 25000 bytes is too much for one read with a buffer of a few kilobytes and no multiple of 1024,
  // so a chunked reader has to loop and then handle a partial last chunk.
  std::string content(25000, 'z');
  // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
  // the file before it is hashed. A named stream could still hold bytes in its buffer.
  std::ofstream(path, std::ios::binary) << content;
  EXPECT_EQ(NSStringHashing::fileMD5(path), NSStringHashing::md5(content));
  // An unreadable path has to differ from an empty file, which has a valid digest of its own;
  // hence nullopt and not a string.
  EXPECT_EQ(NSStringHashing::fileMD5(path + ".missing"), std::nullopt);
  EXPECT_EQ(NSStringHashing::fileMD5(NSTemporaryDirectory()), std::nullopt);  // a folder is no file
}

TEST(NSDataBase64, EncodesWithPaddingAndLineBreaks) {
  EXPECT_EQ(NSDataBase64::base64Encoding(dataFromString("a")), "YQ==");
  EXPECT_EQ(NSDataBase64::base64Encoding(dataFromString("ab")), "YWI=");
  EXPECT_EQ(NSDataBase64::base64Encoding(dataFromString("abc")), "YWJj");
  EXPECT_EQ(NSDataBase64::base64Encoding({}), "");
  const NSData twelve(12, 0xFF);  // 16 characters
  // Breaks fall only between groups of four characters. With a limit of 10 the line grows 4, 8,
  // 12, passes the limit and breaks after 12, leaving 4 characters and no final newline. With a
  // limit of 8 both lines are exactly full, so a newline follows the last one too.
  EXPECT_EQ(NSDataBase64::base64EncodingWithLineLength(twelve, 10), "////////////\n////");
  EXPECT_EQ(NSDataBase64::base64EncodingWithLineLength(twelve, 8), "////////\n////////\n");
}

TEST(NSDataBase64, DecodesLeniently) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  // Spaces, newlines and stray ASCII such as "!!" are skipped, and decoding ends at the first
  // padding, so "YQ==YWJj" gives only "a". A last group without its padding yields nothing: "YWI"
  // is empty where "YWI=" is "ab". "Y=" is empty as well, since one character carries 6 bits, less
  // than a byte. A non-ASCII character empties the whole result, even after a good group.
  const Case cases[] = {
      {"YWJj", "abc"},       {"YW Jj\n", "abc"},   {"YWI", ""},          {"YWI=", "ab"},     {"YQ", ""},
      {"YQ==", "a"},         {"YQ==YWJj", "a"},    {"Y=", ""},           {"", ""},           {"YWJj!!", "abc"},
      {"YWJj\xC3\xA9", ""},  // not ASCII
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stringFromData(NSDataBase64::dataWithBase64EncodedString(c.text)), c.bytes) << c.text;
  }
}

TEST(NSDataEncryption, RoundTripsWithEveryKeySizeAndRefusesOthers) {
  // 17 bytes, one more than an AES block, so the padded ciphertext takes two blocks: the 32 bytes
  // expected below.
  const NSData plain = dataFromString("pairing is secret");
  // AES takes keys of 16, 24 or 32 bytes. The ciphertext size does not depend on which one is
  // used.
  for (const std::string& key : {std::string(16, 'k'), std::string(24, 'k'), std::string(32, 'k')}) {
    auto cipher = NSDataEncryption::encryptedWithAESUsingKey(plain, key, std::nullopt);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), 32u);
    EXPECT_EQ(NSDataEncryption::decryptedWithAESUsingKey(*cipher, key, std::nullopt), plain);
  }
  // A key of the wrong length is refused, not padded or cut. 3DES wants 24 bytes here, so the 16
  // that suit AES fail too.
  EXPECT_FALSE(NSDataEncryption::encryptedWithAESUsingKey(plain, "short", std::nullopt));
  EXPECT_FALSE(NSDataEncryption::encryptedWith3DESUsingKey(plain, std::string(16, 'k'), std::nullopt));
  // A short iv reads as zero-padded; it never reads past its end.
  const NSData shortIv{1, 2, 3};
  NSData paddedIv(16, 0);
  std::copy(shortIv.begin(), shortIv.end(), paddedIv.begin());
  EXPECT_EQ(NSDataEncryption::encryptedWithAESUsingKey(plain, std::string(16, 'k'), shortIv),
            NSDataEncryption::encryptedWithAESUsingKey(plain, std::string(16, 'k'), paddedIv));

  // The string form has to carry UTF-8 through the cipher: the accented letter takes two bytes, so
  // the text is 6 bytes long, not 5.
  auto text = NSStringEncryption::encryptedWith3DESUsingKey("héllo", std::string(24, 'k'), std::nullopt);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find('\n'), std::string::npos);
  EXPECT_EQ(NSStringEncryption::decryptedWith3DESUsingKey(*text, std::string(24, 'k'), std::nullopt), "héllo");
  // Text that is no ciphertext gives an empty optional, which callers can tell from an empty
  // plaintext.
  EXPECT_FALSE(NSStringEncryption::decryptedWithAESUsingKey("not base64 cipher", std::string(16, 'k'), std::nullopt));
}

TEST(NSStringZVEncodingUTF8, AcceptsOnlyValidUtf8) {
  EXPECT_EQ(NSStringZVEncodingUTF8::stringWithData(dataFromString("中文")), "中文");
  // These are the first two of the three bytes of "中", a sequence cut in the middle. The whole
  // input is refused instead of dropping the broken tail.
  EXPECT_FALSE(NSStringZVEncodingUTF8::stringWithData(NSData{0xE4, 0xB8}));
}

// Syllables are separated by spaces and lose their tone marks. The same stripping turns "café"
// into "cafe", so accents in Latin text do not survive either.
TEST(NSStringZVCFStringTransForm, ChineseBecomesPlainPinyin) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"中国", "zhong guo"},
      {"骑行 Zelvane", "qi xing Zelvane"},
      {"café", "cafe"},
      {"", ""},
      {"abc 123", "abc 123"},
      {std::string("\xff\xfe"), std::string("\xff\xfe")},  // not UTF-8: unchanged
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NSStringZVCFStringTransForm::TranslateChineseCharactersIntoEnglishWithString(c.in), c.out) << c.in;
  }
}

TEST(NSNumberTimeStamp, TextsOfTimeStamps) {
  // 3661 seconds are 1 h, 1 min and 1 s, so a swapped or missing field would show.
  EXPECT_EQ(NSNumberTimeStamp::timeFromNumer(k20141229 + 3661), "2014-12-29 01:01:01");
  EXPECT_EQ(NSNumberTimeStamp::timeFromNumerShort(k20141229 + 3661), "12-29 01:01");
  // Units differ between these helpers: this one takes milliseconds, the two above take seconds,
  // and the parsers below return milliseconds.
  EXPECT_EQ(NSNumberTimeStamp::stdTimeFromNumer((k20141229 + 1) * 1000), "12-29 00:00:01");
  // Zero counts as "no time", like null, and gives an empty text rather than a date in 1970.
  EXPECT_EQ(NSNumberTimeStamp::timeFromNumer(0), "");
  EXPECT_EQ(NSNumberTimeStamp::timeFromNumer(nullptr), "");
  EXPECT_EQ(NSNumberTimeStamp::timeStampFromString("2014-12-29 00:00:01"), (k20141229 + 1) * 1000);
  // Unreadable text becomes 0, the same value that is shown as an empty text above.
  EXPECT_EQ(NSNumberTimeStamp::timeStampFromString("yesterday"), 0);
  EXPECT_EQ(NSNumberTimeStamp::timeStampFromStringHoureAndMiniute("2014-12-29 00:01"), (k20141229 + 60) * 1000);
  // Exact equality works only because virtual time stands still until a test advances it.
  EXPECT_EQ(NSNumberTimeStamp::currentTimeStamp(), static_cast<int64_t>(Clock::kVirtualEpoch * 1000));
  EXPECT_EQ(NSNumberTimeStamp::earlyTwoSecondFormNowTimeStamp(2000),
            static_cast<int64_t>(Clock::kVirtualEpoch * 1000) - 2000);
}

TEST(NSNumberTimeStamp, ShortTimeAroundMidnights) {
  // Now is 2014-12-29 13:00:30, so the 00:00 and 12:00 cases both lie in the past.
  Clock::useVirtualTime(k20141229 + 13 * 3600 + 30);
  const double today = k20141229;
  struct Case {
    double t;
    std::string text;
  };
  // The comparisons with midnight are strict, so a time exactly at midnight belongs to the day
  // before: today at 00:00:00 reads as yesterday (昨天), one second later as "00:00". In the same
  // way yesterday's midnight reads as the day before yesterday (前天), and the midnight before that
  // falls through to the date.
  const Case cases[] = {
      {today + 1, "00:00"},        {today + 12 * 3600, "12:00"}, {today, "昨天"},
      {today - 86400 + 1, "昨天"}, {today - 86400, "前天"},       {today - 2 * 86400, "12-27"},
  };
  for (const auto& c : cases) EXPECT_EQ(NSNumberTimeStamp::shortTimeFromNumer(c.t), c.text) << c.t;
}

TEST(ZVDateHelper, DatesAndDurations) {
  EXPECT_EQ(ZVDateHelper::stringFromTimestamp("1419811200"), "2014-12-29");
  EXPECT_EQ(ZVDateHelper::stringFromTimestamp(1419811200.9), "2014-12-29");
  // One second before 2016 in UTC. A pattern with the week-based year could already say 2016 for
  // this day.
  EXPECT_EQ(ZVDateHelper::stringFromTimestamp(1451606399), "2015-12-31");  // 31 December keeps its year
  EXPECT_EQ(ZVDateHelper::formatDate(3725), "1h 2m 5s");
  EXPECT_EQ(ZVDateHelper::formatDate(59), "0h 0m 59s");
  EXPECT_EQ(ZVDateHelper::timestampStr(), "1767225600");
  EXPECT_EQ(ZVDateHelper::stringFromCurrentTime(), "2026-01-01");
  // Comes last because the lines above expect UTC. Shanghai is 8 hours ahead, so 2014-12-28
  // 23:59:59 UTC is already 07:59:59 on the 29th there.
  NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai"));
  EXPECT_EQ(ZVDateHelper::stringFromTimestamp(k20141229 - 1), "2014-12-29");
}

TEST(ZVDateHelper, RelativeTimes) {
  Clock::advance(3 * 86400);  // 2026-01-04 00:00:00
  NSUserDefaults::standardUserDefaults()->setObject({"en"}, "AppleLanguages");
  EXPECT_EQ(ZVDateHelper::intervalSinceNow("2026-01-03 23:59:30"), "just now");
  EXPECT_EQ(ZVDateHelper::intervalSinceNow("2026-01-03 23:01:00"), "59 min ago");
  // Exactly 60 minutes switch to hours, while 59 minutes still count as minutes.
  EXPECT_EQ(ZVDateHelper::intervalSinceNow("2026-01-03 23:00:00"), "1 h ago");
  EXPECT_EQ(ZVDateHelper::intervalSinceNow("2026-01-03 20:00:00"), "4 h ago");
  // 52 hours ago: no longer counted in hours, only the date is left.
  EXPECT_EQ(ZVDateHelper::intervalSinceNow("2026-01-01 20:00:00"), "2026-01-01");
  // Text that cannot be parsed comes back unchanged, so a screen still has something to show.
  EXPECT_EQ(ZVDateHelper::intervalSinceNow("garbage"), "garbage");
  // The second argument is the short text handed back for a time in the current year. For 2025 it
  // is ignored and the date with its year is returned.
  EXPECT_EQ(ZVDateHelper::intervalSinceNowBeShortOfYear("2026-01-01 20:00:00", "01-01 20:00"), "01-01 20:00");
  EXPECT_EQ(ZVDateHelper::intervalSinceNowBeShortOfYear("2025-12-01 20:00:00", "12-01 20:00"), "2025-12-01");
  // 34 days back make one month. Unlike intervalSinceNow, this helper goes on counting in days and
  // months instead of turning to a date.
  EXPECT_EQ(ZVDateHelper::compareCurrentTime("2025-12-01 00:00:00"), "1 mo ago");
  // The language is looked up at the call, so a change takes effect at once.
  NSUserDefaults::standardUserDefaults()->setObject({"zh-Hans-CN"}, "AppleLanguages");
  EXPECT_EQ(ZVDateHelper::intervalSinceNow("2026-01-03 23:59:30"), "刚刚");
  EXPECT_EQ(ZVDateHelper::compareCurrentTime("2026-01-01 00:00:00"), "3天前");
}

TEST(ZVDateHelper, TimeoutSinceAStoredReferenceTime) {
  const double stored = NSDate().timeIntervalSinceReferenceDate();
  EXPECT_FALSE(ZVDateHelper::isTimeout(86400, stored));
  Clock::advance(86399);
  // The limit is inclusive: 86399 seconds are not yet a timeout, the full 86400 are.
  EXPECT_FALSE(ZVDateHelper::isTimeout(86400, stored));
  Clock::advance(1);
  EXPECT_TRUE(ZVDateHelper::isTimeout(86400, stored));
  // A stored 0 means the reference date, 1 January 2001, so a value that was never saved counts as
  // long expired.
  EXPECT_TRUE(ZVDateHelper::isTimeout(86400, 0));  // never stored
}

TEST(ZVLog, WritesTheHouseFormatToStandardError) {
  testing::internal::CaptureStderr();
  // The log prints the line of its call, and the next statement works that out as its own line
  // minus one. The two must stay adjacent: anything put between them, even a comment, breaks the
  // expected text.
  ZVLog("url: %@\npara:%@", std::string("Robot/check"), nlohmann::json{{"a", 1}});
  const int line = __LINE__ - 1;
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(written, "\n👉 line:" + std::to_string(line) + " function:" + std::string(__PRETTY_FUNCTION__) +
                         " \n>>>>>>>>>>\nurl: Robot/check\npara:{\"a\":1}\n<<<<<<<<<<\n");
  // Reading the captured text ended the first capture, so the second message needs a new one.
  // Without arguments the format itself is the message.
  testing::internal::CaptureStderr();
  ZVLog("plain");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("\nplain\n"), std::string::npos);
}
