#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/uikit/controls/UICollectionView.h"

class UIGestureRecognizer;
class UIImageView;
class UILabel;

// The shop grid's header: the balance box (its left half opens the points
// page, tag 310, its right half the exchange records, tag 311), the lottery
// banner (tag 312) and the caption of the goods below.
class ZVCollectionHeadView : public UICollectionReusableView {
 public:
  // The frame passed in is not used: the header lays itself out on the
  // screen's width.
  explicit ZVCollectionHeadView(CGRect frame = CGRectZero);

  std::function<void(int64_t tag)> gestureBlock;
  std::function<void()> advertImageGestureBlock;

  std::shared_ptr<UIView> topView() const { return topView_; }
  std::shared_ptr<UIImageView> advertImageView() const { return advertImageView_; }
  std::shared_ptr<UILabel> restLabel() const { return restLabel_; }
  // The two halves of the balance box and the coin before the caption.
  std::shared_ptr<UIView> balanceArea() const { return balanceArea_; }
  std::shared_ptr<UIView> recordArea() const { return recordArea_; }
  std::shared_ptr<UIImageView> coinView() const { return coinView_; }

  void TapGestureDidSelecd(UIGestureRecognizer* tap);

  static constexpr int64_t kBalanceTag = 310;
  static constexpr int64_t kRecordTag = 311;
  static constexpr int64_t kBannerTag = 312;

 private:
  void buildBalanceBox();
  void buildCaptionBand();
  std::shared_ptr<UIView> dashedLine(CGFloat x, CGFloat length) const;

  std::shared_ptr<UIView> topView_;
  std::shared_ptr<UIImageView> advertImageView_;
  std::shared_ptr<UILabel> restLabel_;
  std::shared_ptr<UIView> balanceArea_;
  std::shared_ptr<UIView> recordArea_;
  std::shared_ptr<UIImageView> coinView_;
};
