// The share sheet of the shared services: it hands the picture to the share
// kit through the social manager.
#include "account/ZVSocialManager.h"
#include "common/ZVHelper.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"

// Puts a dimmed layer and a panel of five share buttons on the key window and slides the panel up.
// The picture waits in shareImage_ until shareBtnClick hands it on.
void ZVHelper::shareWithContent(const std::shared_ptr<UIImage>& content) {
  auto window = UIApplication::sharedApplication()->keyWindow();
  if (!window) return;
  // Stored before the check for an open sheet, so a second call still changes which picture that
  // sheet will share.
  shareImage_ = content;
  // A second open (a quick second tap) keeps the sheet that is there: a new
  // one over it would leave the first on the window with nothing to close it.
  if (shareDim_.lock() && sharePanel_.lock()) return;
  const CGRect bounds = window->bounds();
  auto dim = std::make_shared<UIView>(bounds);
  dim->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
  dim->setAlpha(0);
  auto tap = std::make_shared<UITapGestureRecognizer>();
  tap->addTarget(dim.get(), [](UIGestureRecognizer*) { ZVHelper::sharedManager()->cancleTapAction(); });
  dim->addGestureRecognizer(tap);

  const uint64_t platforms[] = {22, 23, 24, 1, 10};
  // The five buttons split the width evenly: on a window 375 points wide each gets 75.
  const CGFloat height = 120, width = bounds.size.width / 5;
  auto panel = std::make_shared<UIView>(CGRectMake(0, bounds.size.height - height, bounds.size.width, height));
  panel->setBackgroundColor(UIColor::whiteColor());
  for (size_t i = 0; i < std::size(platforms); ++i) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(width * static_cast<CGFloat>(i), 20, width, 80));
    button->setImage(UIImage::imageNamed(NSString::stringWithFormat("share_platform_%llu",
                                                                    static_cast<unsigned long long>(platforms[i]))),
                     UIControlStateNormal);
    button->setTag(static_cast<int64_t>(platforms[i]));
    // The button owns this handler, so a strong pointer to the button inside it would keep both
    // alive for good.
    std::weak_ptr<UIView> weakButton = button;
    button->addTarget(
        button.get(),
        [weakButton](UIControl*) {
          if (auto b = weakButton.lock()) ZVHelper::sharedManager()->shareBtnClick(b);
        },
        UIControlEventTouchUpInside);
    panel->addSubview(button);
  }
  // A shift of 300 exceeds the panel's height of 120, so it starts wholly below the window and the
  // animation only has to undo the shift.
  panel->setTransform(CGAffineTransformMakeTranslation(0, 300));
  window->addSubview(dim);
  window->addSubview(panel);
  // These references are weak: the window owns the views, and once they are gone lock() fails and
  // a new sheet can open.
  shareDim_ = dim;
  sharePanel_ = panel;
  UIView::animateWithDuration(0.25, [dim, panel] {
    panel->setTransform(CGAffineTransformIdentity);
    dim->setAlpha(1.0);
  });
}

void ZVHelper::shareBtnClick(const std::shared_ptr<UIView>& button) {
  auto dim = shareDim_.lock();
  auto panel = sharePanel_.lock();
  if (dim && panel) {
    UIView::animateWithDuration(
        0.25,
        [dim, panel] {
          panel->setTransform(CGAffineTransformMakeTranslation(0, 300));
          dim->setAlpha(0);
        },
        [dim, panel](bool) {
          // The views leave the window only after the slide has ended; the captured pointers keep
          // them until then.
          panel->removeFromSuperview();
          dim->removeFromSuperview();
        });
  }
  // Cleared at once, not after the animation, so a share request during the slide out opens a new
  // sheet instead of being taken for a second tap.
  shareDim_.reset();
  sharePanel_.reset();
  if (!button) return;
  const auto platform = static_cast<uint64_t>(button->tag());
  // Platforms 22 and 23 need the WeChat app. Without it the sheet still closes, but nothing is
  // handed to the social manager.
  if ((platform == 22 || platform == 23) && !isWXAppInstalled()) return;
  ZVSocialManager::shareWithSocialType(platform, shareImage_, {});
}
