#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/NSJSONSerialization.h"

TEST(NSJSONSerialization, ReadsJSONAndRefusesTheRest) {
  std::string error;
  EXPECT_EQ(NSJSONSerialization::JSONObjectWithString(R"({"a":[1,"x"]})", &error), (nlohmann::json{{"a", {1, "x"}}}));
  EXPECT_TRUE(error.empty());
  for (const char* bad : {"", "{", "{\"a\":}", "\xff"}) {
    error.clear();
    EXPECT_TRUE(NSJSONSerialization::JSONObjectWithString(bad, &error).is_null()) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(NSJSONSerialization, NestingBeyondTheLimitIsRefusedWithoutRunningOutOfStack) {
  const int limit = NSJSONSerialization::kMaxDepth;
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(NSJSONSerialization::JSONObjectWithString(nested(limit)).is_array());
  std::string error;
  EXPECT_TRUE(NSJSONSerialization::JSONObjectWithString(nested(limit + 1), &error).is_null());
  EXPECT_FALSE(error.empty());
  // Far deeper than any stack would take to copy.
  EXPECT_TRUE(NSJSONSerialization::JSONObjectWithString(nested(200000)).is_null());
  // Brackets inside strings are no nesting.
  EXPECT_TRUE(NSJSONSerialization::JSONObjectWithString("[\"" + std::string(2000, '[') + "\"]").is_array());
}

// What parsed values take stays within a small multiple of the text: a text
// of millions of tiny values is refused before they are built, a text as long
// whose values are long strings is read.
TEST(NSJSONSerialization, ValuesThatWouldTakeFarMoreMemoryThanTheTextAreRefused) {
  const size_t length = 31u << 20;
  std::string tiny = "[";
  tiny.reserve(length + 2);
  while (tiny.size() < length) tiny += "0,";
  tiny += "0]";
  std::string error;
  EXPECT_TRUE(NSJSONSerialization::JSONObjectWithString(tiny, &error).is_null());
  EXPECT_NE(error.find("memory"), std::string::npos) << error;

  std::string texts = "[";
  while (texts.size() < length) texts += "\"" + std::string(4000, 'x') + "\",";
  texts += "\"\"]";
  EXPECT_TRUE(NSJSONSerialization::JSONObjectWithString(texts).is_array());
  // A feed page of many small records reads as ever.
  nlohmann::json feed = nlohmann::json::array();
  for (int i = 0; i < 20000; ++i) feed.push_back({{"id", i}, {"title", "Ride " + std::to_string(i)}, {"likes", i % 7}});
  EXPECT_EQ(NSJSONSerialization::JSONObjectWithString(feed.dump()), feed);
}
