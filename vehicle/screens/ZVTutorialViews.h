#pragma once

#include <memory>
#include <string>

#include "platform/quartz/CGColor.h"
#include "platform/quartz/CGGeometry.h"

class UIButton;
class UIColor;
class UILabel;
class UINavigationController;

// The look the tutorial screens share.
namespace zv::tutorial {

// The tutorials' progress teal (0, 119, 153).
CGColor progressColor();
std::shared_ptr<UIColor> tealColor();
std::shared_ptr<UIColor> pageColor();
std::shared_ptr<UIColor> textColor();
std::shared_ptr<UIColor> secondaryTextColor();

// A centred label; lines 0 wraps as needed.
std::shared_ptr<UILabel> label(CGRect frame, const std::string& text, double size, const std::shared_ptr<UIColor>& color,
                               bool bold = false, int lines = 1);
// The primary button: green, white title, fully rounded.
std::shared_ptr<UIButton> primaryButton(CGRect frame, const std::string& title);
// Turns the stack's drag back on or off: the tutorials turn it off while they
// are on top, so that swiping their pages never pops them and leaving asks.
void setDragBack(const std::shared_ptr<UINavigationController>& navigation, bool on);

// A secondary button: teal outline and title on white.
std::shared_ptr<UIButton> secondaryButton(CGRect frame, const std::string& title);

}  // namespace zv::tutorial
