/*
 * Draws a ring gauge and builds the arcs, labels, markers and buttons on it. The view keeps its
 * own copy of each ring setting and forwards it to its backing layer, turning degrees into radians
 * on the way; the layer stores it under a key and reads the keys back when it draws. createLayer
 * runs in the constructor and makes the children that the later methods use without checking.
 * setCompleted animates the completed key, and the start and stop come back through a helper to
 * the view's delegate. layoutSubviews switches between the single and double battery sets when
 * isDouble_ has changed.
 */
#include "vehicle/screens/ZVProgressView.h"

#include <cmath>
#include <numbers>

#include "platform/foundation/NSBundle.h"
#include "platform/quartz/CAMediaTimingFunction.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/quartz/CATransaction.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "ui/ZVSimpleGauge.h"
#include "ui/ZVStyle.h"
#include "vehicle/screens/ZVTriangleView.h"

namespace {

constexpr double kRingWidth = 12;
constexpr NSTimeInterval kCompletedAnimation = 0.25;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }
using ZVStyle::rgb;

// A null colour becomes a fully transparent one, which the ring's drawing skips.
CGColor cgOf(const std::shared_ptr<UIColor>& c) { return c ? c->CGColor() : CGColor{0, 0, 0, 0}; }

std::shared_ptr<CAShapeLayer> arcLayer(CGPoint c, double r, double fromDeg, double toDeg, double width,
                                       CGColor stroke) {
  auto layer = CAShapeLayer::layer();
  auto path = CGPathCreateMutable();
  path->addArc(c, r, radians(fromDeg), radians(toDeg), false);
  layer->setPath(path);
  // A shape layer fills with black unless told otherwise, which would paint the area between the
  // open arc and its chord.
  layer->setFillColor({0, 0, 0, 0});
  layer->setStrokeColor(stroke);
  layer->setLineWidth(width);
  return layer;
}

}  // namespace

// ---------------------------------------------------------------- ZVProgressLayer

ZVProgressLayer::ZVProgressLayer() {
  // The centre is worked out from the bounds, so a new size needs a new drawing.
  setNeedsDisplayOnBoundsChange(true);
  CATransaction::begin();
  // Actions are off so that the starting values take hold at once, with no implicit animation.
  CATransaction::setDisableActions(true);
  for (const char* key : {"total", "completed", "radius", "innerRadius", "OutRadius", "startAngle", "endAngle"})
    setValueForKey(key, 0.0);
  setValueForKey("isOver", false);
  setValueForKey("color", CGColor{0, 0, 0, 0});
  setValueForKey("completedColor", CGColor{0, 0, 0, 0});
  CATransaction::commit();
}

void ZVProgressLayer::setKey(const std::string& key, const CAValue& value) {
  if (valueForKey(key) == value) return;  // an unchanged ring is not redrawn
  setValueForKey(key, value);
}

std::shared_ptr<UIColor> ZVProgressLayer::color() const {
  return UIColor::colorWithCGColor(valueForKey("color").toColor());
}
void ZVProgressLayer::setColor(const std::shared_ptr<UIColor>& color) { setKey("color", cgOf(color)); }
std::shared_ptr<UIColor> ZVProgressLayer::completedColor() const {
  return UIColor::colorWithCGColor(valueForKey("completedColor").toColor());
}
void ZVProgressLayer::setCompletedColor(const std::shared_ptr<UIColor>& color) {
  setKey("completedColor", cgOf(color));
}

// Setting or animating a listed key makes the layer redraw. A new property that drawInContext
// reads has to be listed here too, or changing it leaves the old picture on screen.
bool ZVProgressLayer::needsDisplayForKey(const std::string& key) const {
  static const char* const keys[] = {"isOver",      "total",     "completed",  "color",   "completedColor",
                                     "radius",      "innerRadius", "OutRadius", "startAngle", "endAngle"};
  for (const char* k : keys)
    if (key == k) return true;
  return CALayer::needsDisplayForKey(key);
}

