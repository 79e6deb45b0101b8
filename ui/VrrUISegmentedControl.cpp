/*
 * Builds a row of equally wide text buttons and slides an underline to the chosen one.
 * AddSegumentArray makes the buttons and fixes the segment width from the current bounds, so the
 * control needs its frame before the titles arrive. A tap runs through changeTheSegument to
 * selectTheSegument and then to the delegate. Each button's tag equals its index in ButtonArray_,
 * and taps and title colours both rely on that match.
 */
#include "ui/VrrUISegmentedControl.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"

VrrUISegmentedControl::VrrUISegmentedControl(CGRect frame) : UIView(frame) {
  VRBackGroundColor_ = UIColor::whiteColor();
  titleColor_ = UIColor::colorWithRed(141 / 255.0, 145 / 255.0, 147 / 255.0, 1);
  selectColor_ = UIColor::colorWithRed(0, 120 / 255.0, 151 / 255.0, 1);
  titleFont_ = UIFont::systemFontOfSize(15);
  setBackgroundColor(VRBackGroundColor_);
  underline_ = std::make_shared<UIView>(CGRectZero);
  underline_->setBackgroundColor(selectColor_);
  underline_->setHidden(true);
  addSubview(underline_);
}

std::shared_ptr<VrrUISegmentedControl> VrrUISegmentedControl::initWithFrame(CGRect frame) {
  return std::make_shared<VrrUISegmentedControl>(frame);
}

void VrrUISegmentedControl::setVRBackGroundColor(const std::shared_ptr<UIColor>& color) {
  VRBackGroundColor_ = color;
  setBackgroundColor(color);
}

void VrrUISegmentedControl::setTitleColor(const std::shared_ptr<UIColor>& color) {
  titleColor_ = color;
  refreshTitles();
}

void VrrUISegmentedControl::setSelectColor(const std::shared_ptr<UIColor>& color) {
  selectColor_ = color;
  underline_->setBackgroundColor(color);
  refreshTitles();
}

void VrrUISegmentedControl::setTitleFont(const std::shared_ptr<UIFont>& font) {
  titleFont_ = font;
  for (const auto& b : ButtonArray_) b->titleLabel()->setFont(font);
}

void VrrUISegmentedControl::AddSegumentArray(const std::vector<std::string>& titles) {
  // Clearing the array alone would leave the old buttons on screen, since they are subviews too.
  for (const auto& b : ButtonArray_) b->removeFromSuperview();
  ButtonArray_.clear();
  selected_ = 0;
  const CGSize size = bounds().size;
  // Four titles in a control 320 wide get 80 each; an empty list gives 0 instead of a division by
  // zero.
  segmentWidth_ = titles.empty() ? 0 : size.width / static_cast<CGFloat>(titles.size());
  for (size_t i = 0; i < titles.size(); ++i) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(static_cast<CGFloat>(i) * segmentWidth_, 0, segmentWidth_,
                                size.height - kUnderlineHeight));
    button->setTag(static_cast<int64_t>(i));
    button->setTitle(titles[i], UIControlStateNormal);
    button->titleLabel()->setFont(titleFont_);
    // The buttons live and die with the control.
    button->addTarget(this, [this](UIControl* sender) { changeTheSegument(static_cast<UIButton*>(sender)); },
                      UIControlEventTouchUpInside);
    // Keeps the underline in front of every button, whatever their number.
    insertSubviewBelowSubview(button, underline_);
    ButtonArray_.push_back(button);
  }
  underline_->setHidden(titles.empty());
  underline_->setFrame(underlineFrame(0));
  refreshTitles();
}

// The underline is half a segment wide and centred in it: with segments of 80, index 2 gives a
// width of 40 and x = 160 + 20 = 180.
CGRect VrrUISegmentedControl::underlineFrame(int64_t index) const {
  const CGFloat w = segmentWidth_ / 2;
  return CGRectMake(static_cast<CGFloat>(index) * segmentWidth_ + (segmentWidth_ - w) / 2,
                    bounds().size.height - kUnderlineHeight, w, kUnderlineHeight);
}

void VrrUISegmentedControl::selectTheSegument(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(ButtonArray_.size())) return;
  selected_ = index;
  refreshTitles();
  const CGRect target = underlineFrame(index);
  // The block holds the underline itself, so the animation does not depend on the control staying
  // alive.
  auto line = underline_;
  UIView::animateWithDuration(kSlideDuration, [line, target] { line->setFrame(target); });
}

void VrrUISegmentedControl::changeTheSegument(UIButton* button) {
  if (!button) return;
  const int64_t index = button->tag();
  // A tap on the segment already selected stops here, so the delegate hears only of changes.
  if (index == selected_ || index < 0 || index >= static_cast<int64_t>(ButtonArray_.size())) return;
  // The selection moves first, so a delegate that reads selectedSegment() during the call gets the
  // new index.
  selectTheSegument(index);
  if (auto d = delegate()) d->uisegumentSelectionChange(index);
}

void VrrUISegmentedControl::refreshTitles() {
  for (const auto& b : ButtonArray_) {
    b->setTitleColor(b->tag() == selected_ ? selectColor_ : titleColor_, UIControlStateNormal);
  }
}
