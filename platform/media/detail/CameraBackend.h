#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIImage;

namespace zv::detail {

// The cameras of the backend the setting ZV_CAMERA names (see
// AVCaptureDevice.h) and the pictures of one of them, delivered on the main
// queue while it films.
struct CameraInfo {
  std::string id, name;
  unsigned position;  // AVCaptureDevicePosition
};

class CameraSource {
 public:
  using FrameHandler = std::function<void(const std::shared_ptr<UIImage>&)>;
  virtual ~CameraSource() = default;
  virtual void start(FrameHandler frame) = 0;
  virtual void stop() = 0;
};

std::string cameraBackendName();
std::vector<CameraInfo> cameras();
// Null for a camera that is not there (any more).
std::unique_ptr<CameraSource> openCamera(const std::string& id);

// Qt Multimedia's cameras (none when it is not built in or no Qt application runs).
std::vector<CameraInfo> qtCameras();
std::unique_ptr<CameraSource> openQtCamera(const std::string& id);

}  // namespace zv::detail
