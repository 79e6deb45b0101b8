/*
 * Creates the process's one Qt application object if none exists, choosing the offscreen platform
 * only when the environment names neither a platform nor a display.
 */
#include "platform/foundation/detail/QtApplication.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <mutex>

namespace zv::detail {

void ensureQtApplication() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  // Static because Qt keeps referring to argc and argv.
  static int argc = 1;
  static char name[] = "zelvane";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // lives as long as the process
}

}  // namespace zv::detail
