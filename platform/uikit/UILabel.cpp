/*
 * Measures and draws a label's text, plain or attributed. The setters store a value and ask for a
 * redraw; layout happens only when a size is requested or the label draws. Each of these builds a
 * fresh TextLayout from content() and a set of defaults, with effectiveFont choosing a smaller
 * font where shrinking is on. text_ mirrors the attributed string, so the tests for empty text
 * serve both kinds.
 */
#include "platform/uikit/UILabel.h"

#include <cmath>

#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/detail/TextLayout.h"

UILabel::UILabel() : UILabel(CGRectZero) {}

UILabel::UILabel(CGRect frame)
    : UIView(frame), font_(UIFont::systemFontOfSize(17)), textColor_(UIColor::blackColor()) {
  setUserInteractionEnabled(false);
  // The text must be laid out anew when the size changes, rather than having its old drawing
  // stretched.
  setContentMode(UIViewContentMode::Redraw);
}

void UILabel::setText(const std::string& text) {
  // Equal characters are not enough when an attributed string is set: its styling has to go, so
  // that case continues.
  if (text == text_ && !attributedText_) return;  // nothing to draw anew
  text_ = text;
  attributedText_.reset();
  setNeedsDisplay();
}

void UILabel::setFont(const std::shared_ptr<UIFont>& font) {
  // A null font falls back to the 17-point system font, the same as a new label has, because
  // effectiveFont dereferences font_ without a test.
  font_ = font ? font : UIFont::systemFontOfSize(17);
  setNeedsDisplay();
}

void UILabel::setTextColor(const std::shared_ptr<UIColor>& color) {
  auto next = color ? color : UIColor::blackColor();
  // When both colours compare equal, the new object is kept but no redraw is asked for.
  if (textColor_ && textColor_->CGColor() == next->CGColor()) {
    textColor_ = next;
    return;
  }
  textColor_ = next;
  setNeedsDisplay();
}

void UILabel::setHighlightedTextColor(const std::shared_ptr<UIColor>& color) {
  highlightedTextColor_ = color;
  setNeedsDisplay();
}

void UILabel::setHighlighted(bool h) {
  highlighted_ = h;
  setNeedsDisplay();
}

