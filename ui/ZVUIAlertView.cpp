#include "ui/ZVUIAlertView.h"

#include "ui/ZVShowAlert.h"

#include "platform/foundation/NSNotificationCenter.h"

namespace {

constexpr const char* kDismissAlertView = "Notification_DismissAlertView";

std::vector<std::string> others(const std::string& title) {
  if (title.empty()) return {};
  return {title};
}

}  // namespace

ZVUIAlertView::ZVUIAlertView(const std::string& title, const std::string& message,
                             const std::string& cancelButtonTitle, const std::string& otherButtonTitle)
    : UIAlertView(title, message, nullptr, cancelButtonTitle, others(otherButtonTitle)) {}

std::shared_ptr<ZVUIAlertView> ZVUIAlertView::initWithTitle(const std::string& title, const std::string& message,
                                                            const std::string& cancelButtonTitle,
                                                            const std::string& otherButtonTitle, Block OkBlock,
                                                            Block cancelBlock) {
  auto alert = std::make_shared<ZVUIAlertView>(title, message, cancelButtonTitle, otherButtonTitle);
  alert->OkBlock_ = std::move(OkBlock);
  alert->CancelBlock_ = std::move(cancelBlock);
  // Its own delegate; the alert view holds delegates weakly, so no cycle.
  alert->setDelegate(std::shared_ptr<UIAlertViewDelegate>(alert, static_cast<UIAlertViewDelegate*>(alert.get())));
  // Weak: the observation must not keep a closed alert alive.
  std::weak_ptr<ZVUIAlertView> weak = alert;
  NSNotificationCenter::defaultCenter()->addObserver(alert.get(), kDismissAlertView, [weak](const NSNotification&) {
    if (auto me = weak.lock()) me->dismissAlertView();
  });
  alert->show();
  return alert;
}

ZVUIAlertView::~ZVUIAlertView() { NSNotificationCenter::defaultCenter()->removeObserver(this, kDismissAlertView); }

void ZVUIAlertView::alertViewClickedButtonAtIndex(UIAlertView*, int64_t buttonIndex) {
  // Buttons count from the cancel button; without one the other button is
  // index 0 and runs CancelBlock, as the platform numbers them.
  Block run = buttonIndex == 0 ? CancelBlock_ : buttonIndex == 1 ? OkBlock_ : Block();
  if (run) run();  // a copy: the block may close or release the alert
}

void ZVUIAlertView::dismissAlertView() {
  NSNotificationCenter::defaultCenter()->removeObserver(this, kDismissAlertView);
  dismissWithClickedButtonIndex(0, true);
}

void ZVShowAlert(const std::string& title, const std::string& message, const std::string& cancelButtonTitle,
                 const std::string& otherButtonTitle, std::function<void()> OkBlock, std::function<void()> cancelBlock) {
  ZVUIAlertView::initWithTitle(title, message, cancelButtonTitle, otherButtonTitle, std::move(OkBlock),
                               std::move(cancelBlock));
}
