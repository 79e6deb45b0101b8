#pragma once

#include <memory>
#include <string>

#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIView.h"

namespace zv::detail {

// A plain text drawn in a view: the controls' own captions (alert titles,
// segment titles, picker rows, field contents). Vertically centred.
class TextBox : public UIView {
 public:
  using UIView::UIView;

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  std::shared_ptr<UIFont> font() const { return font_; }
  void setFont(const std::shared_ptr<UIFont>& font);
  std::shared_ptr<UIColor> textColor() const { return textColor_; }
  void setTextColor(const std::shared_ptr<UIColor>& color);
  NSTextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(NSTextAlignment alignment);
  // Wraps at words when true.
  void setWraps(bool wraps);

  CGSize sizeThatFits(CGSize size) const override;
  void drawRect(CGRect rect) override;

 private:
  NSAttributes attributes() const;
  std::string text_;
  std::shared_ptr<UIFont> font_ = UIFont::systemFontOfSize(17);
  std::shared_ptr<UIColor> textColor_ = UIColor::blackColor();
  NSTextAlignment alignment_ = NSTextAlignment::Left;
  bool wraps_ = false;
};

std::shared_ptr<TextBox> makeTextBox(const std::string& text, const std::shared_ptr<UIFont>& font,
                                     NSTextAlignment alignment = NSTextAlignment::Center);

}  // namespace zv::detail
