/*
 * Shows live camera video as the lowest layer of a view and takes still pictures from the same
 * capture session. The constructor picks a camera and builds the session, but it runs only after
 * openCamera. When there is no device or input, setup returns early with session, output and
 * preview null. The other methods test these members, so calls to start, stop or shoot then do
 * nothing.
 */
#include "vehicle/screens/ZVBackgroundCameraView.h"

#include "common/ZVLog.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/media/AVCaptureSession.h"
#include "platform/media/AVCaptureVideoPreviewLayer.h"
#include "platform/media/RealTimeBlurView.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"

ZVBackgroundCameraView::ZVBackgroundCameraView(CGRect frame, unsigned position) : UIView(frame) {
  setBackgroundColor(UIColor::clearColor());
  setClipsToBounds(true);
  initCameraInPosition(position);
}

ZVBackgroundCameraView::ZVBackgroundCameraView(CGRect frame, unsigned position, bool blur)
    : ZVBackgroundCameraView(frame, position) {
  if (blur) addBlurEffect();
}

void ZVBackgroundCameraView::initCameraInPosition(unsigned position) {
  // The layer tree holds the preview too, so it is taken out before the pointer is dropped;
  // otherwise a second call would leave the old layer in the view.
  if (preview_) preview_->removeFromSuperlayer();
  session_.reset();
  input_.reset();
  device_.reset();
  imageOutput_.reset();
  preview_.reset();
  devices_ = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
  // The loop does not stop at a match, so when two cameras share the position the later one in the
  // list is used.
  for (const auto& d : devices_)
    if (static_cast<unsigned>(d->position()) == position) device_ = d;
  if (!device_ && !devices_.empty()) device_ = devices_.front();
  if (!device_) return;  // no camera: the view stays empty
  std::optional<NSError> error;
  input_ = AVCaptureDeviceInput::deviceInputWithDevice(device_, &error);
  if (!input_) {
    ZVLog("camera unavailable: %@ %d", error ? error->domain() : std::string(), error ? static_cast<int>(error->code()) : 0);
    return;
  }
  session_ = AVCaptureSession::session();
  session_->setSessionPreset(AVCaptureSessionPresetHigh);
  if (session_->canAddInput(input_)) session_->addInput(input_);
  imageOutput_ = std::make_shared<AVCaptureStillImageOutput>();
  imageOutput_->setOutputSettings({{"AVVideoCodecKey", "jpeg"}});
  if (session_->canAddOutput(imageOutput_)) session_->addOutput(imageOutput_);
  preview_ = AVCaptureVideoPreviewLayer::layerWithSession(session_);
  preview_->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
  preview_->setFrame(bounds());
  // Index 0 keeps the video beneath the subviews, so the blur and the still picture draw over it.
  layer()->insertSublayerAtIndex(preview_, 0);
}

void ZVBackgroundCameraView::layoutSubviews() {
  UIView::layoutSubviews();
  // A sublayer does not follow its view's size by itself, so each layout pass sets the frame
  // again.
  if (preview_) preview_->setFrame(bounds());
}

void ZVBackgroundCameraView::openCamera() {
  if (session_) session_->startRunning();
}

void ZVBackgroundCameraView::closeCamera() {
  if (session_) session_->stopRunning();
}

void ZVBackgroundCameraView::addBlurEffect() {
  if (blurView_) blurView_->removeFromSuperview();
  blurView_ = std::make_shared<RealTimeBlurView>(bounds());
  blurView_->setTintColor(UIColor::clearColor());
  blurView_->setAlpha(0.2);
  insertSubview(blurView_, 1);
}

void ZVBackgroundCameraView::removeBlurEffect() {
  if (blurView_) blurView_->removeFromSuperview();
}

void ZVBackgroundCameraView::shutterCameraWIthBlock(std::function<void(const std::shared_ptr<UIImage>&)> block) {
  if (!imageOutput_) return;
  auto connection = imageOutput_->connectionWithMediaType(AVMediaTypeVideo);
  // The capture finishes later. With a weak pointer the view may go away meanwhile; the picture is
  // then dropped and the block is not called.
  std::weak_ptr<UIView> weak = selfOrNull();
  imageOutput_->captureStillImageAsynchronouslyFromConnection(
      connection, [weak, block](const CMSampleBufferRef& buffer, const std::optional<NSError>& error) {
        auto me = std::static_pointer_cast<ZVBackgroundCameraView>(weak.lock());
        if (!me || error || !buffer) return;
        auto image = UIImage::imageWithData(AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(buffer));
        if (!image) return;
        // One picture view, on top, whatever the number of shots.
        if (!me->stillView_) me->stillView_ = std::make_shared<UIImageView>(me->bounds());
        me->stillView_->setFrame(me->bounds());
        me->stillView_->setImage(image);
        // Adding a view that is already a subview moves it to the front.
        me->addSubview(me->stillView_);
        if (block) block(image);
      });
}
