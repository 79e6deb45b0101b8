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
