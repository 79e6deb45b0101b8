/*
 * Shows one post with its author, text, pictures, praise names and comments, and lets the rider
 * praise, comment, reply, share, delete or moderate. dataDic is the shared record: viewWillAppear
 * fills the views from it, and successful praise and comment answers write their changes back, so
 * the next appearance and the opener's block see them. Views are built once in viewDidLoad, while
 * layoutHeader recomputes the header's frames after texts or lists change. Request callbacks that
 * need the screen hold it weakly, and those that edit the post first compare its id.
 */
#include "community/ZVNewDetailViewController.h"

#include <algorithm>

#include "api/DataRequestManger.h"
#include "api/ZVHttpManager.h"
#include "api/ZVHttpRequest.h"
#include "common/NSString+Helper.h"
#include "common/ZVHelper.h"
#include "common/ZVScreenMakers.h"
#include "community/ZVCommunityEntries.h"
#include "community/ZVPostLook.h"
#include "community/ZVPostRecord.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "ui/ZVAvatar.h"
#include "ui/ZVCopyLabel.h"
#include "ui/ZVProgressHUD.h"
#include "ui/ZVStyle.h"
#include "ui/ZVTapGester.h"

namespace {

constexpr const char* kCommentIdentifier = "ZVDetaillTableViewCell";

CGSize screenSize() { return UIScreen::mainScreen()->bounds().size; }

// The width comes back unchanged and the height is what the text needs at that width. Callers must
// pass the font size and width of the label that shows the text: 15 and W - 30 for the content, 14
// and W - 80 for the praise names. A mismatch would cut the text or leave a gap.
CGSize measure(const std::string& text, CGFloat fontSize, CGFloat width) {
  return CGSizeMake(width, ZVPostLook::textHeight(text, fontSize, width));
}

std::string userDefault(const char* key) { return NSUserDefaults::standardUserDefaults()->stringForKey(key); }
bool userRight(const char* key) { return NSUserDefaults::standardUserDefaults()->boolForKey(key); }

std::shared_ptr<UIButton> barButton(const char* icon) {
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  button->setFrame(CGRectMake(0, 0, 30, 30));
  button->setImage(UIImage::imageNamed(icon), UIControlStateNormal);
  return button;
}

}  // namespace

// Observers are registered under this raw pointer, so those that viewDidDisappear has not removed
// must go before the object does.
ZVNewDetailViewController::~ZVNewDetailViewController() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

std::shared_ptr<ZVNewDetailViewController> ZVNewDetailViewController::me() {
  return std::static_pointer_cast<ZVNewDetailViewController>(self());
}

void ZVNewDetailViewController::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("z_fans_detail_title"));
  const CGSize size = screenSize();
  auto host = view();
  host->setBackgroundColor(UIColor::whiteColor());
  dataManger_ = DataRequestManger::init();
  std::weak_ptr<ZVNewDetailViewController> weak = me();

  detailTableView_ = std::make_shared<UITableView>(CGRectMake(10, 64, size.width - 20, size.height - 64 - 50),
                                                   UITableViewStylePlain);
  detailTableView_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
  detailTableView_->setBackgroundColor(UIColor::whiteColor());
  // This aliasing form of shared_ptr points at the interface part of the screen but shares
  // ownership with the screen itself, so no second, independent owner is created that would delete
  // the object again.
  detailTableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me(), static_cast<UITableViewDataSource*>(this)));
  detailTableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me(), static_cast<UITableViewDelegate*>(this)));
  host->addSubview(detailTableView_);
  addHeaderView();

  // The button and gesture closures are kept by views that the screen owns. A strong capture would
  // make a cycle and the screen would not be freed, so they lock a weak pointer when they fire.
  resignTap_ = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer*) {
    if (auto screen = weak.lock()) screen->resignFirstResponderActionM();
  });
  // A tap on the table closes the keyboard, but row taps also choose whom to reply to. The
  // recognizer therefore stays off until keyBordWillShowNew enables it; left on, with touches
  // cancelled in the view, it would take the taps meant for rows.
  resignTap_->setEnabled(false);
  resignTap_->setCancelsTouchesInView(true);
  detailTableView_->addGestureRecognizer(resignTap_);

  inPutViewFrameY_ = size.height - 50;
  inPutView_ = ZVInputView::initWithFrame(CGRectMake(0, size.height - 50, size.width, 50));
  inPutView_->setDelegate(std::shared_ptr<ZVInputViewDelegate>(me(), static_cast<ZVInputViewDelegate*>(this)));
  host->addSubview(inPutView_);

  shareBtn_ = barButton("zv_fans_share");
  shareBtn_->addTarget(this, [weak](UIControl*) {
    if (auto screen = weak.lock()) screen->btnShareClicked();
  }, UIControlEventTouchUpInside);
  manageBtn_ = barButton("more");
  manageBtn_->addTarget(this, [weak](UIControl*) {
    if (auto screen = weak.lock()) screen->manageAction();
  }, UIControlEventTouchUpInside);
}

