/*
 * Sorts the main screen by its exact upright size in points. In landscape the sides are swapped
 * before the comparison, so a screen reported as 568 x 320 is judged as 320 x 568 and gives 1.
 */
#include "common/UIDevice+ZVIPhoneModel.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"

namespace {

int8_t classOf(CGFloat width, CGFloat height) {
  if (width == 320) return height == 480 ? 0 : 1;
  if (width == 375) return 2;
  if (width == 414) return 3;
  return 4;
}

}  // namespace

int8_t UIDeviceZVIPhoneModel::iPhonesModel() {
  const CGSize size = UIScreen::mainScreen()->bounds().size;
  switch (UIApplication::sharedApplication()->statusBarOrientation()) {
    case UIInterfaceOrientation::Portrait: return classOf(size.width, size.height);
    case UIInterfaceOrientation::LandscapeLeft:
    case UIInterfaceOrientation::LandscapeRight: return classOf(size.height, size.width);
    default: return 4;
  }
}
