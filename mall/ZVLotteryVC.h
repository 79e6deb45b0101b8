#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ZVSecondLevelBaseVC.h"

class CABasicAnimation;
class NSMutableAttributedString;
class UIButton;
class UIImageView;
class UILabel;
class UIScrollView;
class ZVHttpRequest;
class ZVPrizeModel;

// The points lottery: a turntable whose face the server serves, the pointer
// that starts a draw (a fresh server key, signed, each time), the balance
// and the cost of a draw, the rules below, and the result's popup. A win is
// received through the confirm screen.
//
// The face has kSlots slots of equal size, slot 0 centred under the pointer
// at rest and the others following clockwise; "prizeId" names the slot the
// spin stops at (docs/server-api.md, "Lottery").
class ZVLotteryVC : public ZVSecondLevelBaseVC {
 public:
  ZVLotteryVC();
  ~ZVLotteryVC() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void reloadLotteryRuleWithStr(const std::string& rules);
  void reloadPointWithHavePoint(const std::string& have, const std::string& andNeedPoint);
  void prepareLottery();
  void _turnTableStartWith(const nlohmann::json& result);
  void popLotteryResult();
  void startLottery() {}
  void initPopLottery();
  // The pointer, the records link and the popup's receive button.
  void didselected(UIButton* sender);
  // The popup: its again button draws again, a tap beside its card closes it.
  void backGroundTap(UIView* sender);

  // The slot a "prizeId" names: 0 to kSlots - 1, anything else 0.
  static int slotForPrize(const std::string& prizeId);
  // The face's turn (radians, clockwise) that brings the slot under the pointer.
  static double restAngleForSlot(int slot);

  std::shared_ptr<UIScrollView> totalScrollView() const { return totalScrollView_; }
  std::shared_ptr<UIImageView> turnTableBackImage() const { return turnTableBackImage_; }
  std::shared_ptr<UIImageView> turnTableImageView() const { return turnTableImageView_; }
  std::shared_ptr<UIButton> PointerBtn() const { return PointerBtn_; }
  std::shared_ptr<UIButton> recordsButton() const { return recordsButton_; }
  std::shared_ptr<UILabel> myZpoint() const { return myZpoint_; }
  std::shared_ptr<UIView> lotteryRuleBackgroundView() const { return lotteryRuleBackgroundView_; }
  std::shared_ptr<UILabel> lotteryTitleLabel() const { return lotteryTitleLabel_; }
  std::shared_ptr<UILabel> lotteryDetailedLabel() const { return lotteryDetailedLabel_; }
  std::shared_ptr<UIImageView> backGroundImageView() const { return backGroundImageView_; }
  std::shared_ptr<UIImageView> prizeImageView() const { return prizeImageView_; }
  std::shared_ptr<UILabel> prizeNameLabel() const { return prizeNameLabel_; }
  std::shared_ptr<UIButton> againBtn() const { return againBtn_; }
  std::shared_ptr<UIButton> receiveBtn() const { return receiveBtn_; }
  std::shared_ptr<ZVPrizeModel> prizeModel() const { return prizeModel_; }
  const std::string& everyTimeNeedPoint() const { return everyTimeNeedPoint_; }
  // The result the spin is showing or showed last.
  const nlohmann::json& lastResult() const { return lastResult_; }

  static constexpr int kSlots = 8;
  static constexpr int kTurns = 5;
  static constexpr double kSpinDuration = 4.0;
  static constexpr int64_t kPointerTag = 330;
  static constexpr int64_t kRecordsTag = 331;
  static constexpr int64_t kReceiveTag = 332;
  static constexpr const char* kWinTag = "319";
  static constexpr const char* kMissTag = "320";
  static constexpr const char* kTurnTableImageKey = "turnTableImage";

 private:
  void homeArrived(const std::shared_ptr<class ZVDrawHomePageModel>& page);
  void drawWithKey(const std::string& serverKey);
  void drawAnswered(const std::shared_ptr<ZVPrizeModel>& prize);
  void drawFailed();
  void spinEnded();
  void closePopup();
  std::shared_ptr<ZVLotteryVC> me();

  std::shared_ptr<ZVHttpRequest> httpRequest_;
  std::shared_ptr<UIScrollView> totalScrollView_;
  std::shared_ptr<UIImageView> turnTableBackImage_;
  std::shared_ptr<UIImageView> turnTableImageView_;
  std::shared_ptr<UIButton> PointerBtn_;
  std::shared_ptr<UIButton> recordsButton_;
  std::shared_ptr<CABasicAnimation> animation_;
  std::shared_ptr<UILabel> myZpoint_;
  std::shared_ptr<UIView> lotteryRuleBackgroundView_;
  std::shared_ptr<UILabel> lotteryTitleLabel_;
  std::shared_ptr<UILabel> lotteryDetailedLabel_;
  std::shared_ptr<UIImageView> backGroundImageView_;
  std::shared_ptr<UIImageView> grayBackGroundImageView_;
  std::shared_ptr<UIImageView> prizeImageView_;
  std::shared_ptr<UILabel> prizeNameLabel_;
  std::shared_ptr<NSMutableAttributedString> wholeAttributedStr_;
  std::shared_ptr<UIButton> againBtn_;
  std::shared_ptr<UIButton> receiveBtn_;
  std::shared_ptr<ZVPrizeModel> prizeModel_;
  std::string everyTimeNeedPoint_;
  nlohmann::json lastResult_ = nlohmann::json::object();
  double faceAngle_ = 0;  // the face's turn at rest, radians
  bool drawing_ = false;
};
