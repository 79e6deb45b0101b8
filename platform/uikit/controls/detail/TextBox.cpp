/*
 * Holds a string with its font, colour, alignment and wrapping, and measures and draws it. The
 * setters store their value and ask for a redraw. Measuring and drawing both go through
 * attributes(), so the height that drawRect centres by belongs to the same style it draws with.
 */
#include "platform/uikit/controls/detail/TextBox.h"

namespace zv::detail {

void TextBox::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  setNeedsDisplay();
}

void TextBox::setFont(const std::shared_ptr<UIFont>& font) {
  // Null brings back the default font, the same one a new box starts with.
  font_ = font ? font : UIFont::systemFontOfSize(17);
  setNeedsDisplay();
}

void TextBox::setTextColor(const std::shared_ptr<UIColor>& color) {
  textColor_ = color ? color : UIColor::blackColor();
  setNeedsDisplay();
}

void TextBox::setTextAlignment(NSTextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void TextBox::setWraps(bool wraps) {
  wraps_ = wraps;
  setNeedsDisplay();
}

NSAttributes TextBox::attributes() const {
  auto style = std::make_shared<NSParagraphStyle>();
  style->alignment = alignment_;
  style->lineBreakMode = wraps_ ? NSLineBreakMode::ByWordWrapping : NSLineBreakMode::ByTruncatingTail;
  return {{NSFontAttributeName, font_}, {NSForegroundColorAttributeName, textColor_},
          {NSParagraphStyleAttributeName, style}};
}

CGSize TextBox::sizeThatFits(CGSize size) const {
  if (text_.empty()) return {0, 0};
  // On one line the offered width plays no part, so the result may be wider than it.
  if (!wraps_) return sizeWithAttributes(text_, attributes());
  CGRect r = boundingRectWithSize(text_, {size.width, 0}, NSStringDrawingUsesLineFragmentOrigin, attributes());
  return r.size;
}

void TextBox::drawRect(CGRect) {
  if (text_.empty()) return;
  CGRect b = bounds();
  CGSize fit = sizeThatFits({b.size.width, 0});
  // A 20 high text in a 50 high box starts at 15; a 70 high one is held to 50 and starts at 0,
  // never above the box.
  CGFloat h = fit.height < b.size.height ? fit.height : b.size.height;
  drawInRect(text_, CGRectMake(0, (b.size.height - h) / 2, b.size.width, h), attributes());
}

std::shared_ptr<TextBox> makeTextBox(const std::string& text, const std::shared_ptr<UIFont>& font,
                                     NSTextAlignment alignment) {
  auto box = std::make_shared<TextBox>();
  box->setText(text);
  box->setFont(font);
  box->setTextAlignment(alignment);
  box->setBackgroundColor(UIColor::clearColor());
  return box;
}

}  // namespace zv::detail
