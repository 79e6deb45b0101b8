#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UIView.h"

class UIColor;
class UILabel;

// A rolling graph: the newest value on the right, older ones to the left,
// scaled so the series' range (always with zero in it) fills the height.
// Labels right of the graph show the top, zero and bottom values.
class ZVCurveView : public UIView {
 public:
  static std::shared_ptr<ZVCurveView> initWithFrame(CGRect frame);
  explicit ZVCurveView(CGRect frame);  // use initWithFrame

  const std::vector<double>& pointArray() const { return pointArray_; }
  float dx() const { return dx_; }
  float dy() const { return dy_; }
  int spacing() const { return spacing_; }
  bool fillGraph() const { return fillGraph_; }
  std::shared_ptr<UIColor> strokeColor() const { return strokeColor_; }
  std::shared_ptr<UIColor> fillColor() const { return fillColor_; }
  std::shared_ptr<UIColor> zeroLineStrokeColor() const { return zeroLineStrokeColor_; }
  int lineWidth() const { return lineWidth_; }
  int granularity() const { return granularity_; }
  int setZero() const { return setZero_; }
  bool curvedLines() const { return curvedLines_; }
  std::shared_ptr<UILabel> max() const { return max_; }
  std::shared_ptr<UILabel> zero() const { return zero_; }
  std::shared_ptr<UILabel> min() const { return min_; }

  // Newest first: the value goes in front and the oldest drops out.
  void setPoint(float point);
  void setArray(const std::vector<double>& array);
  void setSpacing(int spacing);
  void setFill(bool fill);
  void setStrokeColor(const std::shared_ptr<UIColor>& color);
  void setZeroLineStrokeColor(const std::shared_ptr<UIColor>& color);
  void setFillColor(const std::shared_ptr<UIColor>& color);
  void setLineWidth(int width);
  // A series of that many zeros.
  void setNumberOfPointsInGraph(int count);
  void setCurvedLines(bool curved);
  void hideAxis(bool hide);
  void setupGraph();
  void resetGraph();

  // The points drawn, left to right (oldest to newest), in view coordinates.
  std::vector<CGPoint> arrayOfPoints();
  // The vertical scale and zero line from the series' range.
  void calculateHeight();
  void drawRect(CGRect rect) override;

  static constexpr int kDefaultPoints = 100;
  // Room on the right for the axis labels while they show.
  static constexpr CGFloat kLabelGutter = 40;

 private:
  void updateLabels();
  CGFloat zeroLine() const;
  CGFloat plotWidth() const;

  std::vector<double> pointArray_;
  float dx_ = 0;
  float dy_ = 0;
  int spacing_ = 10;
  bool fillGraph_ = false;
  std::shared_ptr<UIColor> strokeColor_;
  std::shared_ptr<UIColor> fillColor_;
  std::shared_ptr<UIColor> zeroLineStrokeColor_;
  int lineWidth_ = 2;
  int granularity_ = 10;
  int setZero_ = 0;
  bool curvedLines_ = false;
  bool axisHidden_ = false;
  double top_ = 1;
  double bottom_ = 0;
  std::shared_ptr<UILabel> max_;
  std::shared_ptr<UILabel> zero_;
  std::shared_ptr<UILabel> min_;
};
