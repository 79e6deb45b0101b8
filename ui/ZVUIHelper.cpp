/*
 * Turns a signal reading into one of five picture names, zv_signal_0 to zv_signal_4, and wraps
 * that picture in an image view.
 */
#include "ui/ZVUIHelper.h"

#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"

std::string ZVUIHelper::rssiImageName(int rssi) {
  int bars;
  // Tested first, as these readings would otherwise pass the -60 test and show four bars.
  if (rssi >= 0) {
    bars = 0;
  } else if (rssi >= -60) {
    bars = 4;
  } else if (rssi >= -70) {
    bars = 3;
  } else if (rssi >= -80) {
    bars = 2;
  } else {
    bars = 1;
  }
  return "zv_signal_" + std::to_string(bars);
}

std::shared_ptr<UIImageView> ZVUIHelper::resIdByRssi(int rssi) {
  auto view = std::make_shared<UIImageView>(UIImage::imageNamed(rssiImageName(rssi)));
  view->sizeToFit();
  return view;
}
