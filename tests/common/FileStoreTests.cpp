#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <vector>

#include "common/NSTimer+Addition.h"
#include "common/ZVDataCache.h"
#include "common/ZVFileManager.h"
#include "common/ZVUserDefault.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/harness/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct FileStore : testing::Test {
  std::shared_ptr<ZVFileManager> store = ZVFileManager::shareInstance();
  std::string path = stringByAppendingPathComponent(store->DirDoc(), "rank.json");

  static NSData bytes(const std::string& text) { return dataFromString(text); }
};

// Holds the process's file-size limit low for a scope, so that writing more fails.
struct FileSizeLimit {
  rlimit saved{};
  void (*savedHandler)(int);
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved;
    low.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &low);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
  }
};

}  // namespace

TEST_F(FileStore, WritesReplaceWholeFilesAndMissingFilesReadAsNothing) {
  EXPECT_EQ(store->readFile(path), std::nullopt);
  EXPECT_TRUE(store->writeFile(path, bytes("first version, longer")));
  EXPECT_TRUE(store->writeFile(path, bytes("second")));
  EXPECT_EQ(store->readFile(path), bytes("second"));
  EXPECT_TRUE(store->writeFile(path, {}));
  EXPECT_EQ(store->readFile(path), NSData());  // an empty file, not a missing one
  EXPECT_EQ(fs::file_size(path), 0u);

  std::optional<std::optional<NSData>> missing;
  store->readFileAsync(path + ".missing", [&](const std::optional<NSData>& data) { missing = data; });
  Clock::flush();
  ASSERT_TRUE(missing.has_value()) << "the block runs for a missing file too";
  EXPECT_EQ(*missing, std::nullopt);
  store->readFileAsync(path, nullptr);  // no block: nothing to call
  Clock::flush();
}

TEST_F(FileStore, AFailedWriteReportsFalseAndKeepsTheOldFile) {
  ASSERT_TRUE(store->writeFile(path, bytes("old contents")));
  {
    FileSizeLimit limit(64);
    EXPECT_FALSE(store->writeFile(path, NSData(4096, 'x')));
    bool result = true;
    store->writeFileAsync(path, NSData(4096, 'y'), [&](bool ok) { result = ok; });
    Clock::flush();
    EXPECT_FALSE(result);
  }
  EXPECT_EQ(store->readFile(path), bytes("old contents"));
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(store->DirDoc())) files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"rank.json"}) << "no temporary file is left";
  EXPECT_FALSE(store->writeFile(store->DirDoc(), bytes("a folder is not replaced")));
  EXPECT_TRUE(fs::is_directory(store->DirDoc()));
}

TEST_F(FileStore, AWriteQueuedBetweenTwoReadsIsSeenOnlyByTheSecond) {
  ASSERT_TRUE(store->writeFile(path, bytes("before")));
  std::vector<std::string> order;
  std::mutex mutex;
  auto note = [&](const std::string& what) {
    std::lock_guard lock(mutex);
    order.push_back(what);
  };
  std::optional<NSData> first, second;
  store->readFileAsync(path, [&](const std::optional<NSData>& data) {
    first = data;
    note("read 1");
  });
  store->writeFileAsync(path, bytes("after"), [&](bool ok) { note(ok ? "write" : "write failed"); });
  store->readFileAsync(path, [&](const std::optional<NSData>& data) {
    second = data;
    note("read 2");
  });
  Clock::flush();
  EXPECT_EQ(first, bytes("before"));
  EXPECT_EQ(second, bytes("after"));
  EXPECT_EQ(order, (std::vector<std::string>{"read 1", "write", "read 2"})) << "completions keep the order of the work";
}

TEST_F(FileStore, AWriteWaitsForTheReadsBeforeItAndRunsAlone) {
  ASSERT_TRUE(store->writeFile(path, bytes("before")));
  // A slow reader on the store's queue: it holds the file for a second.
  std::optional<NSData> slowRead;
  dispatch_async(store->queue(), [&] {
    Clock::sleep(1.0);
    slowRead = dataWithContentsOfFile(path);
  });
  bool written = false;
  store->writeFileAsync(path, bytes("after"), [&](bool ok) { written = ok; });
  std::optional<NSData> laterRead;
  store->readFileAsync(path, [&](const std::optional<NSData>& data) { laterRead = data; });

  Clock::advance(0.5);
  EXPECT_FALSE(written);
  EXPECT_EQ(dataWithContentsOfFile(path), bytes("before")) << "the write waits for the reader";
  Clock::advance(0.6);
  EXPECT_EQ(slowRead, bytes("before"));
  EXPECT_TRUE(written);
  EXPECT_EQ(laterRead, bytes("after"));
}

