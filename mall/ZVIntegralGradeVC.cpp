/*
 * Shows a member's level: a header with name, level badge, points and a bar, above a table of
 * levels. viewDidLoad builds the header before the table, because the table's header height is
 * read from a view that createHeadView makes. Each appearance sends a request; an accepted reply
 * is stored in myGradeDic_, then voluationHeadView refreshes the header and the table reloads. The
 * row callbacks read that same myGradeDic_, so header and rows come from one reply.
 */
#include "mall/ZVIntegralGradeVC.h"

#include <algorithm>

#include "api/ZVHttpRequest.h"
#include "common/NSString+Helper.h"
#include "common/ZVHelper.h"
#include "common/ZVLog.h"
#include "mall/ZVIntegralCell.h"
#include "mall/ZVMallStyle.h"
#include "mall/ZVMallText.h"
#include "mall/ZVMallWebPages.h"
#include "platform/quartz/CALayer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

using ZVMallStyle::rgb;
using ZVMallStyle::u;

using ZVMallText::textOf;

namespace {

constexpr const char* kIntegralGradeVCCell = "ZVIntegralCell";

std::string firstLanguage() { return ZVHelper::getPreferredLanguage(); }

}  // namespace

// A value that is not an object is replaced by an empty one, so IntegralInfoDic_ is an object
// after every call. The labels do not draw on it; they are filled from myGradeDic_.
void ZVIntegralGradeVC::setIntegralInfoDic(const nlohmann::json& dic) {
  IntegralInfoDic_ = dic.is_object() ? dic : nlohmann::json::object();
  ZVLog("level: %@", textOf(IntegralInfoDic_, "my_level_title"));
}

void ZVIntegralGradeVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  view()->setBackgroundColor(UIColor::whiteColor());
  setTitle(NSLocalizedString("m_MyGrade"));
  createHeadView();
  createTableView();
}

