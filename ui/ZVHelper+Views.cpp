/*
 * View helpers shared by the screens: alerts, small animations, image scaling and screenshots, a
 * notice of earned points and the tutorial's tip. Most stand alone and keep nothing between calls.
 * The disconnect alert leads from disconnectAlertShow to disconnectAlertDismiss through the
 * alert's block, and imageWithScreenshot builds on dataWithScreenshotInPNGFormat.
 * integralAlreadyChangedWithdata reads its amount through earnedPoints, and newHandShowTip works
 * out its target from the navigation stack before the alert appears.
 */
#include "common/ZVHelper.h"

#include <algorithm>
#include <cstdlib>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/kits/wechat/WXApi.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/foundation/NSTimer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "common/ZVScreenMakers.h"
#include "ui/UIView+UIAnimationCatagory.h"
#include "ui/ZVUIAlertView.h"

// Returns without waiting for an answer; the return to the root screen happens later, from the
// alert's block.
void ZVHelper::disconnectAlertShow() {
  ZVUIAlertView::initWithTitle("", NSLocalizedString("s_ble_disconnected"), NSLocalizedString("Sure"), "", {},
                               [] { disconnectAlertDismiss(); });
  NSNotificationCenter::defaultCenter()->postNotificationName(kDisconnectAlertShowNotification);
}

void ZVHelper::disconnectAlertDismiss() {
  // Observers are called before the pop below starts, so they still find the current screens in
  // place. Without a root navigation controller the notification is all that happens.
  NSNotificationCenter::defaultCenter()->postNotificationName("Notification_DismissAlertView");
  if (auto navigation = rootNavigationController()) navigation->popToRootViewControllerAnimated(true);
}

std::shared_ptr<UIBarButtonItem> ZVHelper::UIBarLeft(const std::shared_ptr<UIImage>& image,
                                                     std::function<void()> action) {
  auto container = std::make_shared<UIView>(CGRectMake(-10, 0, 30, 30));
  auto imageView = std::make_shared<UIImageView>(image);
  imageView->setFrame(CGRectMake(5, 0, 30, 30));
  imageView->setTag(99999);
  container->addSubview(imageView);
  auto tap = std::make_shared<UITapGestureRecognizer>();
  tap->addTarget(container.get(), [action](UIGestureRecognizer*) {
    if (action) action();
  });
  container->addGestureRecognizer(tap);
  CGRect bounds = container->bounds();
  bounds.origin.x += 7;
  // Moving the bounds' origin by 7 shifts the content left without changing the container's size:
  // the image, placed at x 5, shows at -2.
  container->setBounds(bounds);
  return std::make_shared<UIBarButtonItem>(container);
}

void ZVHelper::ViewMove(const std::shared_ptr<UIView>& view, CGPoint displacement, float duration) {
  // runAction is handed a sequence, so the single displacement is wrapped in one.
  auto sequence = std::make_shared<UIAnimationSequence>();
  sequence->addAction(UIDisplaceAnimation::actionByPoint(displacement, duration));
  UIViewUIAnimationCatagory::runAction(view, sequence);
}

void ZVHelper::viewShowAnimate(const std::shared_ptr<UIView>& view) {
  if (!view) return;
  // Only the alpha changes: a view whose hidden flag is set stays invisible. The block holds the
  // view until it has run.
  UIView::animateWithDuration(0.5, 0, 7 << 20, [view] { view->setAlpha(1); }, [](bool) {});
}

void ZVHelper::viewHideAnimate(const std::shared_ptr<UIView>& view) {
  if (!view) return;
  // The view stays in its superview at alpha 0, ready for viewShowAnimate.
  UIView::animateWithDuration(0.5, 0, 256, [view] { view->setAlpha(0); }, [](bool) {});
}

// Expects the digits already split; nothing here divides a speed into them. Each view is checked
// by itself, so a caller may leave out the ones it lacks.
void ZVHelper::ZVWarnSpeed(unsigned d1, unsigned d2, unsigned d3, const std::shared_ptr<UIImageView>& imgL,
                           const std::shared_ptr<UIImageView>& imgR, const std::shared_ptr<UIImageView>& imgPoint,
                           const std::shared_ptr<UILabel>& label) {
  auto digit = [](unsigned d) { return UIImage::imageNamed(NSString::stringWithFormat("digit_warn_%zi", d)); };
  if (imgL) imgL->setImage(digit(d1));
  if (imgR) imgR->setImage(digit(d2));
  if (imgPoint) imgPoint->setImage(digit(d3));
  if (label) label->setTextColor(UIColor::orangeColor());
}

