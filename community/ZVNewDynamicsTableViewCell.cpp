/*
 * Lays out one post row of a community list and works out its height. The views are built once per
 * cell, then each fill sets their content and frames from a JSON record, while the static height
 * function repeats the same sums without a cell. Both paths use the file-local height helpers, so
 * an offset changed in one must be changed in the other or rows will overlap or leave gaps. The
 * stored record, comments and picture views are what the tap handlers and the inner comment table
 * read later. Taps go to a weakly held delegate; a praise goes to the server first and reaches the
 * delegate when accepted.
 */
#include "community/ZVNewDynamicsTableViewCell.h"

#include <algorithm>

#include "api/DataRequestManger.h"
#include "common/NSString+Helper.h"
#include "community/ZVLittleCommenItem.h"
#include "community/ZVLittleCommentCell.h"
#include "community/ZVPostLook.h"
#include "community/ZVPostRecord.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "ui/ZVAvatar.h"
#include "ui/ZVCopyLabel.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"
#include "ui/ZVTapGester.h"

namespace {

constexpr const char* kLineIdentifier = "ZVLittleCommentCell";

CGFloat rowWidth() { return ZVPostLook::screenWidth(); }

// Height of the comment preview for a "reply_lst": six lines at most, a
// further 25-point line when there are more, 5 points below.
CGFloat previewHeight(const nlohmann::json& comments) {
  // The 4 points added per line must match tableViewHeightForRowAtIndexPath, since the preview
  // table does not scroll and would cut off rows that need more. Eight comments with 16-point text
  // give 6 * (16 + 4) + 25 + 5 = 150.
  CGFloat height = 0;
  const size_t shown = std::min(comments.size(), ZVNewDynamicsTableViewCell::kPreviewLines);
  for (size_t i = 0; i < shown; ++i) {
    height += ZVNewDynamicsTableViewCell::comTableSizeWithNSString(
                  ZVLittleCommenItem::cellLabelStrWithNSDictionary(comments[i])) +
              4;
  }
  if (comments.size() > ZVNewDynamicsTableViewCell::kPreviewLines) height += ZVNewDynamicsTableViewCell::kMoreLineHeight;
  return height + 5;
}

// The grid's cell size G, and the size one picture takes alone (fitted into 2G).
CGFloat gridCell() { return (rowWidth() - 90 - 10) / 3; }

CGSize singlePictureSize(const nlohmann::json& entry) { return ZVPostLook::fitPicture(entry, 2 * gridCell()); }

CGFloat picturesHeight(const nlohmann::json& pictures) {
  // Pictures beyond the ninth are ignored here and in layoutPictures alike, so they take up no
  // height.
  const size_t n = std::min(pictures.size(), ZVNewDynamicsTableViewCell::kMaxPictures);
  if (n == 0) return 0;
  if (n == 1) return singlePictureSize(pictures[0]).height + 5;
  // Rounds up to whole rows of three: 3 pictures give (3 + 2) / 3 = 1 row, 4 give 2 and 9 give 3.
  const size_t rows = (n + 2) / 3;
  return (gridCell() + 5) * static_cast<CGFloat>(rows);
}

// Longer text is held to 100 points, and the label's tail truncation marks the cut. The row height
// and the label's frame both take their value from here.
CGFloat contentHeight(const nlohmann::json& record) {
  return std::min<CGFloat>(ZVNewDynamicsTableViewCell::boundingRectWithSize(ZVPostRecord::text(record, "content")),
                           100);
}

}  // namespace

std::shared_ptr<ZVNewDynamicsTableViewCell> ZVNewDynamicsTableViewCell::init(const std::string& reuseIdentifier) {
  auto cell = std::make_shared<ZVNewDynamicsTableViewCell>(UITableViewCellStyle::Default, reuseIdentifier);
  // build() calls me(), which needs a shared pointer that already owns the cell. That is why it
  // runs here and not in the constructor, where none exists yet.
  cell->build();
  return cell;
}

ZVNewDynamicsTableViewCell::ZVNewDynamicsTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {}

std::shared_ptr<ZVNewDynamicsTableViewCell> ZVNewDynamicsTableViewCell::me() {
  return std::static_pointer_cast<ZVNewDynamicsTableViewCell>(shared_from_this());
}