void ZVProgressLayer::drawInContext(CGContextRef ctx) {
  const CGRect b = bounds();
  const CGPoint c{CGRectGetMidX(b), CGRectGetMidY(b)};
  const double r = radius(), ri = std::max(0.0, innerRadius());
  const double a0 = startAngle(), a1 = endAngle();
  // An empty band or sweep draws nothing. The negated comparison also turns away a NaN angle.
  if (r <= ri || !(a1 > a0)) return;
  // Fills one piece of the ring: along the outer edge forwards, back along the inner edge, then
  // closed. The path joins the two arcs with straight ends.
  auto band = [&](double from, double to, CGColor colour) {
    if (!(to > from) || colour.alpha <= 0) return;
    auto path = CGPathCreateMutable();
    path->addArc(c, r, from, to, false);
    path->addArc(c, ri, to, from, true);
    path->close();
    CGContextAddPath(ctx, path);
    CGContextSetFillColorWithColor(ctx, colour);
    CGContextFillPath(ctx);
  };
  band(a0, a1, valueForKey("color").toColor());
  const double t = total();
  // The share done is held between 0 and 1, and a total of zero or less counts as nothing done.
  // With a total of 100 and 25 completed, a sweep from 135 to 405 degrees is filled up to 135 +
  // 270 * 0.25 = 202.5.
  const double fraction = t > 0 && std::isfinite(completed()) ? std::clamp(completed() / t, 0.0, 1.0) : 0;
  band(a0, a0 + (a1 - a0) * fraction, valueForKey("completedColor").toColor());
}

// ---------------------------------------------------------------- ZVProgressView

// Hears the completed arc's animation without keeping the ring alive.
class ZVProgressAnimationDelegate : public CAAnimationDelegate {
 public:
  explicit ZVProgressAnimationDelegate(ZVProgressView* view) : view_(view) {}
  void animationDidStart(CAAnimation*) override {
    if (view_) view_->animationDidStart();
  }
  void animationDidStop(CAAnimation*, bool finished) override {
    if (view_) view_->animationDidStop(finished);
  }
  void forget() { view_ = nullptr; }

 private:
  ZVProgressView* view_;
};

// The ring layer is passed in as the button's own backing layer, which is what lets forward find
// it through layer().
ZVProgressView::ZVProgressView(CGRect frame) : UIButton(frame, ZVProgressLayer::layer()) {
  animationDelegate_ = std::make_shared<ZVProgressAnimationDelegate>(this);
  createLayer();
}

// An animation may still hold the shared delegate after the view is gone, so its plain pointer is
// cleared here and late callbacks do nothing.
ZVProgressView::~ZVProgressView() { animationDelegate_->forget(); }

CGPoint ZVProgressView::ringCentre() const {
  const CGRect b = bounds();
  return {CGRectGetMidX(b), CGRectGetMidY(b)};
}

// Makes one battery arc in a low strip across the bottom of the view, adds it as a subview and
// returns it. It takes no touches, so they reach the button below.
std::shared_ptr<WqSimpleGauge> ZVProgressView::batteryGauge(float startDegrees, float endDegrees) {
  const double w = bounds().size.width, h = bounds().size.height;
  const double gh = kBatteryGaugeHeight;
  auto gauge = std::make_shared<WqSimpleGauge>(CGRectMake(0, 0, w, gh), 11);
  gauge->setCenter(CGPointMake(w / 2, h - kBatteryRestDistance));
  gauge->setUserInteractionEnabled(false);
  // The arcs lie on the ring: their circle is the ring's, whose centre is
  // above this strip.
  const double cy = h / 2 - (h - kBatteryRestDistance - gh / 2);
  // This frame is in the strip's own coordinates. In a 300 point square with radius 128 the
  // strip's top is at 273, so cy is 150 - 273 = -123 and the frame starts at (22, -251), which is
  // (22, 22) in the view.
  gauge->setArcFrame(CGRectMake(w / 2 - radius_, cy - radius_, 2 * radius_, 2 * radius_));
  gauge->setMinValue(0);
  gauge->setMaxValue(100);
  gauge->setStartAngle(startDegrees);
  gauge->setEndAngle(endDegrees);
  gauge->setBackgroundArcFillColor(rgb(1, 220, 242));
  // The spent part in the colour that leaving camera mode gives it.
  gauge->setFillArcFillColor(rgb(81, 115, 132));
  gauge->setFillArcStrokeColor(rgb(81, 115, 132));
  gauge->layer()->setShadowColor(rgb(1, 220, 242)->CGColor());
  gauge->layer()->setShadowOffset({0, 0});
  gauge->layer()->setShadowRadius(4);
  gauge->layer()->setShadowOpacity(0.8f);
  addSubview(gauge);
  return gauge;
}