// The pieces are laid out from top to bottom and many take their position from the frame of an
// earlier one, so the order of creation matters. The height given to headView_ here is provisional
// and is replaced at the end.
void ZVIntegralGradeVC::createHeadView() {
  const CGFloat W = ZVMallStyle::screenWidth();
  headView_ = std::make_shared<UIView>(CGRectMake(0, 0, W, u(250)));
  headView_->setBackgroundColor(UIColor::whiteColor());

  // The label starts a full screen wide because no name is known yet. The badge below is placed at
  // its right edge, so it stays out of view until voluationHeadView narrows the name to its text.
  userNameLabel_ = std::make_shared<UILabel>(CGRectMake(u(20), u(25), W, 20));
  userNameLabel_->setTextColor(UIColor::blackColor());
  userNameLabel_->setFont(UIFont::systemFontOfSize(18));
  headView_->addSubview(userNameLabel_);
  levelTitle_ = std::make_shared<UILabel>(CGRectMake(CGRectGetMaxX(userNameLabel_->frame()), u(25), 66, 20));
  levelTitle_->setBackgroundColor(rgb(233, 115, 20));
  levelTitle_->setTextColor(UIColor::whiteColor());
  levelTitle_->setFont(UIFont::systemFontOfSize(15));
  levelTitle_->layer()->setCornerRadius(5);
  levelTitle_->setClipsToBounds(true);
  levelTitle_->setTextAlignment(NSTextAlignment::Center);
  headView_->addSubview(levelTitle_);

  starImage_ = std::make_shared<UIImageView>(CGRectMake(u(20), CGRectGetMaxY(levelTitle_->frame()) + u(25), u(30), u(30)));
  starImage_->setImage(UIImage::imageNamed("star"));
  headView_->addSubview(starImage_);
  IntegralNumLabel_ = std::make_shared<UILabel>(
      CGRectMake(CGRectGetMaxX(starImage_->frame()) + 10, starImage_->frame().origin.y, W, u(32)));
  headView_->addSubview(IntegralNumLabel_);

  const CGFloat trackY = CGRectGetMaxY(IntegralNumLabel_->frame()) + u(12);
  sliderViewBottom_ = std::make_shared<UIView>(CGRectMake(starImage_->frame().origin.x, trackY, W - u(40), u(16)));
  sliderViewBottom_->setBackgroundColor(rgb(225, 225, 225));
  sliderViewBottom_->layer()->setCornerRadius(u(8));
  headView_->addSubview(sliderViewBottom_);
  // The fill has the track's origin and size and is added after it, so it is drawn on top and
  // hides the track when full. showPoints shortens it by changing the width alone.
  sliderViewUp_ = std::make_shared<UIView>(CGRectMake(starImage_->frame().origin.x, trackY, W - u(40), u(16)));
  sliderViewUp_->setBackgroundColor(rgb(43, 219, 47));
  sliderViewUp_->layer()->setCornerRadius(u(8));
  headView_->addSubview(sliderViewUp_);
  // Before the reply: "10/10" and a full bar.
  showPoints("10", "10");

  rulesButton_ = std::make_shared<UIView>(CGRectMake(0, 0, u(41), u(41)));
  rulesButton_->setCenter(CGPointMake(W - u(35), trackY - u(20)));
  rulesButton_->setBackgroundColor(UIColor::whiteColor());
  rulesButton_->setTag(kRulesTag);
  rulesButton_->addGestureRecognizer(
      std::make_shared<UITapGestureRecognizer>([this](UIGestureRecognizer* tap) { tapAction(tap); }));
  auto question = std::make_shared<UIButton>(CGRectMake(u(5), u(5), u(31), u(31)));
  question->setImage(UIImage::imageNamed("question2"), UIControlStateNormal);
  // Interaction is off so that a touch on the icon falls through to rulesButton_, whose recognizer
  // calls tapAction. An enabled button would take the touch itself.
  question->setUserInteractionEnabled(false);
  rulesButton_->addSubview(question);
  headView_->addSubview(rulesButton_);

  // rfind with position 0 matches at the start only: "zh-Hans" counts as Chinese, while a tag with
  // "zh" further along does not. The Korean test below works the same way.
  const bool chinese = firstLanguage().rfind("zh", 0) == 0;
  auto band = std::make_shared<UIView>(CGRectMake(0, CGRectGetMaxY(sliderViewBottom_->frame()) + u(20), W, u(61)));
  band->setBackgroundColor(rgb(241, 241, 241));
  headView_->addSubview(band);
  auto bandLabel = std::make_shared<UILabel>(chinese ? CGRectMake(u(20), u(20), W, u(21)) : CGRectMake(u(20), u(15), W, u(30)));
  bandLabel->setTextColor(rgb(120, 120, 120));
  bandLabel->setText(NSLocalizedString("m_Grade_Detaile"));
  band->addSubview(bandLabel);
  auto topLine = std::make_shared<UIView>(CGRectMake(0, 0, W, 1));
  topLine->setBackgroundColor(UIColor::colorWithWhite(0, 0.2));
  band->addSubview(topLine);

  gradeName_ = std::make_shared<UIView>(CGRectMake(0, CGRectGetMaxY(band->frame()), W, u(61)));
  gradeName_->setBackgroundColor(UIColor::whiteColor());
  headView_->addSubview(gradeName_);
  // Builds one heading inside gradeName_ and returns it. Only the middle heading is kept in a
  // member, since its layout may still change below.
  auto column = [&](const std::string& key, CGRect frame, NSTextAlignment alignment) {
    auto label = std::make_shared<UILabel>(frame);
    label->setText(NSLocalizedString(key));
    label->setTextColor(UIColor::colorWithWhite(0.4, 1));
    label->setTextAlignment(alignment);
    gradeName_->addSubview(label);
    return label;
  };
  column("m_Grade_Name", CGRectMake(u(20), u(18), W / 3, u(24)), NSTextAlignment::Left);
  middleHeading_ = column("m_Update_NeedPoints", CGRectMake(W / 3, u(18), W / 3, u(24)), NSTextAlignment::Center);
  // The last third is cut short by the margin the first heading starts with, so the right-aligned
  // text ends as far from the edge as the left one begins.
  column("m_All_Points", CGRectMake(2 * W / 3, u(18), W / 3 - u(20), u(24)), NSTextAlignment::Right);
  const bool korean = firstLanguage().rfind("ko", 0) == 0;
  // In languages other than Chinese and Korean the middle heading may wrap onto two lines, so its
  // frame grows to nearly the whole row. The smaller font is used on every screen height except
  // 736.
  if (!chinese && !korean) {
    middleHeading_->setFrame(CGRectMake(W / 3, u(1), W / 3, u(60)));
    middleHeading_->setNumberOfLines(2);
    middleHeading_->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    if (ZVMallStyle::screenHeight() != 736) middleHeading_->setFont(UIFont::systemFontOfSize(14));
  }
  // The final height ends at the bottom of the headings row, the same value
  // tableViewHeightForHeaderInSection returns. A row added below gradeName_ needs both places
  // changed.
  CGRect frame = headView_->frame();
  frame.size.height = CGRectGetMaxY(gradeName_->frame());
  headView_->setFrame(frame);
}

