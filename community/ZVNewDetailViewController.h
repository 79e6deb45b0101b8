/*
 * Shows one post in full and lets the user praise it, comment, reply and moderate. The controller
 * is itself the data source and delegate of a table and the delegate of the comment bar, the
 * comment cells, the action sheet and the alerts, so their callbacks land in one object and share
 * its private state. The opener hands the post in through public fields. Results leave by two
 * separate routes: a callback that carries the record with a removal flag, and a weakly held
 * delegate that is told when the post no longer exists.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ZVSecondLevelBaseVC.h"
#include "community/ZVDetaillTableViewCell.h"
#include "community/ZVInputView.h"
#include "platform/uikit/controls/UIActionSheet.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UITableView.h"

// These types appear here only behind shared pointers, raw pointers or references, so a
// declaration is enough. The base classes need their full headers above. Code that calls into a
// part it got from an accessor has to include that part's own header.
class DataRequestManger;
class NSNotification;
class UIButton;
class UIImageView;
class UILabel;
class UIGestureRecognizer;
class ZVCopyLabel;

class ZVNewDetailViewControllerDelegate {
 public:
  virtual ~ZVNewDetailViewControllerDelegate() = default;
  // The post is gone on the server.
  virtual void pushControllerIfDynamicDeleted() = 0;
};

// One post: its author, text and pictures, praise and comment buttons, the
// names of those who praised, the comments and replies, the comment bar, and
// for moderators the sheet of essence, stick and talk-ban actions. It changes
// the record it was given and hands it back through `block` when left.
class ZVNewDetailViewController : public ZVSecondLevelBaseVC,
                                  public ZVInputViewDelegate,
                                  public ZVDetaillTableViewCellDelegate,
                                  public UITableViewDataSource,
                                  public UITableViewDelegate,
                                  public UIActionSheetDelegate,
                                  public UIAlertViewDelegate {
 public:
  using Block = std::function<void(const nlohmann::json& record, bool removed)>;

  // Set by the opener before the push.
  nlohmann::json dataDic = nlohmann::json::object();
  // Held weakly, so the detail screen does not keep its opener alive. Lock it and test the result
  // before each use, as it is null once the opener has gone.
  std::weak_ptr<ZVNewDetailViewControllerDelegate> delDelegate;
  // An empty std::function throws when called, so test it first if the opener may have left it
  // unset. Whatever the function captures lives as long as this controller. Capturing the
  // controller itself by shared pointer would form a cycle that is never freed.
  Block block;
  bool isFromZfans = false;
  bool isReply = false;
  std::string holdStr, cName;

  ~ZVNewDetailViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void goBackAction() override;

  // Actions.
  void praiseBtnClick();
  void commentAction();
  void replyAction();
  void replyOrCommentAction();
  void delBtnClick();
  void goBack();
  void deleteComment();
  void manageAction();
  void btnShareClicked();
  void resetRelyName();
  void replyNameSetWithIndexPath(NSIndexPath indexPath);
  void ZVprogressDismiss();

  // Parts, for tests and the gallery.
  std::shared_ptr<UITableView> detailTableView() const { return detailTableView_; }
  std::shared_ptr<ZVInputView> inPutView() const { return inPutView_; }
  std::shared_ptr<UIButton> praiseBtn() const { return praiseBtn_; }
  std::shared_ptr<UIButton> commentBtn() const { return commentBtn_; }
  std::shared_ptr<UIButton> delBtn() const { return delBtn_; }
  std::shared_ptr<UIButton> manageBtn() const { return manageBtn_; }
  std::shared_ptr<UIButton> shareBtn() const { return shareBtn_; }
  std::shared_ptr<UIImageView> triangel() const { return triangel_; }
  std::shared_ptr<UIView> praizeView() const { return praizeView_; }
  std::shared_ptr<UILabel> praizedName() const { return praizedName_; }
  // Null when no sheet has been made or when the last one has been destroyed, because only a weak
  // pointer is kept.
  std::shared_ptr<UIActionSheet> manageSheet() const { return manageSheet_.lock(); }
  // Returned by reference, as are the strings below: the caller sees later changes, and must copy
  // the value if it is to outlive the controller.
  const nlohmann::json& dataMutArray() const { return dataMutArray_; }
  const std::string& type() const { return type_; }
  const std::string& stickType() const { return stickType_; }
  int zfansType() const { return zfansType_; }
  const std::string& commentDeleStr() const { return commentDeleStr_; }

  // ZVInputViewDelegate
  void ZVInputViewHeightChanged(ZVInputView* inputView, double heightChanged) override;
  void ZVInputViewSendContent(ZVInputView* inputView, const std::string& sendContent) override;
  // ZVDetaillTableViewCellDelegate
  void pushUserControllerWithUid(const std::string& uid, const std::string& andUsername) override;
  // The comment is named by an id string and not by its row, so the call still means the same
  // comment if the rows shift before it is acted on.
  void deleteCommentOfCell(const std::string& cid) override;
  // Table
  int64_t tableViewNumberOfRowsInSection(UITableView* tableView, int64_t section) override;
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                  NSIndexPath indexPath) override;
  CGFloat tableViewHeightForRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(UITableView* tableView, NSIndexPath indexPath) override;
  // Sheet and alerts
  void actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) override;
  void alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) override;

  // One object answers for several alerts, and the callback receives only the alert and a button
  // index. Distinct tags tell the questions apart, so a new alert or sheet needs a value not used
  // here.
  static constexpr int64_t kDeleteAlertTag = 1021;
  static constexpr int64_t kCommentDeleteAlertTag = 1022;
  static constexpr int64_t kGoneAlertTag = 1023;
  static constexpr int64_t kManageSheetTag = 1207;

 private:
  std::shared_ptr<ZVNewDetailViewController> me();
  void addHeaderView();
  void layoutHeader();
  void setFrame();
  void setPraiseMutArray();
  void requestDatailDataWith(const nlohmann::json& fields);
  void commentAnswered(const nlohmann::json& reply, bool failed);
  void postGone();
  void keyBordWillShowNew(const NSNotification& note);
  void keyBordWillHideNew(const NSNotification& note);
  void resignFirstResponderActionM();
  bool mayDeleteComment(const nlohmann::json& record) const;
  bool isOwnPost() const;
  void tapClick(UIGestureRecognizer* tap);

  // Both lists start as empty JSON arrays and not as null, so is_array() holds even before
  // anything has been loaded.
  nlohmann::json dataMutArray_ = nlohmann::json::array();
  nlohmann::json praiseMutArray_ = nlohmann::json::array();
  std::string content_, commentDeleStr_, type_, stickType_, praiseStr_;
  int replyNumber_ = -1;
  int zfansType_ = 1;
  CGSize retSize_{}, retSizeP_{};
  float dimageArrayHeigh_ = 0;
  double inPutViewFrameY_ = 0;
  // Starts at the height of a single line, the state of a comment bar with nothing typed in it.
  double inPutViewHeight_ = ZVInputView::kLineHeight;

  std::shared_ptr<UITableView> detailTableView_;
  std::shared_ptr<UIView> header_, bview_, praizeView_, lineView_;
  std::shared_ptr<UIImageView> userHeaderImgView_, triangel_;
  std::shared_ptr<UILabel> nameLabel_, timeLabel_, praizedName_;
  std::shared_ptr<ZVCopyLabel> contentLabel_;
  std::shared_ptr<UIButton> delBtn_, praiseBtn_, commentBtn_, manageBtn_, shareBtn_;
  std::vector<std::shared_ptr<UIImageView>> imgMutArray_;
  std::shared_ptr<ZVInputView> inPutView_;
  std::shared_ptr<UIGestureRecognizer> resignTap_;
  std::shared_ptr<DataRequestManger> dataManger_;
  // Weak, so this member does not prolong the life of a sheet. Whoever presents the sheet has to
  // own it while it is on screen.
  std::weak_ptr<UIActionSheet> manageSheet_;
};