// Font size and width must equal those of the content label, which is W - 70 wide at size 15.
// Otherwise the text would wrap differently from what was measured.
CGFloat ZVNewDynamicsTableViewCell::boundingRectWithSize(const std::string& text) {
  return ZVPostLook::textHeight(text, 15, rowWidth() - 70);
}

CGFloat ZVNewDynamicsTableViewCell::comTableSizeWithNSString(const std::string& text) {
  return ZVPostLook::textHeight(text, 13, rowWidth() - 87);
}

CGFloat ZVNewDynamicsTableViewCell::heightForRecord(const nlohmann::json& record) {
  // The bottom of text and pictures, the same sum as Y1 in getDataDic.
  const CGFloat y1 = 35 + contentHeight(record) + picturesHeight(ZVPostRecord::list(record, "img_arr"));
  const auto& praises = ZVPostRecord::list(record, "praise_lst");
  const auto& comments = ZVPostRecord::list(record, "reply_lst");
  // Without praises or comments the row ends after the buttons: 10 points of gap, 20 of button and
  // 10 below. An 18-point text with no pictures gives 35 + 18 + 40 = 93.
  if (praises.empty() && comments.empty()) return y1 + 40;
  // The 45 points cover the gap, the buttons and the 15-point triangle under them. With the same
  // 18-point text and praises but no comments the row is 53 + 45 + 27 + 10 = 135 high.
  CGFloat bottom = y1 + 45;
  if (!praises.empty()) bottom += 27;
  if (!comments.empty()) bottom += previewHeight(comments);
  return bottom + 10;
}

