/*
 * Builds an alert, tags it, shows it and hands it back; both public overloads go through one
 * helper and differ only in the buttons they pass.
 */
#include "ui/UIAlertView+quicksetting.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/controls/UIAlertView.h"

namespace {

std::shared_ptr<UIAlertView> show(const std::string& title, uint64_t tag, const std::string& message,
                                  const std::shared_ptr<UIAlertViewDelegate>& delegate, const std::string& cancel,
                                  const std::vector<std::string>& others) {
  auto alert = std::make_shared<UIAlertView>(title, message, delegate, cancel, others);
  // Tagged before it is shown, so a delegate serving several alerts can already tell them apart.
  alert->setTag(static_cast<int64_t>(tag));
  alert->show();
  return alert;
}

}  // namespace

std::shared_ptr<UIAlertView> UIAlertViewQuicksetting::alertViewWithTitle(
    const std::string& title, uint64_t tag, const std::string& message,
    const std::shared_ptr<UIAlertViewDelegate>& delegate) {
  return show(title, tag, message, delegate, NSLocalizedString("Sure"), {});
}

// otherButton comes before message and both are strings: swapping them still compiles, but puts
// the body text on the button.
std::shared_ptr<UIAlertView> UIAlertViewQuicksetting::alertViewWithTitle(
    const std::string& title, uint64_t tag, const std::string& otherButton, const std::string& message,
    const std::shared_ptr<UIAlertViewDelegate>& delegate) {
  return show(title, tag, message, delegate, NSLocalizedString("Cancel"), {otherButton});
}
