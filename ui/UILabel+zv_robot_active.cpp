/*
 * Measures tutorial tips: the font size follows the screen height and language, and the text
 * height follows from that size.
 */
#include "ui/UILabel+zv_robot_active.h"

#include <cfloat>
#include <cmath>

#include "common/ZVHelper.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/uikit/UIScreen.h"

double UILabelZv_robot_active::tipFontSize() {
  const double height = UIScreen::mainScreen()->bounds().size.height;
  // Gives 10 or 13, and 12 or 15 once the English addition below applies.
  double size = std::fabs(height - 480) <= DBL_EPSILON ? 10 : 13;
  const auto languages = NSLocale::preferredLanguages();
  // A prefix match, so "en-US" and "en-GB" count too.
  if (!languages.empty() && languages.front().rfind("en", 0) == 0) size += 2;
  return size;
}

double UILabelZv_robot_active::boundingRectWithStr(const std::string& text) {
  // A 320-point-wide screen wraps the text at 290.
  return ZVHelper::labelHeightForString(text, UIScreen::mainScreen()->bounds().size.width - 30, tipFontSize());
}

double UILabelZv_robot_active::tipHeight_lastStep() {
  return boundingRectWithStr(NSLocalizedString("zv_robot_driving_instruction_exercise_tip_tessar"));
}