// Shows an alert whenever the answer is false, so it suits a moment when the rider has just asked
// for something that needs WeChat, not a silent check. An installed app that lacks API support
// counts as missing.
bool ZVHelper::isWXAppInstalled() {
  if (WXApi::isWXAppInstalled() && WXApi::isWXAppSupportApi()) return true;
  ZVUIAlertView::initWithTitle("", NSLocalizedString("s_app_intro"), NSLocalizedString("Sure"), "", {}, {});
  return false;
}

std::shared_ptr<CAShapeLayer> ZVHelper::ZVRound(CGRect frame, float opacity, double lineWidth, double lineDashPhase,
                                               const std::shared_ptr<UIBezierPath>& path,
                                               const std::shared_ptr<UIColor>& strokeColor,
                                               const std::vector<double>& lineDashPattern) {
  // Returns a layer that the caller still has to add to a tree. The clear fill leaves just the
  // outline, and without a stroke colour a shape layer draws no outline either.
  auto layer = CAShapeLayer::layer();
  layer->setFrame(frame);
  layer->setOpacity(opacity);
  layer->setLineWidth(lineWidth);
  layer->setLineDashPhase(lineDashPhase);
  if (path) layer->setPath(path->CGPath());
  if (strokeColor) layer->setStrokeColor(strokeColor->CGColor());
  layer->setFillColor(UIColor::clearColor()->CGColor());
  layer->setLineDashPattern(lineDashPattern);
  return layer;
}

// Stretches the image to the exact size without keeping its proportions. Scale 1 makes one pixel
// per point, so 100 by 50 gives 100 by 50 pixels on every screen. A null image or an empty size
// gives null.
std::shared_ptr<UIImage> ZVHelper::imageWithImage(const std::shared_ptr<UIImage>& image, CGSize scaledToSize) {
  if (!image || scaledToSize.width <= 0 || scaledToSize.height <= 0) return nullptr;
  UIGraphicsBeginImageContextWithOptions(scaledToSize, false, 1);
  image->drawInRect(CGRectMake(0, 0, scaledToSize.width, scaledToSize.height));
  // Must be read before the context ends; the end call balances the begin call above.
  auto result = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return result;
}

// Measures with the system font, so a label in another font may need a different height. The
// result is not rounded.
double ZVHelper::labelHeightForString(const std::string& text, double width, double fontSize) {
  NSAttributes attributes{{NSFontAttributeName, UIFont::systemFontOfSize(fontSize)}};
  return boundingRectWithSize(text, CGSizeMake(width, 0), 35, attributes).size.height;
}

NSData ZVHelper::dataWithScreenshotInPNGFormat() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  // Without a key window the data is empty, which imageWithScreenshot turns into a null image.
  return window ? UIImagePNGRepresentation(window->screenImage()) : NSData();
}

std::shared_ptr<UIImage> ZVHelper::imageWithScreenshot() {
  NSData png = dataWithScreenshotInPNGFormat();
  return png.empty() ? nullptr : UIImage::imageWithData(png, 1);
}

void ZVHelper::makeViewShine(const std::shared_ptr<UIView>& view, unsigned RepeatCount) {
  if (!view) return;
  const UIViewAnimationOptions options =
      UIViewAnimationOptionRepeat | UIViewAnimationOptionAutoreverse | UIViewAnimationOptionAllowUserInteraction;
  UIView::animateWithDuration(
      0.08, 0, options,
      [view, RepeatCount] {
        // The repeat count only takes effect when set inside the animation block. One swing out
        // and back takes 0.16 seconds, so a count of 3 lasts about half a second.
        UIView::setAnimationRepeatCount(static_cast<float>(RepeatCount));
        view->setTransform(CGAffineTransformMakeScale(1.2, 1.2));
      },
      [view](bool) { view->setTransform(CGAffineTransformMakeScale(1, 1)); });
}

namespace {

// The points of a reply: its "data" object's "integral", else its own; a
// number, or a text of digits.
int64_t earnedPoints(const nlohmann::json& reply) {
  if (!reply.is_object()) return 0;
  const nlohmann::json* value = nullptr;
  // The nested value wins even if it is unusable: there is no second try with the outer one.
  // {"data": {"integral": 5}, "integral": 9} gives 5.
  if (auto data = reply.find("data"); data != reply.end() && data->is_object() && data->contains("integral")) {
    value = &(*data)["integral"];
  } else if (auto own = reply.find("integral"); own != reply.end()) {
    value = &*own;
  }
  if (!value) return 0;
  if (value->is_number_integer()) return value->get<int64_t>();
  if (value->is_number_float()) {
    double d = value->get<double>();
    // The range is checked before the cast, which is undefined for values that don't fit. 4.9
    // gives 4, while 0.5 and NaN give 0.
    return d >= 1 && d < 1e12 ? static_cast<int64_t>(d) : 0;
  }
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    // Twelve characters always fit a long long, so the parse cannot overflow.
    if (text.empty() || text.size() > 12) return 0;
    char* end = nullptr;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    // The whole text has to be a number: "12" gives 12 and "12x" gives 0. A minus sign passes
    // here, and the caller drops the negative result.
    return end && *end == '\0' ? parsed : 0;
  }
  return 0;
}

}  // namespace

