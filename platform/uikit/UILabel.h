/*
 * Holds a string with its styling, as plain text under one font and colour or as attributed runs,
 * and declares how to measure and draw it. Sizing goes through sizeThatFits and
 * intrinsicContentSize, drawing through drawRect; both hooks, textRectForBounds and
 * drawTextInRect, are virtual so a subclass can inset or restyle the text. The setters with a body
 * here only store their value.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIView.h"

// One or more lines of text, vertically centred in the label.
class UILabel : public UIView {
 public:
  UILabel();
  explicit UILabel(CGRect frame);

  const std::string& text() const { return text_; }
  virtual void setText(const std::string& text);
  std::shared_ptr<UIFont> font() const { return font_; }
  void setFont(const std::shared_ptr<UIFont>& font);
  std::shared_ptr<UIColor> textColor() const { return textColor_; }
  void setTextColor(const std::shared_ptr<UIColor>& color);
  std::shared_ptr<UIColor> highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(const std::shared_ptr<UIColor>& color);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e);
  NSTextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(NSTextAlignment alignment);
  int64_t numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int64_t n);
  NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(NSLineBreakMode mode);
  // Setting attributed text sets text to its string; setting text drops the runs.
  std::shared_ptr<NSAttributedString> attributedText() const { return attributedText_; }
  void setAttributedText(const std::shared_ptr<NSAttributedString>& text);
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool on);
  CGFloat minimumScaleFactor() const { return minimumScaleFactor_; }
  // Stores the factor and asks for neither layout nor redraw, so set it before the pass that
  // should use it.
  void setMinimumScaleFactor(CGFloat f) { minimumScaleFactor_ = f; }
  std::shared_ptr<UIColor> shadowColor() const { return shadowColor_; }
  void setShadowColor(const std::shared_ptr<UIColor>& c);
  CGSize shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(CGSize s);
  CGFloat preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  // Does not request a new layout either; a caller that changes the width late has to trigger one
  // itself.
  void setPreferredMaxLayoutWidth(CGFloat w) { preferredMaxLayoutWidth_ = w; }

  // The line limit is an argument, so a caller can measure with another limit than numberOfLines_
  // without changing the label.
  virtual CGRect textRectForBounds(CGRect bounds, int64_t numberOfLines) const;
  virtual void drawTextInRect(CGRect rect);
  void drawRect(CGRect rect) override;
  CGSize sizeThatFits(CGSize size) const override;
  CGSize intrinsicContentSize() const override;

 private:
  NSAttributedString content() const;
  // Const, so whatever font comes back for a width, font() keeps returning what setFont was given.
  std::shared_ptr<UIFont> effectiveFont(CGFloat width) const;
  std::string text_;
  std::shared_ptr<NSAttributedString> attributedText_;
  std::shared_ptr<UIFont> font_;
  std::shared_ptr<UIColor> textColor_;
  std::shared_ptr<UIColor> highlightedTextColor_;
  std::shared_ptr<UIColor> shadowColor_;
  // One point upwards, since y grows downwards.
  CGSize shadowOffset_{0, -1};
  NSTextAlignment alignment_ = NSTextAlignment::Natural;
  NSLineBreakMode lineBreakMode_ = NSLineBreakMode::ByTruncatingTail;
  int64_t numberOfLines_ = 1;
  bool highlighted_ = false;
  bool enabled_ = true;
  bool adjustsFontSize_ = false;
  CGFloat minimumScaleFactor_ = 0;
  CGFloat preferredMaxLayoutWidth_ = 0;
};
