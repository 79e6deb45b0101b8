/*
 * Exercises the keychain at two levels, the string helpers of zv::Keychain and the SecItem calls
 * with their status codes, and then the file behind them. Values must survive a reset of the
 * in-process state, so they have to reach the disk. The later tests look at that file directly:
 * its rights, what happens when its content is damaged, and whether writers on several threads
 * keep each other's items.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/security/Keychain.h"

namespace {

// Gives the permission bits alone, without the file type. A path that cannot be examined gives 0,
// which matches neither 0600 nor 0700, so a missing file fails the checks below.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

TEST(Keychain, ItemsRoundTripAndOutliveARestart) {
  EXPECT_FALSE(zv::Keychain::stringForKey("ble_paircode_ZV2A0000000001").has_value());
  ASSERT_TRUE(zv::Keychain::setString("123456", "ble_paircode_ZV2A0000000001"));
  ASSERT_TRUE(zv::Keychain::setString("654321", "ble_paircode_ZV3A0000000002"));
  // Setting again replaces, never duplicates.
  ASSERT_TRUE(zv::Keychain::setString("000111", "ble_paircode_ZV2A0000000001"));

  zv::ResetHooks::runAll();  // as a new launch of the app
  EXPECT_EQ(zv::Keychain::stringForKey("ble_paircode_ZV2A0000000001"), "000111");
  EXPECT_EQ(zv::Keychain::stringForKey("ble_paircode_ZV3A0000000002"), "654321");

  EXPECT_TRUE(zv::Keychain::removeItemForKey("ble_paircode_ZV2A0000000001"));
  // The second removal finds nothing and says so with false; the other item must stay untouched.
  EXPECT_FALSE(zv::Keychain::removeItemForKey("ble_paircode_ZV2A0000000001"));
  EXPECT_FALSE(zv::Keychain::stringForKey("ble_paircode_ZV2A0000000001").has_value());
  EXPECT_EQ(zv::Keychain::stringForKey("ble_paircode_ZV3A0000000002"), "654321");
}

TEST(Keychain, StatusCodesFollowThePlatform) {
  const SecItemQuery item{"svc", "acct"};
  NSData out;
  EXPECT_EQ(SecItemCopyMatching(item, &out), errSecItemNotFound);
  EXPECT_EQ(SecItemUpdate(item, {1}), errSecItemNotFound);
  EXPECT_EQ(SecItemDelete(item), errSecItemNotFound);
  EXPECT_EQ(SecItemAdd(item, {0, 1, 0xFF}), errSecSuccess);
  EXPECT_EQ(SecItemAdd(item, {9}), errSecDuplicateItem);
  ASSERT_EQ(SecItemCopyMatching(item, &out), errSecSuccess);
  EXPECT_EQ(out, (NSData{0, 1, 0xFF}));  // bytes, zeros included
  // A null output asks only whether the item exists.
  EXPECT_EQ(SecItemCopyMatching(item, nullptr), errSecSuccess);
  // Service and account both name the item.
  EXPECT_EQ(SecItemCopyMatching({"other", "acct"}, &out), errSecItemNotFound);
  // Empty data is a value like any other: the item stays and is found, which is not the same as
  // errSecItemNotFound.
  EXPECT_EQ(SecItemUpdate(item, {}), errSecSuccess);
  ASSERT_EQ(SecItemCopyMatching(item, &out), errSecSuccess);
  EXPECT_TRUE(out.empty());
  // An empty account is refused as a bad parameter, on lookup too, where "not found" might have
  // been expected.
  EXPECT_EQ(SecItemAdd({"svc", ""}, {1}), errSecParam);
  EXPECT_EQ(SecItemCopyMatching({"svc", ""}, &out), errSecParam);
}

TEST(Keychain, OnlyTheUserCanReadTheStore) {
  ASSERT_TRUE(zv::Keychain::setString("123456", "ble_paircode_X"));
  const std::string path = zv::Keychain::storePath();
  EXPECT_EQ(path.rfind(NSHomeDirectory(), 0), 0u) << "the store lives in the app's data folder";
  EXPECT_EQ(modeOf(path), 0600);
  // Cutting the path at its last slash gives the folder, which needs the execute right to be
  // entered, hence 0700 and not 0600.
  EXPECT_EQ(modeOf(path.substr(0, path.rfind('/'))), 0700);

  // A folder left open by someone else is narrowed on the next write.
  ::chmod(path.substr(0, path.rfind('/')).c_str(), 0755);
  ASSERT_TRUE(zv::Keychain::setString("222222", "ble_paircode_X"));
  EXPECT_EQ(modeOf(path.substr(0, path.rfind('/'))), 0700);
  EXPECT_EQ(modeOf(path), 0600);
  // No temporary file of the atomic write is left behind.
  EXPECT_EQ(NSFileManager::defaultManager()->contentsOfDirectoryAtPath(path.substr(0, path.rfind('/'))).size(), 1u);
}

// Nothing readable in them: they read empty, and the next write keeps each
// aside before it makes a new store.
TEST(Keychain, ADamagedStoreReadsEmptyAndIsKeptAsideByTheNextWrite) {
  // The list runs from broken JSON through valid JSON of the wrong shape to single items that
  // cannot be used: no data, half a byte of hex ("3"), letters that are not hex, and a service
  // that is a number. The 100000 open brackets would exhaust the stack of a parser that recurses
  // without a limit.
  const std::vector<std::string> damaged = {
      "",
      "not json",
      "{\"items\": ",
      "[1, 2, 3]",
      "{\"items\": {}}",
      "{\"items\": [42]}",
      "{\"items\": [{\"service\": \"Zelvane\", \"account\": \"k\"}]}",
      "{\"items\": [{\"service\": \"Zelvane\", \"account\": \"k\", \"data\": \"3\"}]}",
      "{\"items\": [{\"service\": \"Zelvane\", \"account\": \"k\", \"data\": \"zz\"}]}",
      "{\"items\": [{\"service\": 1, \"account\": \"k\", \"data\": \"31\"}]}",
      std::string("\x00\xFF\xFE", 3),
      std::string(100000, '['),
  };
  for (const auto& text : damaged) {
    SCOPED_TRACE(text.substr(0, 60));
    NSFileManager::defaultManager()->createDirectoryAtPath(NSHomeDirectory() + "/Library/Keychains", true);
    // There is no reset between passes, and the pass before left "k" set to "654321". The read
    // below can only come back empty if it follows the file as it now stands and not values
    // remembered from earlier.
    ASSERT_TRUE(writeToFileAtomically(dataFromString(text), zv::Keychain::storePath()));
    EXPECT_FALSE(zv::Keychain::stringForKey("k").has_value());
    ASSERT_TRUE(zv::Keychain::setString("654321", "k"));
    EXPECT_EQ(zv::Keychain::stringForKey("k"), "654321");
  }
  size_t kept = 0;
  for (const auto& name : NSFileManager::defaultManager()->contentsOfDirectoryAtPath(NSHomeDirectory() + "/Library/Keychains")) {
    kept += name.rfind("keychain.json.damaged-", 0) == 0;
  }
  // One copy for each damaged text, the empty file included, so the copies need names that differ
  // even when made in quick succession.
  EXPECT_EQ(kept, damaged.size());
}

TEST(Keychain, ConcurrentWritersLoseNothing) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop changes t while the threads run.
    // Thread 2 at step 3 writes "3" under "k23", so the check below expects k % 10 for key k. No
    // two threads share a key: an item can go missing only if one writer saves a store without
    // another's addition.
    threads.emplace_back([t] {
      for (int i = 0; i < 10; ++i) zv::Keychain::setString(std::to_string(i), "k" + std::to_string(t * 10 + i));
    });
  }
  for (auto& thread : threads) thread.join();
  for (int k = 0; k < 40; ++k) EXPECT_EQ(zv::Keychain::stringForKey("k" + std::to_string(k)), std::to_string(k % 10));
}

}  // namespace
