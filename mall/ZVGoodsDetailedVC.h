#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/ZVSecondLevelBaseVC.h"

class UIButton;
class UIImageView;
class UILabel;
class UIScrollView;
class ZVGoodsDetailedModel;

// One goods of the points shop: picture and stock, price beside the struck
// market price, name, description, exchange process and notice, and the
// exchange button, usable only while the goods is in stock and the balance
// pays for it. The goods is loaded afresh each time the screen shows.
class ZVGoodsDetailedVC : public ZVSecondLevelBaseVC {
 public:
  // The goods to show; required.
  const std::optional<std::string>& productID() const { return productID_; }
  void setProductID(const std::optional<std::string>& id) { productID_ = id; }
  // The rider's balance; each load replaces it with the server's.
  const std::string& zPoint() const { return zPoint_; }
  void setZPoint(const std::string& points) { zPoint_ = points; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void createUI();
  void reloadUI();
  void buttonDidSelect(UIButton* sender);

  std::shared_ptr<UIScrollView> totalScrollView() const { return totalScrollView_; }
  std::shared_ptr<UIImageView> goodsImage() const { return goodsImage_; }
  std::shared_ptr<UILabel> surplusNum() const { return surplusNum_; }
  std::shared_ptr<UIView> PriceBackView() const { return PriceBackView_; }
  std::shared_ptr<UILabel> zMoney() const { return zMoney_; }
  std::shared_ptr<UIImageView> ZMoneyView() const { return ZMoneyView_; }
  std::shared_ptr<UILabel> marketPrice() const { return marketPrice_; }
  std::shared_ptr<UIView> horizontalLine() const { return horizontalLine_; }
  std::shared_ptr<UIButton> immediateExchange() const { return immediateExchange_; }
  std::shared_ptr<UILabel> goodsNameDescribe() const { return goodsNameDescribe_; }
  std::shared_ptr<UILabel> goodsAboutDescrib() const { return goodsAboutDescrib_; }
  std::shared_ptr<UILabel> exchangeProcessDescribe() const { return exchangeProcessDescribe_; }
  std::shared_ptr<UILabel> attentionMatterDescribe() const { return attentionMatterDescribe_; }
  std::shared_ptr<ZVGoodsDetailedModel> goodsDetailedModel() const { return goodsDetailedModel_; }

  static constexpr int64_t kExchangeTag = 313;

 private:
  std::shared_ptr<UILabel> heading(const std::string& key);
  void layoutTexts();
  std::shared_ptr<UILabel> body();
  void setButtonUsable(bool usable, const std::string& titleKey);

  std::optional<std::string> productID_;
  std::string zPoint_;
  std::shared_ptr<UIScrollView> totalScrollView_;
  std::shared_ptr<UIImageView> goodsImage_;
  std::shared_ptr<UILabel> surplusNum_;
  std::shared_ptr<UIView> PriceBackView_;
  std::shared_ptr<UILabel> zMoney_;
  std::shared_ptr<UIImageView> ZMoneyView_;
  std::shared_ptr<UILabel> marketPrice_;
  std::shared_ptr<UIView> horizontalLine_;
  std::shared_ptr<UIButton> immediateExchange_;
  std::shared_ptr<UILabel> goodsNameDescribe_, goodsAbout_, goodsAboutDescrib_, exchangeProcess_,
      exchangeProcessDescribe_, attentionMatter_, attentionMatterDescribe_, goodsName_;
  std::shared_ptr<ZVGoodsDetailedModel> goodsDetailedModel_;
};
