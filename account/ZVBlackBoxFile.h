#pragma once

#include <string>
#include <vector>

#include "account/ZVBlackItem.h"
#include "platform/foundation/NSDate.h"

// The black-box file the form writes and uploads (docs/architecture.md,
// "Black box"): "<serial>_BlackData_<yyyy-MM-dd>.csv" in the Documents folder's
// "BlackBox" folder, one header line and one line per record.
struct ZVBlackBoxFile {
  // The serial as it may stand in a file name: only A-Z, a-z, 0-9, "_" and
  // "-" are kept ("vehicle" when nothing is left).
  static std::string safeSerial(const std::string& serial);
  // The file name of the serial on the day (the phone's calendar year, also
  // in the last days of December).
  static std::string fileName(const std::string& serial, const NSDate& day);
  // The CSV text: the header "board,running time,error code,extra" and the
  // records in order; a field holding a comma, a quote or a line break is
  // quoted.
  static std::string csv(const std::vector<ZVBlackItem>& records);
  // The folder the files are written to (made when missing).
  static std::string folder();
};
