/*
 * Builds a tip from three layers: a dimmed screen-sized view, a clear view that catches taps, and
 * a white panel with its contents stacked from the top down. initWithTip copies the inputs, adds
 * the layers and calls layoutPanel once, which fetches each part from a getter that makes it on
 * first use. The button handlers change chosen_ or check_ and send both to the delegate in the
 * same call. A choice does not close the tip here; that is up to the delegate.
 */
#include "ui/ZVTipView.h"

#include <algorithm>

#include "platform/foundation/NSBundle.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

namespace {

constexpr CGFloat kMargin = 30;   // panel to screen edge
constexpr CGFloat kPadding = 15;  // text to panel edge

std::shared_ptr<UIColor> teal() { return UIColor::colorWithRed(0, 120 / 255.0, 151 / 255.0, 1); }
std::shared_ptr<UIColor> separator() { return UIColor::colorWithRed(233 / 255.0, 233 / 255.0, 233 / 255.0, 1); }

}  // namespace

ZVTipView::ZVTipView() : UIView(UIScreen::mainScreen()->bounds()) {}

std::shared_ptr<ZVTipView> ZVTipView::initWithTip(const std::string& tip, const std::string& tipContent,
                                                  bool isShowRadioBtn, const std::vector<std::string>& btnArray) {
  // The inputs must be stored before layoutPanel, since the part getters read them when they first
  // run and do not refresh later.
  auto view = std::make_shared<ZVTipView>();
  view->tipStr_ = tip;
  view->tipContentStr_ = tipContent;
  view->array_ = btnArray;
  view->showChoices_ = isShowRadioBtn;
  view->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));

  // Taps beside the panel close the tip; the panel itself takes its own touches.
  auto background = std::make_shared<UIView>(view->bounds());
  background->setBackgroundColor(UIColor::clearColor());
  // The background belongs to the tip, so a strong capture in its handler would keep the tip alive
  // for good.
  std::weak_ptr<UIView> weak = view;
  background->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer*) {
    if (auto me = std::static_pointer_cast<ZVTipView>(weak.lock())) me->tapAction();
  }));
  view->addSubview(background);

  view->panel_ = std::make_shared<UIView>(CGRectZero);
  view->panel_->setBackgroundColor(UIColor::whiteColor());
  view->panel_->layer()->setCornerRadius(8);
  view->panel_->setClipsToBounds(true);
  view->addSubview(view->panel_);
  view->layoutPanel();
  return view;
}

// Made on the first call and the same object after that, so repeated calls never add a second
// label.
std::shared_ptr<UILabel> ZVTipView::tipLabel() {
  if (!tipLabel_) {
    tipLabel_ = std::make_shared<UILabel>(CGRectZero);
    tipLabel_->setFont(UIFont::boldSystemFontOfSize(17));
    tipLabel_->setTextColor(UIColor::colorWithWhite(0.2, 1));
    tipLabel_->setTextAlignment(NSTextAlignmentCenter);
    tipLabel_->setText(tipStr_);
  }
  return tipLabel_;
}

std::shared_ptr<UILabel> ZVTipView::tipContentLabel() {
  if (!tipContentLabel_) {
    tipContentLabel_ = std::make_shared<UILabel>(CGRectZero);
    tipContentLabel_->setFont(UIFont::systemFontOfSize(15));
    tipContentLabel_->setTextColor(UIColor::colorWithRed(88 / 255.0, 113 / 255.0, 132 / 255.0, 1));
    tipContentLabel_->setTextAlignment(NSTextAlignmentCenter);
    // 0 lifts the line limit, so sizeThatFits can report the height of the wrapped text.
    tipContentLabel_->setNumberOfLines(0);
    tipContentLabel_->setText(tipContentStr_);
  }
  return tipContentLabel_;
}

// Makes one separator and one button per choice, still without frames; layoutPanel tells them
// apart by tag and places them.
std::shared_ptr<UIView> ZVTipView::segmenterControl() {
  if (!segmenterControl_) {
    segmenterControl_ = std::make_shared<UIView>(CGRectZero);
    for (size_t i = 0; i < array_.size(); ++i) {
      auto line = std::make_shared<UIView>(CGRectZero);
      line->setBackgroundColor(separator());
      // Buttons carry their index, 0 and up, so a negative tag marks a separator.
      line->setTag(-1);
      segmenterControl_->addSubview(line);
      auto button = UIButton::buttonWithType(UIButtonType::Custom);
      button->setTag(static_cast<int64_t>(i));
      button->setTitle(array_[i], UIControlStateNormal);
      button->setTitleColor(teal(), UIControlStateNormal);
      button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
      button->setBackgroundColor(UIColor::whiteColor());
      // The buttons live and die with the tip.
      button->addTarget(this, [this](UIControl* b) { hightAction(static_cast<UIButton*>(b)); }, UIControlEventTouchDown);
      button->addTarget(this, [this](UIControl* b) { segmentAction(static_cast<UIButton*>(b)); },
                        UIControlEventTouchUpInside);
      // A touch that ends off the button or is cancelled does not reach segmentAction, so the
      // highlight is taken back here.
      button->addTarget(this, [](UIControl* b) { b->setBackgroundColor(UIColor::whiteColor()); },
                        UIControlEventTouchUpOutside | UIControlEventTouchCancel);
      segmenterControl_->addSubview(button);
      choiceButtons_.push_back(button);
    }
  }
  return segmenterControl_;
}

