#pragma once

#include <string>

// Text metrics of the tutorial tips.
struct UILabelZv_robot_active {
  // 10 on a 480-point-high screen, else 13; 2 more when the phone's first
  // language is English.
  static double tipFontSize();
  // The height of the text wrapped to the screen's width less 30, in the
  // system font of tipFontSize.
  static double boundingRectWithStr(const std::string& text);
  // The height of the last exercise step's tip.
  static double tipHeight_lastStep();
};
