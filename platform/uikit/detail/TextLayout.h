#pragma once

#include <QPainter>
#include <QTextLayout>

#include <memory>
#include <vector>

#include "platform/uikit/NSAttributedString.h"

namespace zv::detail {

// Lays out an attributed text the way labels and string drawing do: wraps at
// words (or characters) within a width, stops after maxLines or maxHeight and
// truncates the last visible line when asked.
class TextLayout {
 public:
  struct Defaults {
    std::shared_ptr<UIFont> font;  // when a run has none; system 17 otherwise
    std::shared_ptr<UIColor> color;
    NSTextAlignment alignment = NSTextAlignment::Natural;
    NSLineBreakMode lineBreakMode = NSLineBreakMode::ByWordWrapping;
  };

  // width <= 0 or infinite: no wrapping. maxLines 0: unlimited. maxHeight <= 0: unbounded.
  TextLayout(const NSAttributedString& text, const Defaults& defaults, CGFloat width, int64_t maxLines,
             CGFloat maxHeight, bool useLeading);

  CGSize size() const { return size_; }
  int64_t lineCount() const { return static_cast<int64_t>(lines_.size()); }
  // Draws with the first line's top at rect's top, aligned within rect's width.
  void draw(QPainter& painter, CGRect rect) const;

 public:
  struct Span {
    int start;
    int length;
    std::shared_ptr<UIFont> font;
    std::shared_ptr<UIColor> color;
    std::shared_ptr<UIColor> background;
    bool underline;
    bool strikethrough;
  };
 private:
  struct Line {
    QString text;
    int source = 0;  // where the line starts in the whole text
    std::vector<Span> spans;
    CGFloat width = 0;
    CGFloat ascent = 0;
    CGFloat top = 0;
    CGFloat height = 0;
  };
  void build(const NSAttributedString& text, CGFloat width, int64_t maxLines, CGFloat maxHeight, bool useLeading);

  Defaults defaults_;
  NSTextAlignment alignment_;
  std::vector<Line> lines_;
  CGSize size_{};
};

}  // namespace zv::detail
