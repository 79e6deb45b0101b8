#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIButton.h"

class CAShapeLayer;
class UIColor;
class UILabel;
class WqSimpleGauge;
class ZVSimpleGauge;
class ZVTriangleView;
class ZVProgressView;

// Told when a ring button is tapped and when the ring's completed arc starts
// and stops moving.
class ZVProgressViewDelegate {
 public:
  virtual ~ZVProgressViewDelegate() = default;
  virtual void btnClickAction(UIButton* sender) = 0;
  virtual void ZVProgressViewAnimationDidStart(ZVProgressView* view) { (void)view; }
  virtual void ZVProgressViewAnimationDidStop(ZVProgressView* view) { (void)view; }
};

// The ring itself: a band between innerRadius and radius about the centre,
// its track from startAngle to endAngle (radians) in color, and the completed
// part of total in completedColor. Every property is a key of the layer, so
// an animation of "completed" redraws each frame from the presentation copy.
class ZVProgressLayer : public CALayer {
 public:
  static std::shared_ptr<ZVProgressLayer> layer() { return std::make_shared<ZVProgressLayer>(); }
  ZVProgressLayer();
  ZVProgressLayer(const ZVProgressLayer& other) = default;  // initWithLayer:
  std::shared_ptr<CALayer> presentationCopy() const override { return std::make_shared<ZVProgressLayer>(*this); }

  bool isOver() const { return valueForKey("isOver").toBool(); }
  void setIsOver(bool over) { setKey("isOver", over); }
  float total() const { return static_cast<float>(valueForKey("total").toDouble()); }
  void setTotal(float total) { setKey("total", total); }
  float completed() const { return static_cast<float>(valueForKey("completed").toDouble()); }
  void setCompleted(float completed) { setKey("completed", completed); }
  std::shared_ptr<UIColor> color() const;
  void setColor(const std::shared_ptr<UIColor>& color);
  std::shared_ptr<UIColor> completedColor() const;
  void setCompletedColor(const std::shared_ptr<UIColor>& color);
  double radius() const { return valueForKey("radius").toDouble(); }
  void setRadius(double r) { setKey("radius", r); }
  double innerRadius() const { return valueForKey("innerRadius").toDouble(); }
  void setInnerRadius(double r) { setKey("innerRadius", r); }
  double OutRadius() const { return valueForKey("OutRadius").toDouble(); }
  void setOutRadius(double r) { setKey("OutRadius", r); }
  double startAngle() const { return valueForKey("startAngle").toDouble(); }
  void setStartAngle(double a) { setKey("startAngle", a); }
  double endAngle() const { return valueForKey("endAngle").toDouble(); }
  void setEndAngle(double a) { setKey("endAngle", a); }

  bool needsDisplayForKey(const std::string& key) const override;
  void drawInContext(CGContextRef ctx) override;

 private:
  void setKey(const std::string& key, const CAValue& value);
};

// The dashboard's ring gauge (a button whose layer is the ring): the outer
// speed gauge, one or two battery arcs with labels and markers, the lock and
// help buttons and four decoration layers. The dashboard drives it from
// outside and hears its buttons through the delegate.
class ZVProgressView : public UIButton {
 public:
  explicit ZVProgressView(CGRect frame);
  ~ZVProgressView() override;

  float minValue() const { return minValue_; }
  void setMinValue(float v);
  float maxValue() const { return maxValue_; }
  void setMaxValue(float v);
  float total() const { return total_; }
  void setTotal(float v);
  float completed() const { return completed_; }
  void setCompleted(float v, bool animated);
  std::shared_ptr<UIColor> color() const { return color_; }
  void setColor(const std::shared_ptr<UIColor>& c);
  std::shared_ptr<UIColor> completedColor() const { return completedColor_; }
  void setCompletedColor(const std::shared_ptr<UIColor>& c);
  double radius() const { return radius_; }
  void setRadius(double r);
  double innerRadius() const { return innerRadius_; }
  void setInnerRadius(double r);
  double OutRadius() const { return OutRadius_; }
  void setOutRadius(double r);
  double startAngle() const { return startAngle_; }
  void setStartAngle(double degrees);
  double endAngle() const { return endAngle_; }
  void setEndAngle(double degrees);
  void setStartAngle(float degrees, bool animated) { setValue(degrees, "startAngle", animated); }
  void setEndAngle(float degrees, bool animated) { setValue(degrees, "endAngle", animated); }
  void setValue(float v, const std::string& key, bool animated);
  // Degrees at which a value of the ring lies; a zero range gives startAngle.
  float angleForValue(float v) const;

