#include "ui/ZVProgressHUD.h"

#include "platform/foundation/NSNotificationCenter.h"

void ZVProgressHUD::dismiss() { NSNotificationCenter::defaultCenter()->postNotificationName(kDismissNotification); }
