#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/uikit/UIView.h"

class HxStarRateView;
class UIGestureRecognizer;

class HxStarRateViewDelegate {
 public:
  virtual ~HxStarRateViewDelegate() = default;
  virtual void starRateView(HxStarRateView* starRateView, double scroePercentDidChange) {
    (void)starRateView, (void)scroePercentDidChange;
  }
};

// A row of stars that shows a rating and, when allowed, takes one by a tap:
// a row of filled stars over a row of empty ones, cut at the rating.
class HxStarRateView : public UIView {
 public:
  // The view needs a frame: plain init gives none.
  static std::shared_ptr<HxStarRateView> init() { return nullptr; }
  static std::shared_ptr<HxStarRateView> initWithFrame(CGRect frame) { return initWithFrame(frame, 5); }
  static std::shared_ptr<HxStarRateView> initWithFrame(CGRect frame, int64_t numberOfStars);
  HxStarRateView(CGRect frame, int64_t numberOfStars);  // use initWithFrame

  int64_t numberOfStars() const { return numberOfStars_; }
  double scorePercent() const { return scorePercent_; }
  // Clamped to 0...1 (not a number reads 0); a change redraws and tells the delegate.
  void setScorePercent(double scorePercent);
  bool hasAnimation() const { return hasAnimation_; }
  void setHasAnimation(bool on) { hasAnimation_ = on; }
  bool allowIncompleteStar() const { return allowIncompleteStar_; }
  void setAllowIncompleteStar(bool on) { allowIncompleteStar_ = on; }
  bool isCanSelected() const { return isCanSelected_; }
  void setIsCanSelected(bool on) { isCanSelected_ = on; }
  std::shared_ptr<HxStarRateViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<HxStarRateViewDelegate>& delegate) { delegate_ = delegate; }

  std::shared_ptr<UIView> foregroundStarView() const { return foregroundStarView_; }
  std::shared_ptr<UIView> backgroundStarView() const { return backgroundStarView_; }

  void userTapRateView(UIGestureRecognizer* tap);
  void layoutSubviews() override;

  static constexpr NSTimeInterval kAnimationDuration = 0.2;

 private:
  void buildDataAndUI();
  std::shared_ptr<UIView> createStarViewWithImage(const std::string& imageName);

  int64_t numberOfStars_ = 5;
  double scorePercent_ = 1;
  bool hasAnimation_ = false;
  bool allowIncompleteStar_ = false;
  bool isCanSelected_ = true;
  std::weak_ptr<HxStarRateViewDelegate> delegate_;
  std::shared_ptr<UIView> foregroundStarView_;
  std::shared_ptr<UIView> backgroundStarView_;
};
