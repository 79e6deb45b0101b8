/*
 * Shows a form that sends a serial, phone and email, above a list of vehicles from the server.
 * Loading builds the views, then requests the list; listArrived stores it in dataArr_ and updates
 * the table, labels and send button. Field edits go through the delegate methods to
 * updateSendButton, where cleared_ and the listed serials set the button's state. A successful
 * send fetches the list again after a delay. Callbacks that touch the screen hold it weakly.
 */
#include "support/ZVOwerAuthVC.h"

#include "account/ZVAccountForm.h"
#include "account/ZVTextFieldCollectionVC.h"
#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "ui/UIView+FindFirstResponder.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {


// An entry that is not an object, or has no text under wnumber, gives an empty string and so a
// blank row.
std::string serialOf(const nlohmann::json& vehicle) {
  if (!vehicle.is_object()) return "";
  const auto it = vehicle.find("wnumber");
  return it != vehicle.end() && it->is_string() ? it->get<std::string>() : "";
}

// Takes the count as text or as a number. Text goes through get because dump would keep its
// quotation marks; other kinds give an empty string.
std::string countText(const nlohmann::json& reply) {
  const auto it = reply.find("count");
  if (it == reply.end()) return "";
  return it->is_string() ? it->get<std::string>() : it->is_number() ? it->dump() : "";
}

}  // namespace

// Covers a screen that is destroyed without having disappeared, since the keyboard observer is
// registered under this pointer.
ZVOwerAuthVC::~ZVOwerAuthVC() { ZVAccountForm::stopObservingKeyboard(this); }

void ZVOwerAuthVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("lOwnerAuth"));
  view()->setBackgroundColor(ZVStyle::pageBackground());
  httpRequest_ = ZVHttpRequest::init();
  buildForm();
  // Comes last because the reply handler uses the views that buildForm makes, and the request goes
  // through httpRequest_.
  requestData();
}

void ZVOwerAuthVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  // Pairs with the removal in viewWillDisappear, so the screen does not react to the keyboard
  // while another form covers it.
  std::weak_ptr<UIViewController> weak = self();
  ZVAccountForm::observeKeyboard(this, [weak]() -> std::shared_ptr<UIScrollView> {
    auto me = std::dynamic_pointer_cast<ZVOwerAuthVC>(weak.lock());
    return me ? me->scroll_ : nullptr;
  });
}

void ZVOwerAuthVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  ZVAccountForm::stopObservingKeyboard(this);
}

// Adds the field to scroll_, which buildForm must have created first. The Next key is a default
// that the email field replaces with Done.
std::shared_ptr<UITextField> ZVOwerAuthVC::txtField(CGRect frame, const std::string& placeholder) {
  auto field = ZVAccountForm::field(frame, placeholder, false, std::shared_ptr<UITextFieldDelegate>(self(), this));
  field->setReturnKeyType(UIReturnKeyNext);
  scroll_->addSubview(field);
  return field;
}