// Also makes checkBtn_, which stays null until this has run.
std::shared_ptr<UIView> ZVTipView::checkView() {
  if (!checkView_) {
    checkView_ = std::make_shared<UIView>(CGRectZero);
    checkBtn_ = UIButton::buttonWithType(UIButtonType::Custom);
    checkBtn_->setImage(UIImage::imageNamed("tip_check_off"), UIControlStateNormal);
    checkBtn_->setImage(UIImage::imageNamed("tip_check_on"), UIControlStateSelected);
    checkBtn_->setTitle(NSLocalizedString("s_tip_no_more"), UIControlStateNormal);
    checkBtn_->setTitleColor(UIColor::colorWithRed(141 / 255.0, 145 / 255.0, 147 / 255.0, 1), UIControlStateNormal);
    checkBtn_->titleLabel()->setFont(UIFont::systemFontOfSize(12));
    checkBtn_->setTitleEdgeInsets({0, 6, 0, 0});
    checkBtn_->addTarget(this, [this](UIControl* b) { checkBtnClicked(static_cast<UIButton*>(b)); },
                         UIControlEventTouchUpInside);
    checkView_->addSubview(checkBtn_);
  }
  return checkView_;
}

// Works down the panel with y as the next free position and ends with y as the panel's height. On
// a 320 by 568 screen the panel is 260 wide and the text 230; the title starts at 20 and the text
// at 54. With 20 points of text the check row starts at 86, and the space after it at 124. Two
// choices add 88, giving 212, so the panel's top is (568 - 212) / 2 = 178.
void ZVTipView::layoutPanel() {
  const CGSize screen = bounds().size;
  const CGFloat width = std::max<CGFloat>(0, screen.width - 2 * kMargin);
  const CGFloat textWidth = std::max<CGFloat>(0, width - 2 * kPadding);
  CGFloat y = kPadding + 5;
  auto title = tipLabel();
  title->setFrame(CGRectMake(kPadding, y, textWidth, 24));
  panel_->addSubview(title);
  y += 24 + 10;
  auto content = tipContentLabel();
  // Measured against a height of 1000; a short or empty text still gets 20 points.
  const CGFloat contentHeight = std::max<CGFloat>(20, content->sizeThatFits({textWidth, 1000}).height);
  content->setFrame(CGRectMake(kPadding, y, textWidth, contentHeight));
  panel_->addSubview(content);
  y += contentHeight + 12;

  auto checks = checkView();
  checks->setFrame(CGRectMake(0, y, width, 30));
  checkBtn_->setFrame(CGRectMake(kPadding, 0, textWidth, 30));
  panel_->addSubview(checks);
  y += 30 + 8;

  if (showChoices_ && !array_.empty()) {
    auto choices = segmenterControl();
    const CGFloat height = kChoiceHeight * static_cast<CGFloat>(array_.size());
    choices->setFrame(CGRectMake(0, y, width, height));
    for (const auto& sub : choices->subviews()) {
      // Row 1 starts at 44: its separator takes the first 0.5 point and its button the other 43.5.
      if (sub->tag() < 0) continue;
      const CGFloat top = kChoiceHeight * static_cast<CGFloat>(sub->tag());
      sub->setFrame(CGRectMake(0, top + 0.5, width, kChoiceHeight - 0.5));
    }
    // The separators all have tag -1, so their row comes from their order among the subviews.
    size_t line = 0;
    for (const auto& sub : choices->subviews()) {
      if (sub->tag() >= 0) continue;
      sub->setFrame(CGRectMake(0, kChoiceHeight * static_cast<CGFloat>(line++), width, 0.5));
    }
    panel_->addSubview(choices);
    y += height;
  } else {
    y += 4;
  }
  // A panel taller than the screen would get a negative top; 20 is the least it can be.
  panel_->setFrame(CGRectMake(kMargin, std::max<CGFloat>(20, (screen.height - y) / 2), width, y));
}

void ZVTipView::tapAction() { removeFromSuperview(); }

void ZVTipView::hightAction(UIButton* button) {
  if (button) button->setBackgroundColor(UIColor::colorWithWhite(0.9, 1));
}

void ZVTipView::segmentAction(UIButton* button) {
  if (!button) return;
  button->setBackgroundColor(UIColor::whiteColor());
  chosen_ = button->tag();
  auto keep = self();  // the delegate may remove the tip
  if (auto d = delegate()) d->segmentControl(chosen_, check_, this);
}

// check_ holds the state and the button's selected picture follows it. The report repeats the last
// choice, so the delegate gets the full state each time.
void ZVTipView::checkBtnClicked(UIButton* button) {
  check_ = !check_;
  if (button) button->setSelected(check_);
  // Held for the same reason as in segmentAction: the tip must outlive the delegate's call.
  auto keep = self();
  if (auto d = delegate()) d->segmentControl(chosen_, check_, this);
}
