#pragma once

#include <memory>

#include "platform/quartz/CGGeometry.h"

class UIColor;
class UIWindow;

namespace zv::detail {

// The platform's spinner: twelve spokes round the middle of the rectangle,
// the one of `step` (0 to 11) in full colour and the ones behind it fading.
// Draws into the current graphics context.
void drawSpinner(CGRect rect, const std::shared_ptr<UIColor>& color, int step);

// The status bar's network-activity sign on the window: a small white
// spinner in the bar's left corner while shown.
void showNetworkActivity(const std::shared_ptr<UIWindow>& window, bool visible);

}  // namespace zv::detail