// Captions are small and grey, values larger and bright. The label starts with an empty frame, and
// the caller has to place it.
std::shared_ptr<UILabel> ZVProgressView::batteryLabel(bool caption) {
  auto label = std::make_shared<UILabel>(CGRectZero);
  label->setFont(UIFont::systemFontOfSize(caption ? 11 : 14));
  // The caption in the grey that leaving camera mode gives it.
  label->setTextColor(caption ? UIColor::lightGrayColor() : rgb(1, 220, 242));
  label->setUserInteractionEnabled(false);
  addSubview(label);
  return label;
}

// Every size and position here comes from the bounds at construction, and layoutSubviews does not
// work them out again, so the frame given to the constructor must already have its real size.
void ZVProgressView::createLayer() {
  const CGRect b = bounds();
  const double w = b.size.width;
  const CGPoint c = ringCentre();
  // For a 300 point width these give 144, 128 and, less the ring's 12, 116.
  OutRadius_ = w / 2 - 6;
  radius_ = w / 2 - 22;
  innerRadius_ = radius_ - kRingWidth;
  color_ = rgb(5, 35, 52);
  completedColor_ = rgb(1, 220, 242);
  setBackgroundColor(rgb(10, 55, 80));
  layer()->setCornerRadius(w / 2);
  forward([&](ZVProgressLayer& l) {
    l.setRadius(radius_);
    l.setInnerRadius(innerRadius_);
    l.setOutRadius(OutRadius_);
    // The view's angles are degrees and the layer's are radians. 135 to 405 is a sweep of 270,
    // leaving the quarter from 45 to 135 open at the bottom for the battery arcs.
    l.setStartAngle(radians(startAngle_));
    l.setEndAngle(radians(endAngle_));
    l.setColor(color_);
    l.setCompletedColor(completedColor_);
  });

  // The decoration layers share this one parent. It is added before any subview, so they lie
  // beneath the gauges, labels and buttons.
  containerLayer_ = CALayer::layer();
  containerLayer_->setFrame(b);
  layer()->addSublayer(containerLayer_);
  zvOuterRoundLayer_ = arcLayer(c, w / 2 - 1, 0, 360, 1, rgb(1, 220, 242, 0.25)->CGColor());
  zvRoundLayer_ = arcLayer(c, innerRadius_ - 9, startAngle_, endAngle_, 6, rgb(255, 255, 255, 0.22)->CGColor());
  zvRoundLayer_->setLineDashPattern({1, 6.5});
  zvOuterBottomRoundLayer_ = arcLayer(c, radius_ + 8, 50, 130, 1.5, rgb(1, 220, 242, 0.35)->CGColor());
  zvOpenCameraRoundLayer_ = arcLayer(c, radius_ + 1, 0, 360, 2, rgb(255, 255, 255, 0.9)->CGColor());
  zvOpenCameraRoundLayer_->setHidden(true);
  for (const auto& l : {zvOuterRoundLayer_, zvRoundLayer_, zvOuterBottomRoundLayer_, zvOpenCameraRoundLayer_})
    containerLayer_->addSublayer(l);

  ZVOuterSimpleGaugeView_ = std::make_shared<ZVSimpleGauge>(CGRectInset(b, 8, 8), 4);
  ZVOuterSimpleGaugeView_->setUserInteractionEnabled(false);
  // The gauges are given angles half a turn less than the ring's: 135 becomes -45 and 405 becomes
  // 225. The battery arcs below do the same.
  ZVOuterSimpleGaugeView_->setStartAngle(static_cast<float>(startAngle_ - 180));
  ZVOuterSimpleGaugeView_->setEndAngle(static_cast<float>(endAngle_ - 180));
  ZVOuterSimpleGaugeView_->setMaxValue(0);
  addSubview(ZVOuterSimpleGaugeView_);

  // Battery arcs in the ring's open bottom: one over 54..126 degrees, or the
  // first over 91..126 and the second over 54..89.
  innerelectricityView_ = batteryGauge(54 - 180, 126 - 180);
  // The pair stops one degree short of 90, straight down, on either side, which leaves a gap of 2
  // degrees between them.
  innerelectricityViewFirst_ = batteryGauge(91 - 180, 126 - 180);
  innerelectricityViewSecond_ = batteryGauge(54 - 180, 89 - 180);

  // The battery arcs end at 54 and 126 degrees, which are equally high, and the labels start 34
  // points above that. With centre 150 and radius 128 this is about 150 + 103.6 - 34 = 219.6. The
  // single and double labels share this row and overlap, so just one set may be visible.
  const double ly = c.y + radius_ * std::sin(radians(54)) - 34;
  innerleftelectric_ = batteryLabel(true);
  innerleftelectric_->setFrame(CGRectMake(w / 2 - 74, ly, 68, 18));
  innerleftelectric_->setTextAlignment(NSTextAlignmentRight);
  innerleftelectric_->setText(NSLocalizedString("s_battery"));
  innerrightelectric_ = batteryLabel(false);
  innerrightelectric_->setFrame(CGRectMake(w / 2 + 4, ly, 68, 18));
  innerleftelectricFirst_ = batteryLabel(true);
  innerleftelectricFirst_->setFrame(CGRectMake(w / 2 - 92, ly, 40, 18));
  innerleftelectricFirst_->setTextAlignment(NSTextAlignmentRight);
  innerleftelectricFirst_->setText(NSLocalizedString("s_battery_first"));
  innerrightelectricFirst_ = batteryLabel(false);
  innerrightelectricFirst_->setFrame(CGRectMake(w / 2 - 48, ly, 44, 18));
  innerleftelectricSecond_ = batteryLabel(true);
  innerleftelectricSecond_->setFrame(CGRectMake(w / 2 + 6, ly, 40, 18));
  innerleftelectricSecond_->setTextAlignment(NSTextAlignmentRight);
  innerleftelectricSecond_->setText(NSLocalizedString("s_battery_second"));
  innerrightelectricSecond_ = batteryLabel(false);
  innerrightelectricSecond_->setFrame(CGRectMake(w / 2 + 50, ly, 44, 18));

  // Markers start transparent, and their angle is a fraction of a full turn: 126 degrees is 0.35.
  auto marker = [&](double angle) {
    auto m = std::make_shared<ZVTriangleView>(c.x, c.y, radius_, angle, 8, UIColor::whiteColor());
    m->setAlpha(0);
    addSubview(m);
    return m;
  };
  triangleSingle_ = marker(126.0 / 360);
  triangleFirst_ = marker(126.0 / 360);
  triangleSecond_ = marker(89.0 / 360);

  auto button = [&](CGRect frame, const char* image) {
    auto btn = std::make_shared<UIButton>(frame);
    btn->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    // The handler captures a plain this, because a shared pointer would make the view and its
    // button keep each other alive.
    btn->addTarget(
        this, [this](UIControl* sender) { btnClickAction(static_cast<UIButton*>(sender)); },
        UIControlEventTouchUpInside);
    addSubview(btn);
    return btn;
  };
  btnLock_ = button(CGRectMake(w / 2 - 16, c.y - radius_ + 26, 32, 32), "ic_unlock");
  btnTip_ = button(CGRectMake(w - 34, 2, 32, 32), "ic_help");
  // Hides the double set for now, and must come after all its parts exist. shownDouble_ stays
  // empty, so the first layout still makes the full choice.
  batteryDoubleStates(true);
}

