#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/uikit/UINavigationController.h"

class MFMailComposeViewController;
class UITextField;
class UITextView;

enum class MFMailComposeResult : int64_t { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };
inline constexpr MFMailComposeResult MFMailComposeResultCancelled = MFMailComposeResult::Cancelled;
inline constexpr MFMailComposeResult MFMailComposeResultSent = MFMailComposeResult::Sent;
inline constexpr MFMailComposeResult MFMailComposeResultFailed = MFMailComposeResult::Failed;

class MFMailComposeViewControllerDelegate {
 public:
  virtual ~MFMailComposeViewControllerDelegate() = default;
  // The sheet is done (sent, cancelled or failed); the presenter dismisses it.
  virtual void mailComposeControllerDidFinishWithResult(MFMailComposeViewController* controller,
                                                       MFMailComposeResult result, const std::optional<NSError>& error) {
    (void)controller, (void)result, (void)error;
  }
};

// The platform's mail sheet, presented modally: To, Subject and the message
// under a bar with Cancel and Send; Send is usable once To holds an address.
// The desktop has no mail account: a sent mail is written as a message file
// (RFC 5322 text) into the outbox folder <data folder>/Library/Mail/Outbox,
// readable by the user only. Its texts follow the phone's language.
class MFMailComposeViewController : public UINavigationController {
 public:
  MFMailComposeViewController();
  static bool canSendMail();

  void setSubject(const std::string& subject);
  void setToRecipients(const std::vector<std::string>& recipients);
  void setMessageBody(const std::string& body, bool isHTML);
  std::shared_ptr<MFMailComposeViewControllerDelegate> mailComposeDelegate() const { return delegate_.lock(); }
  void setMailComposeDelegate(std::weak_ptr<MFMailComposeViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // The sheet's fields and bar buttons.
  std::shared_ptr<UITextField> toField() const;
  std::shared_ptr<UITextField> subjectField() const;
  std::shared_ptr<UITextView> bodyView() const;
  std::shared_ptr<UIBarButtonItem> sendItem() const;
  std::shared_ptr<UIBarButtonItem> cancelItem() const;

 private:
  friend class MailComposeScreen;
  void finish(MFMailComposeResult result, const std::optional<NSError>& error);
  std::weak_ptr<MFMailComposeViewControllerDelegate> delegate_;
  bool finished_ = false;
};

namespace zv {

struct MailSimulator {
  // The desktop can send (to its outbox) unless a test says otherwise.
  static void setCanSendMail(bool can);
  static std::string outboxDirectory();
  // The message files in the outbox, oldest first.
  static std::vector<std::string> outbox();
};

}  // namespace zv
