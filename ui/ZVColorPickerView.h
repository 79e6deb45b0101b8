#pragma once

#include <memory>
#include <optional>

#include "platform/uikit/UIView.h"

class UIColor;
class UIGestureRecognizer;
class ZVColorPickerView;
class ZVHueDonutLayer;
class ZVPickerIndicator;

// Receives the colours the rider picks on the ring.
class ZVColorPickerViewDelegate {
 public:
  virtual ~ZVColorPickerViewDelegate() = default;
  virtual void ZVColorPickerViewDidSelectColor(ZVColorPickerView* picker, const std::shared_ptr<UIColor>& color) = 0;
};

// A ring painted with every hue and a marker on it at the chosen hue. Hue 0
// lies at the ring's right-hand side and grows clockwise. A touch or drag on
// the ring picks the touched hue (full saturation and brightness) and tells
// the delegate, which the picker does not retain.
class ZVColorPickerView : public UIView {
 public:
  explicit ZVColorPickerView(CGRect frame);
  // Set-up of a picker loaded from a layout file; the same as initWithFrame.
  void awakeFromNib() { defaultInitializer_(); }

  std::shared_ptr<UIColor> color() const { return color_; }
  void setColor(const std::shared_ptr<UIColor>& color);
  // Makes the colour current and moves the marker to its hue (a preset).
  void updateCurrentColor(const std::shared_ptr<UIColor>& color);

  UIEdgeInsets insets() const { return insets_; }
  void setInsets(UIEdgeInsets insets);
  double donutThickness() const;
  void setDonutThickness(double thickness);
  std::shared_ptr<ZVColorPickerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ZVColorPickerViewDelegate>& delegate) { delegate_ = delegate; }

  // The ring's square within a rect: the rect less the insets.
  CGRect donutFrameForRect(CGRect rect) const;
  // Where the marker's centre sits for a hue (0 to 1), in the picker's
  // coordinates: 6 points inside the centre line of the ring.
  CGPoint indicatorCenterForHue(double hue) const;
  // The hue a touch at a point (picker coordinates) picks; none off the ring.
  std::optional<double> hueForPoint(CGPoint point) const;

  void onMoveHueIndicator(UIGestureRecognizer* recognizer);
  void layoutSubviews() override;

  std::shared_ptr<ZVHueDonutLayer> donutLayer() const { return donutLayer_; }
  std::shared_ptr<ZVPickerIndicator> hueIndicator() const { return hueIndicator_; }

  // The colour model the ring mixes its stops in: hue, saturation and
  // brightness, each 0 to 1.
  static void rgbToHsv(const double rgb[3], double hsv[3]);
  static void hsvToRgb(const double hsv[3], double rgb[3]);
  // The hue of a colour, 0 to 1 (0 for greys and none).
  static double hueOf(const std::shared_ptr<UIColor>& color);

  static constexpr double kIndicatorInset = 6;

 private:
  void defaultInitializer_();
  void pick(double hue, bool report);

  std::shared_ptr<UIColor> color_;
  UIEdgeInsets insets_{};
  std::weak_ptr<ZVColorPickerViewDelegate> delegate_;
  std::shared_ptr<ZVHueDonutLayer> donutLayer_;
  std::shared_ptr<ZVPickerIndicator> hueIndicator_;
  std::vector<std::shared_ptr<ZVPickerIndicator>> hueIndicators_;
  CGRect donutFrame_{};
  bool needsLayout_ = false;
  bool tracking_ = false;  // a drag that began on the ring
};
