#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/UIView.h"

class AVCaptureDevice;
class AVCaptureDeviceInput;
class AVCaptureSession;
class AVCaptureStillImageOutput;
class AVCaptureVideoPreviewLayer;
class RealTimeBlurView;
class UIImage;
class UIImageView;

// The camera picture behind the dashboard's ring: a capture session over the
// camera at a position, shown by a preview layer filling the view, with an
// optional light blur over it. Without a camera, or without access to it,
// the view stays empty.
class ZVBackgroundCameraView : public UIView {
 public:
  static constexpr unsigned kPositionBack = 1;
  static constexpr unsigned kPositionFront = 2;
  // initWithFrame:positionDevice: and initWithFrame:positionDevice:blur:
  ZVBackgroundCameraView(CGRect frame, unsigned position);
  ZVBackgroundCameraView(CGRect frame, unsigned position, bool blur);

  const std::shared_ptr<AVCaptureSession>& session() const { return session_; }
  const std::shared_ptr<AVCaptureDeviceInput>& input() const { return input_; }
  const std::shared_ptr<AVCaptureDevice>& device() const { return device_; }
  const std::shared_ptr<AVCaptureStillImageOutput>& imageOutput() const { return imageOutput_; }
  const std::shared_ptr<AVCaptureVideoPreviewLayer>& preview() const { return preview_; }
  const std::shared_ptr<RealTimeBlurView>& blurLayer() const { return blurView_; }

  // Sets up the capture for the camera at the position (the first camera
  // when none sits there).
  void initCameraInPosition(unsigned position);
  void openCamera();
  void closeCamera();
  void addBlurEffect();
  void removeBlurEffect();
  // Takes a still picture; it is shown over the camera (in one image view,
  // reused) and handed to the block. Nothing happens without a picture.
  void shutterCameraWIthBlock(std::function<void(const std::shared_ptr<UIImage>&)> block);
  const std::shared_ptr<UIImageView>& stillView() const { return stillView_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<AVCaptureSession> session_;
  std::shared_ptr<AVCaptureDeviceInput> input_;
  std::shared_ptr<AVCaptureDevice> device_;
  std::shared_ptr<AVCaptureStillImageOutput> imageOutput_;
  std::shared_ptr<AVCaptureVideoPreviewLayer> preview_;
  std::vector<std::shared_ptr<AVCaptureDevice>> devices_;
  std::shared_ptr<RealTimeBlurView> blurView_;
  std::shared_ptr<UIImageView> stillView_;
};
