#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

class UIButton;
class UILabel;
class ZVTipView;

class ZVTipViewDelegate {
 public:
  virtual ~ZVTipViewDelegate() = default;
  // index: the chosen choice, -1 while none was chosen; isCheck: the check box.
  virtual void segmentControl(int64_t index, bool isCheck, ZVTipView* ZVtipView) = 0;
};

// A tip panel over the screen: a title, a text, optional choices and a
// "don't show again" check box. A choice or a change of the check box tells
// the delegate; a tap beside the panel removes the tip.
class ZVTipView : public UIView {
 public:
  static std::shared_ptr<ZVTipView> initWithTip(const std::string& tip, const std::string& tipContent,
                                                bool isShowRadioBtn, const std::vector<std::string>& btnArray);
  ZVTipView();  // use initWithTip

  std::shared_ptr<ZVTipViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ZVTipViewDelegate>& delegate) { delegate_ = delegate; }
  const std::string& tipStr() const { return tipStr_; }
  const std::string& tipContentStr() const { return tipContentStr_; }
  const std::vector<std::string>& array() const { return array_; }

  std::shared_ptr<UILabel> tipLabel();
  std::shared_ptr<UILabel> tipContentLabel();
  std::shared_ptr<UIView> segmenterControl();
  std::shared_ptr<UIView> checkView();
  std::shared_ptr<UIButton> checkBtn() const { return checkBtn_; }
  std::shared_ptr<UIView> panel() const { return panel_; }
  bool isCheck() const { return check_; }
  const std::vector<std::shared_ptr<UIButton>>& choiceButtons() const { return choiceButtons_; }

  void tapAction();
  void hightAction(UIButton* button);
  void segmentAction(UIButton* button);
  void checkBtnClicked(UIButton* button);

  static constexpr CGFloat kChoiceHeight = 44;

 private:
  void layoutPanel();

  std::weak_ptr<ZVTipViewDelegate> delegate_;
  std::string tipStr_;
  std::string tipContentStr_;
  std::vector<std::string> array_;
  bool showChoices_ = false;
  std::shared_ptr<UIView> panel_;
  std::shared_ptr<UILabel> tipLabel_;
  std::shared_ptr<UILabel> tipContentLabel_;
  std::shared_ptr<UIView> segmenterControl_;
  std::shared_ptr<UIView> checkView_;
  std::shared_ptr<UIButton> checkBtn_;
  std::vector<std::shared_ptr<UIButton>> choiceButtons_;
  int64_t chosen_ = -1;
  bool check_ = false;
};