// Runs a change on the backing layer if it is a ring. If it is not, the change is dropped, though
// the setters have already updated the view's own field.
void ZVProgressView::forward(const std::function<void(ZVProgressLayer&)>& set) {
  auto ring = std::dynamic_pointer_cast<ZVProgressLayer>(layer());
  zvInnerProgressLayer_ = ring;
  if (!ring) return;
  set(*ring);
}

void ZVProgressView::setColor(const std::shared_ptr<UIColor>& c) {
  color_ = c;
  forward([&](ZVProgressLayer& l) { l.setColor(c); });
}

void ZVProgressView::setCompletedColor(const std::shared_ptr<UIColor>& c) {
  completedColor_ = c;
  forward([&](ZVProgressLayer& l) { l.setCompletedColor(c); });
}

void ZVProgressView::setRadius(double r) {
  radius_ = r;
  forward([&](ZVProgressLayer& l) { l.setRadius(r); });
}

void ZVProgressView::setInnerRadius(double r) {
  innerRadius_ = r;
  forward([&](ZVProgressLayer& l) { l.setInnerRadius(r); });
}

void ZVProgressView::setOutRadius(double r) {
  OutRadius_ = r;
  forward([&](ZVProgressLayer& l) { l.setOutRadius(r); });
}

void ZVProgressView::setStartAngle(double degrees) {
  startAngle_ = degrees;
  forward([&](ZVProgressLayer& l) { l.setStartAngle(radians(degrees)); });
}