void ZVNewDynamicsTableViewCell::build() {
  setSelectionStyle(UITableViewCellSelectionStyle::None);
  setBackgroundColor(UIColor::whiteColor());
  auto content = contentView();
  const CGFloat width = rowWidth();
  // The cell owns its views and the views hold these handlers. A strong capture would close a
  // cycle and the cell would never be freed.
  std::weak_ptr<ZVNewDynamicsTableViewCell> weak = me();

  bgView_ = std::make_shared<UIView>(CGRectMake(0, 0, width, 1));
  bgView_->setBackgroundColor(UIColor::whiteColor());
  content->addSubview(bgView_);

  userHeadImageView_ = ZVAvatar::roundView(CGRectMake(15, 10, 40, 40));
  userHeadImageView_->layer()->setBorderWidth(0);
  // A UIKit image view ignores touches by default, so the avatar's tap would not arrive without
  // this.
  userHeadImageView_->setUserInteractionEnabled(true);
  // Made once: a reused row must not gather one recogniser per fill.
  avatarTap_ = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer* tap) {
    if (auto cell = weak.lock()) cell->userVCClick(tap);
  });
  // Stays off until getDataDic decides for the record at hand.
  avatarTap_->setEnabled(false);
  userHeadImageView_->addGestureRecognizer(avatarTap_);
  content->addSubview(userHeadImageView_);

  userNameLabel_ = std::make_shared<UILabel>(CGRectMake(60, 10, 180, 20));
  userNameLabel_->setFont(UIFont::boldSystemFontOfSize(15));
  content->addSubview(userNameLabel_);

  timerLabel_ = std::make_shared<UILabel>(CGRectZero);
  timerLabel_->setFont(UIFont::boldSystemFontOfSize(13));
  timerLabel_->setTextColor(ZVStyle::secondaryText());
  content->addSubview(timerLabel_);

  stickLabel_ = std::make_shared<UILabel>(CGRectZero);
  stickLabel_->setFont(UIFont::boldSystemFontOfSize(11));
  stickLabel_->setText(NSLocalizedString("z_fans_stick_label"));
  stickLabel_->setTextColor(UIColor::whiteColor());
  stickLabel_->setTextAlignment(NSTextAlignment::Center);
  stickLabel_->setBackgroundColor(UIColor::colorWithRed(1, 102 / 255.0, 0, 1));
  stickLabel_->layer()->setCornerRadius(4);
  stickLabel_->setClipsToBounds(true);
  stickLabel_->setHidden(true);
  content->addSubview(stickLabel_);

  contentLabel_ = ZVCopyLabel::initWithFrame(CGRectZero);
  contentLabel_->setFont(UIFont::systemFontOfSize(15));
  // Zero lifts the limit on the number of lines, leaving the frame's height to decide how much
  // shows.
  contentLabel_->setNumberOfLines(0);
  contentLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
  contentLabel_->setTextColor(UIColor::colorWithWhite(0.15, 1));
  content->addSubview(contentLabel_);

  bigComBtn_ = ZVPostLook::countButton("zv_fans_comment");
  bigComBtn_->addTarget(this, [weak](UIControl*) {
    if (auto cell = weak.lock()) cell->commentDetailClick();
  }, UIControlEventTouchUpInside);
  content->addSubview(bigComBtn_);
  bigPraBtn_ = ZVPostLook::countButton("zv_fans_praise");
  bigPraBtn_->addTarget(this, [weak](UIControl*) {
    if (auto cell = weak.lock()) cell->praiseBtnClick();
  }, UIControlEventTouchUpInside);
  content->addSubview(bigPraBtn_);

  trangelImgView_ = std::make_shared<UIImageView>(UIImage::imageNamed("zv_fans_triangle"));
  trangelImgView_->setHidden(true);
  content->addSubview(trangelImgView_);

  praiseViewbg_ = std::make_shared<UIView>(CGRectZero);
  praiseViewbg_->setBackgroundColor(ZVStyle::rgb(241, 241, 241));
  praiseViewbg_->setHidden(true);
  auto praiseIcon = std::make_shared<UIImageView>(UIImage::imageNamed("zv_fans_praised"));
  praiseIcon->setFrame(CGRectMake(8, 6, 15, 15));
  praiseViewbg_->addSubview(praiseIcon);
  praiseLabel_ = std::make_shared<UILabel>(CGRectMake(28, 3, width - 70 - 36, 21));
  praiseLabel_->setFont(UIFont::systemFontOfSize(13));
  praiseLabel_->setTextColor(ZVPostLook::linkColour());
  praiseViewbg_->addSubview(praiseLabel_);
  content->addSubview(praiseViewbg_);

  comTableView_ = std::make_shared<UITableView>(CGRectZero, UITableViewStylePlain);
  // The row belongs to a scrolling list. The preview gets a frame tall enough for its rows, so it
  // need not scroll itself.
  comTableView_->setScrollEnabled(false);
  comTableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
  comTableView_->setBackgroundColor(ZVStyle::rgb(241, 241, 241));
  // Builds a shared pointer that shares ownership with the cell but points at its data source
  // base. The delegate below is made the same way.
  comTableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me(), static_cast<UITableViewDataSource*>(this)));
  comTableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me(), static_cast<UITableViewDelegate*>(this)));
  comTableView_->setHidden(true);
  content->addSubview(comTableView_);

  lineView_ = std::make_shared<UIView>(CGRectZero);
  lineView_->setBackgroundColor(ZVStyle::separator());
  content->addSubview(lineView_);
}

