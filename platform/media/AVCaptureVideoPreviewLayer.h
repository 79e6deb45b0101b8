/*
 * Declares a layer that a capture session can feed with pictures through the private showFrame,
 * which it reaches as a friend. The layer refers back to the session only weakly, so a preview
 * does not keep its session alive.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/quartz/CALayer.h"

class AVCaptureSession;

using AVLayerVideoGravity = std::string;
inline const AVLayerVideoGravity AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
inline const AVLayerVideoGravity AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
inline const AVLayerVideoGravity AVLayerVideoGravityResize = "AVLayerVideoGravityResize";

// Shows what its session films: each picture becomes the layer's contents,
// fitted by the video gravity. Without pictures it shows nothing.
class AVCaptureVideoPreviewLayer : public CALayer {
 public:
  static std::shared_ptr<AVCaptureVideoPreviewLayer> layerWithSession(const std::shared_ptr<AVCaptureSession>& session);
  // Null when no session was given or it has since been destroyed, so check the result.
  std::shared_ptr<AVCaptureSession> session() const { return session_.lock(); }
  const AVLayerVideoGravity& videoGravity() const { return gravity_; }
  void setVideoGravity(const AVLayerVideoGravity& gravity);
  // Copying as the derived type carries over the session link and gravity.
  std::shared_ptr<CALayer> presentationCopy() const override {
    return std::make_shared<AVCaptureVideoPreviewLayer>(*this);
  }

 private:
  friend class AVCaptureSession;
  void showFrame(const CGImageRef& frame);
  std::weak_ptr<AVCaptureSession> session_;
  AVLayerVideoGravity gravity_ = AVLayerVideoGravityResizeAspect;
};
