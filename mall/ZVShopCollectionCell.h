/*
 * Declares a grid cell that owns its labels and pictures and takes its contents from a goods
 * model, without keeping the model.
 */
#pragma once

#include <memory>

#include "platform/uikit/controls/UICollectionView.h"

class UIImageView;
class UILabel;
class ZVGoodsModel;

// One goods of the shop's grid: name, price with the coin after it, picture
// and stock.
class ZVShopCollectionCell : public UICollectionViewCell {
 public:
  explicit ZVShopCollectionCell(CGRect frame = CGRectZero);

  // Run by the constructor; a further call would add a second set of views over the first.
  void customGoods();
  // May be called again on reuse.
  void initGoodsWithModel(const ZVGoodsModel& model);

  std::shared_ptr<UILabel> goodsName() const { return goodsName_; }
  std::shared_ptr<UILabel> needMoney() const { return needMoney_; }
  std::shared_ptr<UIImageView> ZMoneyView() const { return ZMoneyView_; }
  std::shared_ptr<UIImageView> goodsImage() const { return goodsImage_; }
  std::shared_ptr<UILabel> goodsNum() const { return goodsNum_; }

 private:
  std::shared_ptr<UILabel> goodsName_;
  std::shared_ptr<UILabel> needMoney_;
  std::shared_ptr<UIImageView> ZMoneyView_;
  std::shared_ptr<UIImageView> goodsImage_;
  std::shared_ptr<UILabel> goodsNum_;
};
