#pragma once

#include <memory>
#include <string>

#include "platform/quartz/CGGeometry.h"

class UITextField;

struct UITextFieldQuickSetting {
  // The form's text field: white, a light grey rounded border, a clear button
  // while editing, system font 14 in black, a 16-point text inset on the left.
  static std::shared_ptr<UITextField> frame(CGRect frame, const std::string& placeHolder, bool isSecure);
};
