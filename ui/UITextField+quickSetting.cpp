/*
 * Builds a bordered form field whose outline comes from its layer and whose text inset comes from
 * an empty side view.
 */
#include "ui/UITextField+quickSetting.h"

#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/controls/UITextField.h"

std::shared_ptr<UITextField> UITextFieldQuickSetting::frame(CGRect frame, const std::string& placeHolder,
                                                           bool isSecure) {
  auto field = std::make_shared<UITextField>(frame);
  field->setPlaceholder(placeHolder);
  field->setClearButtonMode(UITextFieldViewMode::WhileEditing);
  // The built-in border is off so that it does not show along with the layer's own.
  field->setBorderStyle(UITextBorderStyle::None);
  field->setBackgroundColor(UIColor::whiteColor());
  const double grey = 211.0 / 255.0;
  field->layer()->setBorderColor(UIColor::colorWithRed(grey, grey, grey, 1)->CGColor());
  field->layer()->setBorderWidth(0.5);
  field->layer()->setCornerRadius(8);
  field->setFont(UIFont::systemFontOfSize(14));
  field->setTextColor(UIColor::blackColor());
  field->setSecureTextEntry(isSecure);
  // The text starts after the left view, so its width of 16 is the inset.
  auto inset = std::make_shared<UIView>(CGRectMake(0, 0, 16, 40));
  inset->setBackgroundColor(UIColor::clearColor());
  field->setLeftView(inset);
  // UITextField hides its left view by default; without this mode the inset would vanish.
  field->setLeftViewMode(UITextFieldViewMode::Always);
  return field;
}