void ZVOwerAuthVC::buildForm() {
  std::weak_ptr<UIViewController> weak = self();
  scroll_ = ZVAccountForm::scrollView([weak] {
    if (auto me = std::dynamic_pointer_cast<ZVOwerAuthVC>(weak.lock())) me->ZVRegisterTapAction();
  });
  view()->addSubview(scroll_);
  const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
  const CGFloat fieldWidth = width - 2 * ZVAccountForm::kSide;

  labTip_ = std::make_shared<UILabel>(CGRectMake(ZVAccountForm::kSide, 12, fieldWidth, 48));
  labTip_->setText(NSLocalizedString("lAuthTip"));
  labTip_->setFont(UIFont::systemFontOfSize(13));
  labTip_->setTextColor(ZVStyle::secondaryText());
  labTip_->setNumberOfLines(3);
  scroll_->addSubview(labTip_);

  // The running top edge for what follows: a view is placed at y, then y grows by its height and a
  // gap. The tip ends at 12 + 48 = 60, so the fields start 8 points below it.
  CGFloat y = 68;
  // The connected vehicle's serial to start with; the rider may type another.
  snFild_ = txtField(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight), NSLocalizedString("lSerialHint"));
  snFild_->setText(ZVRobotAdaptor::robotSerialNumber());
  y += ZVAccountForm::kFieldHeight + ZVAccountForm::kGap;
  phoneFild_ = txtField(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight), NSLocalizedString("lPhoneHint"));
  phoneFild_->setKeyboardType(UIKeyboardTypePhonePad);
  y += ZVAccountForm::kFieldHeight + ZVAccountForm::kGap;
  emailFild_ = txtField(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight), NSLocalizedString("lEmailHint"));
  emailFild_->setKeyboardType(UIKeyboardTypeEmailAddress);
  emailFild_->setReturnKeyType(UIReturnKeyDone);
  y += ZVAccountForm::kFieldHeight + 2 * ZVAccountForm::kGap;
  regBtn_ = ZVAccountForm::button(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, ZVAccountForm::kFieldHeight), NSLocalizedString("lAuthSend"), [weak] {
    if (auto me = std::dynamic_pointer_cast<ZVOwerAuthVC>(weak.lock())) me->buttonAction(me->regBtn_);
  });
  scroll_->addSubview(regBtn_);
  y += ZVAccountForm::kFieldHeight + 24;

  // The intro and the warning share the same y because listArrived shows one and hides the other.
  // Both start hidden, so neither appears before a list has arrived.
  labIntro_ = std::make_shared<UILabel>(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, 20));
  labIntro_->setFont(UIFont::systemFontOfSize(14));
  labIntro_->setTextColor(ZVStyle::secondaryText());
  labIntro_->setHidden(true);
  scroll_->addSubview(labIntro_);
  noAuthenticationWarning_ = std::make_shared<UILabel>(CGRectMake(ZVAccountForm::kSide, y, fieldWidth, 40));
  noAuthenticationWarning_->setText(NSLocalizedString("l_no_auth"));
  noAuthenticationWarning_->setFont(UIFont::systemFontOfSize(14));
  noAuthenticationWarning_->setTextColor(ZVStyle::secondaryText());
  noAuthenticationWarning_->setNumberOfLines(2);
  noAuthenticationWarning_->setHidden(true);
  scroll_->addSubview(noAuthenticationWarning_);
  // The 40-point warning reaches past this into the table's place, which works because the table
  // is hidden whenever the warning shows.
  y += 28;
  machineTable_ = std::make_shared<UITableView>(CGRectMake(0, y, width, 5 * kRowHeight), UITableViewStylePlain);
  machineTable_->setDataSource(std::shared_ptr<UITableViewDataSource>(self(), this));
  machineTable_->setDelegate(std::shared_ptr<UITableViewDelegate>(self(), this));
  machineTable_->setScrollEnabled(false);
  machineTable_->setHidden(true);
  scroll_->addSubview(machineTable_);
  scroll_->setContentSize(CGSizeMake(width, y + 5 * kRowHeight + 64 + 40));
}

void ZVOwerAuthVC::hideKeyBoard() {
  if (auto responder = UIViewFindFirstResponder::findFirstResponder(view())) responder->resignFirstResponder();
}

void ZVOwerAuthVC::requestData() {
  std::weak_ptr<UIViewController> weak = self();
  httpRequest_->attestationCountSuccess(
      [weak](const nlohmann::json& reply) {
        if (auto me = std::dynamic_pointer_cast<ZVOwerAuthVC>(weak.lock())) me->listArrived(reply);
      },
      [](const NSError& error) { ZVProgressHUD::showErrorWithNetwork(error); });
}

// A reply that is not an object changes nothing. An object without a data array keeps the earlier
// entries but still refreshes the labels and table.
void ZVOwerAuthVC::listArrived(const nlohmann::json& reply) {
  if (!reply.is_object()) return;
  if (auto data = reply.find("data"); data != reply.end() && data->is_array()) dataArr_ = *data;
  // The serial field was filled in before the list was known, so the button is checked again here.
  if (serialIsListed(snFild_->text())) updateSendButton(snFild_->text(), false);
  const bool any = !dataArr_.empty();
  labIntro_->setHidden(!any);
  machineTable_->setHidden(!any);
  noAuthenticationWarning_->setHidden(any);
  // The number shown is the reply's count, not the size of dataArr_, and is blank when the reply
  // has none.
  labIntro_->setText(NSString::stringWithFormat("%@%@%@", NSLocalizedString("lAuth_").c_str(), countText(reply).c_str(),
                                                NSLocalizedString("l_machins").c_str()));
  machineTable_->reloadData();
}

bool ZVOwerAuthVC::serialIsListed(const std::string& serial) const {
  // An empty serial must not match, as serialOf also gives an empty string for malformed entries.
  if (serial.empty()) return false;
  for (const auto& vehicle : dataArr_) {
    if (serialOf(vehicle) == serial) return true;
  }
  return false;
}

// A cleared field dims the button until all three hold text again; a listed
// serial greys it out and disables it.
void ZVOwerAuthVC::updateSendButton(const std::string& serial, bool filled) {
  // A false value leaves cleared_ alone, so dimming starts in textFieldShouldClear and ends here.
  if (filled) cleared_ = false;
  const bool listed = serialIsListed(serial);
  ZVAccountForm::setUsable(regBtn_, !cleared_);
  // Set after setUsable so that the listing decides the enabled state; buttonAction makes its own
  // check for empty fields.
  regBtn_->setEnabled(!listed);
  regBtn_->setBackgroundColor(listed ? UIColor::lightGrayColor() : ZVStyle::brandTeal());
}

