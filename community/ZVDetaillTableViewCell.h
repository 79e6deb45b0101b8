#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/uikit/controls/UITableViewCell.h"

class UIButton;
class UIImageView;
class UILabel;
class ZVCopyLabel;
class ZVDetailCellItem;

class ZVDetaillTableViewCellDelegate {
 public:
  virtual ~ZVDetaillTableViewCellDelegate() = default;
  // A comment's avatar or name was tapped.
  virtual void pushUserControllerWithUid(const std::string& uid, const std::string& andUsername) = 0;
  // The row's delete button: the comment may go.
  virtual void deleteCommentOfCell(const std::string& cid) = 0;
};

// One comment of the post detail: avatar, name, time, text, and a delete
// button for a comment the rider may delete.
class ZVDetaillTableViewCell : public UITableViewCell {
 public:
  static std::shared_ptr<ZVDetaillTableViewCell> init(const std::string& reuseIdentifier);
  ZVDetaillTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

  // Height of a comment text: system font 15 within W - 100.
  static CGFloat boundingRectWithSize1(const std::string& text);
  // Height of the row of a comment record.
  static CGFloat heightForRecord(const nlohmann::json& record);

  void getDictionnary(const nlohmann::json& record, bool deletable);

  std::shared_ptr<ZVDetaillTableViewCellDelegate> dudelegate() const { return dudelegate_.lock(); }
  void setDudelegate(const std::shared_ptr<ZVDetaillTableViewCellDelegate>& d) { dudelegate_ = d; }
  std::shared_ptr<ZVDetailCellItem> item() const { return item_; }
  std::shared_ptr<UILabel> dnameLabel() const { return dnameLabel_; }
  std::shared_ptr<ZVCopyLabel> dcommentLabel() const { return dcommentLabel_; }
  std::shared_ptr<UIButton> deleCommentBtn() const { return deleCommentBtn_; }
  void userPush();

 private:
  void build();

  std::shared_ptr<UIImageView> dimgView_;
  std::shared_ptr<UILabel> dnameLabel_, ddateLabel_;
  std::shared_ptr<ZVCopyLabel> dcommentLabel_;
  std::shared_ptr<UIButton> deleCommentBtn_;
  std::shared_ptr<UIView> line_;
  nlohmann::json ddic_;
  std::shared_ptr<ZVDetailCellItem> item_;
  std::weak_ptr<ZVDetaillTableViewCellDelegate> dudelegate_;
};
