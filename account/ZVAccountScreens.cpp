#include "account/ZVAccountScreens.h"

#include "account/ZVLoginVC.h"
#include "account/ZVTextFieldCollectionVC.h"
#include "account/ZVUserCenterVC.h"
#include "common/ZVScreenMakers.h"

void ZVRegisterAccountScreens() {
  ZVScreenMakers::registerScreen<ZVLoginVC>(ZVScreenKind::Login);
  ZVScreenMakers::registerScreen<ZVUserCenterVC>(ZVScreenKind::UserCenter);
  ZVScreenMakers::registerScreen(
      ZVScreenKind::PairCodeForm,
      [] { return ZVTextFieldCollectionVC::initWithType(ZVTextFieldCollectionVC::kTypeBlePairCode); },
      [](const UIViewController& screen) {
        auto* form = dynamic_cast<const ZVTextFieldCollectionVC*>(&screen);
        return form && form->type() == ZVTextFieldCollectionVC::kTypeBlePairCode;
      });
}