// Builds the header's views a single time. Texts arrive in viewWillAppear and the final frames in
// layoutHeader, so the 200 point height and the CGRectZero frames are provisional. The picture
// views are not made here because their number depends on the post.
void ZVNewDetailViewController::addHeaderView() {
  const CGFloat W = screenSize().width;
  std::weak_ptr<ZVNewDetailViewController> weak = me();
  header_ = std::make_shared<UIView>(CGRectMake(0, 0, W - 20, 200));
  header_->setBackgroundColor(UIColor::whiteColor());

  userHeaderImgView_ = ZVAvatar::roundView(CGRectMake(5, 10, 40, 40));
  userHeaderImgView_->layer()->setBorderWidth(0);
  userHeaderImgView_->setUserInteractionEnabled(true);
  userHeaderImgView_->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer*) {
    if (auto screen = weak.lock()) {
      screen->pushUserControllerWithUid(ZVPostRecord::text(screen->dataDic, "uid"),
                                        ZVPostRecord::text(screen->dataDic, "p_username"));
    }
  }));
  header_->addSubview(userHeaderImgView_);
  nameLabel_ = std::make_shared<UILabel>(CGRectMake(55, 10, W - 140, 20));
  nameLabel_->setFont(UIFont::boldSystemFontOfSize(15));
  header_->addSubview(nameLabel_);
  timeLabel_ = std::make_shared<UILabel>(CGRectMake(55, 32, W - 140, 16));
  timeLabel_->setFont(UIFont::systemFontOfSize(12));
  timeLabel_->setTextColor(ZVStyle::secondaryText());
  header_->addSubview(timeLabel_);
  delBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
  delBtn_->setTitle(NSLocalizedString("s_keyboard_del"), UIControlStateNormal);
  delBtn_->setTitleColor(ZVStyle::secondaryText(), UIControlStateNormal);
  delBtn_->titleLabel()->setFont(UIFont::systemFontOfSize(13));
  delBtn_->setFrame(CGRectMake(W - 20 - 55, 10, 50, 22));
  delBtn_->addTarget(this, [weak](UIControl*) {
    if (auto screen = weak.lock()) screen->delBtnClick();
  }, UIControlEventTouchUpInside);
  header_->addSubview(delBtn_);
  contentLabel_ = ZVCopyLabel::initWithFrame(CGRectZero);
  contentLabel_->setFont(UIFont::systemFontOfSize(15));
  contentLabel_->setNumberOfLines(0);
  contentLabel_->setTextColor(UIColor::colorWithWhite(0.15, 1));
  header_->addSubview(contentLabel_);

  bview_ = std::make_shared<UIView>(CGRectZero);
  praiseBtn_ = ZVPostLook::countButton("zv_fans_praise");
  praiseBtn_->addTarget(this, [weak](UIControl*) {
    if (auto screen = weak.lock()) screen->praiseBtnClick();
  }, UIControlEventTouchUpInside);
  bview_->addSubview(praiseBtn_);
  commentBtn_ = ZVPostLook::countButton("zv_fans_comment");
  commentBtn_->addTarget(this, [weak](UIControl*) {
    if (auto screen = weak.lock()) {
      // Clears a reply target left from an earlier row tap; otherwise the text would go out as a
      // reply to that rider instead of a comment on the post.
      screen->resetRelyName();
      screen->inPutView_->becomeFirstResponderAction();
    }
  }, UIControlEventTouchUpInside);
  bview_->addSubview(commentBtn_);
  header_->addSubview(bview_);

  triangel_ = std::make_shared<UIImageView>(UIImage::imageNamed("zv_fans_triangle"));
  header_->addSubview(triangel_);
  praizeView_ = std::make_shared<UIView>(CGRectZero);
  praizeView_->setBackgroundColor(ZVStyle::rgb(241, 241, 241));
  auto praisedIcon = std::make_shared<UIImageView>(UIImage::imageNamed("zv_fans_praised"));
  praisedIcon->setFrame(CGRectMake(8, 9, 15, 15));
  praizeView_->addSubview(praisedIcon);
  praizedName_ = std::make_shared<UILabel>(CGRectZero);
  praizedName_->setFont(UIFont::systemFontOfSize(14));
  praizedName_->setNumberOfLines(0);
  praizedName_->setTextColor(ZVPostLook::linkColour());
  praizeView_->addSubview(praizedName_);
  header_->addSubview(praizeView_);
  lineView_ = std::make_shared<UIView>(CGRectZero);
  lineView_->setBackgroundColor(ZVStyle::separator());
  header_->addSubview(lineView_);
}

// The empty check matters: with no stored uid, a post whose uid also reads as empty text would
// compare equal and pass as the rider's own.
bool ZVNewDetailViewController::isOwnPost() const {
  const std::string own = userDefault("zv_uid");
  return !own.empty() && own == ZVPostRecord::text(dataDic, "uid");
}

