/*
 * Checks the stored settings: typed reading, removal, saving to a JSON file and recovery from a
 * damaged one. Values are set on the shared instance and reach the file later, or at once through
 * synchronize. The restart helper runs the reset hooks, after which the next access has to load
 * from the file again. A test must therefore flush or synchronize before restarting if it expects
 * its changes to survive.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ResetHooks.h"

namespace {

// The instance is fetched anew on each call, because a pointer kept across restart would still
// refer to the instance from before.
NSUserDefaults* defaults() { return NSUserDefaults::standardUserDefaults(); }

// What a new process sees: the singletons forget, the files stay.
void restart() { zv::ResetHooks::runAll(); }

}  // namespace

TEST(NSUserDefaults, MissingKeysAnswerThePlatformDefaults) {
  EXPECT_TRUE(defaults()->objectForKey("zv_uid").is_null());
  EXPECT_EQ(defaults()->stringForKey("zv_uid"), "");
  EXPECT_FALSE(defaults()->boolForKey("g_isMile"));
  EXPECT_EQ(defaults()->integerForKey("n"), 0);
  EXPECT_EQ(defaults()->doubleForKey("d"), 0);
}

// Each getter converts the stored value on its own terms: YES is true as a bool but 0 as a number,
// and -3.9 cuts toward zero to -3. An array has no scalar reading and gives the empty or zero
// answer.
TEST(NSUserDefaults, TypedGettersConvertLikeThePlatform) {
  struct Case {
    nlohmann::json stored;
    std::string asString;
    bool asBool;
    int64_t asInteger;
    double asDouble;
  };
  const Case cases[] = {
      {"12", "12", true, 12, 12},     {"0", "0", false, 0, 0},      {"YES", "YES", true, 0, 0},
      {"abc", "abc", false, 0, 0},    {true, "1", true, 1, 1},      {7, "7", true, 7, 7},
      {2.5, "2.5", true, 2, 2.5},     {"", "", false, 0, 0},        {"-3.9", "-3.9", true, -3, -3.9},
      {nlohmann::json::array({1}), "", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.dump());
    // Every case reuses one key, so each value must fully replace the one before, whatever its
    // type.
    defaults()->setObject(c.stored, "key");
    EXPECT_EQ(defaults()->stringForKey("key"), c.asString);
    EXPECT_EQ(defaults()->boolForKey("key"), c.asBool);
    EXPECT_EQ(defaults()->integerForKey("key"), c.asInteger);
    EXPECT_DOUBLE_EQ(defaults()->doubleForKey("key"), c.asDouble);
  }
}

// A stored empty string is distinct from a missing key, though stringForKey answers both with
// empty text. Only objectForKey tells them apart.
TEST(NSUserDefaults, EmptyTextIsAValueAndNullRemoves) {
  defaults()->setObject("", "zv_uid");
  EXPECT_FALSE(defaults()->objectForKey("zv_uid").is_null());
  defaults()->setObject(nullptr, "zv_uid");
  EXPECT_TRUE(defaults()->objectForKey("zv_uid").is_null());
  defaults()->setInteger(3, "n");
  defaults()->removeObjectForKey("n");
  EXPECT_TRUE(defaults()->objectForKey("n").is_null());
}

TEST(NSUserDefaults, SurviveARestart) {
  defaults()->setObject("u42", "zv_uid");
  defaults()->setBool(true, "g_isMile");
  defaults()->setDouble(113.25, "longitude");
  defaults()->setObject({{"a", {1, 2}}}, "cache");
  Clock::flush();  // changes are written shortly after they are made
  restart();
  EXPECT_EQ(defaults()->stringForKey("zv_uid"), "u42");
  EXPECT_TRUE(defaults()->boolForKey("g_isMile"));
  EXPECT_DOUBLE_EQ(defaults()->doubleForKey("longitude"), 113.25);
  EXPECT_EQ(defaults()->dictionaryForKey("cache")["a"][1], 2);

  // A removal has to reach the file too, or the old value would come back after the restart.
  defaults()->removeObjectForKey("zv_uid");
  ASSERT_TRUE(defaults()->synchronize());
  restart();
  EXPECT_TRUE(defaults()->objectForKey("zv_uid").is_null());
}

TEST(NSUserDefaults, ACorruptFileStartsEmptyAndIsKeptAside) {
  const std::string path = NSUserDefaults::filePath();
  // The samples include JSON cut off midway, valid JSON whose top level is not an object, bytes
  // that are not UTF-8, and an empty file.
  const std::vector<std::string> damaged = {"{\"zv_uid\": \"u4", "[1,2,3]", "\xff\xfe\x00garbage", ""};
  for (const auto& garbage : damaged) {
    SCOPED_TRACE(garbage);
    // The folder may not exist yet, as nothing has been saved, and opening the stream does not
    // create it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before restart.
    std::ofstream(path, std::ios::binary) << garbage;
    restart();
    EXPECT_TRUE(defaults()->objectForKey("zv_uid").is_null());
    // This is checked before anything new is saved, since the save below creates the file again.
    EXPECT_FALSE(std::filesystem::exists(path)) << "moved aside at once";
    defaults()->setObject("fresh", "zv_uid");
    ASSERT_TRUE(defaults()->synchronize());
    restart();
    EXPECT_EQ(defaults()->stringForKey("zv_uid"), "fresh");
    std::filesystem::remove(path);
  }
  // Each under a name of its own, none over another.
  size_t kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
    // Searching backwards from position 0 can match only at the start, so this adds 1 for each
    // name with that prefix.
    kept += entry.path().filename().string().rfind("standard.json.corrupt-", 0) == 0;
  }
  EXPECT_EQ(kept, damaged.size());
}

TEST(NSUserDefaults, NoTemporaryFilesAreLeftBehind) {
  for (int i = 0; i < 5; ++i) {
    defaults()->setInteger(i, "n");
    ASSERT_TRUE(defaults()->synchronize());
  }
  const auto folder = std::filesystem::path(NSUserDefaults::filePath()).parent_path();
  // The exact list catches any helper file left by one of the five saves, as well as a wrong final
  // name.
  EXPECT_EQ(NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder.string()),
            std::vector<std::string>{"standard.json"});
}