TEST_F(FileStore, ReadsRacingWritesSeeWholeFiles) {
  std::vector<NSData> versions;
  for (char c : {'a', 'b', 'c', 'd'}) versions.push_back(NSData(200000 + (c - 'a') * 7001, static_cast<uint8_t>(c)));
  ASSERT_TRUE(store->writeFile(path, versions[0]));
  std::mutex mutex;
  std::vector<NSData> seen;
  for (int round = 0; round < 12; ++round) {
    store->writeFileAsync(path, versions[round % versions.size()], nullptr);
    for (int reader = 0; reader < 3; ++reader) {
      store->readFileAsync(path, [&](const std::optional<NSData>& data) {
        std::lock_guard lock(mutex);
        seen.push_back(data.value_or(NSData()));
      });
    }
    // Readers outside the store (another process, a copy) still see whole files.
    dispatch_async(dispatch_get_global_queue(0, 0), [&] {
      auto data = dataWithContentsOfFile(path);
      std::lock_guard lock(mutex);
      seen.push_back(data.value_or(NSData()));
    });
  }
  Clock::flush();
  ASSERT_EQ(seen.size(), 48u);
  for (const auto& data : seen) {
    EXPECT_NE(std::find(versions.begin(), versions.end(), data), versions.end()) << "a read saw " << data.size()
                                                                                 << " bytes";
  }
}

TEST_F(FileStore, CompletionsMayUseTheStoreAndRunOffTheMainThread) {
  std::atomic<bool> writeDone = false, readDone = false;
  std::atomic<bool> onMain = false;
  store->writeFileAsync(path, bytes("one"), [&](bool) {
    onMain = onMain || NSThread::isMainThread();
    // Synchronous work through the store from inside a completion.
    EXPECT_EQ(store->readFile(path), bytes("one"));
    EXPECT_TRUE(store->writeFile(path, bytes("two")));
    writeDone = true;
  });
  store->readFileAsync(path + ".other", [&](const std::optional<NSData>&) {
    onMain = onMain || NSThread::isMainThread();
    EXPECT_TRUE(store->writeFile(path + ".other", bytes("made by a completion")));
    store->readFileAsync(path + ".other", [&](const std::optional<NSData>& data) {
      EXPECT_EQ(data, bytes("made by a completion"));
      readDone = true;
    });
  });
  Clock::flush();
  EXPECT_TRUE(writeDone) << "a completion writing through the store deadlocked";
  EXPECT_TRUE(readDone);
  EXPECT_FALSE(onMain);
  EXPECT_EQ(store->readFile(path), bytes("two"));
}

TEST_F(FileStore, NamesJoinedOntoDocumentsAndCachesMustBePlain) {
  const fs::path data = zv::test::dataFolder();
  const std::string refused[] = {"", ".", "..", "../escape", "a/b", "/etc", std::string("nul\0x", 5)};
  for (const auto& name : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ZVFileManager::Dircach(name), "");
    EXPECT_FALSE(store->CreateDir(name));
    EXPECT_FALSE(store->WriteFile("folder", name, "text"));
    EXPECT_FALSE(store->CreateFile("folder", name));
    EXPECT_EQ(store->ReadFile("folder", name), std::nullopt);
    EXPECT_FALSE(store->DeleteFileName(name));
    store->FileAttritutes("folder", name);
    if (!name.empty()) {
      EXPECT_FALSE(store->WriteFile(name, "file.txt", "text"));
      EXPECT_EQ(store->ReadFile(name, "file.txt"), std::nullopt);
    }
  }
  EXPECT_TRUE(fs::is_directory(store->DirDoc())) << "Documents itself survives";
  EXPECT_FALSE(fs::exists(data / "escape"));
  EXPECT_FALSE(fs::exists(data / "file.txt"));

  EXPECT_EQ(ZVFileManager::Dircach("firmware"), store->Dircach() + "/firmware");
  EXPECT_EQ(ZVFileManager::Dircach("a..b"), store->Dircach() + "/a..b") << "dots inside a name are fine";
}

TEST_F(FileStore, DocumentsHelpersWorkBelowDocuments) {
  EXPECT_EQ(store->DirDoc(), (zv::test::dataFolder() / "Documents").string());
  EXPECT_EQ(store->Dircach(), (zv::test::dataFolder() / "Library/Caches").string());

  EXPECT_TRUE(store->CreateDir("notes"));
  EXPECT_TRUE(store->CreateFile("notes", "empty.txt"));
  EXPECT_EQ(store->ReadFile("notes", "empty.txt"), "");
  EXPECT_TRUE(store->WriteFile("notes", "place.txt", "深圳 Shenzhen"));
  EXPECT_EQ(store->ReadFile("notes", "place.txt"), "深圳 Shenzhen");
  EXPECT_TRUE(store->writeFile("", "top.bin", NSData{1, 2, 3}));
  EXPECT_EQ(store->readFile(store->DirDoc() + "/top.bin"), (NSData{1, 2, 3}));
  store->FileAttritutes("notes", "place.txt");
  store->FileAttritutes("notes", "missing.txt");

  EXPECT_TRUE(store->DeleteFileName("top.bin"));
  EXPECT_FALSE(store->DeleteFileName("top.bin"));
  EXPECT_TRUE(store->DeleteFilePath(store->DirDoc() + "/notes/empty.txt"));
  EXPECT_FALSE(store->DeleteFilePath(""));
  EXPECT_TRUE(store->DeleteFileName("notes"));
  EXPECT_EQ(store->ReadFile("notes", "place.txt"), std::nullopt);
}