void ZVNewDetailViewController::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  // One screen serves every post its opener shows: everything comes from dataDic.
  dataMutArray_ = ZVPostRecord::list(dataDic, "reply_lst");
  // The lists are taken before the header is laid out, because layoutHeader uses them to decide
  // which parts are hidden.
  setPraiseMutArray();
  const std::string uid = ZVPostRecord::text(dataDic, "uid");
  ZVAvatar::load(userHeaderImgView_, uid, ZVAvatar::Size::middle);
  nameLabel_->setText(ZVPostRecord::text(dataDic, "p_username"));
  nameLabel_->setTextColor(ZVPostLook::nameColour(dataDic));
  timeLabel_->setText(ZVPostLook::timeText(dataDic));
  contentLabel_->setText(ZVPostRecord::text(dataDic, "content"));
  praiseBtn_->setTitle(NSString::stringWithFormat("(%zi)", ZVPostRecord::integer(dataDic, "praise")), UIControlStateNormal);
  commentBtn_->setTitle(NSString::stringWithFormat("(%zi)", ZVPostRecord::integer(dataDic, "comment")),
                        UIControlStateNormal);
  delBtn_->setHidden(!(isOwnPost() || userRight("zv_groupid_zfans_manager")));

  // The pictures, as the row lays them out, in the header's width.
  for (auto& image : imgMutArray_) image->removeFromSuperview();
  imgMutArray_.clear();
  const CGFloat W = screenSize().width;
  retSize_ = measure(ZVPostRecord::text(dataDic, "content"), 15, W - 30);
  const auto& pictures = ZVPostRecord::list(dataDic, "img_arr");
  const size_t n = std::min<size_t>(pictures.size(), 9);
  // Three columns and two 5 point gaps fill the content width W - 30. For W = 370, G = (370 - 30 -
  // 10) / 3 = 110.
  const CGFloat G = (W - 30 - 10) / 3;
  const CGFloat top = 60 + retSize_.height + 5;
  std::weak_ptr<ZVNewDetailViewController> weak = me();
  // A tap hands over the same capped list that is drawn, so with 12 pictures the viewer gets 9,
  // and index i means the same picture in shown and in imgMutArray_.
  nlohmann::json shown = nlohmann::json::array();
  for (size_t i = 0; i < n; ++i) shown.push_back(pictures[i]);
  dimageArrayHeigh_ = 0;
  for (size_t i = 0; i < n; ++i) {
    CGRect frame;
    if (n == 1) {
      const CGSize fitted = ZVPostLook::fitPicture(pictures[0], 2 * G);
      frame = CGRectMake(5, top, fitted.width, fitted.height);
      dimageArrayHeigh_ = static_cast<float>(fitted.height + 5);
    } else {
      // With G = 110, index 4 falls in column 4 % 3 = 1 and row 4 / 3 = 1, so its x is 5 + 115 =
      // 120 and its y is top + 115.
      frame = CGRectMake(5 + (G + 5) * static_cast<CGFloat>(i % 3), top + (G + 5) * static_cast<CGFloat>(i / 3), G, G);
      // (n + 2) / 3 rounds up to whole rows: 3 pictures take one row, 4 take (4 + 2) / 3 = 2,
      // which is 230 points for G = 110, including the gap under the last row.
      dimageArrayHeigh_ = static_cast<float>((G + 5) * static_cast<CGFloat>((n + 2) / 3));
    }
    auto image = ZVPostLook::pictureView(pictures[i], frame);
    auto tap = std::make_shared<ZVTapGester>([weak](UIGestureRecognizer* recognizer) {
      if (auto screen = weak.lock()) screen->tapClick(recognizer);
    });
    tap->setArray(shown);
    tap->setIndex(static_cast<int64_t>(i));
    image->addGestureRecognizer(tap);
    header_->addSubview(image);
    imgMutArray_.push_back(image);
  }

  praizedName_->setText(praiseStr_);
  layoutHeader();
  detailTableView_->reloadData();
  inPutView_->setPlaceholder(holdStr);
  // A reply prompt still held from before is taken up again. replyOrCommentAction also wants a
  // non-empty cName before it sends a reply.
  if (!holdStr.empty()) isReply = true;

  // The screen is shown again and again: keyboard observers live while it is.
  auto* center = NSNotificationCenter::defaultCenter();
  // Removing first keeps one pair of observers even when the screen appears twice without having
  // fully disappeared, as happens when a back swipe is cancelled. A second pair would run the
  // keyboard handlers twice.
  center->removeObserver(this);
  center->addObserver(this, UIKeyboardWillShowNotification, [weak](const NSNotification& note) {
    if (auto screen = weak.lock()) screen->keyBordWillShowNew(note);
  });
  center->addObserver(this, UIKeyboardWillHideNotification, [weak](const NSNotification& note) {
    if (auto screen = weak.lock()) screen->keyBordWillHideNew(note);
  });

  std::vector<std::shared_ptr<UIBarButtonItem>> items{std::make_shared<UIBarButtonItem>(shareBtn_)};
  if (userRight("zv_groupid_zfans_manager")) items.insert(items.begin(), std::make_shared<UIBarButtonItem>(manageBtn_));
  navigationItem()->setRightBarButtonItems(items);
}

void ZVNewDetailViewController::setPraiseMutArray() {
  praiseMutArray_ = ZVPostRecord::list(dataDic, "praise_lst");
  praiseStr_ = ZVPostLook::praiseNames(praiseMutArray_);
}