void UILabel::setEnabled(bool e) {
  enabled_ = e;
  setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void UILabel::setNumberOfLines(int64_t n) {
  // 0 is the platform's value for no limit, and negative counts are stored as that.
  numberOfLines_ = n < 0 ? 0 : n;
  setNeedsDisplay();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode) {
  lineBreakMode_ = mode;
  setNeedsDisplay();
}

void UILabel::setAttributedText(const std::shared_ptr<NSAttributedString>& text) {
  // Keeps a copy, so that later changes to the caller's string do not alter the label without a
  // redraw.
  attributedText_ = text ? std::make_shared<NSAttributedString>(*text) : nullptr;
  text_ = text ? text->string() : std::string();
  setNeedsDisplay();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool on) {
  adjustsFontSize_ = on;
  setNeedsDisplay();
}

void UILabel::setShadowColor(const std::shared_ptr<UIColor>& c) {
  shadowColor_ = c;
  setNeedsDisplay();
}

void UILabel::setShadowOffset(CGSize s) {
  shadowOffset_ = s;
  setNeedsDisplay();
}

NSAttributedString UILabel::content() const {
  if (attributedText_) return *attributedText_;
  // Plain text carries no attributes, so its font, colour and alignment come from the layout's
  // defaults.
  return NSAttributedString(text_, {});
}

std::shared_ptr<UIFont> UILabel::effectiveFont(CGFloat width) const {
  // Only a single plain line is shrunk. Attributed text may bring its own fonts, and without a
  // width there is nothing to fit.
  if (!adjustsFontSize_ || numberOfLines_ != 1 || attributedText_ || width <= 0) return font_;
  // Shrinks the font, down to the minimum scale, until the line fits.
  auto widthAt = [&](const std::shared_ptr<UIFont>& font) {
    return sizeWithAttributes(text_, {{NSFontAttributeName, font}}).width;
  };
  const CGFloat full = widthAt(font_);
  if (full <= width || full <= 0) return font_;
  // At least 1 point, whatever the factor: 17 points with a factor of 0.5 may go down to 8.5.
  const CGFloat smallest = std::max<CGFloat>(1, font_->pointSize() * std::max<CGFloat>(0, minimumScaleFactor_));
  // Text does not narrow in proportion to its size (glyphs snap to whole
  // sizes), so the proportional guess is measured and stepped down until the
  // text truly fits; short of that the smallest size is cut at its end.
  CGFloat size = std::max(smallest, std::floor(font_->pointSize() * width / full * 2) / 2);
  // The guess is rounded down to half a point: 17 points measuring 200 wide, for a width of 150,
  // give 12.75 and so 12.5.
  auto font = font_->fontWithSize(size);
  // Ends in every case, since size drops by half a point each time until it reaches smallest.
  while (size > smallest && widthAt(font) > width) {
    size = std::max(smallest, size - 0.5);
    font = font_->fontWithSize(size);
  }
  return font;
}

namespace {

zv::detail::TextLayout::Defaults defaultsFor(const std::shared_ptr<UIFont>& font, const std::shared_ptr<UIColor>& color,
                                             NSTextAlignment alignment, NSLineBreakMode mode) {
  zv::detail::TextLayout::Defaults d;
  d.font = font;
  d.color = color;
  d.alignment = alignment;
  d.lineBreakMode = mode;
  return d;
}

}  // namespace

// Keeps the origin of bounds; the vertical centring is done in drawTextInRect. The width is
// rounded up only after it has been limited to that of bounds.
CGRect UILabel::textRectForBounds(CGRect bounds, int64_t numberOfLines) const {
  auto font = effectiveFont(bounds.size.width);
  zv::detail::TextLayout layout(content(), defaultsFor(font, textColor_, alignment_, lineBreakMode_),
                                bounds.size.width, numberOfLines, 0, false);
  const CGSize s = layout.size();
  return CGRectMake(bounds.origin.x, bounds.origin.y, std::ceil(std::min(s.width, bounds.size.width)),
                    std::ceil(s.height));
}

CGSize UILabel::sizeThatFits(CGSize size) const {
  if (text_.empty()) return {0, 0};
  // A single line is measured without a width, so the offered one is ignored. Measuring uses font_
  // itself, so the label asks for the room its text needs before any shrinking.
  const CGFloat width = numberOfLines_ == 1 ? 0 : (size.width > 0 ? size.width : 0);
  zv::detail::TextLayout layout(content(), defaultsFor(font_, textColor_, alignment_, lineBreakMode_), width,
                                numberOfLines_, 0, false);
  const CGSize s = layout.size();
  // Rounded up, so that a text 40.2 wide gets 41 rather than losing a fraction.
  return {std::ceil(s.width), std::ceil(s.height)};
}

// The preferred width matters only for labels that may have more than one line, as sizeThatFits
// ignores it for one.
CGSize UILabel::intrinsicContentSize() const {
  return sizeThatFits({preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : 0, 0});
}

// The text block is centred by height: 20 points of text in a rect 44 high start 12 below its top.
// Text higher than the rect would start above it.
void UILabel::drawTextInRect(CGRect rect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  // There is no context outside of drawing, and an empty text leaves the background alone.
  if (!c || text_.empty()) return;
  auto color = textColor_;
  if (highlighted_ && highlightedTextColor_) color = highlightedTextColor_;
  // Dims relative to the colour's own alpha: 0.8 becomes 0.36. It applies to the highlighted
  // colour as well.
  if (!enabled_) color = color->colorWithAlphaComponent(color->alpha() * 0.45);
  auto font = effectiveFont(rect.size.width);
  zv::detail::TextLayout layout(content(), defaultsFor(font, color, alignment_, lineBreakMode_), rect.size.width,
                                numberOfLines_, rect.size.height, false);
  // Vertically centred, as the platform's labels are.
  const CGFloat y = rect.origin.y + (rect.size.height - layout.size().height) / 2;
  zv::detail::NativePainter painter(c);
  // Drawn before the text so that it lies underneath. It uses the same font, width and line limit,
  // and is placed from the same y plus the shadow's offset.
  if (shadowColor_ && shadowColor_->alpha() > 0) {
    zv::detail::TextLayout shadow(NSAttributedString(text_, {{NSForegroundColorAttributeName, shadowColor_}}),
                                  defaultsFor(font, shadowColor_, alignment_, lineBreakMode_), rect.size.width,
                                  numberOfLines_, rect.size.height, false);
    shadow.draw(*painter, CGRectMake(rect.origin.x + shadowOffset_.width, y + shadowOffset_.height, rect.size.width,
                                     layout.size().height));
  }
  layout.draw(*painter, CGRectMake(rect.origin.x, y, rect.size.width, layout.size().height));
}

// Draws the whole bounds whatever part was asked for, because wrapping and centring depend on the
// full size.
void UILabel::drawRect(CGRect) { drawTextInRect(bounds()); }