void ZVNewDynamicsTableViewCell::getDataDic(const nlohmann::json& dic, bool isZFans, bool isEssence) {
  // Covers a cell made through the constructor and not through init(), whose views do not exist
  // yet.
  if (!userHeadImageView_) build();
  // Anything but an object becomes an empty object, so the later code can look up fields by name
  // in every case.
  dic_ = dic.is_object() ? dic : nlohmann::json::object();
  const CGFloat W = rowWidth();

  ZVAvatar::load(userHeadImageView_, ZVPostRecord::text(dic_, "uid"), ZVAvatar::Size::middle);

  userNameLabel_->setText(ZVPostRecord::text(dic_, "p_username"));
  userNameLabel_->setTextColor(ZVPostLook::nameColour(dic_));

  // Set on each fill in both directions, because a reused row still carries the state of the post
  // it showed before.
  stickLabel_->setHidden(!(isEssence && ZVPostRecord::integer(dic_, "zhiding") == 1));
  avatarTap_->setEnabled(isZFans);

  timerLabel_->setText(ZVPostLook::timeText(dic_));
  // The top line is laid out from the right edge: the time's width decides where the stick label
  // goes. With W = 320, t = 50 and s = 20 the time starts at 260 and the label runs from 232 to
  // 260, its 8 extra points being padding around the text.
  const CGFloat t = ZVPostLook::textWidth(timerLabel_->text(), 13, true);
  timerLabel_->setFrame(CGRectMake(W - 10 - t, 13, t, 13));
  const CGFloat s = ZVPostLook::textWidth(stickLabel_->text(), 11, true);
  stickLabel_->setFrame(CGRectMake(W - 10 - t - s - 8, 8, s + 8, 20));

  const CGFloat C = contentHeight(dic_);
  // The post's text goes in as an argument and not as the format, so a percent sign in it is not
  // taken for a placeholder.
  contentLabel_->setText(NSString::stringWithFormat("%@", ZVPostRecord::text(dic_, "content")));
  contentLabel_->setFrame(CGRectMake(60, 35, W - 70, C));

  // Must run before Y1 is computed, as it sets imageArrayHeigh_. The 5 points added to the top are
  // the gap that picturesHeight counts once per row, so the last picture ends exactly at Y1.
  layoutPictures(ZVPostRecord::list(dic_, "img_arr"), 35 + C + 5);

  const std::string comments = NSString::stringWithFormat("(%@)", ZVPostRecord::text(dic_, "comment"));
  const std::string praises = NSString::stringWithFormat("(%@)", ZVPostRecord::text(dic_, "praise"));
  bigComBtn_->setTitle(comments, UIControlStateNormal);
  bigPraBtn_->setTitle(praises, UIControlStateNormal);
  const CGFloat c = NSStringHelper::autoLayoutWidthWithFontSize(comments, 14);
  const CGFloat p = NSStringHelper::autoLayoutWidthWithFontSize(praises, 14);
  const CGFloat Y1 = 35 + C + imageArrayHeigh_;
  // Both buttons hang from the right edge and grow with their counts, 25 points being added to
  // each title's width. With W = 320 and c = p = 20 the comment button spans 210 to 255 and the
  // praise button 265 to 310.
  bigComBtn_->setFrame(CGRectMake(W - (p + 25) - (c + 25) - 20, Y1 + 10, c + 25, 20));
  bigPraBtn_->setFrame(CGRectMake(W - 25 - p - 10, Y1 + 10, p + 25, 20));

  const auto& praiseList = ZVPostRecord::list(dic_, "praise_lst");
  const auto& replyList = ZVPostRecord::list(dic_, "reply_lst");
  trangelImgView_->setFrame(CGRectMake(70, Y1 + 30, 30, 15));
  trangelImgView_->setHidden(praiseList.empty() && replyList.empty());

  praiseViewbg_->setFrame(CGRectMake(60, Y1 + 45, W - 70, 27));
  if (!praiseList.empty()) {
    praiseStr_ = ZVPostLook::praiseNames(praiseList);
    praiseLabel_->setText(praiseStr_);
    praiseViewbg_->setHidden(false);
  } else {
    // A reused row must lose the names of its previous post as well as hide the strip.
    praiseStr_.clear();
    praiseViewbg_->setHidden(true);
  }

  if (!replyList.empty()) {
    // Stored before reloadData(), because the table's callbacks read commentArray_ for their row
    // count, cells and heights.
    commentArray_ = replyList;
    // Reads the hidden flag set just above, so the praise strip has to be settled first. The
    // preview moves up 27 points when there is no strip.
    const CGFloat top = Y1 + 45 + (praiseViewbg_->isHidden() ? 0 : 27);
    comTableView_->setFrame(CGRectMake(60, top, W - 70, previewHeight(replyList)));
    comTableView_->reloadData();
    comTableView_->setHidden(false);
  } else {
    commentArray_ = nlohmann::json::array();
    comTableView_->setHidden(true);
  }
  // Uses the same function that measures rows for the list, so the background and the bottom line
  // end where the row ends.
  const CGFloat height = heightForRecord(dic_);
  bgView_->setFrame(CGRectMake(0, 0, W, height));
  lineView_->setFrame(CGRectMake(0, height - 0.5, W, 0.5));
}