// Stacks the header from top to bottom out of measured heights. With text 40 high and pictures
// taking 230, the button strip starts at Y = 60 + 40 + 230 + 5 = 335; praise names 17 high then
// give bottom = 335 + 40 + 17 + 16 = 408 and a header of 413. Without praise, bottom is 375 and
// the header 380. retSize_, dimageArrayHeigh_, the button titles and the text of praizedName_ must
// be set before the call.
void ZVNewDetailViewController::layoutHeader() {
  const CGFloat W = screenSize().width;
  contentLabel_->setFrame(CGRectMake(5, 60, W - 30, retSize_.height));
  const CGFloat Y = 60 + retSize_.height + dimageArrayHeigh_ + 5;
  bview_->setFrame(CGRectMake(0, Y, W - 20, 38));
  setFrame();
  const bool praised = !praiseMutArray_.empty();
  triangel_->setFrame(CGRectMake(20, Y + 22, 30, 18));
  triangel_->setHidden(!(praised || !dataMutArray_.empty()));
  retSizeP_ = measure(praizedName_->text(), 14, W - 80);
  praizeView_->setHidden(!praised);
  praizeView_->setFrame(CGRectMake(10, Y + 40, W - 40, retSizeP_.height + 16));
  praizedName_->setFrame(CGRectMake(30, 8, W - 80, retSizeP_.height));
  CGFloat bottom = praised ? Y + 40 + retSizeP_.height + 16 : Y + 40;
  lineView_->setHidden(!praised);
  lineView_->setFrame(CGRectMake(10, bottom, W - 40, 0.5));
  header_->setFrame(CGRectMake(0, 0, W - 20, bottom + 5));
  // Assigned again after the frame has changed, so the table places its rows by the new header
  // height.
  detailTableView_->setTableHeaderView(header_);
}

// Places the two buttons from the right edge by the width of their titles, plus 25 points each.
// With W = 375 and both titles 20 wide, praise spans 310 to 355, the strip's right edge, and
// comment spans 255 to 300, which leaves a gap of 10. A count that gains a digit therefore needs a
// new layout.
void ZVNewDetailViewController::setFrame() {
  const CGFloat W = screenSize().width;
  const CGFloat c = NSStringHelper::autoLayoutWidthWithFontSize(commentBtn_->titleLabel()->text(), 14);
  const CGFloat p = NSStringHelper::autoLayoutWidthWithFontSize(praiseBtn_->titleLabel()->text(), 14);
  commentBtn_->setFrame(CGRectMake(W - (p + 25) - (c + 25) - 30, 9, c + 25, 20));
  praiseBtn_->setFrame(CGRectMake(W - 25 - p - 20, 9, p + 25, 20));
}

// Closes just the keyboard. After a cancelled back swipe the screen appears again without
// viewDidDisappear, so the typed text is not reset yet.
void ZVNewDetailViewController::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  inPutView_->resignFirstResponderAction();
}

void ZVNewDetailViewController::viewDidDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewDidDisappear(animated);
  ZVProgressHUD::dismiss();
  inPutView_->resignFirstResponderAction();
  inPutView_->resetTextView();
  inPutViewHeight_ = ZVInputView::kLineHeight;
  NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// The opener gets the record with its changed counts and lists before the screen closes. The flag
// false means the post still exists; goBack passes true after a deletion.
void ZVNewDetailViewController::goBackAction() {
  if (block) block(dataDic, false);
  ZVSecondLevelBaseVC::goBackAction();
}

void ZVNewDetailViewController::ZVprogressDismiss() {
  ZVHttpManager::cancleRequest();
  ZVProgressHUD::dismiss();
}

// ---- Praise --------------------------------------------------------------

void ZVNewDetailViewController::praiseBtnClick() {
  const std::string id = ZVPostRecord::text(dataDic, "id");
  if (id.empty()) return;
  ZVProgressHUD::show();
  std::weak_ptr<ZVNewDetailViewController> weak = me();
  dataManger_->praiseDynamicWithDictionary(
      {{"p_id", id}},
      [weak, id](const nlohmann::json& reply, const std::optional<NSError>& error) {
        auto screen = weak.lock();
        const std::string code = ZVPostRecord::text(reply, "code");
        // The screen may show another post by now.
        if (!screen || error || ZVPostRecord::text(screen->dataDic, "id") != id) {
          ZVProgressHUD::dismiss();
          return;
        }
        if (code == "03") {
          ZVProgressHUD::showWarningWithStatus(NSLocalizedString("s_zg"));
          return;
        }
        ZVProgressHUD::dismiss();
        if (code != "01") return;
        auto& record = screen->dataDic;
        const int64_t before = ZVPostRecord::integer(record, "praise");
        const std::string ownName = userDefault("zv_username");
        screen->praiseBtn_->setTitle(NSString::stringWithFormat("(%zi)", before + 1), UIControlStateNormal);
        const std::string old = screen->praizedName_->text();
        // The rider's own name goes in front. With 2 praises shown as A、B and the own name C, the
        // label becomes C、A、B and the count (3). With none before, the name stands alone, without
        // a separator.
        screen->praiseStr_ = before > 0 && !old.empty() ? NSString::stringWithFormat("%@、%@", ownName, old) : ownName;
        screen->praizedName_->setText(screen->praiseStr_);
        // The count and the list go into dataDic as well as the views, because viewWillAppear
        // rebuilds the header from it and goBackAction passes it on.
        record["praise"] = NSString::stringWithFormat("%zi", before + 1);
        const nlohmann::json own = {{"uid", userDefault("zv_uid")}, {"username", ownName}};
        if (record.contains("praise_lst") && record["praise_lst"].is_array()) {
          record["praise_lst"].insert(record["praise_lst"].begin(), own);
        } else {
          // array() is spelled out because nlohmann::json may take a single braced json value as a
          // copy of that value, not as a list with one element.
          record["praise_lst"] = nlohmann::json::array({own});
        }
        screen->praiseMutArray_ = record["praise_lst"];
        screen->layoutHeader();
      },
      [] { ZVProgressHUD::dismiss(); });
}

