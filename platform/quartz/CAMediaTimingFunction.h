#pragma once

#include <memory>
#include <string>

using CAMediaTimingFunctionName = std::string;
inline const CAMediaTimingFunctionName kCAMediaTimingFunctionLinear = "linear";
inline const CAMediaTimingFunctionName kCAMediaTimingFunctionEaseIn = "easeIn";
inline const CAMediaTimingFunctionName kCAMediaTimingFunctionEaseOut = "easeOut";
inline const CAMediaTimingFunctionName kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline const CAMediaTimingFunctionName kCAMediaTimingFunctionDefault = "default";

// A cubic Bezier from (0, 0) to (1, 1) that maps time fraction to progress.
class CAMediaTimingFunction {
 public:
  // An unknown name gives the linear function.
  static std::shared_ptr<CAMediaTimingFunction> functionWithName(const CAMediaTimingFunctionName& name);
  static std::shared_ptr<CAMediaTimingFunction> functionWithControlPoints(float c1x, float c1y, float c2x, float c2y);

  CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y) : c1x_(c1x), c1y_(c1y), c2x_(c2x), c2y_(c2y) {}
  // Progress at time fraction x (0..1).
  double solve(double x) const;
  void getControlPointAtIndex(int index, float point[2]) const;

 private:
  double c1x_, c1y_, c2x_, c2y_;
};
