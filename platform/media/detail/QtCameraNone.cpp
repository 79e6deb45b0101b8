#include "platform/media/detail/CameraBackend.h"

namespace zv::detail {

// Built without Qt Multimedia: no desktop cameras.
std::vector<CameraInfo> qtCameras() { return {}; }
std::unique_ptr<CameraSource> openQtCamera(const std::string&) { return nullptr; }

}  // namespace zv::detail
