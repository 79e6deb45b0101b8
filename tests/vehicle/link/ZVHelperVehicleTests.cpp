/*
 * Checks which digit pictures and text colour ZVHelper gives a speed, and how it signs a mileage
 * request. The fixture writes its own digit pictures and points ZV_RESOURCE_DIR at them, so a
 * picture's width tells both the digit and the colour set it came from. The speed test also
 * depends on register 116 in the shared ZVCmdMap, which decides when the warning set is used. The
 * signing test rebuilds the signed text from the same user id, serial, device id and salt that the
 * helper reads.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "common/NSString+Hashing.h"
#include "common/ZVBuildSettings.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "tests/harness/TestSupport.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {

// Digit pictures told apart by their width: 10 + d, 20 + d in white, 30 + d
// in the warning colour.
struct SpeedTest : testing::Test {
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  // Holds the ZV_RESOURCE_DIR found at the start, so that TearDown can put it back for the tests
  // that follow in the same process.
  std::string saved;
  std::shared_ptr<UIImageView> left = std::make_shared<UIImageView>();
  std::shared_ptr<UIImageView> right = std::make_shared<UIImageView>();
  std::shared_ptr<UIImageView> point = std::make_shared<UIImageView>();
  std::shared_ptr<UILabel> label = std::make_shared<UILabel>();

  void SetUp() override {
    window->makeKeyAndVisible();
    Clock::advance(0.01);
    auto root = zv::test::dataFolder() / "resources";
    std::filesystem::create_directories(root);
    const std::pair<const char*, int> sets[] = {{"digit_", 10}, {"digit_white_", 20}, {"digit_warn_", 30}};
    // The width is the base plus the digit: digit_7 is 17 wide, digit_white_7 is 27 and
    // digit_warn_7 is 37. The three ranges don't overlap, so a width names one picture.
    for (const auto& [prefix, base] : sets) {
      for (int d = 0; d <= 9; ++d) {
        std::ofstream(root / (std::string(prefix) + std::to_string(d) + ".svg"))
            << "<svg xmlns='http://www.w3.org/2000/svg' width='" << base + d
            << "' height='4'><rect width='4' height='4' fill='#000'/></svg>";
      }
    }
    if (const char* old = std::getenv("ZV_RESOURCE_DIR")) saved = old;
    setenv("ZV_RESOURCE_DIR", root.c_str(), 1);
  }
  void TearDown() override { setenv("ZV_RESOURCE_DIR", saved.c_str(), 1); }

  // Gives the widths in the order tens, units, tenths. A view without a picture gives -1, which no
  // digit picture can have.
  std::vector<int> shown() const {
    std::vector<int> widths;
    for (const auto& view : {left, right, point}) {
      widths.push_back(view->image() ? static_cast<int>(view->image()->size().width) : -1);
    }
    return widths;
  }
};

}  // namespace

TEST_F(SpeedTest, DigitsInTheModeColourAndTheWarningAtTheRedLine) {
  auto helper = ZVHelper::sharedManager();
  // The register counts thousandths of a km/h. The map is shared by the whole process, so the
  // value stays until it is set again below.
  ZVCmdMap.set(116, 20000);  // red line at 20 km/h
  struct Case {
    int64_t n, tens, units, tenths;
    bool camera;
    std::vector<int> widths;
    std::shared_ptr<UIColor> colour;
  } cases[] = {
      {12, 1, 2, 5, false, {11, 12, 15}, UIColor::colorWithRed(1 / 255.0, 220 / 255.0, 242 / 255.0, 1)},
      {12, 1, 2, 5, true, {21, 22, 25}, UIColor::whiteColor()},
      {0, 0, 0, 0, false, {10, 10, 10}, UIColor::colorWithRed(1 / 255.0, 220 / 255.0, 242 / 255.0, 1)},
      {19, 1, 9, 9, false, {11, 19, 19}, UIColor::colorWithRed(1 / 255.0, 220 / 255.0, 242 / 255.0, 1)},
      {20, 2, 0, 0, false, {32, 30, 30}, UIColor::orangeColor()},  // at the line
      {25, 2, 5, 1, true, {32, 35, 31}, UIColor::orangeColor()},   // the warning wins in camera mode
      {-3, 0, -3, -4, false, {10, 13, 14}, UIColor::colorWithRed(1 / 255.0, 220 / 255.0, 242 / 255.0, 1)},
      {123, 12, 3, 4, false, {39, 39, 39}, UIColor::orangeColor()},
      // The far end of the range reads as the largest speed, never as a small one.
      {INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN, false, {39, 39, 39}, UIColor::orangeColor()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << "." << c.tenths << (c.camera ? " camera" : ""));
    // The digits arrive already split and may be out of range. For -3 the units -3 and tenths -4
    // show as 3 and 4, while 123 has 12 as its tens, which no single picture can show, so the
    // display reads 99.9 in the warning set.
    helper->CurrentSpeedImage(c.n, c.tens, c.units, c.tenths, left, right, point, label, c.camera);
    EXPECT_EQ(shown(), c.widths);
    EXPECT_EQ(label->textColor()->CGColor(), c.colour->CGColor());
  }

  // Without a red line nothing warns; missing views are skipped.
  ZVCmdMap.set(116, 0);
  // The value 35 would be past the earlier line of 20, so the plain picture 13 for the tens digit
  // proves that 0 switches the warning off.
  helper->CurrentSpeedImage(35, 3, 5, 0, left, right, nullptr, nullptr, false);
  EXPECT_EQ(static_cast<int>(left->image()->size().width), 13);
}

TEST(ZVHelperSigning, MileageKeySignsTheVehicleSerialToo) {
  ::setenv(zv::kSettingRequestSalt, "s4lT!x#9", 1);
  NSUserDefaults::standardUserDefaults()->setObject("42", "zv_uid");
  const std::string mac = ZVHelper::sharedManager()->uuid();
  const std::string serial = ZVRobotAdaptor::robotSerialNumber();
  // Order and separators are part of what is hashed, so moving a field changes the digest even
  // when all the values are the same.
  EXPECT_EQ(ZVHelper::mileage("1234", "k7"),
            NSStringHashing::md5("&uid=42&wnumber=" + serial + "&mac=" + mac + "&mileage=1234&k7&s4lT!x#9"));
  ::unsetenv(zv::kSettingRequestSalt);
}