// ---- Comments ------------------------------------------------------------

void ZVNewDetailViewController::ZVInputViewSendContent(ZVInputView*, const std::string& sendContent) {
  content_ = sendContent;
  replyOrCommentAction();
  inPutView_->resetTextView();
  inPutView_->resignFirstResponderAction();
  // The height is reset after the keyboard is told to close. Should the hide handler run during
  // that call, it still places a bar of the old height, and the frame set below then puts the
  // one-line bar back at the bottom.
  inPutViewHeight_ = ZVInputView::kLineHeight;
  const CGSize size = screenSize();
  inPutViewFrameY_ = size.height - 50;
  inPutView_->setFrame(CGRectMake(0, size.height - 50, size.width, 50));
}

void ZVNewDetailViewController::ZVInputViewHeightChanged(ZVInputView*, double heightChanged) {
  // inPutViewFrameY_ is where a one-line bar's top is; a taller bar grows upwards from there.
  inPutViewHeight_ = heightChanged;
  const CGFloat W = screenSize().width;
  inPutView_->setFrame(CGRectMake(0, inPutViewFrameY_ - (heightChanged - ZVInputView::kLineHeight), W,
                                  inPutViewHeight_ + 16));
}

void ZVNewDetailViewController::replyOrCommentAction() {
  // Both parts are needed: isReply may be set from a held prompt alone, and without a uid in cName
  // there is nobody to address, so the text goes out as a comment.
  if (isReply && !cName.empty()) replyAction();
  else commentAction();
}

// A comment on the post itself has type 1 and an empty r_uid; replyAction differs in sending type
// 2 and the addressee's uid. Both read content_, which must be set beforehand.
void ZVNewDetailViewController::commentAction() {
  const std::string uid = userDefault("zv_uid");
  requestDatailDataWith({{"content", content_},
                         {"p_id", ZVPostRecord::text(dataDic, "id")},
                         {"p_uid", ZVPostRecord::text(dataDic, "uid")},
                         {"c_uid", uid},
                         {"r_uid", ""},
                         {"type", "1"},
                         {"uid", uid}});
}

void ZVNewDetailViewController::replyAction() {
  const std::string uid = userDefault("zv_uid");
  requestDatailDataWith({{"content", content_},
                         {"p_id", ZVPostRecord::text(dataDic, "id")},
                         {"p_uid", ZVPostRecord::text(dataDic, "uid")},
                         {"c_uid", uid},
                         {"r_uid", cName},
                         {"type", "2"},
                         {"uid", uid}});
}

// Sends either kind of comment. The id taken now is compared when the answer arrives, so an answer
// for a post already left cannot change the count or list of the one shown.
void ZVNewDetailViewController::requestDatailDataWith(const nlohmann::json& fields) {
  ZVProgressHUD::show();
  std::weak_ptr<ZVNewDetailViewController> weak = me();
  const std::string id = ZVPostRecord::text(dataDic, "id");
  dataManger_->commentDynamicWithDictionary(
      fields,
      [weak, id](const nlohmann::json& reply, const std::optional<NSError>& error) {
        auto screen = weak.lock();
        if (!screen || ZVPostRecord::text(screen->dataDic, "id") != id) {
          ZVProgressHUD::dismiss();
          return;
        }
        screen->commentAnswered(reply, error.has_value());
      },
      [weak] {
        ZVProgressHUD::dismiss();
        if (auto screen = weak.lock()) screen->resetRelyName();
      });
}

// Brings the views and dataDic in step with the answer. On success the answer's list replaces the
// shown rows, while the count is raised locally by one. Whatever the outcome, the reply target is
// cleared, so another reply has to start from a row again.
void ZVNewDetailViewController::commentAnswered(const nlohmann::json& reply, bool failed) {
  if (failed) {
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("z_fans_comment_fail"));
    resetRelyName();
    return;
  }
  const std::string code = ZVPostRecord::text(reply, "code");
  if (code == "01") {
    const auto data = reply.find("data");
    // The tests run left to right: element 0 may be read only once the array is known to have one,
    // and reply_lst only once contains has found it, because [] on a const json requires the key
    // to exist.
    const bool listed = data != reply.end() && data->is_array() && !data->empty() && (*data)[0].is_object() &&
                        (*data)[0].contains("reply_lst") && (*data)[0]["reply_lst"].is_array();
    // A reply whose list is not as expected keeps the shown one.
    if (listed) dataMutArray_ = (*data)[0]["reply_lst"];
    ZVProgressHUD::showSuccessWithStatus(NSLocalizedString("z_fans_comment_success"));
    const int64_t count = ZVPostRecord::integer(dataDic, "comment") + 1;
    commentBtn_->setTitle(NSString::stringWithFormat("(%zi)", count), UIControlStateNormal);
    dataDic["comment"] = NSString::stringWithFormat("%zi", count);
    if (listed) dataDic["reply_lst"] = dataMutArray_;
    layoutHeader();
    detailTableView_->reloadData();
  } else if (code == "04") {
    postGone();
  } else {
    ZVProgressHUD::showErrorWithStatus(NSString::stringWithFormat("%@", ZVPostRecord::text(reply, "desc")));
    isFromZfans = false;
    inPutView_->setPlaceholder("");
  }
  resetRelyName();
}

