#pragma once

// What the vehicle's settings pages build alike: the table below the bar
// that the page fills, and its rows' controls in the brand colour. Every
// control holds the page weakly and hands each change to the page's handler.
#include <memory>

#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UISlider.h"
#include "platform/uikit/controls/UISwitch.h"
#include "platform/uikit/controls/UITableView.h"
#include "ui/ZVStyle.h"

class UILabel;

// The page's table under the bar, on the page colour, its rows from the page.
// The caller adds it to the view when its other views are in place.
template <class Page>
std::shared_ptr<UITableView> ZVSettingsTable(Page* page, UITableViewStyle style) {
  const CGRect b = page->view()->bounds();
  auto table = std::make_shared<UITableView>(CGRectMake(0, 64, b.size.width, b.size.height - 64), style);
  auto me = std::static_pointer_cast<Page>(page->self());
  table->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(page)));
  table->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(page)));
  table->setBackgroundColor(ZVStyle::pageBackground());
  table->setSeparatorColor(ZVStyle::separator());
  table->setTableFooterView(std::make_shared<UIView>(CGRectZero));
  return table;
}

// The menu pages' list (the settings menu, the handle settings): grouped, on
// white, its separators inset, above the tab bar's height.
template <class Page>
std::shared_ptr<UITableView> ZVMenuTable(Page* page) {
  const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
  const CGFloat height = UIScreen::mainScreen()->applicationFrame().size.height - 44;
  auto table = std::make_shared<UITableView>(CGRectMake(0, 64, width, height), UITableViewStyle::Grouped);
  auto me = std::static_pointer_cast<Page>(page->self());
  table->setDataSource(std::shared_ptr<UITableViewDataSource>(me, static_cast<UITableViewDataSource*>(page)));
  table->setDelegate(std::shared_ptr<UITableViewDelegate>(me, static_cast<UITableViewDelegate*>(page)));
  table->setSeparatorInset(UIEdgeInsetsMake(10, 20, 10, 20));
  table->setBackgroundColor(UIColor::whiteColor());
  table->setSeparatorColor(ZVStyle::separator());
  table->setTableFooterView(std::make_shared<UIView>(CGRectZero));
  return table;
}

template <class Page>
std::shared_ptr<UISwitch> ZVSettingSwitch(Page* page, void (Page::*changed)(UISwitch*)) {
  auto control = std::make_shared<UISwitch>();
  control->setOnTintColor(ZVStyle::brandTeal());
  std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page->self());
  control->addTarget(page, [weak, changed](UIControl* sender) {
    if (auto me = weak.lock()) (me.get()->*changed)(static_cast<UISwitch*>(sender));
  }, UIControlEventValueChanged);
  return control;
}

template <class Page>
std::shared_ptr<UISlider> ZVSettingSlider(Page* page, void (Page::*changed)(UISlider*), CGRect frame, float minimum,
                                          float maximum) {
  auto slider = std::make_shared<UISlider>(frame);
  slider->setMinimumValue(minimum);
  slider->setMaximumValue(maximum);
  slider->setContinuous(false);  // one write when the finger lifts
  slider->setMinimumTrackTintColor(ZVStyle::brandTeal());
  slider->setThumbTintColor(ZVStyle::brandTeal());  // a white thumb is lost on the white row
  std::weak_ptr<Page> weak = std::static_pointer_cast<Page>(page->self());
  slider->addTarget(page, [weak, changed](UIControl* sender) {
    if (auto me = weak.lock()) (me.get()->*changed)(static_cast<UISlider*>(sender));
  }, UIControlEventValueChanged);
  return slider;
}

// The value a row's slider shows, at the slider's right.
std::shared_ptr<UILabel> ZVSliderValueLabel(CGFloat width);

// A slider and its value side by side, as one accessory of a row.
std::shared_ptr<UIView> ZVSliderRow(const std::shared_ptr<UISlider>& slider, CGFloat sliderWidth,
                                    const std::shared_ptr<UILabel>& value, CGFloat valueWidth, CGFloat gap);
