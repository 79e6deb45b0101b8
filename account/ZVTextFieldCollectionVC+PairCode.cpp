// Kind 5: a new Bluetooth pairing code for the connected vehicle. It counts
// only once the vehicle reads it back; then the remembered vehicle (and on
// lines 2 and 3 its stored code) is forgotten, so that the next connection
// asks for the new one.
#include "account/ZVTextFieldCollectionVC.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "ui/UIButton+quicksetting.h"
#include "ui/UITextField+quickSetting.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {
constexpr CGFloat kPairTop = 20;
constexpr CGFloat kPairSide = 15;
constexpr CGFloat kPairFieldHeight = 44;
}  // namespace

void ZVTextFieldCollectionVC::buildPairCodeForm() {
  const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
  codeField_ = UITextFieldQuickSetting::frame(CGRectMake(kPairSide, kPairTop, width - 2 * kPairSide, kPairFieldHeight),
                                              NSLocalizedString("s_inputSixPwd"), true);
  codeField_->setKeyboardType(UIKeyboardTypeNumberPad);
  scroll_->addSubview(codeField_);

  hintLabel_ = std::make_shared<UILabel>(CGRectMake(kPairSide + 4, kPairTop + kPairFieldHeight + 8, width - 2 * kPairSide - 8, 36));
  hintLabel_->setText(NSLocalizedString("s_pairCode_hint"));
  hintLabel_->setFont(UIFont::systemFontOfSize(12));
  hintLabel_->setTextColor(ZVStyle::secondaryText());
  hintLabel_->setNumberOfLines(2);
  scroll_->addSubview(hintLabel_);

  std::weak_ptr<ZVTextFieldCollectionVC> weak = std::static_pointer_cast<ZVTextFieldCollectionVC>(self());
  sureButton_ = UIButtonQuicksetting::buttonWithFrame(
      CGRectMake(30, kPairTop + kPairFieldHeight + 64, width - 60, kPairFieldHeight), NSLocalizedString("Sure"),
      UIColor::whiteColor(), ZVStyle::primaryButton(), 0, this, [weak](UIControl*) {
        if (auto me = weak.lock()) me->sureAction();
      });
  sureButton_->layer()->setCornerRadius(kPairFieldHeight / 2);
  sureButton_->titleLabel()->setFont(UIFont::systemFontOfSize(17));
  scroll_->addSubview(sureButton_);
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
