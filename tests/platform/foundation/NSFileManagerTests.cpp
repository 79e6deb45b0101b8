/*
 * Exercises the file manager on real files under the test data folder, together with the path
 * helpers that build the names. Folder lookups supply the base path, the helpers append to it, and
 * the file operations report failure through their return values. The steps of the write test
 * depend on each other, since each one works on the files the previous ones left.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "tests/harness/TestSupport.h"

TEST(NSFileManager, FoldersLiveUnderTheDataFolder) {
  const std::string root = zv::test::dataFolder().string();
  const auto documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
  const auto caches = NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true);
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents[0], root + "/Documents");
  EXPECT_EQ(caches[0], root + "/Library/Caches");
  bool isDirectory = false;
  // The test creates no folder itself, so after the lookup above the folder must already exist.
  EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(caches[0], &isDirectory));
  EXPECT_TRUE(isDirectory);
}

TEST(NSFileManager, WritesReadsMovesAndRemoves) {
  auto* files = NSFileManager::defaultManager();
  const std::string folder = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true)[0];
  const std::string a = stringByAppendingPathComponent(folder, "a.json");
  // A slash on both sides of the join must still give a single one.
  const std::string b = stringByAppendingPathComponent(folder + "/", "/b.json");
  EXPECT_EQ(b, folder + "/b.json");
  ASSERT_TRUE(files->createFileAtPath(a, dataFromString("{}")));
  EXPECT_EQ(stringFromData(*files->contentsAtPath(a)), "{}");
  EXPECT_EQ(files->attributesOfItemAtPath(a)->fileSize, 2u);
  EXPECT_TRUE(files->moveItemAtPath(a, b));
  EXPECT_FALSE(files->fileExistsAtPath(a));
  // Reading a file that has been moved away gives an empty result, not empty data.
  EXPECT_FALSE(files->contentsAtPath(a));
  EXPECT_TRUE(files->copyItemAtPath(b, a));
  EXPECT_FALSE(files->copyItemAtPath(b, a));  // never overwrites
  // The exact list needs a Documents folder that holds nothing else when the test starts.
  EXPECT_EQ(files->contentsOfDirectoryAtPath(folder), (std::vector<std::string>{"a.json", "b.json"}));
  EXPECT_TRUE(files->removeItemAtPath(a));
  EXPECT_FALSE(files->removeItemAtPath(a));
}

// The extension starts at the last dot, so c.tar.gz gives gz, and a leading dot marks a hidden
// file and starts no extension. A trailing slash is ignored, and the parent of a top-level entry
// is the root.
TEST(PathComponents, SplitLikeThePlatform) {
  EXPECT_EQ(lastPathComponent("/a/b/c.png"), "c.png");
  EXPECT_EQ(lastPathComponent("/a/b/"), "b");
  EXPECT_EQ(pathExtension("/a/b/c.tar.gz"), "gz");
  EXPECT_EQ(pathExtension("/a/.hidden"), "");
  EXPECT_EQ(stringByDeletingLastPathComponent("/a/b/c.png"), "/a/b");
  EXPECT_EQ(stringByDeletingLastPathComponent("/a"), "/");
  EXPECT_EQ(stringByAppendingPathComponent("", "x"), "x");
}