void ZVIntegralGradeVC::createTableView() {
  const CGFloat W = ZVMallStyle::screenWidth();
  tableView_ = std::make_shared<UITableView>(CGRectMake(0, 64, W, ZVMallStyle::screenHeight() - 64),
                                             UITableViewStyle::Grouped);
  tableView_->setBackgroundColor(UIColor::whiteColor());
  tableView_->registerClass<ZVIntegralCell>(kIntegralGradeVCCell);
  // The two pointers built from it share ownership with this screen but point at its data source
  // and delegate bases. The casts are needed because each base may sit at a different offset in
  // the object, and sharing me avoids a second, independent owner.
  auto me = std::static_pointer_cast<ZVIntegralGradeVC>(self());
  tableView_->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(this)));
  tableView_->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(this)));
  view()->addSubview(tableView_);
}

void ZVIntegralGradeVC::viewWillAppear(bool animated) {
  ZVSecondLevelBaseVC::viewWillAppear(animated);
  std::weak_ptr<ZVIntegralGradeVC> weak = std::static_pointer_cast<ZVIntegralGradeVC>(self());
  // The callback holds only a weak pointer, so a pending request does not keep a closed screen
  // alive. With no failure handler passed, this screen does nothing of its own on an error and
  // goes on showing what it had.
  ZVHttpRequest().getUserGradeInfoWithSuccess(
      [weak](const nlohmann::json& reply) {
        auto me = weak.lock();
        // The code must be the string "01"; the number 1 would not match. Any other reply is
        // dropped whole, leaving the earlier data and labels in place.
        if (!me || !reply.is_object() || reply.value("code", nlohmann::json()) != "01") return;
        // Stored first, because both calls below read it. The check above also keeps myGradeDic_
        // an object, which the value() lookup for the cells relies on.
        me->myGradeDic_ = reply;
        me->voluationHeadView();
        me->tableView_->reloadData();
      },
      nullptr);
}

// Writes the points text and sizes the bar. With "30" and "120" the label reads 30/120 followed by
// the unit, and the bar fills a quarter of the track. The number label and both bar views must
// exist before the call.
void ZVIntegralGradeVC::showPoints(const std::string& owned, const std::string& total) {
  const std::string text = NSString::stringWithFormat("%@/%@%@", owned, total, NSLocalizedString("m_points"));
  auto attributed = std::make_shared<NSMutableAttributedString>(
      text, NSAttributes{{NSForegroundColorAttributeName, rgb(175, 175, 175)}, {NSFontAttributeName, UIFont::systemFontOfSize(16)}});
  // Only the owned figure at the front gets the stronger colour. The range length is capped at the
  // whole text, so it cannot run past the end.
  attributed->addAttribute(NSForegroundColorAttributeName, rgb(223, 223, 0),
                           NSMakeRange(0, std::min<NSUInteger>(NSString::length(owned), NSString::length(text))));
  IntegralNumLabel_->setAttributedText(attributed);

  // The fill is the share owned, held to the track; nothing of nothing.
  const int64_t have = NSString::integerValue(owned);
  // A total of zero or less gives an empty bar and avoids the division. Otherwise 150 of 120 gives
  // 1.25, clamped to 1, and a negative figure is clamped to 0.
  const int64_t all = NSString::integerValue(total);
  const CGRect track = sliderViewBottom_->frame();
  float share = all > 0 ? static_cast<float>(have) / static_cast<float>(all) : 0.0f;
  share = std::clamp(share, 0.0f, 1.0f);
  sliderViewUp_->setFrame(CGRectMake(track.origin.x, track.origin.y, share * track.size.width, track.size.height));
}

