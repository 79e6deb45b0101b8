/*
 * Chooses where camera pictures come from: a simulated road scene, nothing at all, or the Qt
 * cameras. Listing and opening both look up the backend name afresh, so an id should be opened
 * under the same setting that listed it. The simulated source draws its pictures from the clock
 * and passes them to the caller's handler on a repeating timer.
 */
#include "platform/media/detail/CameraBackend.h"

#include <cmath>
#include <cstdlib>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIImage.h"

namespace zv::detail {

namespace {

constexpr const char* kSimulatedId = "simulated-back";
constexpr double kFrameInterval = 1.0 / 15;

// A road ahead, its lane marks running towards the viewer with the clock.
std::shared_ptr<UIImage> roadPicture(double seconds) {
  constexpr CGFloat w = 360, h = 640, horizon = 250;
  auto ctx = CGContext::createBitmap(CGSizeMake(w, h), 1);
  CGContextRef c = ctx.get();
  const CGFloat sky[] = {0.55, 0.72, 0.86, 1, 0.86, 0.90, 0.93, 1};
  auto skyRamp = CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), sky, nullptr, 2);
  CGContextSaveGState(c);
  CGContextClipToRect(c, CGRectMake(0, 0, w, horizon));
  CGContextDrawLinearGradient(c, skyRamp, {0, 0}, {0, horizon}, 0);
  CGContextRestoreGState(c);
  CGContextSetRGBFillColor(c, 0.36, 0.52, 0.33, 1);  // verges
  CGContextFillRect(c, CGRectMake(0, horizon, w, h - horizon));
  const CGPoint road[] = {{w / 2 - 14, horizon}, {w / 2 + 14, horizon}, {w + 60, h}, {-60, h}};
  CGContextSetRGBFillColor(c, 0.30, 0.31, 0.33, 1);
  CGContextAddLines(c, road, 4);
  CGContextClosePath(c);
  CGContextFillPath(c);
  // Lane marks: evenly spaced in depth, moving at a steady pace.
  CGContextSetRGBFillColor(c, 0.95, 0.95, 0.9, 1);
  // One cycle lasts two thirds of a second. When the phase wraps to 0, each mark stands where the
  // next one was, so the motion shows no jump.
  const double phase = std::fmod(seconds * 1.5, 1.0);
  for (int i = 0; i < 8; ++i) {
    const double d0 = (i + phase) / 8, d1 = (i + phase + 0.45) / 8;
    // Squaring the depth crowds the marks near the horizon: a depth of 0.5 lies at 250 + 390 *
    // 0.25 = 347.5, and the half width there is 3.25.
    auto y = [&](double d) { return horizon + (h - horizon) * d * d; };
    auto half = [&](double d) { return 1 + 9 * d * d; };
    const CGPoint mark[] = {{w / 2 - half(d0), y(d0)}, {w / 2 + half(d0), y(d0)}, {w / 2 + half(d1), y(d1)},
                            {w / 2 - half(d1), y(d1)}};
    CGContextAddLines(c, mark, 4);
    CGContextClosePath(c);
    CGContextFillPath(c);
  }
  return UIImage::imageWithCGImage(ctx->makeImage(), 1);
}

class SimulatedCamera : public CameraSource {
 public:
  ~SimulatedCamera() override { stop(); }
  void start(FrameHandler frame) override {
    // A second start replaces the first, so two timers never run for one camera; a null handler
    // just stops it.
    stop();
    if (!frame) return;
    // The first picture is delivered before start returns, so the handler must be ready by then.
    frame(roadPicture(Clock::now()));
    timer_ = NSTimer::scheduledTimerWithTimeInterval(kFrameInterval, true,
                                                     [frame](NSTimer*) { frame(roadPicture(Clock::now())); });
  }
  void stop() override {
    if (timer_) timer_->invalidate();
    timer_.reset();
  }

 private:
  std::shared_ptr<NSTimer> timer_;
};

}  // namespace

std::string cameraBackendName() {
  std::string name;
  // A non-empty variable wins over the stored default, even when its value is not recognised; such
  // a value ends up as "qt".
  if (const char* env = std::getenv("ZV_CAMERA"); env && *env)
    name = env;
  else
    name = NSUserDefaults::standardUserDefaults()->stringForKey("ZVCamera");
  return name == "simulated" || name == "none" ? name : "qt";
}

std::vector<CameraInfo> cameras() {
  const std::string backend = cameraBackendName();
  if (backend == "simulated") return {{kSimulatedId, "Simulated back camera", 1}};
  if (backend == "none") return {};
  return qtCameras();
}

std::unique_ptr<CameraSource> openCamera(const std::string& id) {
  const std::string backend = cameraBackendName();
  // Only the id listed for the simulated camera opens; callers must expect null for others.
  if (backend == "simulated") return id == kSimulatedId ? std::make_unique<SimulatedCamera>() : nullptr;
  if (backend == "none") return nullptr;
  return openQtCamera(id);
}

}  // namespace zv::detail