// Runs when the server answers 04 to a comment, a deletion or the moderation status query. The
// alert explains it, the opener is told through delDelegate if it still exists, and the screen
// closes itself.
void ZVNewDetailViewController::postGone() {
  ZVProgressHUD::dismiss();
  auto alert = std::make_shared<UIAlertView>("", NSLocalizedString("z_fans_dynamic_delete"),
                                             std::shared_ptr<UIAlertViewDelegate>(me(), static_cast<UIAlertViewDelegate*>(this)),
                                             NSLocalizedString("Sure"));
  alert->setTag(kGoneAlertTag);
  alert->show();
  if (auto opener = delDelegate.lock()) opener->pushControllerIfDynamicDeleted();
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// The placeholder, isReply, cName and holdStr describe one reply target and are cleared together;
// a leftover holdStr would bring the prompt back at the next appearance. A comment waiting for its
// delete confirmation is forgotten as well.
void ZVNewDetailViewController::resetRelyName() {
  inPutView_->setPlaceholder("");
  commentDeleStr_.clear();
  isReply = false;
  cName.clear();
  holdStr.clear();
}

// Allowed for the comment's writer, the author of the post and managers. Without a stored uid the
// answer is no, even where the manager right is set.
bool ZVNewDetailViewController::mayDeleteComment(const nlohmann::json& record) const {
  const std::string own = userDefault("zv_uid");
  if (own.empty()) return false;
  return ZVPostRecord::text(record, "c_uid") == own || isOwnPost() || userRight("zv_groupid_zfans_manager");
}

void ZVNewDetailViewController::replyNameSetWithIndexPath(NSIndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row());
  if (row >= dataMutArray_.size()) return;
  const auto& record = dataMutArray_[row];
  const std::string uid = ZVPostRecord::text(record, "c_uid");
  // A row without a uid, or the rider's own comment, is no reply target; tapping it still opens
  // the keyboard, but for a plain comment.
  if (uid.empty() || uid == userDefault("zv_uid")) {
    resetRelyName();
  } else {
    isReply = true;
    // cName carries the addressee's uid, which goes out as r_uid; the readable name is used just
    // in the prompt.
    cName = uid;
    holdStr = NSString::stringWithFormat("%@:%@", NSLocalizedString("lReply"), ZVPostRecord::text(record, "c_username"));
    inPutView_->setPlaceholder(holdStr);
  }
  inPutView_->becomeFirstResponderAction();
}

// Remembers the chosen comment until the alert is answered. Index 0 is Cancel and clears it, index
// 1 starts deleteComment.
void ZVNewDetailViewController::deleteCommentOfCell(const std::string& cid) {
  if (cid.empty()) return;
  commentDeleStr_ = cid;
  auto alert = std::make_shared<UIAlertView>("", NSLocalizedString("z_fans_comment_delete_ask"),
                                             std::shared_ptr<UIAlertViewDelegate>(me(), static_cast<UIAlertViewDelegate*>(this)),
                                             NSLocalizedString("Cancel"), std::vector<std::string>{NSLocalizedString("Sure")});
  alert->setTag(kCommentDeleteAlertTag);
  alert->show();
}

void ZVNewDetailViewController::deleteComment() {
  // Copied, since resetRelyName may clear the member while the request is under way, and the
  // answer still has to find the row.
  const std::string cid = commentDeleStr_;
  if (cid.empty()) return;
  std::weak_ptr<ZVNewDetailViewController> weak = me();
  const std::string id = ZVPostRecord::text(dataDic, "id");
  ZVHttpRequest::init()->ZfansCommentDeleteWithCommentCid(
      cid,
      [weak, cid, id](const std::shared_ptr<ZVBaseModel>& model) {
        auto screen = weak.lock();
        if (!screen || !model || ZVPostRecord::text(screen->dataDic, "id") != id) return;
        if (model->code == 1) {
          // The comment goes by its id: the rows may have changed since it was chosen.
          auto& list = screen->dataMutArray_;
          // Stops at the first match, because erasing shifts the later rows and i no longer points
          // where it did. replyNumber_ keeps the index of the removed row.
          for (size_t i = 0; i < list.size(); ++i) {
            if (ZVPostRecord::text(list[i], "cid") == cid) {
              list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
              screen->replyNumber_ = static_cast<int>(i);
              break;
            }
          }
          // The count falls by one even if no row matched, but not below zero: 3 becomes 2 and 0
          // stays 0.
          const int64_t count = std::max<int64_t>(0, ZVPostRecord::integer(screen->dataDic, "comment") - 1);
          screen->commentBtn_->setTitle(NSString::stringWithFormat("(%zi)", count), UIControlStateNormal);
          screen->dataDic["comment"] = NSString::stringWithFormat("%zi", count);
          screen->dataDic["reply_lst"] = list;
          screen->layoutHeader();
          screen->detailTableView_->reloadData();
          ZVProgressHUD::showSuccessWithStatus(model->desc);
        } else if (model->code == 2) {
          ZVProgressHUD::showErrorWithStatus(model->desc);
        }
      },
      [](const NSError&) {});
}

// ---- Deleting the post, moderation, sharing -------------------------------