void ZVHelper::integralAlreadyChangedWithdata(const nlohmann::json& data, const std::shared_ptr<UIView>& ShowIn) {
  // A view that is not on screen gets no notice.
  if (!ShowIn || !ShowIn->window()) return;
  const int64_t points = earnedPoints(data);
  // Also covers replies without a usable amount, which earnedPoints reports as 0.
  if (points <= 0) return;
  auto notice = std::make_shared<UIAlertView>(NSString::stringWithFormat("+%lld", static_cast<long long>(points)),
                                              NSLocalizedString("s_integral_add"), nullptr, "");
  notice->show();
  // A notice, not a question: it sits over the given view and lets touches through.
  notice->setBackgroundColor(UIColor::clearColor());
  notice->setUserInteractionEnabled(false);
  // A view has one superview, so this takes the notice from wherever show() put it. The frame is
  // set afterwards to cover the given view.
  ShowIn->addSubview(notice);
  notice->setFrame(ShowIn->bounds());
  // The timer must not keep the notice alive; if it is gone by then, nothing happens.
  std::weak_ptr<UIAlertView> weak = notice;
  NSTimer::scheduledTimerWithTimeInterval(kIntegralNoticeDuration, false, [weak](NSTimer*) {
    if (auto shown = weak.lock()) shown->dismissWithClickedButtonIndex(0, true);
  });
}

// Has the shape of the system's callback for saving an image to the photo album. Only the presence
// of an error matters; the image and the context are ignored.
void ZVHelper::image(const std::shared_ptr<UIImage>&, const std::optional<NSError>& didFinishSavingWithError, void*) {
  ZVUIAlertView::initWithTitle("", NSLocalizedString(didFinishSavingWithError ? "s_Fail" : "s_Succcess"),
                               NSLocalizedString("Sure"), "", {}, {});
}

void ZVHelper::newHandShowTip(const std::string& text, const std::shared_ptr<UIViewController>& screen, int64_t kind) {
  (void)kind;  // completion (1) and leaving early (2) offer the same two ways
  if (!screen) return;
  // Where leaving goes: below the Tessar tutorial when the screen is its
  // exercise (or the tutorial itself), else below the screen; and past the
  // riding instructions that led into the tutorial, whose last page would
  // only lead into it again.
  std::weak_ptr<UIViewController> back;
  if (auto navigation = rootNavigationController()) {
    const auto& stack = navigation->viewControllers();
    auto at = std::find(stack.begin(), stack.end(), screen);
    if (at != stack.end()) {
      // The search runs up to and including the screen itself, so a result of at + 1 means that no
      // tutorial was found.
      auto tutorial = std::find_if(stack.begin(), at + 1, [](const std::shared_ptr<UIViewController>& c) {
        return ZVScreenMakers::is(ZVScreenKind::NewHandTessar, c);
      });
      // With the stack home, instructions, tutorial, exercise, leaving starts at the tutorial (2)
      // and steps back over the instructions to 1, so the target is home. The loop stops at 1 so
      // that a screen remains below.
      auto leaving = tutorial != at + 1 ? tutorial : at;
      while (leaving - stack.begin() > 1 && ZVScreenMakers::is(ZVScreenKind::Instructions, *(leaving - 1))) --leaving;
      // With nothing below, or a screen that is not on the stack, the target stays empty and the
      // leaving block does nothing.
      if (leaving != stack.begin()) back = *(leaving - 1);
    }
  }
  // Weak: the tip must not keep screens alive that the rider left meanwhile.
  std::weak_ptr<UIViewController> stay = screen;
  // The first block leaves for the target found above; the second returns to the given screen,
  // dropping what was pushed over it.
  ZVUIAlertView::initWithTitle(
      "", text, NSLocalizedString("Cancel"), NSLocalizedString("Sure"),
      [back] {
        if (auto target = back.lock()) ZVHelper::sharedManager()->popToVC(target);
      },
      [stay] {
        if (auto target = stay.lock()) ZVHelper::sharedManager()->popToVC(target);
      });
}
