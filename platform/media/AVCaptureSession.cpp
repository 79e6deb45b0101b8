/*
 * Runs one camera and passes its frames on. An input is made from a device, the session opens that
 * device's camera in startRunning(), and each frame enters through deliver(), which keeps it as
 * the latest and shows it on the preview layers. A still picture is simply that latest frame,
 * fetched through the output's connection. The session needs its input before startRunning(), and
 * must be owned by a shared_ptr because connections and the frame callback refer to it weakly.
 */
#include "platform/media/AVCaptureSession.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "platform/media/AVCaptureVideoPreviewLayer.h"
#include "platform/media/detail/CameraBackend.h"
#include "platform/uikit/UIImage.h"

namespace {
constexpr const char* kDomain = "AVFoundationErrorDomain";
constexpr int64_t kDeviceNotAvailable = -11814;
constexpr int64_t kNoDataCaptured = -11805;
constexpr int64_t kApplicationIsNotAuthorized = -11852;
}  // namespace

std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice(
    const std::shared_ptr<AVCaptureDevice>& device, std::optional<NSError>* error) {
  // The caller may pass null for error, so the reason is written only when there is somewhere to
  // put it.
  auto fail = [error](int64_t code) -> std::shared_ptr<AVCaptureDeviceInput> {
    if (error) *error = NSError(kDomain, code);
    return nullptr;
  };
  if (!device) return fail(kDeviceNotAvailable);
  if (AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo) != AVAuthorizationStatus::Authorized)
    return fail(kApplicationIsNotAuthorized);
  // The device object may be older than the current camera list, so its id is looked up again.
  const auto all = zv::detail::cameras();
  if (std::none_of(all.begin(), all.end(), [&](const auto& c) { return c.id == device->uniqueID(); }))
    return fail(kDeviceNotAvailable);
  // Clears what an earlier failed call may have left in the caller's variable.
  if (error) error->reset();
  return std::make_shared<AVCaptureDeviceInput>(device);
}

bool AVCaptureConnection::isActive() const {
  // The connection does not keep the session alive; once the session is gone it is inactive.
  auto s = session_.lock();
  return enabled_ && s && s->isRunning();
}

std::shared_ptr<AVCaptureConnection> AVCaptureOutput::connectionWithMediaType(const AVMediaType& type) const {
  return type == AVMediaTypeVideo ? connection_ : nullptr;
}

void AVCaptureStillImageOutput::captureStillImageAsynchronouslyFromConnection(
    const std::shared_ptr<AVCaptureConnection>& connection, Handler handler) {
  if (!handler) return;
  std::shared_ptr<UIImage> frame;
  // The frame is picked at the time of the call, not when the handler runs. It stays null if the
  // connection is missing or inactive, or if the camera runs but has not delivered its first
  // picture.
  if (connection && connection->isActive())
    if (auto s = connection->session()) frame = s->latestFrame();
  if (!frame) {
    // Failure takes the same route as success, so the handler does not run inside this call.
    dispatch_async(dispatch_get_main_queue(), [handler] { handler(nullptr, NSError(kDomain, kNoDataCaptured)); });
    return;
  }
  auto buffer = std::make_shared<CMSampleBuffer>(CMSampleBuffer{frame});
  dispatch_async(dispatch_get_main_queue(), [handler, buffer] { handler(buffer, std::nullopt); });
}

NSData AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(const CMSampleBufferRef& buffer) {
  // Without a picture the data is empty, so callers can pass on the null buffer of a failed
  // capture.
  if (!buffer || !buffer->image) return {};
  return UIImageJPEGRepresentation(buffer->image, 0.9);
}

AVCaptureSession::AVCaptureSession() = default;

AVCaptureSession::~AVCaptureSession() {
  // Once destruction has begun the callback's weak pointer no longer locks, so a late frame cannot
  // reach the dying session.
  if (source_) source_->stop();
}

bool AVCaptureSession::canAddInput(const std::shared_ptr<AVCaptureInput>& input) const {
  // One camera a session.
  return input && std::find(inputs_.begin(), inputs_.end(), input) == inputs_.end() && inputs_.empty();
}

void AVCaptureSession::addInput(const std::shared_ptr<AVCaptureInput>& input) {
  if (!canAddInput(input)) return;
  inputs_.push_back(input);
  // Outputs added before the camera get their connection here, those added after it in
  // addOutput(), so either order works.
  for (auto& o : outputs_)
    if (!o->connection_) o->connection_ = std::make_shared<AVCaptureConnection>(weak_from_this());
}

void AVCaptureSession::removeInput(const std::shared_ptr<AVCaptureInput>& input) {
  inputs_.erase(std::remove(inputs_.begin(), inputs_.end(), input), inputs_.end());
  // Without an input there is nothing to link to, and connectionWithMediaType() answers null
  // again.
  if (inputs_.empty())
    for (auto& o : outputs_) o->connection_.reset();
}

bool AVCaptureSession::canAddOutput(const std::shared_ptr<AVCaptureOutput>& output) const {
  return output && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

void AVCaptureSession::addOutput(const std::shared_ptr<AVCaptureOutput>& output) {
  if (!canAddOutput(output)) return;
  outputs_.push_back(output);
  if (!inputs_.empty()) output->connection_ = std::make_shared<AVCaptureConnection>(weak_from_this());
}

std::shared_ptr<AVCaptureDevice> AVCaptureSession::camera() const {
  for (const auto& i : inputs_)
    if (auto d = std::dynamic_pointer_cast<AVCaptureDeviceInput>(i)) return d->device();
  return nullptr;
}

void AVCaptureSession::startRunning() {
  if (running_) return;
  auto device = camera();
  if (!device ||
      AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo) != AVAuthorizationStatus::Authorized)
    return;
  source_ = zv::detail::openCamera(device->uniqueID());
  if (!source_) return;
  // Set before start(), because deliver() drops frames while running_ is false, including one that
  // came straight from start().
  running_ = true;
  std::weak_ptr<AVCaptureSession> weak = weak_from_this();
  source_->start([weak](const std::shared_ptr<UIImage>& frame) {
    // The session owns the source, so a strong pointer in its callback could keep both alive for
    // good.
    if (auto me = weak.lock()) me->deliver(frame);
  });
}

void AVCaptureSession::stopRunning() {
  if (!running_) return;
  // Cleared first, so a frame that still arrives while the source stops is ignored by deliver().
  running_ = false;
  if (source_) source_->stop();
  source_.reset();
}

void AVCaptureSession::attach(const std::shared_ptr<AVCaptureVideoPreviewLayer>& layer) {
  // Layers are held weakly and do not sign off, so the entries of destroyed ones are swept out
  // whenever a new one is attached.
  previews_.erase(std::remove_if(previews_.begin(), previews_.end(), [](const auto& w) { return w.expired(); }),
                  previews_.end());
  previews_.push_back(layer);
}

void AVCaptureSession::deliver(const std::shared_ptr<UIImage>& frame) {
  if (!running_ || !frame) return;
  // Stored before the layers are told, so latestFrame() already gives this picture while they show
  // it.
  latest_ = frame;
  ++frames_;
  for (auto& w : previews_)
    if (auto layer = w.lock()) layer->showFrame(frame->CGImage());
}