  std::shared_ptr<ZVProgressViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ZVProgressViewDelegate>& d) { delegate_ = d; }

  const std::shared_ptr<ZVSimpleGauge>& ZVOuterSimpleGaugeView() const { return ZVOuterSimpleGaugeView_; }
  const std::shared_ptr<WqSimpleGauge>& innerelectricityView() const { return innerelectricityView_; }
  const std::shared_ptr<WqSimpleGauge>& innerelectricityViewFirst() const { return innerelectricityViewFirst_; }
  const std::shared_ptr<WqSimpleGauge>& innerelectricityViewSecond() const { return innerelectricityViewSecond_; }
  const std::shared_ptr<UILabel>& innerleftelectric() const { return innerleftelectric_; }
  const std::shared_ptr<UILabel>& innerrightelectric() const { return innerrightelectric_; }
  const std::shared_ptr<UILabel>& innerleftelectricFirst() const { return innerleftelectricFirst_; }
  const std::shared_ptr<UILabel>& innerrightelectricFirst() const { return innerrightelectricFirst_; }
  const std::shared_ptr<UILabel>& innerleftelectricSecond() const { return innerleftelectricSecond_; }
  const std::shared_ptr<UILabel>& innerrightelectricSecond() const { return innerrightelectricSecond_; }
  const std::shared_ptr<ZVTriangleView>& triangleSingle() const { return triangleSingle_; }
  const std::shared_ptr<ZVTriangleView>& triangleFirst() const { return triangleFirst_; }
  const std::shared_ptr<ZVTriangleView>& triangleSecond() const { return triangleSecond_; }
  const std::shared_ptr<CAShapeLayer>& zvRoundLayer() const { return zvRoundLayer_; }
  const std::shared_ptr<CAShapeLayer>& zvOuterRoundLayer() const { return zvOuterRoundLayer_; }
  const std::shared_ptr<CAShapeLayer>& zvOuterBottomRoundLayer() const { return zvOuterBottomRoundLayer_; }
  const std::shared_ptr<CAShapeLayer>& zvOpenCameraRoundLayer() const { return zvOpenCameraRoundLayer_; }
  const std::shared_ptr<UIButton>& btnLock() const { return btnLock_; }
  const std::shared_ptr<UIButton>& btnTip() const { return btnTip_; }
  std::shared_ptr<ZVProgressLayer> zvInnerProgressLayer() const { return zvInnerProgressLayer_.lock(); }
  const std::shared_ptr<CALayer>& containerLayer() const { return containerLayer_; }
  bool isDouble() const { return isDouble_; }
  void setIsDouble(bool d) { isDouble_ = d; }

  // Markers, at a fraction of a full turn.
  void setPowerTriangleValue(float v);
  void setPowerFirstTriangleValue(float v);
  void setPowerSecondTriangleValue(float v);
  void withPowerView(const std::shared_ptr<ZVTriangleView>& marker, float v);
  static CGPoint calcCircleCoordinateWithCenter(CGPoint center, float angle, float radius);

  void batteryDoubleStates(bool hidden);
  void batterySingleStates(bool hidden);

  void layoutSubviews() override;
  // The ring draws in its layer (ZVProgressLayer::drawInContext).
  void drawRect(CGRect rect) override { (void)rect; }
  void btnClickAction(UIButton* sender);
  void animationDidStart();
  void animationDidStop(bool finished);

  // Geometry the dashboard lays its battery arcs out by: the centre of the
  // ring, the radius the battery arcs and markers sit on, and the battery
  // arcs' height.
  CGPoint ringCentre() const;
  double batteryRadius() const { return radius_; }
  static constexpr double kBatteryGaugeHeight = 44;
  // The battery arc's centre sits this far above the ring's bottom edge
  // when its arc lies on the ring (the dashboard moves it from there).
  static constexpr double kBatteryRestDistance = 5;

 private:
  void createLayer();
  void forward(const std::function<void(ZVProgressLayer&)>& set);
  std::shared_ptr<WqSimpleGauge> batteryGauge(float startDegrees, float endDegrees);
  std::shared_ptr<UILabel> batteryLabel(bool caption);

  float minValue_ = 0, maxValue_ = 0, total_ = 0, completed_ = 0;
  std::shared_ptr<UIColor> color_, completedColor_;
  double radius_ = 0, innerRadius_ = 0, OutRadius_ = 0;
  double startAngle_ = 135, endAngle_ = 405;
  bool isDouble_ = false;
  std::optional<bool> shownDouble_;
  std::weak_ptr<ZVProgressViewDelegate> delegate_;
  std::weak_ptr<ZVProgressLayer> zvInnerProgressLayer_;
  std::shared_ptr<CALayer> containerLayer_;
  std::shared_ptr<ZVSimpleGauge> ZVOuterSimpleGaugeView_;
  std::shared_ptr<WqSimpleGauge> innerelectricityView_, innerelectricityViewFirst_, innerelectricityViewSecond_;
  std::shared_ptr<UILabel> innerleftelectric_, innerrightelectric_;
  std::shared_ptr<UILabel> innerleftelectricFirst_, innerrightelectricFirst_;
  std::shared_ptr<UILabel> innerleftelectricSecond_, innerrightelectricSecond_;
  std::shared_ptr<ZVTriangleView> triangleSingle_, triangleFirst_, triangleSecond_;
  std::shared_ptr<CAShapeLayer> zvRoundLayer_, zvOuterRoundLayer_, zvOuterBottomRoundLayer_, zvOpenCameraRoundLayer_;
  std::shared_ptr<UIButton> btnLock_, btnTip_;
  std::shared_ptr<class ZVProgressAnimationDelegate> animationDelegate_;
};