bool ZVOwerAuthVC::textFieldShouldClear(UITextField* textField) {
  cleared_ = true;
  // The field still holds its old text here, so a serial being cleared is passed as empty;
  // otherwise a listed one would keep the button disabled.
  updateSendButton(textField == snFild_.get() ? std::string() : snFild_->text(), false);
  return true;
}

// Judges the text as it will be after the edit. Deleting the last character of the phone gives
// filled false, although phoneFild_ still returns that character.
bool ZVOwerAuthVC::textField(UITextField* textField, NSRange range, const std::string& replacement) {
  bool filled = true;
  std::string serial = snFild_->text();
  for (const auto& field : {snFild_, phoneFild_, emailFild_}) {
    const std::string text =
        field.get() == textField ? ZVAccountForm::changedText(textField, range, replacement) : field->text();
    if (field == snFild_) serial = text;
    filled = filled && !text.empty();
  }
  updateSendButton(serial, filled);
  return true;
}

bool ZVOwerAuthVC::textFieldShouldReturn(UITextField* textField) {
  if (textField == snFild_.get()) {
    phoneFild_->becomeFirstResponder();
  } else if (textField == phoneFild_.get()) {
    emailFild_->becomeFirstResponder();
  } else {
    hideKeyBoard();
  }
  return true;
}

// Trimming comes first, so a field of spaces counts as empty. The first problem found is the one
// reported: a blank phone with a malformed email shows s_parameter_nil.
void ZVOwerAuthVC::buttonAction(const std::shared_ptr<UIButton>& sender) {
  if (!sender) return;
  const std::string serial = NSString::stringByTrimmingWhitespace(snFild_->text());
  const std::string phone = NSString::stringByTrimmingWhitespace(phoneFild_->text());
  const std::string email = NSString::stringByTrimmingWhitespace(emailFild_->text());
  const char* problem = nullptr;
  if (serial.empty() || phone.empty() || email.empty()) {
    problem = "s_parameter_nil";
  } else if (!ZVHelper::sharedManager()->validateMobile(phone, true)) {
    problem = "s_j5";
  } else if (!ZVHelper::sharedManager()->validateEmail(email)) {
    problem = "s_j6";
  }
  if (problem) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString(problem));
    return;
  }
  hideKeyBoard();
  std::weak_ptr<UIViewController> weak = self();
  httpRequest_->userAttestationWithWnumber(
      serial, phone, email, ZVHttpRequest::language(),
      [weak](const nlohmann::json& reply) {
        auto me = std::dynamic_pointer_cast<ZVOwerAuthVC>(weak.lock());
        if (!me) return;
        ZVHelper::integralAlreadyChangedWithdata(reply, me->view());
        // The list's spinner would take the place of the success notice at
        // once: the list comes again once the notice has been read.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(kRefetchDelay * NSEC_PER_SEC)),
                       dispatch_get_main_queue(), [weak] {
                         // Locks again because the screen can close during the delay, and the wait
                         // should not keep it alive.
                         if (auto screen = std::dynamic_pointer_cast<ZVOwerAuthVC>(weak.lock())) screen->requestData();
                       });
      },
      [](const NSError& error) { ZVProgressHUD::showErrorWithNetwork(error); });
}

int64_t ZVOwerAuthVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  return static_cast<int64_t>(dataArr_.size());
}

std::shared_ptr<UITableViewCell> ZVOwerAuthVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                              NSIndexPath indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier("auth");
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, "auth");
  const size_t row = static_cast<size_t>(indexPath.row());
  const std::string serial = row < dataArr_.size() ? serialOf(dataArr_[row]) : "";
  cell->textLabel()->setText(serial);
  cell->textLabel()->setFont(UIFont::systemFontOfSize(15));
  cell->detailTextLabel()->setText(NSLocalizedString("certification_release"));
  cell->detailTextLabel()->setTextColor(ZVStyle::brandTeal());
  cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
  return cell;
}

CGFloat ZVOwerAuthVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) { return kRowHeight; }

void ZVOwerAuthVC::tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  const size_t row = static_cast<size_t>(indexPath.row());
  if (row >= dataArr_.size()) return;
  auto form = ZVTextFieldCollectionVC::initWithType(ZVTextFieldCollectionVC::kTypeDeauthentication);
  form->setScroll(nullptr);
  // The serial is set before the push, so the form has it when it appears.
  form->setStrSN(serialOf(dataArr_[row]));
  if (auto nav = navigationController()) nav->pushViewController(form, true);
}
