#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/UIView.h"

class UIButton;
class UILabel;

namespace zv {

// The outside kits' own small sheet over the key window: which service asks,
// for which account, with Allow and Cancel. It slides up from the bottom over
// a dimmed screen; a choice closes it and runs its block once. Its texts
// follow the phone's language (English or Chinese), as a kit's do.
class AuthorizationSheet : public UIView {
 public:
  using Choice = std::function<void(bool allowed)>;
  // Null without a key window (the choice then runs as a refusal, at once).
  static std::shared_ptr<AuthorizationSheet> show(const std::string& serviceTitle, const std::string& accountName,
                                                  Choice choice);
  // The sheet on the window now, if any.
  static std::shared_ptr<AuthorizationSheet> visibleSheet();

  explicit AuthorizationSheet(CGRect frame);
  std::shared_ptr<UIButton> allowButton() const { return allow_; }
  std::shared_ptr<UIButton> cancelButton() const { return cancel_; }
  std::shared_ptr<UILabel> accountLabel() const { return account_; }

  // Slides out; the choice runs once it is off the screen.
  void choose(bool allowed);

  static constexpr double kSlideDuration = 0.25;

 private:
  void build(const std::string& serviceTitle, const std::string& accountName);

  std::shared_ptr<UIView> card_;
  std::shared_ptr<UIButton> allow_, cancel_;
  std::shared_ptr<UILabel> account_;
  Choice choice_;
  bool chosen_ = false;
};

}  // namespace zv
