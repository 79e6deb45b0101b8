/*
 * Lists Qt's video inputs as CameraInfo and films one of them into a frame handler. Opening looks
 * the id up in the current device list and ties camera, capture session and video sink together; a
 * frame the sink reports becomes a UIImage and is handed over on the main queue. Both entry points
 * ask for a Qt application and then for the media backend before they touch QMediaDevices.
 */
#include <QCamera>
#include <QCameraDevice>
#include <QCoreApplication>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include "platform/foundation/Dispatch.h"
#include "platform/media/detail/CameraBackend.h"
#include "platform/media/detail/MediaBackend.h"
#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIImage.h"

namespace zv::detail {

namespace {

// Qt Multimedia needs a running Qt application (the desktop host's); without
// one there are no cameras.
bool qtRuns() { return QCoreApplication::instance() != nullptr; }

// The numbers are those of AVCaptureDevicePosition: 1 is back, 2 is front, and 0 (unspecified)
// covers a device that reports neither.
unsigned positionOf(const QCameraDevice& d) {
  switch (d.position()) {
    case QCameraDevice::BackFace:
      return 1;
    case QCameraDevice::FrontFace:
      return 2;
    default:
      return 0;
  }
}

class QtCamera : public CameraSource {
 public:
  explicit QtCamera(const QCameraDevice& device) {
    camera_.reset(new QCamera(device));
    sink_.reset(new QVideoSink);
    session_.reset(new QMediaCaptureSession);
    session_->setCamera(camera_.get());
    session_->setVideoSink(sink_.get());
  }
  ~QtCamera() override {
    stop();
    QObject::disconnect(sink_.get(), nullptr, nullptr, nullptr);
  }
  void start(FrameHandler frame) override {
    // A second start() replaces the handler; without this cut the old one would go on getting
    // frames as well.
    QObject::disconnect(sink_.get(), nullptr, nullptr, nullptr);
    auto alive = alive_;
    QObject::connect(sink_.get(), &QVideoSink::videoFrameChanged, [frame, alive](const QVideoFrame& f) {
      QImage image = f.toImage();
      if (image.isNull() || !frame) return;
      auto picture = UIImage::imageWithCGImage(makeImage(std::move(image), 1), 1);
      // The block shares ownership of the flag and reads it on the main queue, so a picture queued
      // before stop() is dropped there even when the camera object is already gone.
      dispatch_async(dispatch_get_main_queue(), [frame, picture, alive] {
        if (*alive) frame(picture);
      });
    });
    *alive_ = true;
    camera_->start();
  }
  void stop() override {
    *alive_ = false;
    camera_->stop();
  }

 private:
  std::unique_ptr<QCamera> camera_;
  std::unique_ptr<QVideoSink> sink_;
  // Declared after the camera and the sink, so it is destroyed before the two objects it points
  // at.
  std::unique_ptr<QMediaCaptureSession> session_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(false);
};

}  // namespace

std::vector<CameraInfo> qtCameras() {
  std::vector<CameraInfo> out;
  if (!qtRuns() || !chooseMediaBackend()) return out;
  for (const auto& d : QMediaDevices::videoInputs())
    out.push_back({d.id().toStdString(), d.description().toStdString(), positionOf(d)});
  return out;
}

std::unique_ptr<CameraSource> openQtCamera(const std::string& id) {
  if (!qtRuns() || !chooseMediaBackend()) return nullptr;
  for (const auto& d : QMediaDevices::videoInputs())
    if (d.id().toStdString() == id) return std::make_unique<QtCamera>(d);
  return nullptr;
}

}  // namespace zv::detail
