#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSError.h"
#include "platform/media/AVCaptureDevice.h"

class UIImage;
class AVCaptureSession;
class AVCaptureVideoPreviewLayer;
namespace zv::detail {
class CameraSource;
}

// A picture the capture delivered (the platform's sample buffer).
struct CMSampleBuffer {
  std::shared_ptr<UIImage> image;
};
using CMSampleBufferRef = std::shared_ptr<CMSampleBuffer>;

class AVCaptureInput {
 public:
  virtual ~AVCaptureInput() = default;
};

class AVCaptureDeviceInput : public AVCaptureInput {
 public:
  // Null, with error set, when the device is gone or access was refused.
  static std::shared_ptr<AVCaptureDeviceInput> deviceInputWithDevice(const std::shared_ptr<AVCaptureDevice>& device,
                                                                     std::optional<NSError>* error);
  const std::shared_ptr<AVCaptureDevice>& device() const { return device_; }
  explicit AVCaptureDeviceInput(std::shared_ptr<AVCaptureDevice> device) : device_(std::move(device)) {}

 private:
  std::shared_ptr<AVCaptureDevice> device_;
};

// Links an output to the session's input.
class AVCaptureConnection {
 public:
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  // Whether pictures flow: the session runs and has a camera.
  bool isActive() const;
  explicit AVCaptureConnection(std::weak_ptr<AVCaptureSession> session) : session_(std::move(session)) {}
  std::shared_ptr<AVCaptureSession> session() const { return session_.lock(); }

 private:
  std::weak_ptr<AVCaptureSession> session_;
  bool enabled_ = true;
};

class AVCaptureOutput {
 public:
  virtual ~AVCaptureOutput() = default;
  // The connection to the session's video input; null until both are in a session.
  std::shared_ptr<AVCaptureConnection> connectionWithMediaType(const AVMediaType& type) const;

 private:
  friend class AVCaptureSession;
  std::shared_ptr<AVCaptureConnection> connection_;
};

// Still pictures: the latest frame of the running capture, as JPEG data.
class AVCaptureStillImageOutput : public AVCaptureOutput {
 public:
  using Handler = std::function<void(const CMSampleBufferRef& buffer, const std::optional<NSError>& error)>;
  // {"AVVideoCodecKey": "jpeg"} is the only kind of picture there is.
  void setOutputSettings(std::vector<std::pair<std::string, std::string>> settings) { settings_ = std::move(settings); }
  // Answers on the main queue: a buffer, or an error when nothing is filmed.
  void captureStillImageAsynchronouslyFromConnection(const std::shared_ptr<AVCaptureConnection>& connection,
                                                     Handler handler);
  static NSData jpegStillImageNSDataRepresentation(const CMSampleBufferRef& buffer);

 private:
  std::vector<std::pair<std::string, std::string>> settings_;
};

using AVCaptureSessionPreset = std::string;
inline const AVCaptureSessionPreset AVCaptureSessionPresetHigh = "high";
inline const AVCaptureSessionPreset AVCaptureSessionPresetPhoto = "photo";
inline const AVCaptureSessionPreset AVCaptureSessionPreset1280x720 = "1280x720";

// Runs the camera of its input and hands the pictures to its preview layers
// and still output. Main thread; pictures arrive there.
class AVCaptureSession : public std::enable_shared_from_this<AVCaptureSession> {
 public:
  static std::shared_ptr<AVCaptureSession> session() { return std::make_shared<AVCaptureSession>(); }
  AVCaptureSession();
  ~AVCaptureSession();

  const AVCaptureSessionPreset& sessionPreset() const { return preset_; }
  void setSessionPreset(const AVCaptureSessionPreset& p) { preset_ = p; }
  bool canAddInput(const std::shared_ptr<AVCaptureInput>& input) const;
  void addInput(const std::shared_ptr<AVCaptureInput>& input);
  void removeInput(const std::shared_ptr<AVCaptureInput>& input);
  bool canAddOutput(const std::shared_ptr<AVCaptureOutput>& output) const;
  void addOutput(const std::shared_ptr<AVCaptureOutput>& output);
  const std::vector<std::shared_ptr<AVCaptureInput>>& inputs() const { return inputs_; }
  const std::vector<std::shared_ptr<AVCaptureOutput>>& outputs() const { return outputs_; }

  // Starts filming when the session has a camera it may use; otherwise
  // nothing runs (and nothing fails).
  void startRunning();
  void stopRunning();
  bool isRunning() const { return running_; }

  // The latest picture while running (null before the first).
  std::shared_ptr<UIImage> latestFrame() const { return latest_; }
  // Frames delivered since the session was made.
  uint64_t frameCount() const { return frames_; }

 private:
  friend class AVCaptureVideoPreviewLayer;
  void attach(const std::shared_ptr<AVCaptureVideoPreviewLayer>& layer);
  void deliver(const std::shared_ptr<UIImage>& frame);
  std::shared_ptr<AVCaptureDevice> camera() const;

  AVCaptureSessionPreset preset_ = AVCaptureSessionPresetHigh;
  std::vector<std::shared_ptr<AVCaptureInput>> inputs_;
  std::vector<std::shared_ptr<AVCaptureOutput>> outputs_;
  std::vector<std::weak_ptr<AVCaptureVideoPreviewLayer>> previews_;
  std::unique_ptr<zv::detail::CameraSource> source_;
  std::shared_ptr<UIImage> latest_;
  uint64_t frames_ = 0;
  bool running_ = false;
};
