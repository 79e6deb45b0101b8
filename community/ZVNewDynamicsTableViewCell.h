#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/uikit/controls/UITableView.h"

class UIButton;
class UIGestureRecognizer;
class UIImageView;
class UILabel;
class ZVCopyLabel;
class ZVNewDynamicsTableViewCell;
class ZVTapGester;

// What a post row tells the screen that shows it.
class ZVNewDynamicsTableViewCellDelegate {
 public:
  virtual ~ZVNewDynamicsTableViewCellDelegate() = default;
  // Open the author's page.
  virtual void pushControllerWithZfansUID(const std::string& uid) = 0;
  // A post changed (a praise): the owner stores it, found by its "id", and reloads.
  virtual void rereshControllerWithCell(ZVNewDynamicsTableViewCell* cell,
                                        const nlohmann::json& andNSMutableDictionary) = 0;
  // Open the post's detail.
  virtual void pushDetailVCWithWithCell(ZVNewDynamicsTableViewCell* cell) = 0;
  // Open the post's detail from a line of the comment preview.
  virtual void pushDetailVCWithWithCell(ZVNewDynamicsTableViewCell* cell, const nlohmann::json& info) = 0;
};

// One post of a community list: avatar, name, stick label, relative time,
// text (at most 100 points high), up to nine pictures, the comment and praise
// buttons, the names of those who praised and the first six comments.
class ZVNewDynamicsTableViewCell : public UITableViewCell,
                                   public UITableViewDataSource,
                                   public UITableViewDelegate {
 public:
  static std::shared_ptr<ZVNewDynamicsTableViewCell> init(const std::string& reuseIdentifier);
  ZVNewDynamicsTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

  void getDataDic(const nlohmann::json& dic, bool isZFans, bool isEssence);

  // Height of a post text (system font 15, width W - 70, unbounded).
  static CGFloat boundingRectWithSize(const std::string& text);
  // Height of a comment line's text (system font 13, width W - 87).
  static CGFloat comTableSizeWithNSString(const std::string& text);
  // Height of the row a post record fills.
  static CGFloat heightForRecord(const nlohmann::json& record);
  // The most pictures a row shows.
  static constexpr size_t kMaxPictures = 9;

  std::shared_ptr<ZVNewDynamicsTableViewCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ZVNewDynamicsTableViewCellDelegate>& delegate) { delegate_ = delegate; }

  const nlohmann::json& dic() const { return dic_; }
  std::shared_ptr<UIImageView> userHeadImageView() const { return userHeadImageView_; }
  std::shared_ptr<UILabel> userNameLabel() const { return userNameLabel_; }
  std::shared_ptr<UILabel> timerLabel() const { return timerLabel_; }
  std::shared_ptr<UILabel> stickLabel() const { return stickLabel_; }
  std::shared_ptr<UILabel> praiseLabel() const { return praiseLabel_; }
  std::shared_ptr<ZVCopyLabel> contentLabel() const { return contentLabel_; }
  std::shared_ptr<UIImageView> trangelImgView() const { return trangelImgView_; }
  std::shared_ptr<UIView> praiseViewbg() const { return praiseViewbg_; }
  std::shared_ptr<UITableView> comTableView() const { return comTableView_; }
  std::shared_ptr<UIButton> bigComBtn() const { return bigComBtn_; }
  std::shared_ptr<UIButton> bigPraBtn() const { return bigPraBtn_; }
  const std::vector<std::shared_ptr<UIImageView>>& imageArray() const { return imageArray_; }
  float imageArrayHeigh() const { return imageArrayHeigh_; }
  const std::string& praiseStr() const { return praiseStr_; }
  const nlohmann::json& commentArray() const { return commentArray_; }
  // The avatar's tap; enabled only for rows filled with isZFans.
  std::shared_ptr<UIGestureRecognizer> avatarTap() const { return avatarTap_; }

  // Actions of the row's parts.
  void praiseBtnClick();
  void commentDetailClick();
  void userVCClick(UIGestureRecognizer* tap);
  void tapClick(UIGestureRecognizer* tap);

  // The inner comment table.
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;

  // Comment lines the preview shows at most; more add a 25-point line.
  static constexpr size_t kPreviewLines = 6;
  static constexpr CGFloat kMoreLineHeight = 25;

 private:
  void build();
  void layoutPictures(const nlohmann::json& pictures, CGFloat top);
  // The praise's reply, applied to the record the praise was sent for.
  void praiseAnswered(nlohmann::json record, const nlohmann::json& reply, bool failed);
  std::shared_ptr<ZVNewDynamicsTableViewCell> me();

  nlohmann::json dic_ = nlohmann::json::object();
  std::weak_ptr<ZVNewDynamicsTableViewCellDelegate> delegate_;
  std::shared_ptr<UIImageView> userHeadImageView_;
  std::shared_ptr<UILabel> userNameLabel_, timerLabel_, stickLabel_, praiseLabel_;
  std::shared_ptr<ZVCopyLabel> contentLabel_;
  std::shared_ptr<UIImageView> trangelImgView_;
  std::shared_ptr<UIView> bgView_, praiseViewbg_, lineView_;
  std::shared_ptr<UITableView> comTableView_;
  std::shared_ptr<UIButton> bigComBtn_, bigPraBtn_;
  std::shared_ptr<UIGestureRecognizer> avatarTap_;
  std::vector<std::shared_ptr<UIImageView>> imageArray_;
  float imageArrayHeigh_ = 0;
  std::string praiseStr_;
  nlohmann::json commentArray_ = nlohmann::json::array();
};
