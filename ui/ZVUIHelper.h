#pragma once

#include <memory>
#include <string>

class UIImageView;

// View helpers of the vehicle list.
class ZVUIHelper {
 public:
  // The signal-strength picture for a scan's RSSI, sized to the picture: four
  // bars at -60 dBm and stronger, three down to -70, two down to -80, one
  // below; a reading of 0 or above (127: none) shows no bar lit.
  static std::shared_ptr<UIImageView> resIdByRssi(int rssi);
  // The name of that picture.
  static std::string rssiImageName(int rssi);
};
