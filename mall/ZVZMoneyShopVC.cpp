/*
 * Shows the points shop as a grid that loads page by page. viewDidLoad prepares the state and
 * createInterface builds the grid, whose header and footer refreshers both end in
 * requestGoodsListWithPage; the reply comes back to goodsListArrived or goodsListFailed. page_ is
 * the next page to ask for: a pull on the header sets it to 1, and each page with goods moves it
 * on by one. The balance is kept in the last reply and, under kOwnedZpointKey, in the user
 * defaults.
 */
#include "mall/ZVZMoneyShopVC.h"

#include "api/ZVHttpRequest.h"
#include "mall/ZVCollectionHeadView.h"
#include "mall/ZVExchangeRecordVC.h"
#include "mall/ZVGoodsDetailedVC.h"
#include "mall/ZVGoodsModel.h"
#include "mall/ZVLotteryVC.h"
#include "mall/ZVMallStyle.h"
#include "mall/ZVPurchaseRecordVC.h"
#include "mall/ZVShopCollectionCell.h"
#include "mall/ZVTotleGoodsModel.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/refresh/RefreshKit.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/ZVProgressHUD.h"

using ZVMallStyle::u;

namespace {

constexpr const char* kShopHeader = "head";
constexpr const char* kZMoneyShopVCCell = "CollectionCell";

}  // namespace

ZVZMoneyShopVC::ZVZMoneyShopVC() = default;

void ZVZMoneyShopVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  page_ = 1;
  view()->setBackgroundColor(UIColor::whiteColor());
  setTitle(NSLocalizedString("m_Z_MoneyShop"));
  // Must exist before createInterface, which starts the first load through the header refresher.
  goodsListRequest_ = ZVHttpRequest::init();
  goodsData_.clear();
  totleGoodsModel_ = std::make_shared<ZVTotleGoodsModel>();
  createInterface();
}

void ZVZMoneyShopVC::createInterface() {
  const CGFloat W = ZVMallStyle::screenWidth();
  const CGFloat H = ZVMallStyle::screenHeight();
  auto layout = std::make_shared<UICollectionViewFlowLayout>();
  layout->setScrollDirection(UICollectionViewScrollDirection::Vertical);
  // Two cells and the 1 point between them fill the width: at 375 points each is 187, and 187 + 1
  // + 187 = 375.
  layout->setItemSize(CGSizeMake(W * 0.5 - 0.5, u(240)));
  layout->setHeaderReferenceSize(CGSizeMake(W, u(406)));

  collectView_ = std::make_shared<UICollectionView>(CGRectMake(0, 64, W, H - 64), layout);
  collectView_->setBackgroundColor(ZVMallStyle::grey(238));
  collectView_->setShowsVerticalScrollIndicator(false);
  auto me = std::static_pointer_cast<ZVZMoneyShopVC>(self());
  collectView_->setDelegate(std::shared_ptr<UICollectionViewDelegate>(me, static_cast<UICollectionViewDelegateFlowLayout*>(this)));
  collectView_->setDataSource(std::shared_ptr<UICollectionViewDataSource>(me, static_cast<UICollectionViewDataSource*>(this)));
  collectView_->registerClass<ZVCollectionHeadView>(UICollectionElementKindSectionHeader, kShopHeader);
  collectView_->registerClass<ZVShopCollectionCell>(kZMoneyShopVCCell);
  view()->addSubview(collectView_);

  std::weak_ptr<ZVZMoneyShopVC> weak = me;
  UIScrollViewRefresh::setFooter(collectView_, RefreshAutoFooter::footerWithRefreshingBlock([weak] {
                                   if (auto shop = weak.lock()) {
                                     // Reads page_ when the pull happens, not when the block is
                                     // made: once page 1 has arrived it asks for "2".
                                     shop->requestGoodsListWithPage(NSString::stringWithFormat("%zi", shop->page_));
                                   }
                                 }));
  UIScrollViewRefresh::setHeader(collectView_, RefreshHeader::headerWithRefreshingBlock([weak] {
                                   if (auto shop = weak.lock()) {
                                     // Back to 1 before the request, since goodsListArrived clears
                                     // the old goods only when page_ is 1.
                                     shop->page_ = 1;
                                     shop->requestGoodsListWithPage("1");
                                   }
                                 }));
  UIScrollViewRefresh::header(collectView_)->beginRefreshing();
}

void ZVZMoneyShopVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  // Lets the footer ask again after an earlier reply said that no goods were left.
  if (auto footer = UIScrollViewRefresh::footer(collectView_)) footer->resetNoMoreData();
  // Null until the grid has asked for its header. The stored balance is used here, so a change
  // saved since the last reply appears on return.
  if (headerView_) {
    const std::string stored = NSUserDefaults::standardUserDefaults()->stringForKey(ZVHttpRequest::kOwnedZpointKey);
    headerView_->restLabel()->setText(stored.empty() ? "0" : stored);
  }
}

void ZVZMoneyShopVC::requestGoodsListWithPage(const std::string& page) {
  ZVProgressHUD::show();
  // The screen takes no touches until the reply, so the rider cannot start a second load or open a
  // goods meanwhile; both reply paths must turn them on again.
  view()->setUserInteractionEnabled(false);
  std::weak_ptr<ZVZMoneyShopVC> weak = std::static_pointer_cast<ZVZMoneyShopVC>(self());
  goodsListRequest_->integralGoodsListWithPage(
      page,
      [weak](const std::shared_ptr<ZVTotleGoodsModel>& model) {
        if (auto shop = weak.lock()) shop->goodsListArrived(model);
      },
      [weak](const NSError&) {
        if (auto shop = weak.lock()) shop->goodsListFailed();
      });
}

void ZVZMoneyShopVC::goodsListArrived(const std::shared_ptr<ZVTotleGoodsModel>& model) {
  ZVProgressHUD::dismiss();
  view()->setUserInteractionEnabled(true);
  totleGoodsModel_ = model;
  // A reply without a balance leaves the stored one.
  if (!model->point_count.empty()) {
    NSUserDefaults::standardUserDefaults()->setObject(model->point_count, ZVHttpRequest::kOwnedZpointKey);
  }
  // 1 brings goods; 2 says that none are left, so on page 1 it empties the grid; other codes are
  // errors with their text in desc.
  const bool pageArrived = model->code == 1 || model->code == 2;
  // Only a page that came replaces the grid: an error keeps what is shown.
  if (page_ == 1 && pageArrived) goodsData_.clear();
  auto footer = UIScrollViewRefresh::footer(collectView_);
  if (model->code == 1) {
    // Must follow the page 1 test above: the first page moves page_ from 1 to 2, so counting
    // earlier would leave the old goods in the grid.
    ++page_;
    for (auto& goods : zv::ModelMapper::objectArrayWithKeyValuesArray<ZVGoodsModel>(model->productdata)) {
      goodsData_.push_back(goods);
    }
    endRefreshing();
  } else if (model->code == 2) {
    if (auto header = UIScrollViewRefresh::header(collectView_)) header->endRefreshing();
    // Ended apart from endRefreshing() so that the footer keeps its no more goods state, which
    // viewWillAppear resets.
    if (footer) footer->endRefreshingWithNoMoreData();
  } else {
    endRefreshing();
    ZVProgressHUD::showErrorWithStatus(model->desc);
  }
  collectView_->reloadData();
}

// page_ stays as it is, so the next footer pull asks for the same page. After a failed header pull
// that is page 1, and its reply then replaces the old goods.
void ZVZMoneyShopVC::goodsListFailed() {
  ZVProgressHUD::dismiss();
  view()->setUserInteractionEnabled(true);
  endRefreshing();
}

// Ends both, as a reply does not tell which of the two started the request; either may be missing.
void ZVZMoneyShopVC::endRefreshing() {
  if (auto header = UIScrollViewRefresh::header(collectView_)) header->endRefreshing();
  if (auto footer = UIScrollViewRefresh::footer(collectView_)) footer->endRefreshing();
}

