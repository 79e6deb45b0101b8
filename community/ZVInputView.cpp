#include "community/ZVInputView.h"

#include <algorithm>

#include "platform/foundation/NSBundle.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "ui/ZVStyle.h"

namespace {
constexpr double kButtonWidth = 60;
}

std::shared_ptr<ZVInputView> ZVInputView::initWithFrame(CGRect frame) {
  auto view = std::make_shared<ZVInputView>(frame);
  view->build();
  return view;
}

ZVInputView::ZVInputView(CGRect frame) : UIView(frame) {}

void ZVInputView::build() {
  setBackgroundColor(ZVStyle::rgb(248, 248, 248));
  layer()->setBorderWidth(0.5);
  layer()->setBorderColor(ZVStyle::separator()->CGColor());
  textView_ = std::make_shared<UITextView>(CGRectZero);
  textView_->setFont(UIFont::systemFontOfSize(15));
  textView_->setReturnKeyType(UIReturnKeySend);
  textView_->setBackgroundColor(UIColor::whiteColor());
  textView_->layer()->setCornerRadius(5);
  textView_->layer()->setBorderWidth(0.5);
  textView_->layer()->setBorderColor(ZVStyle::separator()->CGColor());
  auto self = std::static_pointer_cast<ZVInputView>(shared_from_this());
  textView_->setDelegate(std::shared_ptr<UITextViewDelegate>(self, static_cast<UITextViewDelegate*>(this)));
  addSubview(textView_);
  placeholder_ = std::make_shared<UILabel>(CGRectZero);
  placeholder_->setFont(UIFont::systemFontOfSize(14));
  placeholder_->setTextColor(ZVStyle::secondaryText());
  placeholder_->setUserInteractionEnabled(false);
  textView_->addSubview(placeholder_);
  sendButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  sendButton_->setTitle(NSLocalizedString("z_fans_send"), UIControlStateNormal);
  sendButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  sendButton_->titleLabel()->setFont(UIFont::systemFontOfSize(15));
  sendButton_->setBackgroundColor(ZVStyle::brandTeal());
  sendButton_->layer()->setCornerRadius(5);
  std::weak_ptr<ZVInputView> weak = self;
  sendButton_->addTarget(this, [weak](UIControl*) {
    if (auto me = weak.lock()) me->sendAction();
  }, UIControlEventTouchUpInside);
  addSubview(sendButton_);
  layoutSubviews();
}

void ZVInputView::layoutSubviews() {
  UIView::layoutSubviews();
  if (!textView_) return;
  const CGSize size = bounds().size;
  textView_->setFrame(CGRectMake(8, 8, size.width - kButtonWidth - 24, std::max(0.0, size.height - 16)));
  placeholder_->setFrame(CGRectMake(6, 0, size.width - kButtonWidth - 36, kLineHeight));
  sendButton_->setFrame(CGRectMake(size.width - kButtonWidth - 8, size.height - 8 - kLineHeight, kButtonWidth, kLineHeight));
}

void ZVInputView::setPlaceholder(const std::string& placeholder) { placeholder_->setText(placeholder); }

std::string ZVInputView::placeholder() const { return placeholder_->text(); }

void ZVInputView::resetTextView() {
  textView_->setText("");
  textChanged();
}

void ZVInputView::becomeFirstResponderAction() { textView_->becomeFirstResponder(); }

void ZVInputView::resignFirstResponderAction() { textView_->resignFirstResponder(); }

void ZVInputView::sendAction() {
  std::string text = textView_->text();
  const auto first = text.find_first_not_of(" \n\t");
  if (first == std::string::npos) return;
  if (auto owner = delegate()) owner->ZVInputViewSendContent(this, text);
}

bool ZVInputView::textView(UITextView*, NSRange, const std::string& replacementText) {
  if (replacementText == "\n") {
    sendAction();
    return false;
  }
  return true;
}

void ZVInputView::textViewDidChange(UITextView*) { textChanged(); }

void ZVInputView::textChanged() {
  placeholder_->setHidden(!textView_->text().empty());
  const double width = textView_->frame().size.width - 10;
  const double measured =
      boundingRectWithSize(textView_->text(), CGSizeMake(width, 0), NSStringDrawingUsesLineFragmentOrigin,
                           {{NSFontAttributeName, UIFont::systemFontOfSize(15)}})
          .size.height +
      16;
  const double height = std::clamp(measured, kLineHeight, kMaxHeight);
  if (height == textHeight_) return;
  textHeight_ = height;
  if (auto owner = delegate()) owner->ZVInputViewHeightChanged(this, height);
}
