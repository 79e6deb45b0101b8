#pragma once

#include <cstdint>

// The phone's screen class from the main screen's size and the interface
// orientation: 0 320 x 480, 1 other 320-wide, 2 375-wide, 3 414-wide,
// 4 anything else (and an unknown or upside-down orientation).
struct UIDeviceZVIPhoneModel {
  static int8_t iPhonesModel();
};
