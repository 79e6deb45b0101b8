#pragma once

#include <functional>
#include <string>

// Shows a ZVUIAlertView (see ui/ZVUIAlertView.h) and keeps no handle on it:
// for code below the screens (requests, the login state) that has no use for
// the view classes the alert's own header brings in.
void ZVShowAlert(const std::string& title, const std::string& message, const std::string& cancelButtonTitle,
                 const std::string& otherButtonTitle, std::function<void()> OkBlock, std::function<void()> cancelBlock);
