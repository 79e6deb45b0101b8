// The settings and the keychain over files a damaged phone could hold: each
// case says what the app sees at start and what its first write leaves.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/security/Keychain.h"

namespace fs = std::filesystem;

namespace {

// Root reads and writes whatever it likes; the cases about rights need the
// rules an ordinary user lives by. Lowers them for this thread only, and only
// while it lives.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() {
    if (::geteuid() != 0 || ::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2];
    std::memcpy(lowered, saved_, sizeof lowered);
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) lowered[cap / 32].effective &= ~(1u << (cap % 32));
    lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~AsOrdinaryUser() {
    if (lowered_) ::syscall(SYS_capset, &header_, saved_);
  }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Files beside the path whose names start with the path's name and the tag.
std::vector<fs::path> setAside(const fs::path& path, const std::string& tag) {
  std::vector<fs::path> found;
  const std::string prefix = path.filename().string() + "." + tag + "-";
  for (const auto& entry : fs::directory_iterator(path.parent_path())) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

// What a new process sees: the singletons forget, the files stay.
void restart() { zv::ResetHooks::runAll(); }

// One store as the app uses it: what it holds under a key at start, and a write.
struct Store {
  const char* name;
  fs::path path;
  std::string goodFile;  // holds "old" under the key "kept"
  std::function<std::optional<std::string>(const std::string&)> read;
  std::function<bool(const std::string& key, const std::string& value)> write;
};

Store defaultsStore() {
  return {"defaults", NSUserDefaults::filePath(), R"({"kept": "old", "zv_uid": "u42"})",
          [](const std::string& key) -> std::optional<std::string> {
            const auto value = NSUserDefaults::standardUserDefaults()->objectForKey(key);
            if (value.is_null()) return std::nullopt;
            return value.is_string() ? value.get<std::string>() : value.dump();
          },
          [](const std::string& key, const std::string& value) {
            NSUserDefaults::standardUserDefaults()->setObject(value, key);
            return NSUserDefaults::standardUserDefaults()->synchronize();
          }};
}

Store keychainStore() {
  return {"keychain", zv::Keychain::storePath(),
          R"({"version":1,"items":[{"service":"Zelvane","account":"kept","data":"6f6c64"},)"
          R"({"service":"Zelvane","account":"zv_uid","data":"753432"}]})",
          [](const std::string& key) { return zv::Keychain::stringForKey(key); },
          [](const std::string& key, const std::string& value) { return zv::Keychain::setString(value, key); }};
}

enum class Expect {
  startsEmptyThenWrites,  // nothing readable; set aside whole; the write makes a new file
  keepsWhatItRead,        // the readable values live on past the first write
  writeFails,             // the old file stays as it was, the failure is logged
};

struct Case {
  const char* name;
  std::function<void(const Store&)> damage;
  Expect defaults;
  Expect keychain;
  bool needsOrdinaryUser = false;
};

class DamagedStore : public testing::TestWithParam<Store (*)()> {};

TEST_P(DamagedStore, StartsTellsAndLosesNothingItCouldKeep) {
  const std::string outside = (fs::path(NSHomeDirectory()).parent_path() / "elsewhere.json").string();
  const std::vector<Case> cases = {
      {"a folder",
       [](const Store& s) {
         fs::create_directories(s.path);
         writeText(s.path / "inside", "x");
       },
       Expect::startsEmptyThenWrites, Expect::startsEmptyThenWrites},
      {"a FIFO",
       [](const Store& s) {
         fs::create_directories(s.path.parent_path());
         ASSERT_EQ(::mkfifo(s.path.c_str(), 0600), 0);
       },
       Expect::startsEmptyThenWrites, Expect::startsEmptyThenWrites},
      {"a link to a device",
       [](const Store& s) {
         fs::create_directories(s.path.parent_path());
         fs::create_symlink("/dev/zero", s.path);
       },
       Expect::startsEmptyThenWrites, Expect::startsEmptyThenWrites},
      {"a link to a file elsewhere",
       [outside](const Store& s) {
         writeText(outside, s.goodFile);
         fs::create_directories(s.path.parent_path());
         fs::create_symlink(outside, s.path);
       },
       Expect::keepsWhatItRead, Expect::keepsWhatItRead},
      {"mode 000",
       [](const Store& s) {
         writeText(s.path, s.goodFile);
         fs::permissions(s.path, fs::perms::none);
       },
       Expect::startsEmptyThenWrites, Expect::startsEmptyThenWrites, true},
      // The keychain takes every item before the cut.
      {"truncated", [](const Store& s) { writeText(s.path, s.goodFile.substr(0, s.goodFile.size() - 30)); },
       Expect::startsEmptyThenWrites, Expect::keepsWhatItRead},
      {"garbage", [](const Store& s) { writeText(s.path, std::string("\x7f" "ELF\x02\x01\x00\xff\xfe garbage", 17)); },
       Expect::startsEmptyThenWrites, Expect::startsEmptyThenWrites},
      {"one bad item among good",
       [](const Store& s) {
         std::string text = s.goodFile;
         if (s.name == std::string("keychain")) {
           text.replace(text.find("753432"), 6, "75343");  // half a byte
         } else {
           text.replace(text.find("\"u42\""), 5, "[\"u\", {\"42\": null}]");  // a value of another type
         }
         writeText(s.path, text);
       },
       Expect::keepsWhatItRead, Expect::keepsWhatItRead},
      // The keychain's folder is narrowed to the user's rights at each write,
      // which gives the write back.
      {"a read-only folder",
       [](const Store& s) {
         writeText(s.path, s.goodFile);
         fs::permissions(s.path.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
       },
       Expect::writeFails, Expect::keepsWhatItRead, true},
      {"huge",
       [](const Store& s) {
         writeText(s.path, s.goodFile);
         fs::resize_file(s.path, 300ull * 1024 * 1024);  // sparse: no disk, no time
       },
       Expect::startsEmptyThenWrites, Expect::startsEmptyThenWrites},
  };

  for (const auto& c : cases) {
    const Store store = GetParam()();
    SCOPED_TRACE(std::string(store.name) + ", " + c.name);
    std::error_code ignored;
    fs::remove_all(store.path.parent_path(), ignored);
    c.damage(store);
    const bool keychain = store.name == std::string("keychain");
    const Expect expect = keychain ? c.keychain : c.defaults;
    const auto small = [](const fs::path& path) {
      return fs::is_regular_file(path) && fs::file_size(path) < (1u << 20) && ::access(path.c_str(), R_OK) == 0;
    };
    const std::string before = small(store.path) ? readText(store.path) : "";
    std::optional<AsOrdinaryUser> ordinary;
    if (c.needsOrdinaryUser) ordinary.emplace();

    testing::internal::CaptureStderr();
    restart();
    const auto keptAtStart = store.read("kept");
    const bool written = store.write("new", "value");
    Clock::flush();
    const std::string log = testing::internal::GetCapturedStderr();
    ordinary.reset();
    fs::permissions(store.path.parent_path(), fs::perms::owner_all, ignored);

    restart();
    const auto aside = setAside(store.path, keychain ? "damaged" : "corrupt");
    switch (expect) {
      case Expect::startsEmptyThenWrites: {
        EXPECT_FALSE(keptAtStart.has_value());
        EXPECT_TRUE(written);
        EXPECT_EQ(store.read("new"), "value");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(store.path)));
        ASSERT_EQ(aside.size(), 1u) << log;
        if (fs::is_regular_file(fs::symlink_status(aside[0])) && small(aside[0])) {
          EXPECT_EQ(readText(aside[0]), before) << "kept as it was";
        }
        EXPECT_NE(log.find(store.path.string()), std::string::npos) << "the log says which file: " << log;
        break;
      }
      case Expect::keepsWhatItRead:
        EXPECT_EQ(keptAtStart, "old");
        EXPECT_TRUE(written);
        EXPECT_EQ(store.read("kept"), "old");
        EXPECT_EQ(store.read("new"), "value");
        // A file read only in part is kept as it was too.
        if (!aside.empty()) {
          EXPECT_EQ(readText(aside[0]), before);
        }
        break;
      case Expect::writeFails:
        EXPECT_EQ(keptAtStart, "old");
        EXPECT_FALSE(written);
        EXPECT_EQ(readText(store.path), before);
        EXPECT_NE(log.find(store.path.string()), std::string::npos) << "the log tells: " << log;
        break;
    }
    if (fs::exists(fs::symlink_status(store.path)) && !fs::is_symlink(fs::symlink_status(store.path)) &&
        expect != Expect::writeFails) {
      EXPECT_EQ(fs::status(store.path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
          << "the user's eyes only";
    }
    if (c.name == std::string("a link to a file elsewhere")) {
      EXPECT_EQ(readText(outside), store.goodFile) << "never written through the link";
    }
    fs::remove(outside, ignored);
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, DamagedStore, testing::Values(&defaultsStore, &keychainStore),
                         [](const auto& info) { return std::string(info.param().name); });

// A second damaged file never replaces the copy of the first.
TEST(DamagedStoreCopies, EachDamagedFileIsKeptUnderANameOfItsOwn) {
  for (const auto& make : {&defaultsStore, &keychainStore}) {
    const Store store = make();
    SCOPED_TRACE(store.name);
    for (const char* text : {"first damage {", "second damage ["}) {
      writeText(store.path, text);
      restart();
      ASSERT_TRUE(store.write("k", "v"));
      Clock::flush();
    }
    const auto aside = setAside(store.path, store.name == std::string("keychain") ? "damaged" : "corrupt");
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> texts = {readText(aside[0]), readText(aside[1])};
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"first damage {", "second damage ["}));
  }
}

// The keychain's folder given as a link: the link is moved aside, its target
// is neither written nor has its rights changed, and the items read through it
// live on in a real folder.
TEST(DamagedStoreCopies, AKeychainFolderThatIsALinkIsNotFollowedForWrites) {
  const Store store = keychainStore();
  const fs::path target = fs::path(NSHomeDirectory()).parent_path() / "shared-folder";
  fs::create_directories(target);
  fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                              fs::perms::group_exec | fs::perms::others_exec);
  writeText(target / "keychain.json", store.goodFile);
  fs::create_directories(store.path.parent_path().parent_path());
  fs::create_symlink(target, store.path.parent_path());

  EXPECT_EQ(store.read("kept"), "old");
  ASSERT_TRUE(store.write("new", "value"));
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(store.path.parent_path())));
  EXPECT_EQ(store.read("kept"), "old");
  EXPECT_EQ(store.read("new"), "value");
  EXPECT_EQ(readText(target / "keychain.json"), store.goodFile);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::others_read, fs::perms::others_read) << "rights untouched";
  fs::remove_all(target);
}

}  // namespace
