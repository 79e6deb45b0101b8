/*
 * Checks what views, labels, image contexts and windows really draw by reading back pixels.
 * Snapshots are turned into QImages and compared with a picture painted by QPainter or probed at
 * chosen places, while images from contexts and windows are read with pixelRGBA. Layout is given
 * in points but probes are in pixels, so coordinates must be multiplied by the scale.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>

#include "platform/quartz/CALayer.h"
#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {

// Largest difference of any channel between two images of one size.
int maxDifference(const QImage& a, const QImage& b) {
  // One more than the largest possible channel difference, 255, so a size mismatch ranks above any
  // difference in colour.
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      // Alpha counts as well, so an opaque pixel differs from a transparent one even where their
      // colours agree.
      worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                        std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
    }
  }
  return worst;
}

// Brings the snapshot into the same pixel format as the pictures built in these tests.
QImage pixels(const std::shared_ptr<UIImage>& image) {
  return zv::detail::qimage(*image->CGImage()).convertToFormat(QImage::Format_ARGB32);
}

// Covers drawing done by a view itself, where the others only show a background colour. The oval
// is given in the view's own coordinates, not its parent's.
class Circle : public UIView {
 public:
  using UIView::UIView;
  void drawRect(CGRect) override {
    UIColor::yellowColor()->setFill();
    UIBezierPath::bezierPathWithOvalInRect(CGRectMake(0, 0, 10, 10))->fill();
  }
};

TEST(Snapshot, KnownViewMatchesTheExpectedPicture) {
  // Scale 2 turns the 40 x 30 point root into the 80 x 60 pixels of the expected picture.
  UIScreen::mainScreen()->setBoundsAndScale({320, 480}, 2);
  auto root = std::make_shared<UIView>(CGRectMake(0, 0, 40, 30));
  root->setBackgroundColor(UIColor::redColor());
  auto blue = std::make_shared<UIView>(CGRectMake(5, 5, 10, 10));
  blue->setBackgroundColor(UIColor::blueColor());
  auto faded = std::make_shared<UIView>(CGRectMake(20, 5, 10, 10));
  faded->setBackgroundColor(UIColor::greenColor());
  faded->setAlpha(0.5);
  auto clipper = std::make_shared<UIView>(CGRectMake(5, 20, 10, 5));
  // Without clipping the black child would cover points (5, 20) to (35, 50) and so reach pixel
  // (40, 55), which is checked at the end.
  clipper->setClipsToBounds(true);
  auto big = std::make_shared<UIView>(CGRectMake(0, 0, 30, 30));  // clipped to 10 x 5
  big->setBackgroundColor(UIColor::blackColor());
  // As large as the root and added after most of the others, so it would paint them white if
  // hiding failed.
  auto hidden = std::make_shared<UIView>(CGRectMake(0, 0, 40, 30));
  hidden->setBackgroundColor(UIColor::whiteColor());
  hidden->setHidden(true);
  auto circle = std::make_shared<Circle>(CGRectMake(28, 18, 10, 10));
  root->addSubview(blue);
  root->addSubview(faded);
  root->addSubview(clipper);
  clipper->addSubview(big);
  root->addSubview(hidden);
  root->addSubview(circle);

  auto image = root->snapshotImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), CGSizeMake(40, 30));
  EXPECT_EQ(image->scale(), 2);

  QImage expected(80, 60, QImage::Format_ARGB32);
  expected.fill(Qt::red);
  {
    // The inner block ends the painter before the expected picture is read.
    QPainter p(&expected);
    p.setRenderHint(QPainter::Antialiasing);
    // Lets the rectangles below use the same point coordinates as the views above.
    p.scale(2, 2);
    p.fillRect(QRectF(5, 5, 10, 10), Qt::blue);
    // Green at half alpha over the red root: about half of 255 from each, so 128 red and 128
    // green.
    p.fillRect(QRectF(20, 5, 10, 10), QColor(128, 128, 0));
    p.fillRect(QRectF(5, 20, 10, 5), Qt::black);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::yellow);
    p.drawEllipse(QRectF(28, 18, 10, 10));
  }
  const QImage actual = pixels(image);
  // The picture is written out for viewing only when the variable is set; the result of the test
  // does not depend on it.
  if (const char* dir = std::getenv("ZV_SCREENSHOT_DIR")) actual.save(QString(dir) + "/snapshot-known-view.png");
  // Tolerance: rounding of the half alpha and the circle's antialiased edge.
  int edgeMisses = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 80; ++x) {
      const QColor a = actual.pixelColor(x, y), e = expected.pixelColor(x, y);
      const int d = std::max({std::abs(a.red() - e.red()), std::abs(a.green() - e.green()), std::abs(a.blue() - e.blue())});
      if (d > 3) ++edgeMisses;
    }
  }
  // Up to 24 of the 4800 pixels may be off by more than 3 in a channel; a misplaced view would
  // exceed that by far.
  EXPECT_LE(edgeMisses, 24) << "pixels differing beyond the tolerance";
  // Pixels are twice the points: (20, 20) is point (10, 10) in the blue view, (70, 10) is point
  // (35, 5) on the bare root and (20, 45) is point (10, 22.5) in the clipped black one.
  EXPECT_EQ(actual.pixelColor(20, 20), QColor(Qt::blue));
  EXPECT_EQ(actual.pixelColor(70, 10), QColor(Qt::red));
  EXPECT_EQ(actual.pixelColor(20, 45), QColor(Qt::black));
  EXPECT_EQ(actual.pixelColor(40, 55), QColor(Qt::red));  // the big view is clipped
}

TEST(Snapshot, LabelDrawsItsTextInItsColour) {
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 120, 30));
  label->setBackgroundColor(UIColor::whiteColor());
  label->setTextColor(UIColor::blackColor());
  label->setFont(UIFont::boldSystemFontOfSize(20));
  label->setText("Ride");
  label->setTextAlignment(NSTextAlignmentCenter);
  const QImage img = pixels(label->snapshotImage());
  int dark = 0, leftDark = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y).lightness() < 100) {
        ++dark;
        // The left fifth is 24 of the 120 points, which a short centred word leaves free.
        if (x < img.width() / 5) ++leftDark;
      }
  EXPECT_GT(dark, 100);
  EXPECT_EQ(leftDark, 0);  // centred: nothing at the far left
  label->setText("");
  const QImage empty = pixels(label->snapshotImage());
  QImage blank(empty.size(), QImage::Format_ARGB32);
  blank.fill(Qt::transparent);
  // A fully transparent picture of the same size stands for nothing drawn, so any difference comes
  // from the background.
  EXPECT_GT(maxDifference(empty, blank), 0);  // the background shows
  EXPECT_EQ(empty.pixelColor(10, 10), QColor(Qt::white));
}

TEST(Snapshot, ImageContextMakesImagesOfItsSizeAndScale) {
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(10, 5), false, 3);
  ASSERT_NE(UIGraphicsGetCurrentContext(), nullptr);
  UIColor::greenColor()->setFill();
  // Fills the left 5 of 10 points, which are pixels 0 to 14 of 30. Pixel 20 lies beyond them and
  // stays fully transparent, hence the 0 below.
  UIRectFill(CGRectMake(0, 0, 5, 5));
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  // Ending the only open context leaves no current one, so each begin needs its end.
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), CGSizeMake(10, 5));
  EXPECT_EQ(image->pixelWidth(), 30);
  EXPECT_EQ(image->pixelRGBA(1, 1), 0x00FF00FFu);
  EXPECT_EQ(image->pixelRGBA(20, 1), 0u);
  // Drawn into another context at twice its size.
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(20, 10), true, 1);
  // At twice the size the green half covers x from 0 to 10 and the transparent half the rest,
  // where the white ground shows through at x = 15.
  image->drawInRect(CGRectMake(0, 0, 20, 10));
  auto copy = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  EXPECT_EQ(copy->pixelRGBA(5, 5), 0x00FF00FFu);
  EXPECT_EQ(copy->pixelRGBA(15, 5), 0xFFFFFFFFu);  // opaque contexts start white
}

TEST(Snapshot, WindowScreenImageShowsAnimationsInFlight) {
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 100, 100));
  window->setBackgroundColor(UIColor::whiteColor());
  auto box = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  box->setBackgroundColor(UIColor::blackColor());
  window->addSubview(box);
  window->makeKeyAndVisible();
  // The centre moves from (5, 5) to (95, 5). The linear curve matters: after 0.5 of 1 s it is at 5
  // + 90 / 2 = 50, so the box spans 45 to 55.
  UIView::animateWithDuration(1, 0, UIViewAnimationOptionCurveLinear, [&] { box->setCenter({95, 5}); });
  Clock::advance(0.5);
  auto shot = window->screenImage();
  // pixelRGBA counts pixels, so the points are multiplied by whatever scale the picture has.
  const int s = static_cast<int>(shot->scale());
  EXPECT_EQ(shot->pixelRGBA(50 * s, 5 * s), 0x000000FFu);  // half way
  // The view's centre is already set to its end value, but the picture must not show the box there
  // yet.
  EXPECT_EQ(shot->pixelRGBA(95 * s, 5 * s), 0xFFFFFFFFu);
}

}  // namespace
