// The shared services that read the connected vehicle: its serial in the
// mileage key and the speed gauge's red line in the speed digits.
#include <algorithm>

#include "common/NSString+Hashing.h"
#include "common/ZVBuildSettings.h"
#include "common/ZVHelper.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "vehicle/link/ZVRobotAdaptor.h"

std::string ZVHelper::mileage(const std::string& mileage, const std::string& serverKey) {
  std::string uid = NSUserDefaults::standardUserDefaults()->stringForKey("zv_uid");
  std::string text = NSString::stringWithFormat("&uid=%@&wnumber=%@&mac=%@&mileage=%@&%@&", uid,
                                                ZVRobotAdaptor::robotSerialNumber(), sharedManager()->uuid(), mileage,
                                                serverKey);
  return NSStringHashing::md5(text + zv::buildSetting(zv::kSettingRequestSalt));
}

void ZVHelper::CurrentSpeedImage(int64_t n, int64_t tens, int64_t units, int64_t tenths,
                                 const std::shared_ptr<UIImageView>& imgL, const std::shared_ptr<UIImageView>& imgR,
                                 const std::shared_ptr<UIImageView>& imgPoint, const std::shared_ptr<UILabel>& labPoint,
                                 bool isOpenCamera) {
  // A reversing vehicle reports a negative speed; the display shows its size.
  // Sizes are taken unsigned: the most negative value has no signed opposite.
  auto size = [](int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); };
  auto digit = [size](int64_t d) { return static_cast<unsigned>(std::min<uint64_t>(size(d), 9)); };
  const uint64_t whole = size(n);
  unsigned d1 = digit(tens), d2 = digit(units), d3 = digit(tenths);
  if (whole >= 100) d1 = d2 = d3 = 9;
  const double speed = static_cast<double>(std::min<uint64_t>(whole, 99)) + d3 / 10.0;
  const double redLine = ZVRobotAdaptor::redDottedLine();
  if (redLine > 0 && speed >= redLine) {
    ZVWarnSpeed(d1, d2, d3, imgL, imgR, imgPoint, labPoint);
    return;
  }
  const char* format = isOpenCamera ? "digit_white_%d" : "digit_%d";
  auto image = [format](unsigned d) { return UIImage::imageNamed(NSString::stringWithFormat(format, d)); };
  if (imgL) imgL->setImage(image(d1));
  if (imgR) imgR->setImage(image(d2));
  if (imgPoint) imgPoint->setImage(image(d3));
  if (labPoint) {
    labPoint->setTextColor(isOpenCamera ? UIColor::whiteColor()
                                        : UIColor::colorWithRed(1 / 255.0, 220 / 255.0, 242 / 255.0, 1));
  }
}
