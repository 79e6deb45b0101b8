/*
 * Keeps a row of titles with a parallel list of enabled flags and draws them as text boxes.
 * Changes to titles, flags, font, tint or selection go through a rebuild that discards the boxes
 * and creates new ones, unattached; the next layout pass adds them to the control and gives them
 * equal widths. When a touch ends, its point is mapped back to an index by the same equal
 * division, so hit testing needs no boxes.
 */
#include "platform/uikit/controls/UISegmentedControl.h"

#include "platform/quartz/CALayer.h"
#include "platform/uikit/controls/detail/TextBox.h"

UISegmentedControl::UISegmentedControl(const std::vector<std::string>& items)
    : UIControl(CGRectMake(0, 0, 60.0 * static_cast<CGFloat>(items.size()), 29)), titles_(items),
      enabled_(items.size(), true) {
  // Must be set before the rebuild below, which passes the font to each new box.
  font_ = UIFont::systemFontOfSize(13);
  layer()->setCornerRadius(4);
  layer()->setBorderWidth(1);
  rebuild();
}

void UISegmentedControl::setTintColor(const std::shared_ptr<UIColor>& color) {
  UIControl::setTintColor(color);
  rebuild();
}

void UISegmentedControl::setTitleFont(const std::shared_ptr<UIFont>& font) {
  if (font) font_ = font;
  rebuild();
}

void UISegmentedControl::setSelectedSegmentIndex(int64_t index) {
  // An index out of range clears the selection instead of being ignored. The enabled flag is not
  // consulted, so code can select a disabled segment.
  selected_ = (index >= 0 && index < numberOfSegments()) ? index : UISegmentedControlNoSegment;
  rebuild();
}

std::string UISegmentedControl::titleForSegmentAtIndex(int64_t segment) const {
  if (segment < 0 || segment >= numberOfSegments()) return "";
  return titles_[static_cast<size_t>(segment)];
}

void UISegmentedControl::setTitle(const std::string& title, int64_t segment) {
  if (segment < 0 || segment >= numberOfSegments()) return;
  titles_[static_cast<size_t>(segment)] = title;
  rebuild();
}

void UISegmentedControl::insertSegmentWithTitle(const std::string& title, int64_t atIndex, bool) {
  size_t at = static_cast<size_t>(std::clamp<int64_t>(atIndex, 0, numberOfSegments()));
  titles_.insert(titles_.begin() + static_cast<std::ptrdiff_t>(at), title);
  enabled_.insert(enabled_.begin() + static_cast<std::ptrdiff_t>(at), true);
  // Keeps the same title selected: with segment 1 selected, inserting at 0 or 1 moves the
  // selection to 2. No selection is -1, below any position, and stays so.
  if (selected_ >= static_cast<int64_t>(at)) ++selected_;
  rebuild();
}

void UISegmentedControl::removeSegmentAtIndex(int64_t segment, bool) {
  if (segment < 0 || segment >= numberOfSegments()) return;
  titles_.erase(titles_.begin() + segment);
  enabled_.erase(enabled_.begin() + segment);
  if (selected_ == segment) selected_ = UISegmentedControlNoSegment;
  else if (selected_ > segment) --selected_;
  rebuild();
}

void UISegmentedControl::removeAllSegments() {
  titles_.clear();
  enabled_.clear();
  selected_ = UISegmentedControlNoSegment;
  rebuild();
}

bool UISegmentedControl::isEnabledForSegmentAtIndex(int64_t segment) const {
  return segment >= 0 && segment < numberOfSegments() && enabled_[static_cast<size_t>(segment)];
}

void UISegmentedControl::setEnabled(bool enabled, int64_t segment) {
  if (segment < 0 || segment >= numberOfSegments()) return;
  enabled_[static_cast<size_t>(segment)] = enabled;
  rebuild();
}

void UISegmentedControl::rebuild() {
  auto tint = tintColor() ? tintColor() : UIColor::colorWithRed(0, 0.48, 1, 1);
  layer()->setBorderColor(tint->CGColor());
  for (auto& b : boxes_) b->removeFromSuperview();
  boxes_.clear();
  for (size_t i = 0; i < titles_.size(); ++i) {
    auto box = zv::detail::makeTextBox(titles_[i], font_);
    bool on = static_cast<int64_t>(i) == selected_;
    // Selection wins over the enabled flag: a selected segment is white on tint even when
    // disabled.
    box->setTextColor(on ? UIColor::whiteColor() : (enabled_[i] ? tint : UIColor::lightGrayColor()));
    box->setBackgroundColor(on ? tint : UIColor::clearColor());
    // Touches must reach the control itself, which does the tracking.
    box->setUserInteractionEnabled(false);
    boxes_.push_back(box);
  }
  setNeedsLayout();
}

void UISegmentedControl::layoutSubviews() {
  CGRect b = bounds();
  size_t n = boxes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (boxes_[i]->superview().get() != this) addSubview(boxes_[i]);
    CGFloat w = b.size.width / static_cast<CGFloat>(n);
    boxes_[i]->setFrame(CGRectMake(w * static_cast<CGFloat>(i), 0, w, b.size.height));
  }
}

int64_t UISegmentedControl::segmentAtPoint(CGPoint p) const {
  CGRect b = bounds();
  if (titles_.empty() || !CGRectContainsPoint(b, p)) return UISegmentedControlNoSegment;
  auto i = static_cast<int64_t>(p.x / (b.size.width / static_cast<CGFloat>(titles_.size())));
  // At width 180 with three segments, x = 130 gives 130 / 60, so index 2. The clamp guards against
  // rounding at the right edge.
  return std::clamp<int64_t>(i, 0, numberOfSegments() - 1);
}

void UISegmentedControl::endTrackingWithTouch(const std::shared_ptr<UITouch>& touch, const UIEvent*) {
  int64_t segment = segmentAtPoint(touch->locationInView(self()));
  if (segment < 0 || !isEnabledForSegmentAtIndex(segment)) return;
  // Holds the control alive in case an action handler drops the last reference to it.
  auto keep = self();
  if (momentary_) {
    // Set directly so that handlers can read the tapped index; it is cleared once they return.
    selected_ = segment;
    sendActionsForControlEvents(UIControlEventValueChanged);
    setSelectedSegmentIndex(UISegmentedControlNoSegment);
    return;
  }
  if (segment == selected_) return;
  setSelectedSegmentIndex(segment);
  sendActionsForControlEvents(UIControlEventValueChanged);
}
