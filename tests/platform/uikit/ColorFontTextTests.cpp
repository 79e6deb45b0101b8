/*
 * Checks the values that text drawing is built from: colours and their conversions, the mapping of
 * font names to installed faces, the measured size of text, and attributed strings. Colours and
 * fonts are the attribute values of the strings, and the fonts decide the measured sizes.
 * Measurements are mostly compared with each other or with a line height, so that they do not
 * depend on exact glyph widths.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"

namespace {

TEST(UIColor, HueSaturationBrightnessBothWays) {
  struct Case {
    CGFloat r, g, b, h, s, v;
  };
  // Red, green and blue, then the hue, saturation and brightness they stand for, each from 0 to 1.
  // For the last row the brightness is the largest part, 0.8, the saturation is (0.8 - 0.2) / 0.8
  // = 0.75, and the hue is (4 + (0.2 - 0.4) / 0.6) / 6 = 0.6111. Greys and black have no hue, and
  // 0 is expected for them.
  const Case cases[] = {
      {1, 0, 0, 0, 1, 1},           {0, 1, 0, 1.0 / 3, 1, 1}, {0, 0, 1, 2.0 / 3, 1, 1},
      {1, 1, 0, 1.0 / 6, 1, 1},     {0.5, 0.5, 0.5, 0, 0, 0.5}, {0, 0, 0, 0, 0, 0},
      {1, 0.5, 0, 1.0 / 12, 1, 1},  {0.2, 0.4, 0.8, 0.6111111111, 0.75, 0.8},
  };
  for (const auto& c : cases) {
    CGFloat h, s, v, a;
    UIColor::colorWithRed(c.r, c.g, c.b, 0.5)->getHue(&h, &s, &v, &a);
    EXPECT_NEAR(h, c.h, 1e-6) << c.r << " " << c.g << " " << c.b;
    EXPECT_NEAR(s, c.s, 1e-6);
    EXPECT_NEAR(v, c.v, 1e-6);
    EXPECT_EQ(a, 0.5);
    auto back = UIColor::colorWithHue(c.h, c.s, c.v, 1);
    EXPECT_NEAR(back->red(), c.r, 1e-6);
    EXPECT_NEAR(back->green(), c.g, 1e-6);
    EXPECT_NEAR(back->blue(), c.b, 1e-6);
  }
  // Hue wraps: 1.0 is red again.
  EXPECT_NEAR(UIColor::colorWithHue(1.0, 1, 1, 1)->red(), 1, 1e-9);
}

TEST(UIColor, WhiteAlphaAndSystemColours) {
  CGFloat w, a;
  UIColor::colorWithWhite(0.25, 0.75)->getWhite(&w, &a);
  EXPECT_NEAR(w, 0.25, 1e-9);
  EXPECT_EQ(a, 0.75);
  auto faded = UIColor::orangeColor()->colorWithAlphaComponent(0.3);
  EXPECT_EQ(faded->red(), 1);
  EXPECT_EQ(faded->green(), 0.5);
  EXPECT_EQ(faded->alpha(), 0.3);
  EXPECT_EQ(UIColor::clearColor()->alpha(), 0);
  EXPECT_NEAR(UIColor::lightGrayColor()->red(), 2.0 / 3, 1e-9);
  EXPECT_NEAR(UIColor::darkGrayColor()->red(), 1.0 / 3, 1e-9);
  // Out-of-range components are clamped, as the platform stores them.
  EXPECT_EQ(UIColor::colorWithRed(2, -1, NAN, 1)->red(), 1);
  EXPECT_EQ(UIColor::colorWithRed(2, -1, NAN, 1)->green(), 0);
  // NaN is neither above nor below any limit, so comparing alone does not clamp it; it has to come
  // out as 0.
  EXPECT_EQ(UIColor::colorWithRed(2, -1, NAN, 1)->blue(), 0);
}

TEST(UIFont, NamesMapOntoInstalledFamilies) {
  EXPECT_EQ(UIFont::systemFontOfSize(15)->familyName(), "DejaVu Sans");
  EXPECT_EQ(UIFont::boldSystemFontOfSize(15)->face().weight, 700);
  auto din = UIFont::fontWithName("DINCond-Medium", 75);
  // The font keeps the name it was asked for, while face() describes what that name was mapped to.
  EXPECT_EQ(din->fontName(), "DINCond-Medium");
  EXPECT_TRUE(din->face().condensed);
  EXPECT_EQ(UIFont::fontWithName("Helvetica-Bold", 14)->face().weight, 700);
  EXPECT_EQ(UIFont::fontWithName("HelveticaNeue", 14)->face().weight, 400);
  // Unknown names still give text.
  EXPECT_EQ(UIFont::fontWithName("NoSuchFont", 12)->familyName(), "DejaVu Sans");
  // A size below zero falls back to 12 points.
  EXPECT_EQ(UIFont::systemFontOfSize(-3)->pointSize(), 12);
  auto f = UIFont::systemFontOfSize(20);
  EXPECT_GT(f->lineHeight(), 20);
  EXPECT_LT(f->lineHeight(), 30);
  EXPECT_GT(f->ascender(), 0);
  // Measured from the baseline with up as positive, so the part below it is negative.
  EXPECT_LT(f->descender(), 0);
}

TEST(TextMeasurement, SingleLineAndWrapped) {
  const NSAttributes font15{{NSFontAttributeName, UIFont::systemFontOfSize(15)}};
  const CGSize one = sizeWithAttributes("Zelvane", font15);
  EXPECT_GT(one.width, 40);
  EXPECT_NEAR(one.height, UIFont::systemFontOfSize(15)->lineHeight(), 0.5);
  // More than twice as wide, because the space between the words counts too.
  EXPECT_GT(sizeWithAttributes("Zelvane Zelvane", font15).width, one.width * 2);
  EXPECT_GT(sizeWithAttributes("Zelvane", {{NSFontAttributeName, UIFont::systemFontOfSize(30)}}).width,
            one.width * 1.8);
  // Chinese text measures too (the CJK family).
  EXPECT_GT(sizeWithAttributes("骑行", font15).width, 20);

  const std::string text = "one two three four five six seven eight nine ten";
  // Without the line fragment option the text stays on one line, and the width of 100 does not
  // wrap it.
  const CGRect unwrapped = boundingRectWithSize(text, {100, 0}, 0, font15);
  EXPECT_NEAR(unwrapped.size.height, one.height, 0.5);
  const CGRect wrapped = boundingRectWithSize(text, {100, 0}, NSStringDrawingUsesLineFragmentOrigin, font15);
  EXPECT_LE(wrapped.size.width, 100);
  // The height must be a whole number of lines; the small tolerance is for rounding.
  const double lines = wrapped.size.height / one.height;
  EXPECT_NEAR(lines, std::round(lines), 0.05);
  EXPECT_GE(lines, 4);
  // A bounded height stops after the lines that fit.
  const CGRect bounded =
      boundingRectWithSize(text, {100, one.height * 2.5}, NSStringDrawingUsesLineFragmentOrigin, font15);
  // There is room for two and a half lines, and the half line is left out altogether.
  EXPECT_NEAR(bounded.size.height, one.height * 2, 0.5);
  // Line breaks break.
  EXPECT_NEAR(sizeWithAttributes("a\nb", font15).height, one.height * 2, 0.5);
  EXPECT_EQ(sizeWithAttributes("", font15).width, 0);
}

TEST(NSAttributedString, RunsFollowAddAttributeRanges) {
  NSMutableAttributedString s("Speed 25 km/h", {{NSFontAttributeName, UIFont::systemFontOfSize(13)}});
  // The colour splits the text into "Speed " (0 to 5), "25" (6 and 7) and " km/h" (8 to 12), hence
  // three runs.
  s.addAttribute(NSForegroundColorAttributeName, UIColor::redColor(), NSMakeRange(6, 2));
  ASSERT_EQ(s.runs().size(), 3u);
  NSRange range;
  // Index 7 is inside the coloured part, and the range returned is the whole run around it, not
  // just the one character.
  auto attrs = s.attributesAtIndex(7, &range);
  EXPECT_EQ(range, NSMakeRange(6, 2));
  EXPECT_TRUE(attributeColor(attrs, NSForegroundColorAttributeName)->isEqual(*UIColor::redColor()));
  EXPECT_EQ(attributeFont(attrs)->pointSize(), 13);
  s.addAttribute(NSFontAttributeName, UIFont::boldSystemFontOfSize(20), NSMakeRange(0, 100));  // cut at the end
  EXPECT_EQ(attributeFont(s.attributesAtIndex(12))->pointSize(), 20);
  s.addAttribute(NSFontAttributeName, UIFont::systemFontOfSize(1), NSMakeRange(50, 2));  // past the end: nothing
  EXPECT_EQ(attributeFont(s.attributesAtIndex(0))->pointSize(), 20);
  // UTF-16 units, as the platform counts.
  NSMutableAttributedString c("速度 km");
  c.addAttribute(NSForegroundColorAttributeName, UIColor::blueColor(), NSMakeRange(0, 2));
  // Two Chinese characters, a space and two letters make 5 units; counted in UTF-8 bytes it would
  // be 9.
  EXPECT_EQ(c.length(), 5u);
  EXPECT_EQ(c.attributedSubstringFromRange(NSMakeRange(0, 2))->string(), "速度");
  // Replacing two units with three moves the end from 5 to 6, so the mark appended next is found
  // at index 6 with its own colour.
  c.replaceCharactersInRange(NSMakeRange(3, 2), "mph");
  EXPECT_EQ(c.string(), "速度 mph");
  c.appendAttributedString(NSAttributedString("!", {{NSForegroundColorAttributeName, UIColor::redColor()}}));
  EXPECT_EQ(c.string(), "速度 mph!");
  EXPECT_TRUE(attributeColor(c.attributesAtIndex(6), NSForegroundColorAttributeName)->isEqual(*UIColor::redColor()));
  // A bigger font on a part makes the whole taller.
  NSMutableAttributedString mixed("ab", {{NSFontAttributeName, UIFont::systemFontOfSize(10)}});
  // Measured before the change, when both letters are at 10 points. One letter at 30 must raise
  // the whole line to more than twice this height.
  const CGFloat small = mixed.size().height;
  mixed.addAttribute(NSFontAttributeName, UIFont::systemFontOfSize(30), NSMakeRange(1, 1));
  EXPECT_GT(mixed.size().height, small * 2);
}

}  // namespace
