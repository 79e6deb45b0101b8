/*
 * Puts a search bar over the post feed and leads to the search and compose screens. The bar is a
 * plain view made to look like a field: a tap anywhere on the header opens the search screen, and
 * nothing is typed here. The compose screen reports a published post through its block, which
 * starts a refresh of this feed.
 */
#include "community/ZVZFunViewController.h"

#include "community/ZVCommunityEntries.h"
#include "community/ZVPostLook.h"
#include "community/ZVSendDynamicVC.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/kits/refresh/RefreshKit.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/ZVStyle.h"

void ZVZFunViewController::viewDidLoad() {
  ZVPostFeedVC::viewDidLoad();
  const CGFloat W = ZVPostLook::screenWidth();
  // The search entry: a field-like bar above the posts.
  heardView_ = std::make_shared<UIView>(CGRectMake(0, 0, W, 48));
  heardView_->setBackgroundColor(ZVStyle::pageBackground());
  auto bar = std::make_shared<UIView>(CGRectMake(10, 8, W - 20, 32));
  bar->setBackgroundColor(UIColor::whiteColor());
  bar->layer()->setCornerRadius(16);
  bar->layer()->setBorderWidth(0.5);
  bar->layer()->setBorderColor(ZVStyle::separator()->CGColor());
  auto icon = std::make_shared<UIImageView>(UIImage::imageNamed("zv_fans_search"));
  icon->setFrame(CGRectMake(12, 7, 18, 18));
  bar->addSubview(icon);
  auto hint = std::make_shared<UILabel>(CGRectMake(38, 0, W - 70, 32));
  hint->setText(NSLocalizedString("z_fans_search_hint"));
  hint->setFont(UIFont::systemFontOfSize(14));
  hint->setTextColor(ZVStyle::secondaryText());
  bar->addSubview(hint);
  heardView_->addSubview(bar);
  // The header belongs to this screen, so its tap handler must not own the screen in turn.
  std::weak_ptr<ZVZFunViewController> weak = std::static_pointer_cast<ZVZFunViewController>(self());
  heardView_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer*) {
    if (auto feed = weak.lock()) feed->tapGesture();
  }));
  tableView_->setTableHeaderView(heardView_);
  // Comes last, so the header is in place before the first load starts.
  beginRefreshing();
}

void ZVZFunViewController::viewWillDisappear(bool animated) {
  ZVPostFeedVC::viewWillDisappear(animated);
  // Drops the registrations made under this object, whichever class made them.
  NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void ZVZFunViewController::zbuttonAction() {
  auto navigation = pushingNavigation();
  if (!navigation) return;
  // Each opening gets a new compose screen, so text and photos left in an earlier one do not
  // return.
  sendVC_ = std::make_shared<ZVSendDynamicVC>();
  std::weak_ptr<ZVZFunViewController> weak = std::static_pointer_cast<ZVZFunViewController>(self());
  // This feed keeps the compose screen, which keeps the block; the weak pointer stops that chain
  // from closing into a cycle.
  sendVC_->block = [weak] {
    if (auto feed = weak.lock()) feed->beginRefreshing();
  };
  navigation->pushViewController(sendVC_, true);
}

void ZVZFunViewController::tapGesture() { ZVCommunityEntries::pushSearch(pushingNavigation()); }