void ZVNewDynamicsTableViewCell::layoutPictures(const nlohmann::json& pictures, CGFloat top) {
  // A reused cell still shows the last post's pictures. They leave the view tree before the array
  // lets go of them.
  for (auto& view : imageArray_) view->removeFromSuperview();
  imageArray_.clear();
  imageArrayHeigh_ = static_cast<float>(picturesHeight(pictures));
  const size_t n = std::min(pictures.size(), kMaxPictures);
  const CGFloat G = gridCell();
  std::weak_ptr<ZVNewDynamicsTableViewCell> weak = me();
  // The pictures the tap hands on: the ones shown.
  nlohmann::json shown = nlohmann::json::array();
  for (size_t i = 0; i < n; ++i) shown.push_back(pictures[i]);
  for (size_t i = 0; i < n; ++i) {
    CGRect frame;
    if (n == 1) {
      const CGSize size = singlePictureSize(pictures[0]);
      frame = CGRectMake(60, top, size.width, size.height);
    } else {
      // Column is i % 3 and row is i / 3. On a screen 400 wide G is 100, so the fifth picture (i =
      // 4) sits at x = 60 + 105 = 165 and one row down, at top + 105.
      frame = CGRectMake(60 + (G + 5) * static_cast<CGFloat>(i % 3), top + (G + 5) * static_cast<CGFloat>(i / 3), G, G);
    }
    auto view = ZVPostLook::pictureView(pictures[i], frame);
    if (n == 1) view->setContentMode(UIViewContentMode::ScaleToFill);
    auto tap = std::make_shared<ZVTapGester>([weak](UIGestureRecognizer* recognizer) {
      if (auto cell = weak.lock()) cell->tapClick(recognizer);
    });
    // Each tap carries the whole list and its own position, so the viewer can open at the touched
    // picture and still reach the others.
    tap->setArray(shown);
    tap->setIndex(static_cast<int64_t>(i));
    view->addGestureRecognizer(tap);
    contentView()->addSubview(view);
    // Kept in the order of the list, since tapClick passes these views along with an index into
    // it. The next fill also needs them for removal.
    imageArray_.push_back(view);
  }
}

void ZVNewDynamicsTableViewCell::praiseBtnClick() {
  const std::string id = ZVPostRecord::text(dic_, "id");
  // Without an id there is no post to name to the server, so nothing is sent and no progress
  // display appears.
  if (id.empty()) return;
  ZVProgressHUD::show();
  std::weak_ptr<ZVNewDynamicsTableViewCell> weak = me();
  // The reply belongs to the post it was sent for, whatever the row shows by then.
  nlohmann::json sent = dic_;
  DataRequestManger::init()->praiseDynamicWithDictionary(
      {{"p_id", id}},
      [weak, sent](const nlohmann::json& reply, const std::optional<NSError>& error) {
        // The cell may be gone when the answer comes. The progress display is shared by the app
        // and not owned by the cell, so it still has to be closed.
        auto cell = weak.lock();
        if (!cell) {
          ZVProgressHUD::dismiss();
          return;
        }
        cell->praiseAnswered(sent, reply, error.has_value());
      },
      [] { ZVProgressHUD::dismiss(); });
}

// Takes the record by value and changes that copy, leaving the row's own record alone until the
// ids are compared. Each branch replaces or closes the progress display that praiseBtnClick
// opened.
void ZVNewDynamicsTableViewCell::praiseAnswered(nlohmann::json record, const nlohmann::json& reply, bool failed) {
  if (failed) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("z_fans_praise_fail"));
    return;
  }
  const std::string code = ZVPostRecord::text(reply, "code");
  if (code == "01") {
    // The count is written back as text: a praise of 4 becomes "5".
    record["praise"] = NSString::stringWithFormat("%zi", ZVPostRecord::integer(record, "praise") + 1);
    auto* defaults = NSUserDefaults::standardUserDefaults();
    const nlohmann::json own = {{"uid", defaults->stringForKey("zv_uid")}, {"username", defaults->stringForKey("zv_username")}};
    // The user's own entry goes to the front of the list. A record with no list, or with something
    // else in its place, gets a new one holding just that entry.
    if (record.contains("praise_lst") && record["praise_lst"].is_array()) {
      record["praise_lst"].insert(record["praise_lst"].begin(), own);
    } else {
      record["praise_lst"] = nlohmann::json::array({own});
    }
    // The row may have been refilled with another post while the request ran, and then dic_ must
    // stay as it is. The delegate gets the changed record either way, and its reload is what
    // redraws the row.
    if (ZVPostRecord::text(dic_, "id") == ZVPostRecord::text(record, "id")) dic_ = record;
    if (auto owner = delegate()) owner->rereshControllerWithCell(this, record);
    ZVProgressHUD::showSuccessWithStatus(NSLocalizedString("z_fans_praise_sussece"));
  } else if (code == "03") {
    ZVProgressHUD::showWarningWithStatus(NSLocalizedString("s_zg"));
  } else {
    ZVProgressHUD::dismiss();
  }
}

