#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/location/CLError.h"
#include "platform/location/CLLocation.h"

namespace zv::detail {

// Where a location manager's positions come from. Reports arrive on the main
// queue, never inside start().
class PositionSource {
 public:
  using FixHandler = std::function<void(const std::shared_ptr<CLLocation>& location)>;
  using ErrorHandler = std::function<void(CLError code)>;

  virtual ~PositionSource() = default;
  virtual void start(FixHandler onFix, ErrorHandler onError) = 0;
  virtual void stop() = 0;
};

// The source the settings choose (LocationSimulator::backend()).
std::unique_ptr<PositionSource> makePositionSource();
// "qt" or "nmea:<path>" over QtPositioning.
std::unique_ptr<PositionSource> makeQtPositionSource(const std::string& backend);

}  // namespace zv::detail
