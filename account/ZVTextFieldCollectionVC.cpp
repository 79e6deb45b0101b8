#include "account/ZVTextFieldCollectionVC.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/quartz/CALayer.h"
#include "platform/security/Keychain.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "platform/uikit/controls/UITextField.h"
#include "ui/UIButton+quicksetting.h"
#include "ui/UITextField+quickSetting.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {

constexpr CGFloat kTop = 64 + 20;  // below the bar
constexpr CGFloat kSide = 15;
constexpr CGFloat kFieldHeight = 44;

}  // namespace

ZVTextFieldCollectionVC::ZVTextFieldCollectionVC(int64_t type) : type_(type) {}

std::shared_ptr<ZVTextFieldCollectionVC> ZVTextFieldCollectionVC::initWithType(int64_t type) {
  return std::make_shared<ZVTextFieldCollectionVC>(type);
}

void ZVTextFieldCollectionVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  view()->setBackgroundColor(ZVStyle::pageBackground());
  if (type_ == kTypeBlePairCode) buildPairCodeForm();
}

void ZVTextFieldCollectionVC::buildPairCodeForm() {
  std::shared_ptr<UIView> host = scroll_ ? std::static_pointer_cast<UIView>(scroll_) : view();
  if (scroll_ && !scroll_->superview()) view()->addSubview(scroll_);
  const CGFloat width = view()->bounds().size.width;

  codeField_ = UITextFieldQuickSetting::frame(CGRectMake(kSide, kTop, width - 2 * kSide, kFieldHeight),
                                              NSLocalizedString("s_inputSixPwd"), true);
  codeField_->setKeyboardType(UIKeyboardTypeNumberPad);
  host->addSubview(codeField_);

  hintLabel_ = std::make_shared<UILabel>(CGRectMake(kSide + 4, kTop + kFieldHeight + 8, width - 2 * kSide - 8, 36));
  hintLabel_->setText(NSLocalizedString("s_pairCode_hint"));
  hintLabel_->setFont(UIFont::systemFontOfSize(12));
  hintLabel_->setTextColor(ZVStyle::secondaryText());
  hintLabel_->setNumberOfLines(2);
  host->addSubview(hintLabel_);

  std::weak_ptr<ZVTextFieldCollectionVC> weak = std::static_pointer_cast<ZVTextFieldCollectionVC>(self());
  sureButton_ = UIButtonQuicksetting::buttonWithFrame(
      CGRectMake(30, kTop + kFieldHeight + 64, width - 60, kFieldHeight), NSLocalizedString("Sure"),
      UIColor::whiteColor(), ZVStyle::primaryButton(), 0, this, [weak](UIControl*) {
        if (auto me = weak.lock()) me->sureAction();
      });
  sureButton_->layer()->setCornerRadius(kFieldHeight / 2);
  sureButton_->titleLabel()->setFont(UIFont::systemFontOfSize(17));
  host->addSubview(sureButton_);
}

bool ZVTextFieldCollectionVC::isValidPairCode(const std::string& code) { return ZVRobotAdaptor::isPairingCode(code); }

void ZVTextFieldCollectionVC::sureAction() {
  if (type_ != kTypeBlePairCode || writing_ || !codeField_) return;
  const std::string code = codeField_->text();
  if (!isValidPairCode(code)) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_inputSixPwd"));
    return;
  }
  if (!BLEComunicationManager::sharedManager()->isConnect()) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("NotConnectedTips"));
    return;
  }
  codeField_->resignFirstResponder();
  writing_ = true;
  sureButton_->setEnabled(false);
  ZVProgressHUD::show();
  // The write and its read-back wait on the vehicle for up to two seconds:
  // never on the main thread.
  std::weak_ptr<ZVTextFieldCollectionVC> weak = std::static_pointer_cast<ZVTextFieldCollectionVC>(self());
  const std::string serial = ZVRobotAdaptor::robotSerialNumber();
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [weak, code, serial] {
    const bool confirmed = ZVRobotAdaptor::bleCodePairFromVehicle(code);
    dispatch_async(dispatch_get_main_queue(), [weak, confirmed, serial] {
      // The vehicle holds the new code even if the rider has left the form.
      if (confirmed) ZVRobotAdaptor::forgetPairing(serial);
      if (auto me = weak.lock()) {
        me->pairCodeWritten(confirmed);
      } else {
        ZVProgressHUD::dismiss();
      }
    });
  });
}

void ZVTextFieldCollectionVC::pairCodeWritten(bool confirmed) {
  writing_ = false;
  sureButton_->setEnabled(true);
  if (!confirmed) {
    // The vehicle did not read back the new code: the old one still holds.
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_writeBlepwdFail"));
    return;
  }
  // The form takes its HUD with it when it goes: the success shows over the root.
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
  ZVProgressHUD::showSuccessWithStatus(NSLocalizedString("lModifyDone"));
}
