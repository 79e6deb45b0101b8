/*
 * Builds the header's six labels in two mirrored halves, each with a large number, a small unit to
 * its right and a caption below. The factory creates the view, colours it and then lays it out,
 * and the numbers read "0" until a caller sets them.
 */
#include "vehicle/screens/ZVCalculatorHeaderView.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

ZVCalculatorHeaderView::ZVCalculatorHeaderView(CGRect frame) : UIView(frame) {}

std::shared_ptr<ZVCalculatorHeaderView> ZVCalculatorHeaderView::initWithFrame(CGRect frame) {
  auto view = std::make_shared<ZVCalculatorHeaderView>(frame);
  view->setBackgroundColor(UIColor::colorWithRed(0, 120 / 255.0, 151 / 255.0, 1));
  // The labels are created here and not in the constructor, so a view made by the constructor
  // alone has null labels.
  view->setUpViews();
  return view;
}

void ZVCalculatorHeaderView::setUpViews() {
  // Positions follow the screen's width, not the frame's, so the frame is expected to span the
  // screen.
  const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
  auto label = [this](CGRect frame, CGFloat size, bool bold, NSTextAlignment alignment) {
    auto l = std::make_shared<UILabel>(frame);
    l->setFont(bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
    l->setTextColor(UIColor::whiteColor());
    l->setTextAlignment(alignment);
    l->setAdjustsFontSizeToFitWidth(true);
    addSubview(l);
    return l;
  };
  // With W = 320 the left number covers x 10 to 120 and its unit starts at 120; the right pair
  // meets at 280.
  leftNumber_ = label(CGRectMake(10, 10, W / 2 - 50, 60), 40, true, NSTextAlignmentRight);
  leftUnitKm_ = label(CGRectMake(W / 2 - 40, 40, 30, 30), 15, false, NSTextAlignmentLeft);
  rightNumber_ = label(CGRectMake(W / 2 + 10, 10, W / 2 - 50, 60), 40, true, NSTextAlignmentRight);
  rightUnitKm_ = label(CGRectMake(W - 40, 40, 30, 30), 15, false, NSTextAlignmentLeft);
  noChargedTimes_ = label(CGRectMake(10, 80, W / 2 - 15, 20), 12, false, NSTextAlignmentCenter);
  chargedTimes_ = label(CGRectMake(W / 2 + 5, 80, W / 2 - 15, 20), 12, false, NSTextAlignmentCenter);
  leftNumber_->setText("0");
  rightNumber_->setText("0");
  leftUnitKm_->setText("km");
  rightUnitKm_->setText("km");
  noChargedTimes_->setText(NSLocalizedString("s_calc_no_charge"));
  chargedTimes_->setText(NSLocalizedString("s_calc_charged"));
}