// Copies the stored reply into the header. The name goes first because the badge's position comes
// from the name label's new right edge.
void ZVIntegralGradeVC::voluationHeadView() {
  const std::string name = NSString::stringWithFormat("%@:", textOf(myGradeDic_, "username"));
  userNameLabel_->setText(name);
  userNameLabel_->setFrame(CGRectMake(u(20), u(25), NSStringHelper::autoLayoutWidthWithFontSize(name, 18), 20));
  const std::string title = textOf(myGradeDic_, "my_level_title");
  levelTitle_->setText(title);
  // The width is measured at size 17 although the badge draws at 15, which leaves some room around
  // the centred text.
  levelTitle_->setFrame(CGRectMake(CGRectGetMaxX(userNameLabel_->frame()), u(25),
                                   NSStringHelper::autoLayoutWidthWithFontSize(title, 17), 20));
  showPoints(textOf(myGradeDic_, "my_count"), textOf(myGradeDic_, "count_points"));
}

std::string ZVIntegralGradeVC::rulesPageAddress() {
  return ZVMallWebPages::address(ZVMallWebPages::kLevelRules);
}

void ZVIntegralGradeVC::tapAction(UIGestureRecognizer*) {
  ZVMallWebPages::open(navigationController(), rulesPageAddress(), NSLocalizedString("m_integral_Rule"));
}

// Gives no rows when "data" is absent or not an array, which is also the state before the first
// accepted reply.
int64_t ZVIntegralGradeVC::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
  auto data = myGradeDic_.find("data");
  return data != myGradeDic_.end() && data->is_array() ? static_cast<int64_t>(data->size()) : 0;
}

std::shared_ptr<UITableViewCell> ZVIntegralGradeVC::tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                   NSIndexPath indexPath) {
  // A cell of another class makes the cast yield null, and null is returned. With the identifier
  // registered for ZVIntegralCell in createTableView, the cast is expected to hold.
  auto cell = std::dynamic_pointer_cast<ZVIntegralCell>(tableView->dequeueReusableCellWithIdentifier(kIntegralGradeVCCell, indexPath));
  if (!cell) return nullptr;
  const nlohmann::json& dic = myGradeDic_;
  const nlohmann::json data = dic.value("data", nlohmann::json());
  const auto row = static_cast<size_t>(indexPath.row());
  // A row past the end of the array gets an empty object instead of an out-of-range read. The row
  // index is passed along as well as the level's data.
  cell->setLevel(data.is_array() && row < data.size() ? data[row] : nlohmann::json::object(), indexPath.row());
  return cell;
}

// Row height follows the screen width: 64 at a width of 400, 60 at 375.
CGFloat ZVIntegralGradeVC::tableViewHeightForRowAtIndexPath(UITableView*, NSIndexPath) {
  return ZVMallStyle::screenWidth() * 64 / 400;
}

// Reads a frame set in createHeadView, so the header must be built before the table asks for its
// layout.
CGFloat ZVIntegralGradeVC::tableViewHeightForHeaderInSection(UITableView*, int64_t) {
  return CGRectGetMaxY(gradeName_->frame());
}

std::shared_ptr<UIView> ZVIntegralGradeVC::tableViewViewForHeaderInSection(UITableView*, int64_t) { return headView_; }

CGFloat ZVIntegralGradeVC::tableViewHeightForFooterInSection(UITableView*, int64_t) { return 0; }