void ZVProgressView::setEndAngle(double degrees) {
  endAngle_ = degrees;
  forward([&](ZVProgressLayer& l) { l.setEndAngle(radians(degrees)); });
}

void ZVProgressView::setMinValue(float v) {
  minValue_ = v;
  // The layer knows only the span, not its ends: 20 to 120 becomes a total of 100. setCompleted
  // takes off the minimum in the same way.
  forward([&](ZVProgressLayer& l) { l.setTotal(maxValue_ - minValue_); });
}

void ZVProgressView::setMaxValue(float v) {
  maxValue_ = v;
  forward([&](ZVProgressLayer& l) { l.setTotal(maxValue_ - minValue_); });
}

void ZVProgressView::setTotal(float v) {
  total_ = v;
  // This writes the same layer key as setMinValue and setMaxValue, so whichever is called last
  // sets the ring's scale. Those two leave total_ as it is.
  forward([&](ZVProgressLayer& l) { l.setTotal(v); });
}

void ZVProgressView::setCompleted(float v, bool animated) {
  const float shown = completed_;
  completed_ = v;
  forward([&](ZVProgressLayer& l) {
    // A repeated value starts no new animation, so the delegate hears nothing for it.
    if (l.completed() == v - minValue_) return;
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    // What is on screen is read before the value changes, so a move interrupted on its way
    // continues from there. If an arc heading for 80 has reached 30, the next one starts at 30.
    const CAValue from = l.presentationValueForKey("completed");
    // The layer takes the final value at once, and the animation only covers it for a while. When
    // that ends, the arc is already where it belongs and does not jump back.
    l.setCompleted(v - minValue_);
    CATransaction::commit();
    if (!animated) {
      // A running animation would go on hiding the new value until it ended.
      l.removeAnimationForKey("completed");
      return;
    }
    auto anim = CABasicAnimation::animationWithKeyPath("completed");
    // With no presentation value to start from, the previous completed value is used, less the
    // minimum.
    anim->fromValue = from.isNull() ? CAValue(shown - minValue_) : from;
    anim->toValue = v - minValue_;
    anim->duration = kCompletedAnimation;
    anim->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut);
    anim->delegate = animationDelegate_;
    // Adding under the same key replaces the animation already running, so two never compete for
    // the arc.
    l.addAnimation(anim, "completed");
  });
}

void ZVProgressView::setValue(float v, const std::string& key, bool animated) {
  // The block calls through a plain this, so it also carries a shared pointer that keeps the view
  // alive as long as the block exists.
  std::shared_ptr<UIView> keep = selfOrNull();
  UIView::animateWithDuration(
      animated ? 0.5 : 0, 0, UIViewAnimationOptionBeginFromCurrentState | UIViewAnimationOptionCurveEaseOut,
      [this, keep, key, v] {
        // Only these two keys are known; a value sent with another key is ignored.
        if (key == "startAngle") setStartAngle(static_cast<double>(v));
        if (key == "endAngle") setEndAngle(static_cast<double>(v));
      },
      [](bool) {});
}

