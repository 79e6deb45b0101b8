// The dots on the dashboard's bar items: the user centre's for a new app
// version or unread news (as on the search screen), the More button's while
// newer firmware is known.
#include <memory>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UINavigationBar.h"
#include "ui/TbNotificationHub.h"
#include "vehicle/screens/ZVMainVC+Rules.h"
#include "vehicle/screens/ZVMainVC.h"

namespace {

constexpr const char* kRedMes = "redMes";
constexpr const char* kAppNewVersion = "kAppNewVersion";

// A cleared dot has its count set to zero first and is then hidden, so count and visibility agree
// when it is next shown.
void showDot(TbNotificationHub& hub, bool shown) {
  hub.setCountWithOutNum(shown ? 1 : 0);
  if (!shown) hub.hideCount();
}

}  // namespace

// Call it once the bar items are set: a missing item leaves its hub null, and the refresh methods
// then skip it.
void ZVMainVC::buildMarks() {
  if (auto user = navigationItem()->leftBarButtonItem()) {
    barHub_ = TbNotificationHub::initWithBarButtonItem(user);
    barHub_->moveCircleByX(-8, 1);
    barHub_->scaleCircleSizeBy(0.5);
  }
  if (auto more = navigationItem()->rightBarButtonItem()) {
    barHubRight_ = TbNotificationHub::initWithBarButtonItem(more);
    barHubRight_->moveCircleByX(-8, 1);
    barHubRight_->scaleCircleSizeBy(0.5);
  }
  std::weak_ptr<ZVMainVC> weak = std::static_pointer_cast<ZVMainVC>(self());
  auto center = NSNotificationCenter::defaultCenter();
  center->addObserver(this, zv::dashboard::kFirmNewVersion, [weak](const NSNotification&) {
    if (auto me = weak.lock()) me->FirmVersionAction();
  });
  center->addObserver(this, kRedMes, [weak](const NSNotification&) {
    if (auto me = weak.lock()) me->newVersionActionFirst();
  });
  // Draw both dots from the stored flags now, since a notification posted before the observers
  // were added never reached this object.
  newVersionActionFirst();
  FirmVersionAction();
}

// Unread news counts here, while newVersionActionFirst looks at the stored app-version flag alone.
void ZVMainVC::newVersionAction() {
  if (barHub_) showDot(*barHub_, NSUserDefaults::standardUserDefaults()->boolForKey(kAppNewVersion) || mesRedShow());
}

void ZVMainVC::newVersionActionFirst() {
  if (barHub_) showDot(*barHub_, NSUserDefaults::standardUserDefaults()->boolForKey(kAppNewVersion));
}

// The notification carries no state: this reads the default stored under the same string. A poster
// must therefore write the default before it posts, as firmwareChecked and RemoveTip do.
void ZVMainVC::FirmVersionAction() {
  if (barHubRight_) showDot(*barHubRight_, NSUserDefaults::standardUserDefaults()->boolForKey(zv::dashboard::kFirmNewVersion));
}
