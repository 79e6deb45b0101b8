#pragma once

#include <memory>
#include <string>
#include <vector>

#include "community/ZVPostFeedVC.h"

class UIButton;
class UILabel;
class ZVLanguageEntity;
class ZVLanguageView;

// The essence posts, stuck ones first, narrowed to the ticked language
// partitions; above them the row of unread praises and comments that opens
// the community messages.
class ZVGoodFunViewController : public ZVPostFeedVC {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void rightLanguageBtnClick();
  void removeLanguageView();
  void essenceReloadData();
  void messageBtnClick();
  void requestMessageData();

  const std::vector<std::shared_ptr<ZVLanguageEntity>>& languageArray() const { return languageArray_; }
  const std::string& languageStr() const { return languageStr_; }
  std::shared_ptr<ZVLanguageView> languageView() const { return languageView_; }
  int64_t messageCount() const { return messageCount_; }
  std::shared_ptr<UIView> messageRow() const { return messageRow_; }

  static constexpr const char* kMsgCountNotification = "ZVConstNotificationName_MsgCount";

 protected:
  std::string feedType() const override { return "1"; }
  nlohmann::json extraFields() const override { return {{"partition", languageStr_}}; }
  bool isEssence() const override { return true; }
  void headerRefreshing() override { requestMessageData(); }

 private:
  void showMessageCount();

  std::vector<std::shared_ptr<ZVLanguageEntity>> languageArray_;
  std::string languageStr_;
  std::shared_ptr<ZVLanguageView> languageView_;
  std::shared_ptr<UIView> messageRow_;
  std::shared_ptr<UILabel> messageBadge_;
};
