// Opens the desktop host's window on a real X server, clicks a button in it
// and checks that the button's action ran, that the run loop is driven on
// real time, and that the window shows the view tree.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/host/DesktopHost.h"
#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

// Builds a small view tree with one button, shows it through the desktop host and tests the way in
// and the way out: a click must reach the button's action, a delayed block must run on the main
// queue, and a saved screenshot must hold the expected colours. The steps run in order, and the
// first that fails prints its reason and returns 1. With --probe it only tells by its exit code
// whether Qt came up on X11.
int main(int argc, char** argv) {
  const bool probe = argc > 1 && std::string(argv[1]) == "--probe";
  zv::startGuiApplication(argc, argv);
  if (probe) return QGuiApplication::platformName() == "xcb" ? 0 : 1;

  // Set before the tree and the delayed block exist, so that the 50 ms below pass in real time.
  Clock::useRealTime();
  auto window = std::make_shared<UIWindow>();
  auto root = std::make_shared<UIViewController>();
  root->view()->setBackgroundColor(UIColor::whiteColor());
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  button->setFrame(CGRectMake(100, 200, 120, 44));
  button->setBackgroundColor(UIColor::blueColor());
  button->setTitle("Go", UIControlStateNormal);
  bool clicked = false;
  button->addTarget(nullptr, [&](UIControl*) { clicked = true; }, UIControlEventTouchUpInside);
  root->view()->addSubview(button);
  window->setRootViewController(root);
  window->makeKeyAndVisible();

  zv::DesktopHost host;
  host.show();
  auto* qwindow = static_cast<QWindow*>(host.nativeWindow());
  // Waits up to 10 s for the window to be exposed before the click is sent to it.
  if (!QTest::qWaitForWindowExposed(qwindow, 10000)) {
    std::fprintf(stderr, "the window was never exposed\n");
    return 1;
  }
  if (QGuiApplication::platformName() != "xcb") {
    std::fprintf(stderr, "not on X11 but on %s\n", qPrintable(QGuiApplication::platformName()));
    return 1;
  }

  // The middle of the button: 100 + 120 / 2 = 160 and 200 + 44 / 2 = 222.
  QTest::mouseClick(qwindow, Qt::LeftButton, Qt::NoModifier, QPoint(160, 222));
  if (!QTest::qWaitFor([&] { return clicked; }, 5000)) {
    std::fprintf(stderr, "the click did not reach the button\n");
    return 1;
  }

  bool fired = false;
  // Nothing here runs the queue by hand: the block can fire only if the host drives the main queue
  // while qWaitFor() handles Qt's events.
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 50 * NSEC_PER_MSEC), dispatch_get_main_queue(), [&] { fired = true; });
  if (!QTest::qWaitFor([&] { return fired; }, 5000)) {
    std::fprintf(stderr, "the main run loop did not run\n");
    return 1;
  }

  const std::string shot = QDir::tempPath().toStdString() + "/zv-x11-check.png";
  if (!host.saveScreenshot(shot)) {
    std::fprintf(stderr, "no screenshot\n");
    return 1;
  }
  QImage image(QString::fromStdString(shot));
  QFile::remove(QString::fromStdString(shot));
  // The screenshot may have more pixels than points. At a width of 750 the factor is 2, and the
  // point (105, 205) is read at pixel (210, 410).
  const qreal dpr = image.width() / 375.0;
  // isNull() comes first, so no pixel is read from a picture that did not load. The first point
  // lies 5 points inside the button's corner, clear of its title; the second lies on the root
  // view's white.
  if (image.isNull() || image.pixelColor(int(105 * dpr), int(205 * dpr)) != QColor(Qt::blue) ||
      image.pixelColor(int(20 * dpr), int(20 * dpr)) != QColor(Qt::white)) {
    std::fprintf(stderr, "the window does not show the view tree\n");
    return 1;
  }
  std::printf("window opened, click reached the button, run loop ran\n");
  return 0;
}
