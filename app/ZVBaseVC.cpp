#include "app/ZVBaseVC.h"

#include "api/ZVHttpRequest.h"
#include "common/ZVScreenMakers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/ZVStyle.h"
#include "ui/ZVUIAlertView.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"

ZVBaseVC::ZVBaseVC() = default;

ZVBaseVC::~ZVBaseVC() {
  // A poll left running would keep asking for a screen that is gone.
  if (messageTimer_) messageTimer_->invalidate();
  NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void ZVBaseVC::viewDidLoad() {
  UIViewController::viewDidLoad();
  view()->setBackgroundColor(ZVStyle::pageBackground());
  // A top-level screen carries the app's name in the bar.
  if (!titleView_) {
    titleView_ = std::make_shared<UIImageView>(UIImage::imageNamed("zv_nav_title"));
    titleView_->setContentMode(UIViewContentModeScaleAspectFit);
  }
  navigationItem()->setTitleView(titleView_);
  userVC_ = ZVScreenMakers::make(ZVScreenKind::UserCenter);
  navigationCtro();
}

void ZVBaseVC::navigationCtro() {
  std::weak_ptr<UIViewController> weak = self();
  auto user = std::make_shared<UIBarButtonItem>(UIImage::imageNamed("zv_nav_user"), UIBarButtonItemStylePlain, [weak] {
    if (auto me = std::dynamic_pointer_cast<ZVBaseVC>(weak.lock())) me->item();
  });
  navigationItem()->setLeftBarButtonItem(user);
  auto more = std::make_shared<UIBarButtonItem>(UIImage::imageNamed("zv_nav_more"), UIBarButtonItemStylePlain, [weak] {
    if (auto me = std::dynamic_pointer_cast<ZVBaseVC>(weak.lock())) me->moreItem();
  });
  navigationItem()->setRightBarButtonItem(more);
}

void ZVBaseVC::moreItem() {
  auto more = ZVScreenMakers::make(ZVScreenKind::SettingsMenu);
  if (auto navigation = navigationController(); navigation && more) navigation->pushViewController(more, true);
}

void ZVBaseVC::userItem() {
  isUserIndterfaceShow_ = true;
  g_inUserCenter = true;
  if (!userVC_) userVC_ = ZVScreenMakers::make(ZVScreenKind::UserCenter);
  if (auto navigation = navigationController(); navigation && userVC_) navigation->pushViewController(userVC_, true);
}

void ZVBaseVC::searchBTDevices() {
  auto manager = BLEComunicationManager::sharedManager();
  manager->setDelegate(std::shared_ptr<BLEComunicationManagerDelegate>(self(), this));
  manager->searchDevices();
}

void ZVBaseVC::messageStartTimer() {
  if (messageTimer_ && messageTimer_->isValid()) return;
  // Weak: the run loop holds the timer, and the timer must not hold the screen.
  std::weak_ptr<UIViewController> weak = self();
  messageTimer_ = NSTimer::scheduledTimerWithTimeInterval(kMessageInterval, true, [weak](NSTimer* timer) {
    auto me = std::dynamic_pointer_cast<ZVBaseVC>(weak.lock());
    if (!me) {
      timer->invalidate();
      return;
    }
    me->requestMessageData();
  });
}

void ZVBaseVC::messageStopTimer() {
  if (messageTimer_) messageTimer_->invalidate();
  messageTimer_.reset();
}

void ZVBaseVC::requestMessageData() {
  std::weak_ptr<UIViewController> weak = self();
  ZVHttpRequest request;
  request.loadUnreadWithSuccess(
      [weak](const std::shared_ptr<ZVMessageUnreadModel>& model) {
        if (auto me = std::dynamic_pointer_cast<ZVBaseVC>(weak.lock())) ZVHandleUnreadReply(*me, model);
      },
      {});
}

void ZVBaseVC::markCommunityUnread() {
  mesRedShow_ = true;
  if (auto mark = std::dynamic_pointer_cast<ZVUnreadMark>(userVC_)) mark->setIsMesShow(true);
}
