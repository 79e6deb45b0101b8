#include "ui/ZVUIAlertView.h"

#include "platform/foundation/NSNotificationCenter.h"

namespace {
constexpr const char* kDismissAlertView = "Notification_DismissAlertView";
}

ZVUIAlertView::ZVUIAlertView(const std::string& title, const std::string& message,
                             const std::string& cancelButtonTitle, const std::string& otherButtonTitle)
    : ZVAlertViewBase(title, message, cancelButtonTitle, {otherButtonTitle}) {}

std::shared_ptr<ZVUIAlertView> ZVUIAlertView::initWithTitle(const std::string& title, const std::string& message,
                                                            const std::string& cancelButtonTitle,
                                                            const std::string& otherButtonTitle, Block OkBlock,
                                                            Block cancelBlock) {
  auto alert = std::make_shared<ZVUIAlertView>(title, message, cancelButtonTitle, otherButtonTitle);
  alert->OkBlock_ = std::move(OkBlock);
  alert->CancelBlock_ = std::move(cancelBlock);
  // Weak: the observation must not keep a closed alert alive.
  std::weak_ptr<ZVUIAlertView> weak = alert;
  NSNotificationCenter::defaultCenter()->addObserver(alert.get(), kDismissAlertView, [weak](const NSNotification&) {
    if (auto me = weak.lock()) me->dismissAlertView();
  });
  alert->show();
  return alert;
}

ZVUIAlertView::~ZVUIAlertView() { NSNotificationCenter::defaultCenter()->removeObserver(this, kDismissAlertView); }

void ZVUIAlertView::clickedButtonAtIndex(int64_t index) {
  // Buttons count from the cancel button; without one the other button is
  // index 0 and runs CancelBlock, as the platform numbers them.
  const Block& block = index == 0 ? CancelBlock_ : index == 1 ? OkBlock_ : Block();
  if (block) {
    Block run = block;  // the block may close or release the alert
    run();
  }
}

void ZVUIAlertView::dismissAlertView() {
  NSNotificationCenter::defaultCenter()->removeObserver(this, kDismissAlertView);
  dismissWithClickedButtonIndex(0, true);
}