float ZVProgressView::angleForValue(float v) const {
  const float range = maxValue_ - minValue_;
  if (range == 0 || !std::isfinite(range)) return static_cast<float>(startAngle_);
  // With a range of 0 to 100 and the default angles, 50 gives 135 + 0.5 * 270 = 270, the top of
  // the ring. Values outside the range are not held and land beyond the ends.
  return static_cast<float>(startAngle_ + (v - minValue_) / range * (endAngle_ - startAngle_));
}

CGPoint ZVProgressView::calcCircleCoordinateWithCenter(CGPoint center, float angle, float radius) {
  const float a = static_cast<float>(angle * std::numbers::pi / 180);
  // The y axis points down, so 90 degrees is below the centre and growing angles go clockwise.
  return {center.x + std::cos(a) * radius, center.y + std::sin(a) * radius};
}

// A marker already at the value stays (the dashboard sets it on every reply).
void ZVProgressView::withPowerView(const std::shared_ptr<ZVTriangleView>& marker, float v) {
  if (marker && marker->angle() != static_cast<double>(v)) marker->setColor(marker->color(), v);
}

void ZVProgressView::setPowerTriangleValue(float v) { withPowerView(triangleSingle_, v); }
void ZVProgressView::setPowerFirstTriangleValue(float v) { withPowerView(triangleFirst_, v); }
void ZVProgressView::setPowerSecondTriangleValue(float v) {
  auto& m = *triangleSecond_;
  if (m.angle() == static_cast<double>(v)) return;
  // Unlike the other two, this marker is first placed again at the new fraction, with its own
  // centre, radius and width passed back in.
  ZVTriangleView::place(m, m.centerX(), m.centerY(), m.radiues(), m.width(), v);
  m.setColor(m.color(), v);
}

// True hides the two-battery set and false shows it. The other parts follow the state read back
// from the first caption. All three markers turn transparent either way, so the caller has to show
// the ones it wants afterwards.
void ZVProgressView::batteryDoubleStates(bool hidden) {
  innerleftelectricFirst_->setHidden(hidden);
  const bool h = innerleftelectricFirst_->isHidden();
  for (const std::shared_ptr<UIView>& v :
       {std::static_pointer_cast<UIView>(innerrightelectricFirst_), std::static_pointer_cast<UIView>(innerrightelectricSecond_),
        std::static_pointer_cast<UIView>(innerleftelectricSecond_), std::static_pointer_cast<UIView>(innerelectricityViewFirst_),
        std::static_pointer_cast<UIView>(innerelectricityViewSecond_)})
    v->setHidden(h);
  for (const auto& m : {triangleFirst_, triangleSecond_, triangleSingle_}) m->setAlpha(0);
}

// The counterpart for the one-battery set, with the same effect on all three markers.
void ZVProgressView::batterySingleStates(bool hidden) {
  innerleftelectric_->setHidden(hidden);
  const bool h = innerleftelectric_->isHidden();
  innerrightelectric_->setHidden(h);
  innerelectricityView_->setHidden(h);
  for (const auto& m : {triangleSingle_, triangleFirst_, triangleSecond_}) m->setAlpha(0);
}

void ZVProgressView::layoutSubviews() {
  UIButton::layoutSubviews();
  // Only a change of the battery set swaps the arcs (and hides the markers
  // until the dashboard shows them again).
  if (shownDouble_ && *shownDouble_ == isDouble_) return;
  shownDouble_ = isDouble_;
  if (isDouble_) {
    // The old set is hidden as the new one is shown, since their labels lie in the same places.
    batterySingleStates(true);
    batteryDoubleStates(false);
  } else {
    batteryDoubleStates(true);
    batterySingleStates(false);
  }
}

void ZVProgressView::btnClickAction(UIButton* sender) {
  // The delegate is held weakly, so it is locked for the call, and with none left the tap is
  // dropped. It receives the button itself and can compare it with btnLock() or btnTip().
  if (auto d = delegate()) d->btnClickAction(sender);
}

void ZVProgressView::animationDidStart() {
  if (auto d = delegate()) d->ZVProgressViewAnimationDidStart(this);
}

// The finished flag is not passed on, so the delegate hears the same call whether the arc arrived
// or was cut short by a newer value.
void ZVProgressView::animationDidStop(bool) {
  if (auto d = delegate()) d->ZVProgressViewAnimationDidStop(this);
}