std::string ZVZMoneyShopVC::balanceText() const {
  if (totleGoodsModel_ && !totleGoodsModel_->point_count.empty()) return totleGoodsModel_->point_count;
  return NSUserDefaults::standardUserDefaults()->stringForKey(ZVHttpRequest::kOwnedZpointKey);
}

void ZVZMoneyShopVC::pushViewControllersWith(int64_t tag) {
  std::shared_ptr<UIViewController> screen;
  if (tag == ZVCollectionHeadView::kBalanceTag) {
    screen = std::make_shared<ZVExchangeRecordVC>();
  } else if (tag == ZVCollectionHeadView::kRecordTag) {
    screen = std::make_shared<ZVPurchaseRecordVC>();
  }
  if (screen && navigationController()) navigationController()->pushViewController(screen, true);
}

int64_t ZVZMoneyShopVC::collectionViewNumberOfItemsInSection(UICollectionView*, int64_t) {
  return static_cast<int64_t>(goodsData_.size());
}

std::shared_ptr<UICollectionViewCell> ZVZMoneyShopVC::collectionViewCellForItemAtIndexPath(UICollectionView* cv,
                                                                                          NSIndexPath ip) {
  auto cell = std::dynamic_pointer_cast<ZVShopCollectionCell>(cv->dequeueReusableCellWithReuseIdentifier(kZMoneyShopVCCell, ip));
  if (!cell) return nullptr;
  cell->setBackgroundColor(UIColor::whiteColor());
  const auto row = static_cast<size_t>(ip.row());
  if (row < goodsData_.size()) cell->initGoodsWithModel(*goodsData_[row]);
  return cell;
}

std::shared_ptr<UICollectionReusableView> ZVZMoneyShopVC::collectionViewViewForSupplementaryElementOfKind(
    UICollectionView* cv, const std::string& kind, NSIndexPath atIndexPath) {
  // Returns before headerView_ is touched, so asking for another kind does not lose the header
  // that viewWillAppear updates.
  if (kind != UICollectionElementKindSectionHeader) return nullptr;
  headerView_ = std::dynamic_pointer_cast<ZVCollectionHeadView>(
      cv->dequeueReusableSupplementaryViewOfKind(kind, kShopHeader, atIndexPath));
  if (!headerView_) return nullptr;
  headerView_->restLabel()->setText(balanceText());
  // The screen holds the header and the header holds these blocks, so a strong capture would keep
  // both alive for good.
  std::weak_ptr<ZVZMoneyShopVC> weak = std::static_pointer_cast<ZVZMoneyShopVC>(self());
  headerView_->advertImageGestureBlock = [weak] {
    auto shop = weak.lock();
    if (shop && shop->navigationController()) {
      shop->navigationController()->pushViewController(std::make_shared<ZVLotteryVC>(), true);
    }
  };
  headerView_->gestureBlock = [weak](int64_t tag) {
    if (auto shop = weak.lock()) shop->pushViewControllersWith(tag);
  };
  return headerView_;
}

void ZVZMoneyShopVC::collectionViewDidSelectItemAtIndexPath(UICollectionView*, NSIndexPath ip) {
  const auto row = static_cast<size_t>(ip.row());
  if (row >= goodsData_.size() || !navigationController()) return;
  auto detail = std::make_shared<ZVGoodsDetailedVC>();
  detail->setProductID(goodsData_[row]->product_id);
  detail->setZPoint(myZPoint_);
  navigationController()->pushViewController(detail, true);
}

CGFloat ZVZMoneyShopVC::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(UICollectionView*,
                                                                                UICollectionViewLayout*, int64_t) {
  return 1;
}

CGFloat ZVZMoneyShopVC::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(UICollectionView*,
                                                                                     UICollectionViewLayout*, int64_t) {
  return 1;
}

std::optional<UIEdgeInsets> ZVZMoneyShopVC::collectionViewLayoutInsetForSectionAtIndex(UICollectionView*,
                                                                                       UICollectionViewLayout*, int64_t) {
  // Top, left, bottom, right: 1 point under the last row, like the gap between rows.
  return UIEdgeInsets{0, 0, 1, 0};
}