void ZVNewDetailViewController::delBtnClick() {
  // The header's button and the sheet's destructive button both come here, so either way the rider
  // is asked before goBack runs.
  auto alert = std::make_shared<UIAlertView>("", NSLocalizedString("s_delete"),
                                             std::shared_ptr<UIAlertViewDelegate>(me(), static_cast<UIAlertViewDelegate*>(this)),
                                             NSLocalizedString("Cancel"), std::vector<std::string>{NSLocalizedString("Sure")});
  alert->setTag(kDeleteAlertTag);
  alert->show();
}

// Despite its name this sends the request that deletes the post, once the alert has been
// confirmed. The screen closes after success or code 04; other failures leave it open.
void ZVNewDetailViewController::goBack() {
  std::weak_ptr<ZVNewDetailViewController> weak = me();
  ZVProgressHUD::show();
  dataManger_->deleteDynamicWithDictionary(
      {{"p_id", ZVPostRecord::text(dataDic, "id")}},
      [weak](const nlohmann::json& reply, const std::optional<NSError>& error) {
        auto screen = weak.lock();
        if (!error && ZVPostRecord::text(reply, "code") == "01") {
          ZVProgressHUD::showSuccessWithStatus(NSLocalizedString("z_fans_delete_success"));
          if (!screen) return;
          if (screen->block) screen->block(screen->dataDic, true);
          if (auto navigation = screen->navigationController()) navigation->popViewControllerAnimated(true);
        } else if (!error && ZVPostRecord::text(reply, "code") == "04" && screen) {
          screen->postGone();
        } else {
          ZVProgressHUD::showErrorWithStatus(NSLocalizedString("z_fans_delete_fail"));
        }
      },
      [] { ZVProgressHUD::dismiss(); });
}

void ZVNewDetailViewController::manageAction() {
  // The sheet acts on the rights the server gives; only moderators reach it.
  if (!userRight("zv_groupid_zfans_manager")) return;
  ZVProgressHUD::show();
  std::weak_ptr<ZVNewDetailViewController> weak = me();
  dataManger_->checkTheDynamicStatusWithDictionary(
      {{"p_id", ZVPostRecord::text(dataDic, "id")}, {"uid", ZVPostRecord::text(dataDic, "uid")}},
      [weak](const std::string& essence, const std::string& stick, const std::string& forbid) {
        ZVProgressHUD::dismiss();
        auto screen = weak.lock();
        if (!screen) return;
        // The first argument can carry the code 04 in place of a status, and then the post no
        // longer exists.
        if (essence == "04") {
          screen->postGone();
          return;
        }
        std::string essenceTitle, stickTitle, forbidTitle;
        // Each title is chosen together with the value sent if its button is tapped, so the two
        // must change together. Essence 1 and 2 both give type_ 1, other values 2; stick 1 gives
        // stickType_ 1, other values 2; forbid 0 gives zfansType_ 1, other values 0.
        if (essence == "1" || essence == "2") {
          essenceTitle = NSLocalizedString("z_fans_essence");
          screen->type_ = "1";
        } else {
          essenceTitle = NSLocalizedString("z_fans_noessence");
          screen->type_ = "2";
        }
        if (stick == "1") {
          stickTitle = NSLocalizedString("l_zfans_stick");
          screen->stickType_ = "1";
        } else {
          stickTitle = NSLocalizedString("l_zfans_no_stick");
          screen->stickType_ = "2";
        }
        if (forbid == "0") {
          forbidTitle = NSLocalizedString("l_zfans_forbit_title");
          screen->zfansType_ = 1;
        } else {
          forbidTitle = NSLocalizedString("l_fans_forbit_cancle");
          screen->zfansType_ = 0;
        }
        // actionSheetClickedButtonAtIndex relies on the order essence, stick, forbid to turn a
        // position into an action. Without the stick right the list has one entry, so choices 1
        // and 2 do not come up.
        std::vector<std::string> others{essenceTitle};
        if (userRight("zv_groupid_zfans_stick")) {
          others.push_back(stickTitle);
          others.push_back(forbidTitle);
        }
        auto sheet = std::make_shared<UIActionSheet>(
            "", std::shared_ptr<UIActionSheetDelegate>(screen, static_cast<UIActionSheetDelegate*>(screen.get())),
            NSLocalizedString("Cancel"), NSLocalizedString("s_keyboard_del"), others);
        sheet->setTag(kManageSheetTag);
        screen->manageSheet_ = sheet;
        sheet->showInView(screen->view());
      },
      [] { ZVProgressHUD::showErrorWithStatus(NSLocalizedString("l_zfans_stick_fail")); });
}

void ZVNewDetailViewController::actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) {
  if (!actionSheet || actionSheet->tag() != kManageSheetTag || buttonIndex == actionSheet->cancelButtonIndex()) return;
  if (buttonIndex == actionSheet->destructiveButtonIndex()) {
    delBtnClick();
    return;
  }
  // Counted from the first other button, so cancel and delete do not shift it. If that button has
  // index 1, tapping index 3 gives choice 2, the forbid request.
  const int64_t choice = buttonIndex - actionSheet->firstOtherButtonIndex();
  const nlohmann::json post = {{"p_id", ZVPostRecord::text(dataDic, "id")}};
  if (choice == 0) {
    dataManger_->installEssenceWithDictionary(post, type_, [] {});
  } else if (choice == 1) {
    dataManger_->stickWithDictionary({{"p_id", ZVPostRecord::text(dataDic, "id")}, {"type", stickType_}}, [] {});
  } else if (choice == 2) {
    ZVHttpRequest::init()->ZfansForbitWithFuid(ZVPostRecord::text(dataDic, "uid"), zfansType_,
                                               [](const std::shared_ptr<ZVBaseModel>&) {}, [](const NSError&) {});
  }
}

