#pragma once

#include <memory>
#include <string>

#include "platform/quartz/CGColor.h"
#include "platform/uikit/UIView.h"
#include "ui/ZVOuterLayer.h"

// What the two arc gauges share: a value shown as an arc swept between a
// start and an end angle (degrees; the gauge's 0 lies at the arc layer's
// 180), drawn by arc layers in containerLayer. The container fills the view
// unless its owner gives it another frame (then call setupArcLayers).
class ZVArcGauge : public UIView {
 public:
  float minValue() const { return minValue_; }
  void setMinValue(float v);
  float maxValue() const { return maxValue_; }
  void setMaxValue(float v);
  float value() const { return value_; }
  void setValue(float v);
  float startAngle() const { return startAngle_; }
  void setStartAngle(float degrees);
  float endAngle() const { return endAngle_; }
  void setEndAngle(float degrees);
  float arcThickness() const { return arcThickness_; }
  void setArcThickness(float thickness);

  std::shared_ptr<UIColor> backgroundArcFillColor() const { return backgroundArcFillColor_; }
  virtual void setBackgroundArcFillColor(const std::shared_ptr<UIColor>& c) { backgroundArcFillColor_ = c; }
  std::shared_ptr<UIColor> backgroundArcStrokeColor() const { return backgroundArcStrokeColor_; }
  virtual void setBackgroundArcStrokeColor(const std::shared_ptr<UIColor>& c) { backgroundArcStrokeColor_ = c; }
  CGGradientRef backgroundGradient() const { return backgroundGradient_; }
  virtual void setBackgroundGradient(const CGGradientRef& g) { backgroundGradient_ = g; }
  std::shared_ptr<UIColor> fillArcFillColor() const { return fillArcFillColor_; }
  void setFillArcFillColor(const std::shared_ptr<UIColor>& c);
  std::shared_ptr<UIColor> fillArcStrokeColor() const { return fillArcStrokeColor_; }
  void setFillArcStrokeColor(const std::shared_ptr<UIColor>& c);
  CGGradientRef fillGradient() const { return fillGradient_; }
  void setFillGradient(const CGGradientRef& g);

  const std::shared_ptr<CALayer>& containerLayer() const { return containerLayer_; }
  const std::shared_ptr<ZVGradientArcLayer>& valueArcLayer() const { return valueArcLayer_; }

  // Animated setters: 0.5 s ease-out from what is on screen, or at once.
  void setValue(float v, bool animated) { setValue(v, "value", animated); }
  void setStartAngle(float degrees, bool animated) { setValue(degrees, "startAngle", animated); }
  void setEndAngle(float degrees, bool animated) { setValue(degrees, "endAngle", animated); }
  // The common animated setter: key is "value", "startAngle" or "endAngle".
  void setValue(float v, const std::string& key, bool animated);

  // The angle (degrees) at which a value lies; not clamped. A zero range
  // (no full scale yet) maps every value to the start angle.
  float angleForValue(float v) const;
  // Moves the value arc's end to the angle (degrees).
  void fillUpToAngle(float degrees);
  // (Re)makes the arc layers from the stored properties; a new layer takes
  // the old one's place on screen.
  virtual void setupArcLayers() = 0;

  // Gives the arcs a frame of their own in the view (an arc about a centre
  // outside a small view); until then they fill the view.
  void setArcFrame(CGRect frame);
  void setFrame(CGRect frame) override;

 protected:
  ZVArcGauge(CGRect frame, float thickness);
  static double layerRadians(float degrees);
  // A new value arc layer in place of the old one, set from the properties.
  void makeValueArcLayer();
  // Sets a key by name, as key-value coding does.
  void setByKey(const std::string& key, float v);
  // Keeps a background arc (if any) on the gauge's span and thickness.
  virtual void updateBackgroundArc() {}
  void placeLayer(const std::shared_ptr<ZVOuterLayer>& layer, const std::shared_ptr<ZVOuterLayer>& old);

  float minValue_ = 0, maxValue_ = 100, value_ = 0;
  float startAngle_ = 0, endAngle_ = 270, arcThickness_ = 10;
  std::shared_ptr<UIColor> backgroundArcFillColor_, backgroundArcStrokeColor_;
  std::shared_ptr<UIColor> fillArcFillColor_, fillArcStrokeColor_;
  CGGradientRef fillGradient_, backgroundGradient_;
  std::shared_ptr<CALayer> containerLayer_;
  std::shared_ptr<ZVGradientArcLayer> valueArcLayer_;
  bool containerFollowsBounds_ = true;
};

// One value arc; its background colours and gradient are only stored.
class ZVSimpleGauge : public ZVArcGauge {
 public:
  explicit ZVSimpleGauge(CGRect frame) : ZVSimpleGauge(frame, 10) {}
  ZVSimpleGauge(CGRect frame, float thickness);
  void setupArcLayers() override;
};

// A background arc over the whole span with the value arc over it.
class WqSimpleGauge : public ZVArcGauge {
 public:
  explicit WqSimpleGauge(CGRect frame) : WqSimpleGauge(frame, 10) {}
  WqSimpleGauge(CGRect frame, float thickness);

  const std::shared_ptr<ZVGradientArcLayer>& backgroundArcLayer() const { return backgroundArcLayer_; }
  void setBackgroundArcFillColor(const std::shared_ptr<UIColor>& c) override;
  void setBackgroundArcStrokeColor(const std::shared_ptr<UIColor>& c) override;
  void setBackgroundGradient(const CGGradientRef& g) override;
  void setupArcLayers() override;

 protected:
  void updateBackgroundArc() override;

 private:
  std::shared_ptr<ZVGradientArcLayer> backgroundArcLayer_;
};
