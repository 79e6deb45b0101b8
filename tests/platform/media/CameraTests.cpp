// The camera stand-in: devices by backend, access, a session filming on the
// clock into its preview layer, still pictures; and the blur view.
#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/media/AVCaptureSession.h"
#include "platform/media/AVCaptureVideoPreviewLayer.h"
#include "platform/media/RealTimeBlurView.h"
#include "platform/quartz/CGContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"

namespace {

// The backend is picked through the standard user defaults, so this has to run before a test asks
// for devices.
void useCamera(const char* backend) { NSUserDefaults::standardUserDefaults()->setObject(backend, "ZVCamera"); }

// A session wired to a still output and a preview layer. A null device or refused access gives no
// input; the session is then built without one and the error is dropped, so a test that needs the
// error asks for the input itself.
struct Chain {
  std::shared_ptr<AVCaptureSession> session = AVCaptureSession::session();
  std::shared_ptr<AVCaptureStillImageOutput> still = std::make_shared<AVCaptureStillImageOutput>();
  std::shared_ptr<AVCaptureVideoPreviewLayer> preview;
  explicit Chain(const std::shared_ptr<AVCaptureDevice>& device) {
    std::optional<NSError> error;
    if (auto input = AVCaptureDeviceInput::deviceInputWithDevice(device, &error)) session->addInput(input);
    session->addOutput(still);
    preview = AVCaptureVideoPreviewLayer::layerWithSession(session);
  }
};

TEST(Camera, NoCameraMeansNothingRunsAndNothingFails) {
  useCamera("none");
  EXPECT_TRUE(AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo).empty());
  EXPECT_FALSE(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo));
  std::optional<NSError> error;
  EXPECT_FALSE(AVCaptureDeviceInput::deviceInputWithDevice(nullptr, &error));
  EXPECT_TRUE(error.has_value());
  // With a null device the session has no input, which is why startRunning below leaves it
  // stopped.
  Chain chain(nullptr);
  chain.session->startRunning();
  EXPECT_FALSE(chain.session->isRunning());
  EXPECT_FALSE(chain.still->connectionWithMediaType(AVMediaTypeVideo)) << "no input, no connection";
  // Two flags tell a callback that never came from one that came with the wrong result: failure
  // needs both a null buffer and an error.
  bool answered = false, failed = false;
  chain.still->captureStillImageAsynchronouslyFromConnection(
      nullptr, [&](const CMSampleBufferRef& b, const std::optional<NSError>& e) {
        answered = true;
        failed = !b && e.has_value();
      });
  Clock::advance(0.1);
  EXPECT_TRUE(answered);
  EXPECT_TRUE(failed);
}

TEST(Camera, SimulatedCameraFilmsOnTheClockIntoThePreview) {
  useCamera("simulated");
  auto devices = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0]->position(), AVCaptureDevicePositionBack);
  EXPECT_TRUE(AVCaptureDevice::devicesWithMediaType(AVMediaTypeAudio).empty());
  Chain chain(devices[0]);
  chain.session->startRunning();
  ASSERT_TRUE(chain.session->isRunning());
  Clock::advance(1);
  // A lower bound, so the test doesn't depend on the exact moment of the first frame. At 14 frames
  // a second a frame lasts about 0.07 s, so the 0.1 s step below is long enough for a new picture.
  EXPECT_GE(chain.session->frameCount(), 14u);
  EXPECT_TRUE(chain.preview->contents());
  auto first = chain.preview->contents();
  Clock::advance(0.1);
  EXPECT_NE(chain.preview->contents(), first) << "a new picture each frame";

  // Stays null if the capture reports an error, so the ASSERT below guards the size check.
  std::shared_ptr<UIImage> shot;
  chain.still->captureStillImageAsynchronouslyFromConnection(
      chain.still->connectionWithMediaType(AVMediaTypeVideo),
      [&](const CMSampleBufferRef& b, const std::optional<NSError>& e) {
        if (!e) shot = UIImage::imageWithData(AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(b));
      });
  Clock::advance(0.01);
  ASSERT_TRUE(shot);
  EXPECT_GT(shot->size().width, 0);

  chain.session->stopRunning();
  // Read after the stop, so a frame arriving in the following second would show as a difference.
  const auto frames = chain.session->frameCount();
  Clock::advance(1);
  EXPECT_EQ(chain.session->frameCount(), frames);
}

TEST(Camera, RefusedAccessGivesNoInput) {
  useCamera("simulated");
  // Access is set through the defaults too. The refusal surfaces when the input is made, as a null
  // result with an error.
  NSUserDefaults::standardUserDefaults()->setObject("denied", "ZVCameraAccess");
  EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatus::Denied);
  auto device = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
  std::optional<NSError> error;
  EXPECT_FALSE(AVCaptureDeviceInput::deviceInputWithDevice(device, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), -11852);
}

// What lies beneath the blur view comes out blurred: a hard edge turns soft.
TEST(BlurView, BlursWhatLiesBeneath) {
  // The scene is white on the left and black from x = 50 on, which puts one hard vertical edge in
  // the middle.
  auto root = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  root->setBackgroundColor(UIColor::whiteColor());
  auto black = std::make_shared<UIView>(CGRectMake(50, 0, 50, 100));
  black->setBackgroundColor(UIColor::blackColor());
  root->addSubview(black);
  auto sharp = CGContext::createBitmap(CGSizeMake(100, 100), 1);
  root->layer()->renderInContext(sharp.get());
  // x = 47 is three pixels left of the edge: plain white now, and the same pixel is read again
  // under the blur.
  EXPECT_GT(sharp->makeImage()->pixelAt(47, 50).red, 0.95);

  // Covers 20 to 80 in both directions and is added after the black view, so both colours lie
  // beneath it.
  auto blur = std::make_shared<RealTimeBlurView>(CGRectMake(20, 20, 60, 60));
  blur->setBlurRadius(12);
  root->addSubview(blur);
  auto ctx = CGContext::createBitmap(CGSizeMake(100, 100), 1);
  root->layer()->renderInContext(ctx.get());
  auto img = ctx->makeImage();
  // The blur mixes black into this pixel, so its red must fall between the two plain colours.
  const double nearEdge = img->pixelAt(47, 50).red;
  EXPECT_LT(nearEdge, 0.9);
  EXPECT_GT(nearEdge, 0.1);
  EXPECT_GT(img->pixelAt(47, 5).red, 0.95) << "outside the view: sharp";
  // x = 22 is inside the view but 28 points from the edge, more than twice the radius of 12, so
  // hardly any black reaches it.
  EXPECT_GT(img->pixelAt(22, 50).red, 0.9) << "far from the edge: still white";

  blur->setTintColor(UIColor::colorWithRed(1, 0, 0, 1));
  // Drawn into the same bitmap again; the opaque white root covers the earlier picture. At x = 50
  // the blur alone would give a grey, so a red above 0.95 shows the tint.
  root->layer()->renderInContext(ctx.get());
  EXPECT_GT(ctx->makeImage()->pixelAt(50, 50).red, 0.95) << "an opaque tint covers it";
}

}  // namespace
