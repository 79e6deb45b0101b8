#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <optional>

#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"

// A one-line label whose text only just overflows: it either shrinks the
// whole text or cuts its end, but never loses the text's own spaces.
namespace {

const std::string kRideText = "This ride's distance";
constexpr CGFloat kLabelHeight = 30;

struct Drawn {
  QImage image;
  CGFloat scale = 1;  // pixels per point
};

Drawn drawLabel(const std::string& text, CGFloat width, CGFloat fontSize, bool adjusts, CGFloat minimumScale) {
  auto label = std::make_shared<UILabel>(CGRectMake(0, 0, width, kLabelHeight));
  label->setBackgroundColor(UIColor::whiteColor());
  label->setTextColor(UIColor::blackColor());
  label->setFont(UIFont::systemFontOfSize(fontSize));
  label->setTextAlignment(NSTextAlignmentLeft);
  label->setAdjustsFontSizeToFitWidth(adjusts);
  label->setMinimumScaleFactor(minimumScale);
  label->setText(text);
  const QImage image =
      zv::detail::qimage(*label->snapshotImage()->CGImage()).convertToFormat(QImage::Format_ARGB32);
  return {image, image.width() / width};
}

// The same pixels in the columns left of `points`.
bool sameLeftPart(const Drawn& a, const Drawn& b, CGFloat points) {
  const int columns = static_cast<int>(std::floor(points * a.scale));
  if (a.image.height() != b.image.height() || columns > a.image.width() || columns > b.image.width()) return false;
  for (int y = 0; y < a.image.height(); ++y)
    for (int x = 0; x < columns; ++x)
      if (a.image.pixel(x, y) != b.image.pixel(x, y)) return false;
  return true;
}

bool hasInkBetween(const Drawn& d, CGFloat from, CGFloat to) {
  for (int y = 0; y < d.image.height(); ++y)
    for (int x = static_cast<int>(from * d.scale); x < static_cast<int>(to * d.scale) && x < d.image.width(); ++x)
      if (QColor(d.image.pixel(x, y)).lightness() < 160) return true;
  return false;
}

CGFloat fittingWidth(CGFloat fontSize) {
  return std::ceil(sizeWithAttributes(kRideText, {{NSFontAttributeName, UIFont::systemFontOfSize(fontSize)}}).width);
}

// The font size, if any in [smallest, largest) by half points, at which the
// whole text drawn on a wide label looks like `d` within its width.
std::optional<CGFloat> wholeTextSize(const Drawn& d, CGFloat width, CGFloat smallest, CGFloat largest) {
  for (CGFloat size = largest - 0.5; size >= smallest; size -= 0.5) {
    if (sameLeftPart(d, drawLabel(kRideText, 400, size, false, 0), width)) return size;
  }
  return std::nullopt;
}

}  // namespace

TEST(LabelFit, TruncationKeepsTheTextsOwnSpacesAndPlaces) {
  const CGFloat fit = fittingWidth(15);
  const Drawn whole = drawLabel(kRideText, 400, 15, false, 0);
  const CGFloat ellipsis = std::ceil(sizeWithAttributes("\u2026", {{NSFontAttributeName, UIFont::systemFontOfSize(15)}}).width);
  for (CGFloat width : {fit + 1, fit, fit - 2, fit - 3, fit - 8, fit - 20}) {
    SCOPED_TRACE(width);
    const Drawn cut = drawLabel(kRideText, width, 15, false, 0);
    if (width >= fit) {
      EXPECT_TRUE(sameLeftPart(cut, whole, width));  // nothing cut
      continue;
    }
    // Up to the last letter or two the cut text is the whole text, each letter
    // in its place; the ellipsis ends it inside the label.
    EXPECT_TRUE(sameLeftPart(cut, whole, width - ellipsis - 12));
    EXPECT_FALSE(sameLeftPart(cut, whole, width));
    EXPECT_TRUE(hasInkBetween(cut, width - ellipsis - 4, width));
  }
}

TEST(LabelFit, ShrinkingFitsTheWholeTextDownToTheMinimumScale) {
  const CGFloat fit = fittingWidth(15);
  for (CGFloat width : {fit, fit - 1, fit - 3, fit - 8, fit - 20}) {
    SCOPED_TRACE(width);
    const Drawn shrunk = drawLabel(kRideText, width, 15, true, 0.5);
    const auto size = wholeTextSize(shrunk, width, 7.5, 15.5);
    ASSERT_TRUE(size.has_value()) << "not the whole text at one size";
    if (width >= fit) EXPECT_EQ(*size, 15);
    else EXPECT_LT(*size, 15);
    EXPECT_GE(*size, 15 * 0.5);
  }
  // Past the minimum scale the smallest size is cut at its end instead.
  const CGFloat smallest = 15 * 0.6;
  const CGFloat narrow = fittingWidth(smallest) - 10;
  const Drawn cut = drawLabel(kRideText, narrow, 15, true, 0.6);
  const Drawn whole = drawLabel(kRideText, 400, smallest, false, 0);
  EXPECT_TRUE(sameLeftPart(cut, whole, narrow - 20));
  EXPECT_FALSE(sameLeftPart(cut, whole, narrow));
}
