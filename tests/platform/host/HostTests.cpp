/*
 * Drives the desktop host from outside with synthetic Qt mouse, key, wheel and update events, then
 * checks what reaches the UIKit-style views and which pixels come out. The fixture shows a window
 * with one blue button on white, and each test makes its own host on top of it. Input tests read
 * click counts, typed text or pinch callbacks; drawing tests compare pixels from the window or
 * from saved PNG files. Points are those of a 375 by 667 screen, so resized windows and scaled
 * pictures need converting first. The screenshot tests also change an environment variable shared
 * by the whole process, and put it back at the end.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/NSFileManager.h"
#include "platform/host/DesktopHost.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/harness/TestSupport.h"

namespace {

// A view that takes keys.
class KeyView : public UIView {
 public:
  using UIView::UIView;
  // Text of the presses received, in order, so a test can tell which keys arrived.
  std::string typed;
  bool canBecomeFirstResponder() const override { return true; }
  bool pressesBegan(const UIKeyPress& press) override {
    typed += press.text;
    return true;
  }
};

// The button covers x 100 to 220 and y 200 to 244. The tests lean on that: (160, 222) is its
// middle, (110, 210) is just inside its corner, and (10, 10) is bare white background.
struct HostTest : testing::Test {
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
  std::shared_ptr<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
  int clicks = 0;

  void SetUp() override {
    window = std::make_shared<UIWindow>();
    root->view()->setBackgroundColor(UIColor::whiteColor());
    button->setFrame(CGRectMake(100, 200, 120, 44));
    button->setBackgroundColor(UIColor::blueColor());
    // The handler captures the fixture, so the button must not send events once the fixture is
    // gone.
    button->addTarget(this, [this](UIControl*) { ++clicks; }, UIControlEventTouchUpInside);
    root->view()->addSubview(button);
    window->setRootViewController(root);
    // The tests hand no window to the host, so this one has to be key and visible to get its input
    // and be drawn.
    window->makeKeyAndVisible();
  }
};

TEST_F(HostTest, MouseClicksBecomeTouchesOnTheKeyWindow) {
  zv::DesktopHost host;
  host.show();
  auto* qwindow = static_cast<QWindow*>(host.nativeWindow());
  QTest::mouseClick(qwindow, Qt::LeftButton, Qt::NoModifier, QPoint(160, 222));
  EXPECT_EQ(clicks, 1);
  QTest::mouseClick(qwindow, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(clicks, 1);
  // A drag off the button is no click.
  QTest::mousePress(qwindow, Qt::LeftButton, Qt::NoModifier, QPoint(160, 222));
  // The move comes between press and release so that the touch has left the button before it ends.
  QTest::mouseMove(qwindow, QPoint(300, 600));
  QTest::mouseRelease(qwindow, Qt::LeftButton, Qt::NoModifier, QPoint(300, 600));
  EXPECT_EQ(clicks, 1);
}

TEST_F(HostTest, KeysGoToTheFirstResponder) {
  auto field = std::make_shared<KeyView>(CGRectMake(0, 0, 100, 30));
  root->view()->addSubview(field);
  zv::DesktopHost host;
  host.show();
  auto* qwindow = static_cast<QWindow*>(host.nativeWindow());
  QTest::keyClick(qwindow, Qt::Key_A);
  EXPECT_EQ(field->typed, "");  // nobody listens yet
  ASSERT_TRUE(field->becomeFirstResponder());
  QTest::keyClick(qwindow, Qt::Key_G);
  QTest::keyClick(qwindow, Qt::Key_O);
  // Keys clicked without Shift carry lower-case text. The earlier A must not turn up here, so a
  // key with no responder is dropped, not kept for later.
  EXPECT_EQ(field->typed, "go");
  field->removeFromSuperview();  // leaving the window resigns
  // The test still holds the field, so it outlives its removal and can be asked.
  EXPECT_FALSE(field->isFirstResponder());
}

// Ctrl with the wheel is the desktop's pinch: two notches out, two more,
// then Ctrl goes up; the wheel alone pinches nothing.
TEST_F(HostTest, ControlWithTheWheelPinches) {
  // Covers y 64 to 564, so the wheel events at (187, 300) fall inside it.
  auto pinched = std::make_shared<UIView>(CGRectMake(0, 64, 375, 500));
  root->view()->addSubview(pinched);
  std::vector<CGFloat> scales;
  std::vector<UIGestureRecognizerState> states;
  auto pinch = std::make_shared<UIPinchGestureRecognizer>([&](UIGestureRecognizer* r) {
    scales.push_back(static_cast<UIPinchGestureRecognizer*>(r)->scale());
    states.push_back(r->state());
  });
  pinched->addGestureRecognizer(pinch);
  zv::DesktopHost host;
  host.show();
  auto* qwindow = static_cast<QWindow*>(host.nativeWindow());
  auto wheel = [&](int notches, Qt::KeyboardModifiers modifiers) {
    const QPointF at(187, 300);
    // Qt counts 120 units of angle for one wheel notch; the sign gives the direction. The pixel
    // delta stays empty, as with a plain mouse wheel.
    QWheelEvent event(at, qwindow->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(qwindow, &event);
  };
  wheel(1, Qt::NoModifier);
  EXPECT_TRUE(scales.empty());
  wheel(1, Qt::ControlModifier);
  wheel(1, Qt::ControlModifier);
  // Both simulated fingers stay down between wheel events; letting Ctrl go is what lifts them.
  EXPECT_EQ(window->activeTouchCount(), 2u);
  QTest::keyRelease(qwindow, Qt::Key_Control);
  EXPECT_EQ(window->activeTouchCount(), 0u);
  ASSERT_GE(scales.size(), 2u);
  EXPECT_EQ(states.front(), UIGestureRecognizerState::Began);
  EXPECT_EQ(states.back(), UIGestureRecognizerState::Ended);
  // Each notch multiplies the scale by 1.25, so two give 1.5625.
  EXPECT_NEAR(scales.back(), 1.25 * 1.25, 1e-6);
  // Drawing the fingers in shrinks.
  scales.clear();
  // One notch and then two add up to three inward, 1.25 to the power -3 = 0.512. The new pinch
  // starts again from 1; carried on from 1.5625 it would end at 0.8.
  wheel(-1, Qt::ControlModifier);
  wheel(-2, Qt::ControlModifier);
  QTest::keyRelease(qwindow, Qt::Key_Control);
  ASSERT_FALSE(scales.empty());
  EXPECT_NEAR(scales.back(), std::pow(1.25, -3), 1e-6);
}

TEST_F(HostTest, RendersOnlyWhenSomethingChanged) {
  zv::DesktopHost host;
  host.show();
  // Draws whatever is still pending so the count below is a steady baseline; the result is left
  // unchecked.
  host.paintIfNeeded();
  const int after = host.renderCount();
  EXPECT_FALSE(host.paintIfNeeded());
  EXPECT_EQ(host.renderCount(), after);
  button->setBackgroundColor(UIColor::redColor());
  EXPECT_TRUE(host.paintIfNeeded());
  EXPECT_EQ(host.renderCount(), after + 1);
  EXPECT_FALSE(host.paintIfNeeded());
}

// What the window itself shows (the offscreen platform keeps its pixels).
QImage windowPixels(QWindow* w) { return w->screen()->grabWindow(w->winId()).toImage(); }

// Shows the window and lets the platform expose it.
QWindow* showExposed(zv::DesktopHost& host) {
  host.show();
  auto* w = static_cast<QWindow*>(host.nativeWindow());
  // Exposure arrives through the event loop, so events are pumped, at most 50 times, to keep a
  // window that is not exposed from hanging the test.
  for (int i = 0; i < 50 && !w->isExposed(); ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(w->isExposed());
  return w;
}

// Qt delivers the update the window asked for.
void deliverUpdate(QWindow* w) {
  // sendEvent runs the handler before it returns, so callers can read the pixels straight away and
  // the event can live on the stack.
  QEvent update(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(w, &update);
}

TEST_F(HostTest, AChangeReachesTheWindowsPixels) {
  zv::DesktopHost host;
  auto* qwindow = showExposed(host);
  deliverUpdate(qwindow);
  EXPECT_EQ(windowPixels(qwindow).pixelColor(110, 210), QColor(Qt::blue));
  button->setBackgroundColor(UIColor::redColor());
  deliverUpdate(qwindow);
  EXPECT_EQ(windowPixels(qwindow).pixelColor(110, 210), QColor(Qt::red));
  EXPECT_EQ(windowPixels(qwindow).pixelColor(10, 10), QColor(Qt::white));
}

// Resized, the window shows the whole screen as large as fits, centred, and
// a click lands on what is drawn under it.
TEST_F(HostTest, AResizedWindowKeepsTheScreensShapeAndClicksStillHit) {
  zv::DesktopHost host;
  auto* qwindow = showExposed(host);
  // The scale is the smaller of width / 375 and height / 667: 750 x 700 is bound by its height,
  // 300 x 900 by its width, and 375 x 667 fits exactly.
  struct Case {
    QSize size;
    double scale;
  } cases[] = {{{750, 700}, 700.0 / 667}, {{300, 900}, 300.0 / 375}, {{375, 667}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size.width());
    qwindow->resize(c.size);
    for (int i = 0; i < 20 && qwindow->size() != c.size; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(qwindow->size(), c.size);
    deliverUpdate(qwindow);
    EXPECT_NEAR(host.renderScale(), c.scale, 1e-9);
    // The small subtraction keeps rounding noise from adding a pixel. For 750 x 700 the picture is
    // 394 x 700, so ox is 178 and oy 0; for 300 x 900 it is 300 x 534, with oy 183.
    const double pw = std::ceil(375 * c.scale - 1e-6), ph = std::ceil(667 * c.scale - 1e-6);
    const double ox = std::floor((c.size.width() - pw) / 2), oy = std::floor((c.size.height() - ph) / 2);
    // The button's middle, where the window shows it.
    const QPoint middle(static_cast<int>(ox + 160 * c.scale), static_cast<int>(oy + 222 * c.scale));
    const CGPoint mapped = host.pointAtWindowPosition(middle.x(), middle.y());
    // Cutting the middle to whole pixels loses less than one pixel, which is 1 / scale points.
    EXPECT_NEAR(mapped.x, 160, 1 / c.scale);
    EXPECT_NEAR(mapped.y, 222, 1 / c.scale);
    const QImage shown = windowPixels(qwindow);
    EXPECT_EQ(shown.pixelColor(middle), QColor(Qt::blue));
    const int before = clicks;
    QTest::mouseClick(qwindow, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(clicks, before + 1);
    // Borders under 4 pixels are skipped, which leaves out the exact fit. Otherwise the probe sits
    // halfway into the border: x 89 for the first size, y 91 for the second.
    if (ox >= 4 || oy >= 4) {
      // The border beside the screen is dark and touches nothing.
      const QPoint border(static_cast<int>(ox >= 4 ? ox / 2 : middle.x()), static_cast<int>(oy >= 4 ? oy / 2 : middle.y()));
      EXPECT_EQ(shown.pixelColor(border), QColor(38, 38, 38));
      QTest::mouseClick(qwindow, Qt::LeftButton, Qt::NoModifier, border);
      EXPECT_EQ(clicks, before + 1);
    }
  }
}

TEST_F(HostTest, F12SavesTheScreenAndSaysWhere) {
  zv::DesktopHost host;
  host.show();
  auto* qwindow = static_cast<QWindow*>(host.nativeWindow());
  const char* old = std::getenv("ZV_SCREENSHOT_DIR");
  // Copied because setenv may invalidate the pointer from getenv; after this, old only tells
  // whether the variable was set.
  const std::string saved = old ? old : "";
  const auto chosen = zv::test::dataFolder() / "chosen";
  struct Case {
    bool set;
    std::string folder;
  } cases[] = {{true, chosen.string()}, {false, NSHomeDirectory() + "/Screenshots"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    if (c.set) {
      setenv("ZV_SCREENSHOT_DIR", c.folder.c_str(), 1);
    } else {
      unsetenv("ZV_SCREENSHOT_DIR");
    }
    testing::internal::CaptureStderr();
    QTest::keyClick(qwindow, Qt::Key_F12);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string prefix = "zelvane: F12 saved the screen to " + c.folder + "/zelvane-";
    ASSERT_EQ(said.rfind(prefix, 0), 0u) << said;
    // Takes the path from the folder's start up to the line break that ends the message.
    const std::string path = said.substr(said.find(c.folder), said.size() - said.find(c.folder) - 1);
    auto image = UIImage::imageWithContentsOfFile(path);
    ASSERT_TRUE(image) << path;
    EXPECT_EQ(image->pixelRGBA(110, 210), 0x0000FFFFu);
  }
  // A folder that can't be made is said too.
  setenv("ZV_SCREENSHOT_DIR", "/proc/no-such-place", 1);
  testing::internal::CaptureStderr();
  QTest::keyClick(qwindow, Qt::Key_F12);
  // /proc refuses new folders even to root, so the failure does not depend on who runs the test.
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("zelvane: F12 could not save the screen to /proc/no-such-place/", 0), 0u);
  if (old) {
    setenv("ZV_SCREENSHOT_DIR", saved.c_str(), 1);
  } else {
    unsetenv("ZV_SCREENSHOT_DIR");
  }
}

TEST_F(HostTest, ScreenshotsShowTheWindow) {
  zv::DesktopHost host;
  host.show();
  const auto path = zv::test::dataFolder() / "screen.png";
  ASSERT_TRUE(host.saveScreenshot(path.string()));
  auto image = UIImage::imageWithContentsOfFile(path.string());
  ASSERT_NE(image, nullptr);
  // Pixels per point: a picture 750 wide gives 2, and the button is then probed at (220, 420).
  const CGFloat k = image->pixelWidth() / 375.0;
  EXPECT_EQ(image->pixelRGBA(int64_t(110 * k), int64_t(210 * k)), 0x0000FFFFu);
  EXPECT_EQ(image->pixelRGBA(int64_t(10 * k), int64_t(10 * k)), 0xFFFFFFFFu);
}

TEST_F(HostTest, ScreenshotHelperWritesOnlyWhenAsked) {
  const char* old = std::getenv("ZV_SCREENSHOT_DIR");
  const std::string saved = old ? old : "";
  unsetenv("ZV_SCREENSHOT_DIR");
  EXPECT_EQ(zv::saveScreenshot("first"), "");
  const auto dir = zv::test::dataFolder() / "shots";
  setenv("ZV_SCREENSHOT_DIR", dir.c_str(), 1);
  const std::string path = zv::saveScreenshot("first");
  EXPECT_EQ(path, (dir / "first.png").string());
  EXPECT_TRUE(std::filesystem::exists(path));
  // A name can't climb out of the folder.
  EXPECT_EQ(zv::saveScreenshot("../../escape"), (dir / "escape.png").string());
  // Given a view, the helper pictures that view instead of the screen.
  EXPECT_EQ(zv::saveScreenshot("button", button), (dir / "button.png").string());
  auto image = UIImage::imageWithContentsOfFile((dir / "button.png").string());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size().width * image->scale(), image->pixelWidth());
  if (old) {
    setenv("ZV_SCREENSHOT_DIR", saved.c_str(), 1);
  } else {
    unsetenv("ZV_SCREENSHOT_DIR");
  }
}

}  // namespace
