/*
 * Puts a dimming view with a card over the key window and turns a tap on one of its two buttons
 * into a single yes or no. show settles any earlier sheet, builds the new one with its card
 * shifted below the edge, and slides it up. Both buttons, and a newer sheet taking over, go
 * through choose, which slides the card out, removes the view and then runs the stored block. A
 * weak static reference records the current sheet, while the window's view tree keeps it alive.
 */
#include "platform/kits/outside/AuthorizationSheet.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"

namespace zv {

namespace {

constexpr CGFloat kCardHeight = 236;
constexpr CGFloat kButtonHeight = 44;

std::weak_ptr<AuthorizationSheet>& shown() {
  static std::weak_ptr<AuthorizationSheet> sheet;
  return sheet;
}

// Tests the start of the string only, so "zh-Hans" and "zh-Hant" both count as Chinese.
bool chinese() { return NSBundle::mainBundle()->preferredLocalization().rfind("zh", 0) == 0; }

std::string appName() {
  const std::string name = NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleDisplayName");
  // Keeps the sentence on the sheet readable when the bundle has no display name.
  return name.empty() ? "App" : name;
}

std::shared_ptr<UILabel> label(CGRect frame, const std::string& text, CGFloat size, const std::shared_ptr<UIColor>& color) {
  auto made = std::make_shared<UILabel>(frame);
  made->setText(text);
  made->setFont(UIFont::systemFontOfSize(size));
  made->setTextColor(color);
  made->setTextAlignment(NSTextAlignmentCenter);
  made->setNumberOfLines(0);
  return made;
}

}  // namespace

AuthorizationSheet::AuthorizationSheet(CGRect frame) : UIView(frame) {}

std::shared_ptr<AuthorizationSheet> AuthorizationSheet::visibleSheet() {
  auto sheet = shown().lock();
  // A sheet that is still alive but off the window does not count as visible.
  return sheet && sheet->window() ? sheet : nullptr;
}

std::shared_ptr<AuthorizationSheet> AuthorizationSheet::show(const std::string& serviceTitle,
                                                             const std::string& accountName, Choice choice) {
  auto window = UIApplication::sharedApplication()->keyWindow();
  if (!window) {
    if (choice) choice(false);
    return nullptr;
  }
  // One sheet at a time: an earlier one counts as refused.
  if (auto earlier = visibleSheet()) earlier->choose(false);
  auto sheet = std::make_shared<AuthorizationSheet>(window->bounds());
  sheet->choice_ = std::move(choice);
  sheet->build(serviceTitle, accountName);
  window->addSubview(sheet);
  shown() = sheet;
  // The starting state of the animation: a clear background here, and the card moved down by
  // build.
  sheet->setBackgroundColor(UIColor::colorWithWhite(0, 0));
  UIView::animateWithDuration(kSlideDuration, [sheet] {
    sheet->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    sheet->card_->setTransform(CGAffineTransformIdentity);
  });
  return sheet;
}

// Lays the card out in fixed rows for the window's size at this moment. In a window 480 high the
// card's place is y 244, and the shift of 236 puts its top at 480, just out of sight.
void AuthorizationSheet::build(const std::string& serviceTitle, const std::string& accountName) {
  const CGSize size = bounds().size;
  const bool zh = chinese();
  card_ = std::make_shared<UIView>(CGRectMake(0, size.height - kCardHeight, size.width, kCardHeight));
  card_->setBackgroundColor(UIColor::whiteColor());
  card_->layer()->setCornerRadius(12);
  card_->setTransform(CGAffineTransformMakeTranslation(0, kCardHeight));
  addSubview(card_);

  const CGFloat inner = size.width - 40;
  const auto dark = UIColor::colorWithRed(0.2, 0.2, 0.2, 1);
  const auto grey = UIColor::colorWithRed(0.55, 0.57, 0.58, 1);
  card_->addSubview(label(CGRectMake(20, 18, inner, 24),
                          NSString::stringWithFormat(zh ? "%@ 授权" : "%@ authorisation", serviceTitle), 17, dark));
  // Both languages take the app's name first and the service's second, so one argument list serves
  // the two formats.
  card_->addSubview(label(CGRectMake(20, 48, inner, 40),
                          NSString::stringWithFormat(zh ? "%@ 申请使用您的%@账号登录。"
                                                        : "%@ asks to sign you in with your %@ account.",
                                                     appName(), serviceTitle),
                          14, grey));
  account_ = label(CGRectMake(20, 96, inner, 40), accountName, 17, dark);
  account_->setFont(UIFont::boldSystemFontOfSize(17));
  account_->setBackgroundColor(UIColor::colorWithRed(0.965, 0.965, 0.965, 1));
  account_->layer()->setCornerRadius(8);
  // Clips the label's grey background to the rounded corners.
  account_->layer()->setMasksToBounds(true);
  card_->addSubview(account_);

  // Two equal buttons with a gap of 12 between them. At width 320 inner is 280 and half is 134:
  // Cancel spans 20 to 154 and Allow 166 to 300, leaving 20 on the right.
  const CGFloat half = (inner - 12) / 2;
  // A strong pointer in the handlers would form a cycle, as the sheet owns the buttons.
  std::weak_ptr<AuthorizationSheet> weak = std::static_pointer_cast<AuthorizationSheet>(self());
  auto button = [&](CGFloat x, const std::string& title, bool allow) {
    auto made = UIButton::buttonWithType(UIButtonType::Custom);
    made->setFrame(CGRectMake(x, 158, half, kButtonHeight));
    made->setTitle(title, UIControlStateNormal);
    made->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    made->layer()->setCornerRadius(kButtonHeight / 2);
    made->addTarget(
        this,
        [weak, allow](UIControl*) {
          if (auto me = weak.lock()) me->choose(allow);
        },
        UIControlEventTouchUpInside);
    card_->addSubview(made);
    return made;
  };
  cancel_ = button(20, zh ? "取消" : "Cancel", false);
  cancel_->setTitleColor(dark, UIControlStateNormal);
  cancel_->layer()->setBorderColor(UIColor::colorWithRed(0.83, 0.83, 0.83, 1)->CGColor());
  cancel_->layer()->setBorderWidth(1);
  allow_ = button(32 + half, zh ? "允许" : "Allow", true);
  allow_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  allow_->setBackgroundColor(UIColor::colorWithRed(0.22, 0.68, 0.33, 1));
}

void AuthorizationSheet::choose(bool allowed) {
  // A second tap while the sheet slides out changes nothing; the first choice stands.
  if (chosen_) return;
  chosen_ = true;
  auto me = std::static_pointer_cast<AuthorizationSheet>(self());
  // Cleared at once, so visibleSheet() no longer reports a sheet that is on its way out. The
  // comparison keeps one sheet from clearing another's entry.
  if (shown().lock() == me) shown().reset();
  UIView::animateWithDuration(
      kSlideDuration,
      [me] {
        me->setBackgroundColor(UIColor::colorWithWhite(0, 0));
        me->card_->setTransform(CGAffineTransformMakeTranslation(0, kCardHeight));
      },
      [me, allowed](bool) {
        me->removeFromSuperview();
        // The block is taken out of the sheet before it runs, which frees what it captured once it
        // returns. As the view is already removed, the block may show another sheet.
        auto choice = std::move(me->choice_);
        me->choice_ = nullptr;
        if (choice) choice(allowed);
      });
}

}  // namespace zv
