#include "account/ZVAccountScreens.h"

#include "account/ZVLoginVC.h"
#include "account/ZVUserCenterVC.h"
#include "common/ZVScreenMakers.h"

void ZVRegisterAccountScreens() {
  ZVScreenMakers::registerScreen<ZVLoginVC>(ZVScreenKind::Login);
  ZVScreenMakers::registerScreen<ZVUserCenterVC>(ZVScreenKind::UserCenter);
}
