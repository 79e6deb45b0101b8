#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIView.h"

namespace zv {

// The desktop window that stands for the phone's screen. It opens at the main
// screen's size in points; resized, it shows the screen as large as fits,
// keeping its aspect, centred on a dark border, drawn at that size (not a
// stretched picture). It draws a frame whenever the layer tree changes and on
// each tick of a running animation, redrawing only what changed; at rest it
// does nothing. Mouse presses, drags and releases on the screen become touches
// at the point under the mouse, keys become key presses, F12 saves a PNG of the
// screen (in $ZV_SCREENSHOT_DIR, else Screenshots in the app's data folder, and
// says where on stderr). Qt's event loop drives the main run loop on real time.
class DesktopHost {
 public:
  DesktopHost();
  ~DesktopHost();
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  // Opens the window. Needs a GUI platform (an X server, or "offscreen").
  void show();
  bool isExposed() const;
  // Runs Qt's event loop (and with it the main run loop) until the window
  // closes or quit() is called; answers the exit code.
  int exec();
  void quit(int code = 0);

  // Renders now if something changed; answers whether it rendered.
  bool paintIfNeeded();
  // How many frames drew something (for tests).
  int renderCount() const;
  // Pixels of the picture per point of the screen, at the window's size now.
  CGFloat renderScale() const;
  // The screen's point under a position in the window (in the window's own
  // coordinates, as mouse events give them).
  CGPoint pointAtWindowPosition(double x, double y) const;

  // A PNG of what the screen shows now, drawn afresh at the window's scale.
  bool saveScreenshot(const std::string& path);

  // The native window, for tests that send it Qt events (a QWindow*).
  void* nativeWindow() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Creates the GUI application object for the desktop (or the platform named
// by QT_QPA_PLATFORM). Call first in main().
void startGuiApplication(int argc, char** argv);

// Writes a PNG of the key window (or of view) as $ZV_SCREENSHOT_DIR/<name>.png
// when that variable is set; answers the path written, or "" when it is not
// set or the write failed. For tests that want a person to see their screens.
std::string saveScreenshot(const std::string& name, const std::shared_ptr<UIView>& view = nullptr);

}  // namespace zv

// The process entry of the app: starts the GUI, makes the application with
// the delegate, fires the launch and activation events, opens the window on
// the delegate's window and runs until it closes (terminate is fired then).
int UIApplicationMain(int argc, char** argv, const std::shared_ptr<UIApplicationDelegate>& delegate);
