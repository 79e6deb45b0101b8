#pragma once

namespace zv::detail {

// Qt Multimedia picks its backend once, the first time anything of it is
// used (a camera looked up, a movie opened), and keeps it for the process:
// every such use asks this first, so that the app's choice is in force.
// The FFmpeg backend decodes the tutorial clips in every desktop session
// tried; the GStreamer one crashes on some (a headless display without its
// converters). A backend the user names in QT_MEDIA_BACKEND still wins.
// False when the chosen backend's plugin is not installed: Qt Multimedia
// would end the process then, so nothing of it may be used (no cameras, the
// movies show their still pictures).
bool chooseMediaBackend();

}  // namespace zv::detail
