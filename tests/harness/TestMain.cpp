// main() of every test binary: each test case runs on the virtual clock, in a
// data folder of its own, with every singleton forgotten.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/FreshProcess.h"
#include "tests/harness/TestSupport.h"

namespace {

std::filesystem::path gDataRoot;

class FreshProcess : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& info) override {
    zv::startAsFreshProcess();
    auto folder = gDataRoot / (std::string(info.test_suite_name()) + "." + info.name());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    zv::test::setDataFolder(folder);
  }

  void OnTestEnd(const testing::TestInfo&) override {
    zv::startAsFreshProcess();
  }
};

}  // namespace

namespace zv::test {

std::filesystem::path dataFolder() {
  const char* value = std::getenv("ZV_DATA_DIR");
  return value ? std::filesystem::path(value) : std::filesystem::path();
}

void setDataFolder(const std::filesystem::path& folder) { setenv("ZV_DATA_DIR", folder.c_str(), 1); }

}  // namespace zv::test

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  gDataRoot = std::filesystem::temp_directory_path() / ("zv-tests-" + std::to_string(getpid()));
  std::filesystem::create_directories(gDataRoot);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TZ", "UTC", 1);  // the phone's zone in tests, unless a case sets another
  setenv("LANG", "en_US.UTF-8", 1);
  unsetenv("LANGUAGE");
  unsetenv("LC_ALL");
  // Requests a case does not aim at the stand-in server end on this machine,
  // refused at once, never at the real server.
  setenv("ZV_API_BASE_URL", "http://127.0.0.1:9/", 1);
  Clock::useVirtualTime();
  testing::UnitTest::GetInstance()->listeners().Append(new FreshProcess);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(gDataRoot, ignored);
  return result;
}
