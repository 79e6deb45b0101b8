/*
 * Gathers view-side helpers: alerts, a bar button, short animations, speed digits, image scaling,
 * screenshots and notices. They keep no state here and work on views passed in or on the
 * application's windows. CurrentSpeedImage drives the speed display and hands over to ZVWarnSpeed
 * at the red line; integralAlreadyChangedWithdata takes its amount from earnedPoints;
 * disconnectAlertShow passes disconnectAlertDismiss to its alert as the way back to the first
 * screen.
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
#include "vehicle/link/ZVRobotAdaptor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "ui/UIView+UIAnimationCatagory.h"
#include "ui/ZVUIAlertView.h"

// The dismissal is passed as a block, so leaving the screens waits for the alert's answer; the
// notification is posted once the alert has been set up.
void ZVHelper::disconnectAlertShow() {
  ZVUIAlertView::initWithTitle("", NSLocalizedString("s_ble_disconnected"), NSLocalizedString("Sure"), "", {},
                               [] { disconnectAlertDismiss(); });
  NSNotificationCenter::defaultCenter()->postNotificationName(kDisconnectAlertShowNotification);
}

void ZVHelper::disconnectAlertDismiss() {
  NSNotificationCenter::defaultCenter()->postNotificationName("Notification_DismissAlertView");
  // Pops all screens but the first; a root that is not a navigation controller leaves the screens
  // as they are.
  if (auto navigation = rootNavigationController()) navigation->popToRootViewControllerAnimated(true);
}

std::shared_ptr<UINavigationController> ZVHelper::rootNavigationController() {
  auto delegate = UIApplication::sharedApplication()->delegate();
  auto window = delegate ? delegate->window() : nullptr;
  if (!window) return nullptr;
  return std::dynamic_pointer_cast<UINavigationController>(window->rootViewController());
}

std::shared_ptr<UIViewController> ZVHelper::currentVC() {
  auto navigation = rootNavigationController();
  if (!navigation || navigation->viewControllers().empty()) return nullptr;
  return navigation->viewControllers().back();
}

std::shared_ptr<UIViewController> ZVHelper::previousVC() {
  auto navigation = rootNavigationController();
  if (!navigation) return nullptr;
  const auto& stack = navigation->viewControllers();
  return stack.size() < 2 ? nullptr : stack[stack.size() - 2];
}

void ZVHelper::popToVC(const std::shared_ptr<UIViewController>& controller) {
  auto navigation = rootNavigationController();
  if (!navigation || !controller) return;
  const auto& stack = navigation->viewControllers();
  if (std::find(stack.begin(), stack.end(), controller) == stack.end()) return;  // not on the stack: stay
  navigation->popToViewController(controller, true);
}

std::shared_ptr<UIBarButtonItem> ZVHelper::UIBarLeft(const std::shared_ptr<UIImage>& image,
                                                     std::function<void()> action) {
  auto container = std::make_shared<UIView>(CGRectMake(-10, 0, 30, 30));
  auto imageView = std::make_shared<UIImageView>(image);
  imageView->setFrame(CGRectMake(5, 0, 30, 30));
  imageView->setTag(99999);
  container->addSubview(imageView);
  auto tap = std::make_shared<UITapGestureRecognizer>();
  // The block captures the action alone and not the container that carries the recognizer, so it
  // does not keep the container alive.
  tap->addTarget(container.get(), [action](UIGestureRecognizer*) {
    if (action) action();
  });
  container->addGestureRecognizer(tap);
  CGRect bounds = container->bounds();
  // Moving the bounds origin right shifts the content left: the image view at x 5 appears at 5 - 7
  // = -2 from the container's edge, while its own frame stays unchanged.
  bounds.origin.x += 7;
  container->setBounds(bounds);
  return std::make_shared<UIBarButtonItem>(container);
}

void ZVHelper::ViewMove(const std::shared_ptr<UIView>& view, CGPoint displacement, float duration) {
  auto sequence = std::make_shared<UIAnimationSequence>();
  sequence->addAction(UIDisplaceAnimation::actionByPoint(displacement, duration));
  UIViewUIAnimationCatagory::runAction(view, sequence);
}

// Only the alpha changes, so a view whose hidden flag is set stays invisible.
void ZVHelper::viewShowAnimate(const std::shared_ptr<UIView>& view) {
  if (!view) return;
  UIView::animateWithDuration(0.5, 0, 7 << 20, [view] { view->setAlpha(1); }, [](bool) {});
}

// The view stays in its superview at alpha 0, so viewShowAnimate can bring it back; UIKit sends no
// touches to a view this transparent.
void ZVHelper::viewHideAnimate(const std::shared_ptr<UIView>& view) {
  if (!view) return;
  UIView::animateWithDuration(0.5, 0, 256, [view] { view->setAlpha(0); }, [](bool) {});
}

// Sets the warning look only; the next CurrentSpeedImage call below the red line puts back the
// usual digits and label colour. Null views are skipped.
void ZVHelper::ZVWarnSpeed(unsigned d1, unsigned d2, unsigned d3, const std::shared_ptr<UIImageView>& imgL,
                           const std::shared_ptr<UIImageView>& imgR, const std::shared_ptr<UIImageView>& imgPoint,
                           const std::shared_ptr<UILabel>& label) {
  auto digit = [](unsigned d) { return UIImage::imageNamed(NSString::stringWithFormat("digit_warn_%zi", d)); };
  if (imgL) imgL->setImage(digit(d1));
  if (imgR) imgR->setImage(digit(d2));
  if (imgPoint) imgPoint->setImage(digit(d3));
  if (label) label->setTextColor(UIColor::orangeColor());
}

bool ZVHelper::isWXAppInstalled() {
  // Both tests must pass, as an installed app can be too old for the API. A failure also raises an
  // alert, so this is not a silent query.
  if (WXApi::isWXAppInstalled() && WXApi::isWXAppSupportApi()) return true;
  ZVUIAlertView::initWithTitle("", NSLocalizedString("s_app_intro"), NSLocalizedString("Sure"), "", {}, {});
  return false;
}

std::shared_ptr<CAShapeLayer> ZVHelper::ZVRound(CGRect frame, float opacity, double lineWidth, double lineDashPhase,
                                               const std::shared_ptr<UIBezierPath>& path,
                                               const std::shared_ptr<UIColor>& strokeColor,
                                               const std::vector<double>& lineDashPattern) {
  auto layer = CAShapeLayer::layer();
  layer->setFrame(frame);
  layer->setOpacity(opacity);
  layer->setLineWidth(lineWidth);
  layer->setLineDashPhase(lineDashPhase);
  if (path) layer->setPath(path->CGPath());
  if (strokeColor) layer->setStrokeColor(strokeColor->CGColor());
  // A shape layer fills its path with opaque black by default; the clear fill leaves just the
  // stroke. Without a strokeColor nothing of the path is drawn.
  layer->setFillColor(UIColor::clearColor()->CGColor());
  layer->setLineDashPattern(lineDashPattern);
  return layer;
}

std::shared_ptr<UIImage> ZVHelper::imageWithImage(const std::shared_ptr<UIImage>& image, CGSize scaledToSize) {
  if (!image || scaledToSize.width <= 0 || scaledToSize.height <= 0) return nullptr;
  UIGraphicsBeginImageContextWithOptions(scaledToSize, false, 1);
  // The picture is stretched over the whole canvas without keeping its proportions: 200 x 100
  // drawn into 50 x 50 shrinks to a quarter in width but to half in height.
  image->drawInRect(CGRectMake(0, 0, scaledToSize.width, scaledToSize.height));
  // The result must be taken before the context is closed, and the opened context must be closed
  // on every path.
  auto result = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return result;
}

double ZVHelper::labelHeightForString(const std::string& text, double width, double fontSize) {
  NSAttributes attributes{{NSFontAttributeName, UIFont::systemFontOfSize(fontSize)}};
  return boundingRectWithSize(text, CGSizeMake(width, 0), 35, attributes).size.height;
}

NSData ZVHelper::dataWithScreenshotInPNGFormat() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  // Without a key window the data is empty, which imageWithScreenshot turns into null.
  return window ? UIImagePNGRepresentation(window->screenImage()) : NSData();
}

std::shared_ptr<UIImage> ZVHelper::imageWithScreenshot() {
  NSData png = dataWithScreenshotInPNGFormat();
  return png.empty() ? nullptr : UIImage::imageWithData(png, 1);
}

std::shared_ptr<UIViewController> ZVHelper::getCurrentVC() {
  auto window = UIApplication::sharedApplication()->keyWindow();
  auto controller = window ? window->rootViewController() : nullptr;
  while (controller) {
    if (auto presented = controller->presentedViewController()) {
      controller = presented;
      continue;
    }
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(controller);
    auto top = navigation ? navigation->topViewController() : nullptr;
    if (!top) break;
    controller = top;
  }
  return controller;
}

void ZVHelper::makeViewShine(const std::shared_ptr<UIView>& view, unsigned RepeatCount) {
  if (!view) return;
  const UIViewAnimationOptions options =
      UIViewAnimationOptionRepeat | UIViewAnimationOptionAutoreverse | UIViewAnimationOptionAllowUserInteraction;
  UIView::animateWithDuration(
      0.08, 0, options,
      [view, RepeatCount] {
        // The count must be set inside the animation block to apply to this animation; the repeat
        // option alone would run without end. One round is 0.08 s up and 0.08 s back, so a count
        // of 3 lasts about 0.48 s.
        UIView::setAnimationRepeatCount(static_cast<float>(RepeatCount));
        // Autoreverse only plays the way back while the stored transform stays at 1.2, so the
        // completion block sets it to 1. That also discards a transform the view had before.
        view->setTransform(CGAffineTransformMakeScale(1.2, 1.2));
      },
      [view](bool) { view->setTransform(CGAffineTransformMakeScale(1, 1)); });
}

// The pictures come from tens, units and tenths, while n serves the range and red-line tests, so
// the caller must pass digits that belong to n. For a speed of -12.5 given as -12, -1, -2 and -5,
// the digits shown are 1, 2 and 5 and the speed tested is 12.5.
void ZVHelper::CurrentSpeedImage(int64_t n, int64_t tens, int64_t units, int64_t tenths,
                                 const std::shared_ptr<UIImageView>& imgL, const std::shared_ptr<UIImageView>& imgR,
                                 const std::shared_ptr<UIImageView>& imgPoint, const std::shared_ptr<UILabel>& labPoint,
                                 bool isOpenCamera) {
  // A reversing vehicle reports a negative speed; the display shows its size.
  // Sizes are taken unsigned: the most negative value has no signed opposite.
  auto size = [](int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); };
  auto digit = [size](int64_t d) { return static_cast<unsigned>(std::min<uint64_t>(size(d), 9)); };
  const uint64_t whole = size(n);
  unsigned d1 = digit(tens), d2 = digit(units), d3 = digit(tenths);
  // From 100 on the display stops at 99.9, and the speed computed next agrees: 99 + 9 / 10.0.
  if (whole >= 100) d1 = d2 = d3 = 9;
  const double speed = static_cast<double>(std::min<uint64_t>(whole, 99)) + d3 / 10.0;
  const double redLine = ZVRobotAdaptor::redDottedLine();
  // A red line of 0 or less turns the warning off; a speed exactly on the line already warns.
  if (redLine > 0 && speed >= redLine) {
    ZVWarnSpeed(d1, d2, d3, imgL, imgR, imgPoint, labPoint);
    return;
  }
  const char* format = isOpenCamera ? "digit_white_%d" : "digit_%d";
  auto image = [format](unsigned d) { return UIImage::imageNamed(NSString::stringWithFormat(format, d)); };
  if (imgL) imgL->setImage(image(d1));
  if (imgR) imgR->setImage(image(d2));
  if (imgPoint) imgPoint->setImage(image(d3));
  if (labPoint) {
    // Set on each normal pass, so the orange left by ZVWarnSpeed is undone.
    labPoint->setTextColor(isOpenCamera ? UIColor::whiteColor()
                                        : UIColor::colorWithRed(1 / 255.0, 220 / 255.0, 242 / 255.0, 1));
  }
}

bool ZVHelper::checkDevice(const std::string& text) {
  // The empty text is ruled out because find would match it at position 0 in any model. Otherwise
  // a part is enough: Pad matches iPad.
  return !text.empty() && UIDevice::currentDevice()->model().find(text) != std::string::npos;
}

namespace {

// The points of a reply: its "data" object's "integral", else its own; a
// number, or a text of digits.
int64_t earnedPoints(const nlohmann::json& reply) {
  if (!reply.is_object()) return 0;
  const nlohmann::json* value = nullptr;
  // An integral inside data wins even when its type is unusable: with null there and 5 at the top
  // level the result is 0, not 5.
  if (auto data = reply.find("data"); data != reply.end() && data->is_object() && data->contains("integral")) {
    value = &(*data)["integral"];
  } else if (auto own = reply.find("integral"); own != reply.end()) {
    value = &*own;
  }
  if (!value) return 0;
  if (value->is_number_integer()) return value->get<int64_t>();
  if (value->is_number_float()) {
    double d = value->get<double>();
    // The range is tested before the cast, since converting a double beyond int64_t is undefined;
    // NaN fails the test too. 2.7 becomes 2 and 0.9 becomes 0.
    return d >= 1 && d < 1e12 ? static_cast<int64_t>(d) : 0;
  }
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    // At most twelve characters keep the value far inside long long, so strtoll cannot overflow.
    if (text.empty() || text.size() > 12) return 0;
    char* end = nullptr;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be used up: 15 gives 15 but 15p gives 0. A text of -5 gives -5, which
    // the caller drops as not above 0.
    return end && *end == '\0' ? parsed : 0;
  }
  return 0;
}

}  // namespace

void ZVHelper::integralAlreadyChangedWithdata(const nlohmann::json& data, const std::shared_ptr<UIView>& ShowIn) {
  if (!ShowIn || !ShowIn->window()) return;
  const int64_t points = earnedPoints(data);
  if (points <= 0) return;
  auto notice = std::make_shared<UIAlertView>(NSString::stringWithFormat("+%lld", static_cast<long long>(points)),
                                              NSLocalizedString("s_integral_add"), nullptr, "");
  // The order matters: after show(), addSubview moves the notice into the given view, and the
  // frame is set last, in that view's coordinates.
  notice->show();
  // A notice, not a question: it sits over the given view and lets touches through.
  notice->setBackgroundColor(UIColor::clearColor());
  notice->setUserInteractionEnabled(false);
  ShowIn->addSubview(notice);
  notice->setFrame(ShowIn->bounds());
  // The timer's block owns nothing: if the notice has gone before the time is up, lock gives null
  // and nothing happens.
  std::weak_ptr<UIAlertView> weak = notice;
  NSTimer::scheduledTimerWithTimeInterval(kIntegralNoticeDuration, false, [weak](NSTimer*) {
    if (auto shown = weak.lock()) shown->dismissWithClickedButtonIndex(0, true);
  });
}

// Has the shape of the completion callback of UIImageWriteToSavedPhotosAlbum; an absent error
// means the picture was saved, and the other two arguments go unused.
void ZVHelper::image(const std::shared_ptr<UIImage>&, const std::optional<NSError>& didFinishSavingWithError, void*) {
  ZVUIAlertView::initWithTitle("", NSLocalizedString(didFinishSavingWithError ? "s_Fail" : "s_Succcess"),
                               NSLocalizedString("Sure"), "", {}, {});
}
