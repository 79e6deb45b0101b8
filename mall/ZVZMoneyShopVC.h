/*
 * Declares a screen that is its own data source and layout delegate, and whose state follows one
 * load cycle. A request for a page ends in goodsListArrived or goodsListFailed; an arrived page
 * with goods changes goodsData_, page_ and totleGoodsModel_ together, and the grid then reads its
 * cells and header from them. viewDidLoad must run before a request, as it makes the request
 * object and the grid.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/uikit/controls/UICollectionView.h"

class ZVCollectionHeadView;
class ZVGoodsModel;
class ZVHttpRequest;
class ZVTotleGoodsModel;

// The points shop: the balance, the entries to the points page and the
// exchange records, the lottery banner, and the goods two a row, page by
// page. A goods opens its detail.
class ZVZMoneyShopVC : public ZVSecondLevelBaseVC,
                       public UICollectionViewDataSource,
                       public UICollectionViewDelegateFlowLayout {
 public:
  ZVZMoneyShopVC();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void createInterface();
  // page is the number as text. The reply is judged by page_, not by this argument, so page_ must
  // be set to match first.
  void requestGoodsListWithPage(const std::string& page);
  void pushViewControllersWith(int64_t tag);

  // The next page to ask for, not the last one shown: 3 after pages 1 and 2 arrived.
  int64_t page() const { return page_; }
  const std::vector<std::shared_ptr<ZVGoodsModel>>& goodsData() const { return goodsData_; }
  std::shared_ptr<UICollectionView> collectView() const { return collectView_; }
  // Null until the grid first asks for its header.
  std::shared_ptr<ZVCollectionHeadView> headerView() const { return headerView_; }
  std::shared_ptr<ZVTotleGoodsModel> totleGoodsModel() const { return totleGoodsModel_; }
  const std::string& myZPoint() const { return myZPoint_; }
  // Not shown in the header, which takes its balance from balanceText; this one goes to the goods
  // detail.
  void setMyZPoint(const std::string& points) { myZPoint_ = points; }

  int64_t collectionViewNumberOfItemsInSection(UICollectionView* cv, int64_t section) override;
  std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView* cv,
                                                                            NSIndexPath ip) override;
  std::shared_ptr<UICollectionReusableView> collectionViewViewForSupplementaryElementOfKind(
      UICollectionView* cv, const std::string& kind, NSIndexPath atIndexPath) override;
  void collectionViewDidSelectItemAtIndexPath(UICollectionView* cv, NSIndexPath ip) override;
  CGFloat collectionViewLayoutMinimumLineSpacingForSectionAtIndex(UICollectionView* cv,
                                                                  UICollectionViewLayout* layout,
                                                                  int64_t section) override;
  CGFloat collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(UICollectionView* cv,
                                                                       UICollectionViewLayout* layout,
                                                                       int64_t section) override;
  std::optional<UIEdgeInsets> collectionViewLayoutInsetForSectionAtIndex(UICollectionView* cv,
                                                                         UICollectionViewLayout* layout,
                                                                         int64_t section) override;

 private:
  void goodsListArrived(const std::shared_ptr<ZVTotleGoodsModel>& model);
  void goodsListFailed();
  void endRefreshing();
  // The balance the header shows: the last reply's, else the one stored.
  std::string balanceText() const;

  int64_t page_ = 1;
  // Grows page by page in the order of the replies; the row of a cell is its index here.
  std::vector<std::shared_ptr<ZVGoodsModel>> goodsData_;
  std::shared_ptr<UICollectionView> collectView_;
  std::shared_ptr<ZVHttpRequest> goodsListRequest_;
  std::shared_ptr<ZVCollectionHeadView> headerView_;
  // An empty model from viewDidLoad until the first reply, then the last reply whatever its code.
  std::shared_ptr<ZVTotleGoodsModel> totleGoodsModel_;
  std::string myZPoint_;
};
