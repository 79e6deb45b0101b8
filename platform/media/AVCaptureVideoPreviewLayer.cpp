/*
 * Ties a layer to a capture session and turns each picture handed to it into layer contents, with
 * the video gravity mapped onto the layer's own contents gravity.
 */
#include "platform/media/AVCaptureVideoPreviewLayer.h"

#include "platform/media/AVCaptureSession.h"
#include "platform/quartz/CATransaction.h"

std::shared_ptr<AVCaptureVideoPreviewLayer> AVCaptureVideoPreviewLayer::layerWithSession(
    const std::shared_ptr<AVCaptureSession>& session) {
  auto layer = std::make_shared<AVCaptureVideoPreviewLayer>();
  layer->session_ = session;
  layer->setContentsGravity(kCAGravityResizeAspect);
  layer->setMasksToBounds(true);
  // Attached last, so the session receives a layer whose gravity and clipping are already set.
  if (session) session->attach(layer);
  return layer;
}

void AVCaptureVideoPreviewLayer::setVideoGravity(const AVLayerVideoGravity& gravity) {
  gravity_ = gravity;
  // A string that matches neither name tested here falls back to aspect fit, though gravity_ keeps
  // it as given.
  setContentsGravity(gravity == AVLayerVideoGravityResizeAspectFill ? kCAGravityResizeAspectFill
                     : gravity == AVLayerVideoGravityResize      ? kCAGravityResize
                                                                 : kCAGravityResizeAspect);
}

void AVCaptureVideoPreviewLayer::showFrame(const CGImageRef& frame) {
  // A new picture is shown as it comes, never faded in.
  CATransaction::begin();
  CATransaction::setDisableActions(true);
  setContents(frame);
  CATransaction::commit();
}
