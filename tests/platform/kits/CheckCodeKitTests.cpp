/*
 * Checks that CheckCodeKit's coding and decoding undo each other, that damaged text is turned
 * down, and that the key is looked up at each call. The style number given to encode can be read
 * back from the coded text alone. The tests share process state through an environment variable
 * and the user defaults.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/CheckCodeKit.h"

namespace {

TEST(CheckCodeKitTest, RoundTripKeepsTextAndStyle) {
  for (const std::string& text : {std::string("{}"), std::string(R"({"address_id":"3","note":"门口 ✓"})"), std::string(),
                                 std::string(5000, 'x')}) {
    const std::string coded = CheckCodeKit::encode(text, 2);
    ASSERT_FALSE(coded.empty());
    // An empty text would be found in every string and a two-character one could turn up by
    // chance, so both are replaced by a byte that must not occur.
    EXPECT_EQ(coded.find(text.size() > 2 ? text : "\x01"), std::string::npos) << "the text shows through";
    EXPECT_EQ(CheckCodeKit::decode(coded), text);
    EXPECT_EQ(CheckCodeKit::dataStyleOf(coded), 2);
  }
  EXPECT_NE(CheckCodeKit::encode("same", 2), CheckCodeKit::encode("same", 2)) << "each coding has a fresh nonce";
}

TEST(CheckCodeKitTest, GarbageAndAlteredTextsDecodeToEmpty) {
  const std::string coded = CheckCodeKit::encode(R"({"ctrl_version":294})", 2);
  std::string flipped = coded;
  // The replacement must differ from what stood there: an 'A' becomes 'B', anything else becomes
  // 'A'.
  flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
  const std::string cases[] = {"", "not base64 at all!", "QUJD", "====", coded.substr(0, coded.size() / 2), flipped,
                               coded + "QUJD", std::string("\0\xff\x80", 3)};
  for (const auto& garbage : cases) {
    EXPECT_EQ(CheckCodeKit::decode(garbage), "") << garbage;
    // An empty text also decodes to "", so only the -1 tells a refusal from a coded empty text.
    EXPECT_EQ(CheckCodeKit::dataStyleOf(garbage), -1);
  }
}

TEST(CheckCodeKitTest, KeyComesFromTheSetting) {
  unsetenv("ZV_CHECKCODE_KEY");
  EXPECT_EQ(CheckCodeKit::key(), CheckCodeKit::kDefaultCheckCodeKey);
  const std::string coded = CheckCodeKit::encode("hello", 2);
  setenv("ZV_CHECKCODE_KEY", "another key", 1);
  EXPECT_EQ(CheckCodeKit::key(), "another key");
  EXPECT_EQ(CheckCodeKit::decode(coded), "") << "a text made under another key does not pass";
  EXPECT_EQ(CheckCodeKit::decode(CheckCodeKit::encode("hello", 2)), "hello");
  unsetenv("ZV_CHECKCODE_KEY");
  EXPECT_EQ(CheckCodeKit::decode(coded), "hello");
  NSUserDefaults::standardUserDefaults()->setObject("stored key", CheckCodeKit::kCheckCodeKeyDefaultsKey);
  EXPECT_EQ(CheckCodeKit::key(), "stored key");
}

}  // namespace
