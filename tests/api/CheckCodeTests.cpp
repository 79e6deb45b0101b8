/*
 * Checks the coding that wraps JSON as text: an object comes back unchanged, text that can't be
 * turned back gives null, and the plain content stays out of stderr.
 */
#include <gtest/gtest.h>

#include "api/ZVBSSDK.h"
#include "api/ZVJSONHelper.h"
#include "platform/kits/CheckCodeKit.h"

using nlohmann::json;

TEST(ZVBSSDK, RoundTripsObjectsInDataStyleTwo) {
  const json order = {{"goods_id", "12"}, {"count", 2}, {"address", {{"city", "Zürich"}}}};
  const std::string coded = ZVBSSDK::checkCode(order);
  EXPECT_EQ(CheckCodeKit::dataStyleOf(coded), 2);
  EXPECT_EQ(ZVBSSDK::deCheckCode(coded), order);
  // An empty object is coded like any other and doesn't become an empty text.
  EXPECT_EQ(CheckCodeKit::decode(ZVBSSDK::checkCode(json::object())), "{}");
}

TEST(ZVBSSDK, DoesNotLogWhatItProtects) {
  testing::internal::CaptureStderr();
  ZVBSSDK::checkCode({{"card", "4111-1111-1111-1111"}});
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("4111"), std::string::npos) << log;
}

TEST(ZVBSSDK, TextsThatDoNotDecodeToJSONGiveNull) {
  // The first two texts were never encoded; the last two decode, but to no valid JSON.
  for (const std::string& text : {std::string(), std::string("garbage"), CheckCodeKit::encode("not json", 2),
                                  CheckCodeKit::encode("{\"cut\":", 2)}) {
    EXPECT_TRUE(ZVBSSDK::deCheckCode(text).is_null()) << text;
  }
  EXPECT_TRUE(ZVJSONHelper::jsonObj("{").is_null());
  // Nesting this deep is no reply of ours; taking it in would exhaust the stack.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_TRUE(ZVBSSDK::deCheckCode(CheckCodeKit::encode(deep, 2)).is_null());
  EXPECT_TRUE(ZVJSONHelper::jsonObj(deep).is_null());
  // Brackets inside a string don't count as nesting: outside the quotes this is three deep.
  EXPECT_EQ(ZVJSONHelper::jsonObj("[[[\"]]]]\"]]]"), json::parse(R"([[["]]]]"]]])"));
  EXPECT_EQ(ZVJSONHelper::jsonString({{"a", 1}}), R"({"a":1})");
}
