/*
 * Shows a mail form and, on Send, writes the mail as a message file into the outbox folder. The
 * sheet is a navigation controller whose root screen holds the values and the fields; the sheet's
 * setters and getters reach that screen through screenOf(), and the screen's buttons reach back
 * through composer(). Both buttons end in finish(), which tells the delegate the result once.
 * Values may be set before or after the view loads, as the setters update the stored text and,
 * where it exists, the field.
 */
#include "platform/messageui/MFMailComposeViewController.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/foundation/FileSafety.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/controls/UITextField.h"
#include "platform/uikit/controls/UITextView.h"

namespace {

// The flag is made on the first call and not freed, so the returned reference and the pointer in
// the reset hook stay valid until the process ends. The hook sets it back to true.
std::atomic<bool>& canSend() {
  static std::atomic<bool>* flag = [] {
    auto* made = new std::atomic<bool>(true);
    zv::ResetHooks::add([made] { *made = true; });
    return made;
  }();
  return *flag;
}

// A prefix test: rfind from position 0 can match only at the start, so "zh-Hans" counts and "en"
// does not.
bool chinese() { return NSBundle::mainBundle()->preferredLocalization().rfind("zh", 0) == 0; }

// A header's value on one line: a line break would start a header of its own.
std::string oneLine(std::string text) {
  // Carriage return and line feed are each replaced, so "a\r\nb" becomes "a  b" with two spaces.
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Writes the mail into the outbox; the error when it could not.
std::optional<NSError> writeToOutbox(const std::string& to, const std::string& subject, const std::string& body,
                                     bool html) {
  const std::string folder = zv::MailSimulator::outboxDirectory();
  auto* files = NSFileManager::defaultManager();
  if (!files->createDirectoryAtPath(folder, true)) {
    return NSError("MFMailComposeErrorDomain", 1, {{NSLocalizedDescriptionKey, "The outbox could not be made."}});
  }
  ::chmod(folder.c_str(), 0700);
  NSDateFormatter formatter;
  formatter.setDateFormat("EEE, dd MMM yyyy HH:mm:ss Z");
  // The empty line after Content-Type ends the headers. The body follows it unchanged, so its line
  // breaks are kept, while To and Subject go through oneLine().
  const std::string message = "To: " + oneLine(to) + "\r\nSubject: " + oneLine(subject) + "\r\nDate: " +
                              formatter.stringFromDate(NSDate()) +
                              "\r\nMIME-Version: 1.0\r\nContent-Type: " + (html ? "text/html" : "text/plain") +
                              "; charset=utf-8\r\n\r\n" + body + "\r\n";
  // Large enough for the longest 64-bit count: 6 characters of "/mail-", 20 digits, 4 of ".eml"
  // and the closing null make 31.
  char name[32];
  // Numbered from the count of files there: with three mails in the outbox the next is
  // mail-0004.eml. The leading zeros let outbox() sort by name and still get number order, up to
  // 9999.
  std::snprintf(name, sizeof name, "/mail-%04zu.eml", zv::MailSimulator::outbox().size() + 1);
  if (!zv::writeFileAtomically(NSData(message.begin(), message.end()), folder + name, 0600)) {
    return NSError("MFMailComposeErrorDomain", 1, {{NSLocalizedDescriptionKey, "The mail could not be written."}});
  }
  return std::nullopt;
}

}  // namespace

// The sheet's one screen: the fields under the bar.
class MailComposeScreen : public UIViewController {
 public:
  // The values before the view is loaded; viewDidLoad() copies them into the fields. From then on
  // send() reads what the fields hold, as the user may have edited them.
  std::string to, subject, body;
  bool html = false;
  // Null until viewDidLoad() has run, which is why the other methods test them first.
  std::shared_ptr<UITextField> toField, subjectField;
  std::shared_ptr<UITextView> bodyView;
  std::shared_ptr<UIBarButtonItem> sendItem, cancelItem;

  MailComposeScreen() {
    const bool zh = chinese();
    // The actions capture a plain this: the screen owns the items, and an owning pointer in them
    // would keep the screen alive in a cycle.
    cancelItem = std::make_shared<UIBarButtonItem>(zh ? "取消" : "Cancel", UIBarButtonItemStylePlain, [this] {
      if (auto sheet = composer()) sheet->finish(MFMailComposeResultCancelled, std::nullopt);
    });
    sendItem = std::make_shared<UIBarButtonItem>(zh ? "发送" : "Send", UIBarButtonItemStyleDone, [this] { send(); });
    sendItem->setEnabled(false);
    navigationItem()->setLeftBarButtonItem(cancelItem);
    navigationItem()->setRightBarButtonItem(sendItem);
    navigationItem()->setTitle(zh ? "新邮件" : "New Message");
  }

  // Looked up at each use, since the screen is made before the sheet that holds it. Null when the
  // screen is in no navigation controller or in one of another class.
  std::shared_ptr<MFMailComposeViewController> composer() {
    return std::dynamic_pointer_cast<MFMailComposeViewController>(navigationController());
  }