void ZVNewDynamicsTableViewCell::commentDetailClick() {
  if (auto owner = delegate()) owner->pushDetailVCWithWithCell(this);
}

void ZVNewDynamicsTableViewCell::userVCClick(UIGestureRecognizer*) {
  if (auto owner = delegate()) owner->pushControllerWithZfansUID(ZVPostRecord::text(dic_, "uid"));
}

void ZVNewDynamicsTableViewCell::tapClick(UIGestureRecognizer* recognizer) {
  // The cast gives null for a recogniser of another kind, which carries no picture list, and the
  // tap is then ignored.
  if (auto* tap = dynamic_cast<ZVTapGester*>(recognizer)) ZVPostLook::showPictures(tap->array(), tap->index(), imageArray_);
}

int64_t ZVNewDynamicsTableViewCell::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  const size_t shown = std::min(commentArray_.size(), kPreviewLines);
  // Six comments give six rows; seven or more give seven, the last being the line that leads to
  // all of them.
  return static_cast<int64_t>(shown + (commentArray_.size() > kPreviewLines ? 1 : 0));
}

std::shared_ptr<UITableViewCell> ZVNewDynamicsTableViewCell::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                           NSIndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row());
  // This row exists only when there are more than six comments. It has its own reuse identifier,
  // so plain cells and comment cells do not mix.
  if (row >= kPreviewLines) {
    auto more = tableView->dequeueReusableCellWithIdentifier("more");
    if (!more) more = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "more");
    more->setSelectionStyle(UITableViewCellSelectionStyle::None);
    more->setBackgroundColor(UIColor::clearColor());
    more->textLabel()->setFont(UIFont::systemFontOfSize(13));
    more->textLabel()->setTextColor(ZVStyle::secondaryText());
    // Names the total number of comments, not just those left out of the preview.
    more->textLabel()->setText(NSString::stringWithFormat(NSLocalizedString("z_fans_all_comments"),
                                                          std::to_string(commentArray_.size())));
    return more;
  }
  auto cell = std::dynamic_pointer_cast<ZVLittleCommentCell>(tableView->dequeueReusableCellWithIdentifier(kLineIdentifier));
  if (!cell) cell = std::make_shared<ZVLittleCommentCell>(UITableViewCellStyle::Default, kLineIdentifier);
  if (row < commentArray_.size()) cell->Data(commentArray_[row]);
  return cell;
}

CGFloat ZVNewDynamicsTableViewCell::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row());
  if (row >= kPreviewLines || row >= commentArray_.size()) return kMoreLineHeight;
  // Same sum as in previewHeight, which sizes the whole table; change both together.
  return comTableSizeWithNSString(ZVLittleCommenItem::cellLabelStrWithNSDictionary(commentArray_[row])) + 4;
}

void ZVNewDynamicsTableViewCell::tableViewDidSelectRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
  auto owner = delegate();
  if (!owner) return;
  const auto row = static_cast<size_t>(indexPath.row());
  // A tap on a comment line passes that comment along, so the detail screen can be told which one
  // was meant. The line for the rest opens the post alone.
  if (row < kPreviewLines && row < commentArray_.size()) {
    owner->pushDetailVCWithWithCell(this, commentArray_[row]);
  } else {
    owner->pushDetailVCWithWithCell(this);
  }
}
