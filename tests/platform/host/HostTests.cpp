#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <cstdlib>
#include <filesystem>

#include "platform/host/DesktopHost.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/harness/TestSupport.h"

namespace {

// A view that takes keys.
class KeyView : public UIView {
 public:
  using UIView::UIView;
  std::string typed;
  bool canBecomeFirstResponder() const override { return true; }
  bool pressesBegan(const UIKeyPress& press) override {
    typed += press.text;
    return true;
  }
};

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
    button->addTarget(this, [this](UIControl*) { ++clicks; }, UIControlEventTouchUpInside);
    root->view()->addSubview(button);
    window->setRootViewController(root);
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
  EXPECT_EQ(field->typed, "go");
  field->removeFromSuperview();  // leaving the window resigns
  EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(HostTest, RendersOnlyWhenSomethingChanged) {
  zv::DesktopHost host;
  host.show();
  host.paintIfNeeded();
  const int after = host.renderCount();
  EXPECT_FALSE(host.paintIfNeeded());
  EXPECT_EQ(host.renderCount(), after);
  button->setBackgroundColor(UIColor::redColor());
  EXPECT_TRUE(host.paintIfNeeded());
  EXPECT_EQ(host.renderCount(), after + 1);
  EXPECT_FALSE(host.paintIfNeeded());
}

TEST_F(HostTest, ScreenshotsShowTheWindow) {
  zv::DesktopHost host;
  host.show();
  const auto path = zv::test::dataFolder() / "screen.png";
  ASSERT_TRUE(host.saveScreenshot(path.string()));
  auto image = UIImage::imageWithContentsOfFile(path.string());
  ASSERT_NE(image, nullptr);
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