  void viewDidLoad() override {
    UIViewController::viewDidLoad();
    const bool zh = chinese();
    auto host = view();
    host->setBackgroundColor(UIColor::whiteColor());
    const CGFloat width = host->bounds().size.width;
    // Builds one line of the form: label, text field and a hairline below, 44.5 points in all. The
    // row at 64 ends at 108.5, where the next starts; that one ends at 153, where the message
    // begins. The field starts at 95 and is width - 110 wide, which leaves 15 points free on the
    // right.
    auto row = [&](CGFloat y, const std::string& title, const std::string& value) {
      auto label = std::make_shared<UILabel>(CGRectMake(15, y, 80, 44));
      label->setText(title);
      label->setFont(UIFont::systemFontOfSize(15));
      label->setTextColor(UIColor::grayColor());
      host->addSubview(label);
      auto field = std::make_shared<UITextField>(CGRectMake(95, y, width - 110, 44));
      field->setFont(UIFont::systemFontOfSize(15));
      field->setText(value);
      host->addSubview(field);
      auto line = std::make_shared<UIView>(CGRectMake(15, y + 44, width - 15, 0.5));
      line->setBackgroundColor(UIColor::colorWithWhite(0, 0.15));
      host->addSubview(line);
      return field;
    };
    toField = row(64, zh ? "收件人：" : "To:", to);
    toField->setKeyboardType(UIKeyboardTypeEmailAddress);
    toField->addTarget(this, [this](UIControl*) { updateSend(); }, UIControlEventEditingChanged);
    subjectField = row(108.5, zh ? "主题：" : "Subject:", subject);
    bodyView = std::make_shared<UITextView>(CGRectMake(10, 153, width - 20, host->bounds().size.height - 153));
    bodyView->setFont(UIFont::systemFontOfSize(15));
    bodyView->setText(body);
    host->addSubview(bodyView);
    // Recipients set beforehand arrive through the stored text, not by typing, so the Send button
    // is brought in line here.
    updateSend();
  }

  // An '@' anywhere in the text is enough to enable Send; the address is not checked further.
  // Before the view is loaded the stored recipients decide.
  void updateSend() {
    const std::string address = toField ? toField->text() : to;
    sendItem->setEnabled(address.find('@') != std::string::npos);
  }

  void send() {
    auto sheet = composer();
    // Without a sheet there is no one to report to, so no mail is written either.
    if (!sheet) return;
    const auto error = writeToOutbox(toField ? toField->text() : to, subjectField ? subjectField->text() : subject,
                                     bodyView ? bodyView->text() : body, html);
    sheet->finish(error ? MFMailComposeResultFailed : MFMailComposeResultSent, error);
  }
};

MFMailComposeViewController::MFMailComposeViewController()
    : UINavigationController(std::make_shared<MailComposeScreen>()) {}

bool MFMailComposeViewController::canSendMail() { return canSend(); }

namespace {
// The compose screen is the root the constructor passed in, hence the front of the stack. The
// setters and getters use the result without a test, so the root must stay that screen.
std::shared_ptr<MailComposeScreen> screenOf(const MFMailComposeViewController& sheet) {
  return sheet.viewControllers().empty() ? nullptr
                                         : std::dynamic_pointer_cast<MailComposeScreen>(sheet.viewControllers().front());
}
}  // namespace

void MFMailComposeViewController::setSubject(const std::string& subject) {
  auto screen = screenOf(*this);
  screen->subject = subject;
  if (screen->subjectField) screen->subjectField->setText(subject);
}

void MFMailComposeViewController::setToRecipients(const std::vector<std::string>& recipients) {
  std::string joined;
  // {"a", "b"} becomes "a, b"; an empty list gives an empty text, which disables Send below.
  for (const auto& r : recipients) joined += (joined.empty() ? "" : ", ") + r;
  auto screen = screenOf(*this);
  screen->to = joined;
  if (screen->toField) screen->toField->setText(joined);
  screen->updateSend();
}

// The text view shows the source text as it is, even for HTML; isHTML only chooses the
// Content-Type when the mail is written.
void MFMailComposeViewController::setMessageBody(const std::string& body, bool isHTML) {
  auto screen = screenOf(*this);
  screen->body = body;
  screen->html = isHTML;
  if (screen->bodyView) screen->bodyView->setText(body);
}

std::shared_ptr<UITextField> MFMailComposeViewController::toField() const { return screenOf(*this)->toField; }
std::shared_ptr<UITextField> MFMailComposeViewController::subjectField() const { return screenOf(*this)->subjectField; }
std::shared_ptr<UITextView> MFMailComposeViewController::bodyView() const { return screenOf(*this)->bodyView; }
// The two bar buttons exist from construction on, unlike the fields above.
std::shared_ptr<UIBarButtonItem> MFMailComposeViewController::sendItem() const { return screenOf(*this)->sendItem; }
std::shared_ptr<UIBarButtonItem> MFMailComposeViewController::cancelItem() const { return screenOf(*this)->cancelItem; }

void MFMailComposeViewController::finish(MFMailComposeResult result, const std::optional<NSError>& error) {
  if (finished_) return;
  // Set before the delegate is called, so a further finish() from inside its callback does
  // nothing. If the delegate is gone, the result is dropped.
  finished_ = true;
  if (auto delegate = delegate_.lock()) delegate->mailComposeControllerDidFinishWithResult(this, result, error);
}

void zv::MailSimulator::setCanSendMail(bool can) { canSend() = can; }

std::string zv::MailSimulator::outboxDirectory() { return NSHomeDirectory() + "/Library/Mail/Outbox"; }

std::vector<std::string> zv::MailSimulator::outbox() {
  const std::string folder = outboxDirectory();
  std::vector<std::string> names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder);
  // The length is tested first because size() - 4 would wrap around for a shorter name.
  std::erase_if(names, [](const std::string& n) { return n.size() < 4 || n.substr(n.size() - 4) != ".eml"; });
  std::sort(names.begin(), names.end());
  for (auto& n : names) n = folder + "/" + n;
  return names;
}
