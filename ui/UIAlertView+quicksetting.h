#pragma once

#include <cstdint>
#include <memory>
#include <string>

class UIAlertView;
class UIAlertViewDelegate;

// Plain system alerts with one or two buttons, shown at once.
struct UIAlertViewQuicksetting {
  // The cancel button "Sure" alone.
  static std::shared_ptr<UIAlertView> alertViewWithTitle(const std::string& title, uint64_t tag,
                                                         const std::string& message,
                                                         const std::shared_ptr<UIAlertViewDelegate>& delegate);
  // The cancel button "Cancel" and one other button of the given title.
  static std::shared_ptr<UIAlertView> alertViewWithTitle(const std::string& title, uint64_t tag,
                                                         const std::string& otherButton, const std::string& message,
                                                         const std::shared_ptr<UIAlertViewDelegate>& delegate);
};