// Tells this screen's alerts apart by tag. Index 1 is Sure in the two that ask; the notice from
// postGone has a single button and needs no further action here.
void ZVNewDetailViewController::alertViewClickedButtonAtIndex(UIAlertView* alertView, int64_t buttonIndex) {
  isFromZfans = false;
  inPutView_->setPlaceholder("");
  if (!alertView) return;
  if (alertView->tag() == kDeleteAlertTag && buttonIndex == 1) goBack();
  if (alertView->tag() == kCommentDeleteAlertTag) {
    if (buttonIndex == 1) deleteComment();
    else commentDeleStr_.clear();
  }
}

void ZVNewDetailViewController::btnShareClicked() {
  ZVHelper::sharedManager()->shareWithContent(view()->snapshotImage(false));
}

// ---- Rows, keyboard, pictures --------------------------------------------

int64_t ZVNewDetailViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  // Row count, heights and cells are read from dataMutArray_, so a change to it has to be followed
  // by reloadData, or the table would work with an outdated count.
  return static_cast<int64_t>(dataMutArray_.size());
}

std::shared_ptr<UITableViewCell> ZVNewDetailViewController::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                          NSIndexPath indexPath) {
  // A reused cell may have shown another comment, so its content and delete right are set anew for
  // the row.
  auto cell = std::dynamic_pointer_cast<ZVDetaillTableViewCell>(tableView->dequeueReusableCellWithIdentifier(kCommentIdentifier));
  if (!cell) cell = ZVDetaillTableViewCell::init(kCommentIdentifier);
  cell->setDudelegate(std::shared_ptr<ZVDetaillTableViewCellDelegate>(me(), static_cast<ZVDetaillTableViewCellDelegate*>(this)));
  const auto row = static_cast<size_t>(indexPath.row());
  if (row < dataMutArray_.size()) cell->getDictionnary(dataMutArray_[row], mayDeleteComment(dataMutArray_[row]));
  return cell;
}

CGFloat ZVNewDetailViewController::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row());
  return row < dataMutArray_.size() ? ZVDetaillTableViewCell::heightForRecord(dataMutArray_[row]) : 0;
}

void ZVNewDetailViewController::tableViewDidSelectRowAtIndexPath(UITableView*, NSIndexPath indexPath) {
  replyNameSetWithIndexPath(indexPath);
}

void ZVNewDetailViewController::pushUserControllerWithUid(const std::string& uid, const std::string&) {
  ZVCommunityEntries::pushUserPage(navigationController(), uid);
}

// Moves the bar and the table above the keyboard. On a screen 667 high with a keyboard of 216,
// inPutViewFrameY_ becomes 667 - 50 - 216 = 401 and the table's height 667 - 216 - 50 - 64 = 337,
// so it ends at 64 + 337 = 401, right at the top of a one-line bar. A taller bar grows upwards
// over the table.
void ZVNewDetailViewController::keyBordWillShowNew(const NSNotification& note) {
  resignTap_->setEnabled(true);
  const CGRect K = zv::rectFromUserInfo(note.userInfo.value(UIKeyboardFrameEndUserInfoKey, nlohmann::json()));
  const CGSize size = screenSize();
  std::weak_ptr<ZVNewDetailViewController> weak = me();
  UIView::animateWithDuration(0.15, [weak, K, size] {
    auto screen = weak.lock();
    if (!screen) return;
    screen->inPutViewFrameY_ = size.height - 50 - K.size.height;
    const double grown = screen->inPutViewHeight_ - ZVInputView::kLineHeight;
    screen->inPutView_->setFrame(
        CGRectMake(0, screen->inPutViewFrameY_ - grown, size.width, screen->inPutViewHeight_ + 16));
    screen->detailTableView_->setFrame(CGRectMake(10, 64, size.width - 20, size.height - K.size.height - 50 - 64));
  });
}

void ZVNewDetailViewController::keyBordWillHideNew(const NSNotification&) {
  resignTap_->setEnabled(false);
  const CGSize size = screenSize();
  inPutViewFrameY_ = size.height - 50;
  // The bar keeps its present height, so several unsent lines stay visible, and its bottom meets
  // the screen's lower edge. inPutViewFrameY_ still stands for a one-line bar and leaves that
  // extra height out.
  inPutView_->setFrame(CGRectMake(0, size.height - (inPutViewHeight_ + 16), size.width, inPutViewHeight_ + 16));
  detailTableView_->setFrame(CGRectMake(10, 64, size.width - 20, size.height - 64 - 50));
}

void ZVNewDetailViewController::resignFirstResponderActionM() { inPutView_->resignFirstResponderAction(); }

void ZVNewDetailViewController::tapClick(UIGestureRecognizer* recognizer) {
  // The cast picks out recognizers that carry a picture list and an index; other kinds are
  // ignored. The views are passed in the same order as the list, so the index fits both.
  if (auto* tap = dynamic_cast<ZVTapGester*>(recognizer)) ZVPostLook::showPictures(tap->array(), tap->index(), imgMutArray_);
}
