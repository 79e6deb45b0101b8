#include "community/ZVGoodFunViewController.h"

#include "api/ZVHttpRequest.h"
#include "community/ZVCommunityEntries.h"
#include "community/ZVLanguageModel.h"
#include "community/ZVLanguageView.h"
#include "community/ZVMessageUnreadModel.h"
#include "community/ZVPostLook.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "ui/ZVStyle.h"

void ZVGoodFunViewController::viewDidLoad() {
  ZVPostFeedVC::viewDidLoad();
  const CGFloat W = ZVPostLook::screenWidth();
  std::weak_ptr<ZVGoodFunViewController> weak = std::static_pointer_cast<ZVGoodFunViewController>(self());
  // The messages row, above the posts so it shows with none too.
  messageRow_ = std::make_shared<UIView>(CGRectMake(0, 0, W, 50));
  messageRow_->setBackgroundColor(UIColor::whiteColor());
  auto icon = std::make_shared<UIImageView>(UIImage::imageNamed("zv_fans_message"));
  icon->setFrame(CGRectMake(15, 12, 26, 26));
  messageRow_->addSubview(icon);
  auto title = std::make_shared<UILabel>(CGRectMake(52, 0, W - 130, 50));
  title->setText(NSLocalizedString("z_fans_messages"));
  title->setFont(UIFont::systemFontOfSize(15));
  messageRow_->addSubview(title);
  messageBadge_ = std::make_shared<UILabel>(CGRectMake(W - 60, 14, 30, 22));
  messageBadge_->setFont(UIFont::systemFontOfSize(12));
  messageBadge_->setTextColor(UIColor::whiteColor());
  messageBadge_->setTextAlignment(NSTextAlignment::Center);
  messageBadge_->setBackgroundColor(UIColor::redColor());
  messageBadge_->layer()->setCornerRadius(11);
  messageBadge_->setClipsToBounds(true);
  messageRow_->addSubview(messageBadge_);
  auto line = std::make_shared<UIView>(CGRectMake(0, 49, W, 1));
  line->setBackgroundColor(ZVStyle::rgb(235, 235, 235));
  messageRow_->addSubview(line);
  messageRow_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer*) {
    if (auto feed = weak.lock()) feed->messageBtnClick();
  }));
  tableView_->setTableHeaderView(messageRow_);
  showMessageCount();

  ZVHttpRequest::init()->ZfansChooseLanguageListSuccessBlock(
      [weak](const std::shared_ptr<ZVLanguageModel>& model) {
        auto feed = weak.lock();
        if (!feed || !model) return;
        feed->languageArray_ = model->data;
      },
      [](const NSError&) {});
  beginRefreshing();
}

void ZVGoodFunViewController::viewWillAppear(bool animated) {
  ZVPostFeedVC::viewWillAppear(animated);
  requestMessageData();
  std::weak_ptr<ZVGoodFunViewController> weak = std::static_pointer_cast<ZVGoodFunViewController>(self());
  auto* center = NSNotificationCenter::defaultCenter();
  center->removeObserver(this);
  center->addObserver(this, "essence", [weak](const NSNotification&) {
    if (auto feed = weak.lock()) feed->essenceReloadData();
  });
  center->addObserver(this, kMsgCountNotification, [weak](const NSNotification&) {
    if (auto feed = weak.lock()) feed->removeLanguageView();
  });
}

void ZVGoodFunViewController::viewWillDisappear(bool animated) {
  ZVPostFeedVC::viewWillDisappear(animated);
  NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void ZVGoodFunViewController::rightLanguageBtnClick() {
  if (languageView_) languageView_->removeFromSuperview();
  languageView_ = ZVLanguageView::initLanguageViewWithArray(languageArray_);
  std::weak_ptr<ZVGoodFunViewController> weak = std::static_pointer_cast<ZVGoodFunViewController>(self());
  languageView_->languageBlock = [weak](const std::string& value) {
    auto feed = weak.lock();
    if (!feed) return;
    feed->languageStr_ = NSString::stringWithFormat("%@", value);
    feed->removeLanguageView();
    feed->dataArray_ = nlohmann::json::array();
    feed->tableView_->reloadData();
    feed->page_ = 1;
    feed->requestData(false, true, "1");
  };
  const CGSize size = UIScreen::mainScreen()->bounds().size;
  languageView_->setFrame(CGRectMake(0, 0, size.width, size.height));
  view()->addSubview(languageView_);
}

void ZVGoodFunViewController::removeLanguageView() {
  // Taken off at once: the notification may come while the pop-up is being used.
  if (languageView_) languageView_->removeFromSuperview();
}

void ZVGoodFunViewController::essenceReloadData() { beginRefreshing(); }

void ZVGoodFunViewController::messageBtnClick() {
  std::weak_ptr<ZVGoodFunViewController> weak = std::static_pointer_cast<ZVGoodFunViewController>(self());
  ZVCommunityEntries::pushMessages(pushingNavigation(), 1, [weak](bool changed) {
    if (!changed) return;
    if (auto feed = weak.lock()) {
      feed->requestMessageData();
      feed->beginRefreshing();
    }
  });
}

void ZVGoodFunViewController::requestMessageData() {
  std::weak_ptr<ZVGoodFunViewController> weak = std::static_pointer_cast<ZVGoodFunViewController>(self());
  ZVHttpRequest::init()->loadUnreadWithSuccess(
      [weak](const std::shared_ptr<ZVMessageUnreadModel>& model) {
        auto feed = weak.lock();
        if (!feed || !model || !model->data) return;
        feed->messageCount_ = model->data->zfansSums();
        feed->showMessageCount();
        feed->tableView_->reloadData();
      },
      [](const NSError&) {});
}

void ZVGoodFunViewController::showMessageCount() {
  if (!messageBadge_) return;
  messageBadge_->setHidden(messageCount_ <= 0);
  messageBadge_->setText(messageCount_ > 99 ? "99+" : std::to_string(messageCount_));
}
