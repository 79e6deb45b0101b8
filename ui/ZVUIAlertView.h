#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/controls/UIAlertView.h"

// An alert with one block per button that shows itself when made and closes,
// running no block, when anyone posts "Notification_DismissAlertView".
// It is its own delegate; the platform keeps it alive while it is shown.
class ZVUIAlertView : public UIAlertView, public UIAlertViewDelegate {
 public:
  using Block = std::function<void()>;

  // Empty titles leave their button out; empty blocks are skipped.
  static std::shared_ptr<ZVUIAlertView> initWithTitle(const std::string& title, const std::string& message,
                                                      const std::string& cancelButtonTitle,
                                                      const std::string& otherButtonTitle, Block OkBlock,
                                                      Block cancelBlock);
  ~ZVUIAlertView() override;

  const Block& OkBlock() const { return OkBlock_; }
  const Block& CancelBlock() const { return CancelBlock_; }

  // Closes the alert as if button 0 were tapped, without running a block.
  // Closing an alert that is already closing or closed does nothing.
  void dismissAlertView();

  // Use initWithTitle.
  ZVUIAlertView(const std::string& title, const std::string& message, const std::string& cancelButtonTitle,
                const std::string& otherButtonTitle);

  // UIAlertViewDelegate: index 0 runs CancelBlock, index 1 OkBlock.
  void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) override;

 private:
  Block OkBlock_;
  Block CancelBlock_;
};
