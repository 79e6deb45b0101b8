#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/ZVAlertViewBase.h"

// An alert with one block per button that shows itself when made and closes,
// running no block, when anyone posts "Notification_DismissAlertView".
class ZVUIAlertView : public ZVAlertViewBase {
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

  void dismissAlertView();

  // Use initWithTitle.
  ZVUIAlertView(const std::string& title, const std::string& message, const std::string& cancelButtonTitle,
                const std::string& otherButtonTitle);

 protected:
  void clickedButtonAtIndex(int64_t index) override;

 private:
  Block OkBlock_;
  Block CancelBlock_;
};