// Every legal name fits, up to 255 bytes: the temporary file beside it keeps
// a short name of its own.
TEST_F(FileStore, NamesUpTo255BytesAreWritten) {
  for (size_t length : {240u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name(length - 5, 'n');
    EXPECT_TRUE(store->WriteFile("long", name + ".json", "kept"));
    EXPECT_EQ(store->ReadFile("long", name + ".json"), "kept");
  }
  EXPECT_FALSE(store->WriteFile("long", std::string(256, 'n'), "too long for the file system"));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(store->DirDoc()) / "long")) ++files;
  EXPECT_EQ(files, 3u) << "no temporary file left behind";
}

// A link standing for a folder inside Documents leads no write out of the
// data folder; the file at the link's target stays as it was.
TEST_F(FileStore, NoWriteLeavesTheDataFolderThroughALinkedFolder) {
  const fs::path outside = fs::path(zv::test::dataFolder()).parent_path() /
                           ("outside-" + fs::path(zv::test::dataFolder()).filename().string());
  fs::create_directories(outside);
  std::ofstream(outside / "rank.json") << "theirs";
  fs::create_directories(store->DirDoc());
  fs::create_directory_symlink(outside, fs::path(store->DirDoc()) / "linked");

  EXPECT_FALSE(store->WriteFile("linked", "rank.json", "ours"));
  EXPECT_FALSE(store->writeFile(store->DirDoc() + "/linked/new.json", bytes("ours")));
  std::ifstream in(outside / "rank.json");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "theirs");
  EXPECT_FALSE(fs::exists(outside / "new.json"));
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
  fs::remove_all(outside);
}

TEST(ZVUserDefault, TypedValuesAndTheirDefaults) {
  EXPECT_FALSE(ZVUserDefault::boolForKey("missing"));
  EXPECT_EQ(ZVUserDefault::integerForKey("missing"), 0);
  EXPECT_EQ(ZVUserDefault::floatForKey("kAppLastVersion"), 0.0);
  EXPECT_EQ(ZVUserDefault::stringForKey("missing"), std::nullopt);

  ZVUserDefault::setFloat(1.1, "kAppLastVersion");
  EXPECT_EQ(ZVUserDefault::floatForKey("kAppLastVersion"), 1.100000023841858) << "stored as a 32-bit float";
  ZVUserDefault::setInteger(INT64_MIN, "big");
  EXPECT_EQ(ZVUserDefault::integerForKey("big"), INT64_MIN);
  ZVUserDefault::setBool(true, "flag");
  EXPECT_TRUE(ZVUserDefault::boolForKey("flag"));
  ZVUserDefault::setString("", "empty");
  EXPECT_EQ(ZVUserDefault::stringForKey("empty"), "") << "an empty text is not a missing one";

  ZVDataCache::defaultSettings();
  ZVDataCache::setKey("cache", {{"a", 1}});
  EXPECT_EQ(ZVDataCache::valueForKey("cache"), (nlohmann::json{{"a", 1}}));
  EXPECT_TRUE(ZVDataCache::valueForKey("none").is_null());
}

TEST(NSTimerAddition, PausesAndResumesOnlyValidTimers) {
  int fires = 0;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [&](NSTimer*) { ++fires; });
  Clock::advance(1.0);
  EXPECT_EQ(fires, 1);
  NSTimerAddition::pauseTimer(timer);
  Clock::advance(10);
  EXPECT_EQ(fires, 1);
  NSTimerAddition::resumeTimer(timer);
  Clock::flush();
  EXPECT_EQ(fires, 2) << "resuming fires now";
  NSTimerAddition::pauseTimer(timer);
  NSTimerAddition::resumeTimerAfterTimeInterval(timer, 2.5);
  Clock::advance(2.4);
  EXPECT_EQ(fires, 2);
  Clock::advance(0.1);
  EXPECT_EQ(fires, 3);

  timer->invalidate();
  const NSDate date = timer->fireDate();
  NSTimerAddition::pauseTimer(timer);
  NSTimerAddition::resumeTimerAfterTimeInterval(timer, 1);
  EXPECT_EQ(timer->fireDate(), date) << "an invalid timer is left alone";
  NSTimerAddition::resumeTimer(nullptr);
}
