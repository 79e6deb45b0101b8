// Screens made of the controls, written as PNGs when ZV_SCREENSHOT_DIR is set
// so that a person can look at them; without it they only check that drawing
// the whole tree works.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ControlsTestSupport.h"
#include "platform/foundation/NSData.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UISegmentedControl.h"
#include "platform/uikit/controls/UISlider.h"
#include "platform/uikit/controls/UISwitch.h"
#include "platform/uikit/controls/UITableView.h"
#include "platform/uikit/controls/UITextField.h"

using namespace zv::test;

namespace {

// Lays out and draws the window before taking its image, so callers need not do so after changing
// the tree. The image checks run on each call; a missing or empty ZV_SCREENSHOT_DIR ends the
// function before anything is written. ASSERT_NE returns from this function alone, so the calling
// test goes on to its next picture.
void shoot(const std::shared_ptr<UIWindow>& window, const std::string& name) {
  window->layoutAndDisplayIfNeeded();
  auto image = window->screenImage();
  ASSERT_NE(image, nullptr);
  EXPECT_GT(image->size().width, 0);
  const char* dir = std::getenv("ZV_SCREENSHOT_DIR");
  if (!dir || !*dir) return;
  writeToFileAtomically(UIImagePNGRepresentation(image), std::string(dir) + "/" + name + ".png");
}

// Fixed content for the table: three rows without a section title, then two rows under "Sounds".
// Row 1 of both sections has a checkmark, and the first row of the second section carries a
// switch.
struct Settings : UITableViewDataSource, UITableViewDelegate {
  int64_t numberOfSectionsInTableView(UITableView*) override { return 2; }
  int64_t tableViewNumberOfRowsInSection(UITableView*, int64_t s) override { return s == 0 ? 3 : 2; }
  std::string tableViewTitleForHeaderInSection(UITableView*, int64_t s) override { return s ? "Sounds" : ""; }
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* t, NSIndexPath ip) override {
    auto cell = t->dequeueReusableCellWithIdentifier("c");
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, "c");
    // The second section names two titles, so titles[1][2] is a null pointer. The row count of 2
    // for that section keeps the index from getting there; adding a row means adding a title as
    // well.
    const char* titles[2][3] = {{"Speed limit", "Riding mode", "Lights"}, {"Alarm", "Volume"}};
    cell->textLabel()->setText(titles[ip.section()][ip.row()]);
    cell->detailTextLabel()->setText(ip.section() == 0 ? "20 km/h" : "");
    cell->setAccessoryType(ip.row() == 1 ? UITableViewCellAccessoryCheckmark
                                         : UITableViewCellAccessoryDisclosureIndicator);
    if (ip.section() == 1 && ip.row() == 0) cell->setAccessoryView(std::make_shared<UISwitch>());
    return cell;
  }
};

}  // namespace

// Takes three pictures of one window in turn: the table with controls in its footer, an alert on
// top of it, and the text field being edited. The steps build on each other, so their order
// matters.
TEST(Screens, GroupedSettingsTableWithControls) {
  auto window = makeKeyWindow();
  auto source = std::make_shared<Settings>();
  auto table = std::make_shared<UITableView>(window->bounds(), UITableViewStyleGrouped);
  table->setDataSource(source);
  table->setDelegate(source);
  window->addSubview(table);
  // The footer is 160 high, and its lowest control ends at 105 + 29 = 134, so the three controls
  // fit without overlap.
  auto footer = std::make_shared<UIView>(CGRectMake(0, 0, 320, 160));
  auto field = std::make_shared<UITextField>(CGRectMake(15, 10, 290, 36));
  field->setBorderStyle(UITextBorderStyleRoundedRect);
  field->setPlaceholder("Pairing code");
  field->setClearButtonMode(UITextFieldViewModeAlways);
  field->setText("123456");
  footer->addSubview(field);
  auto slider = std::make_shared<UISlider>(CGRectMake(15, 60, 290, 30));
  slider->setValue(0.3f);
  footer->addSubview(slider);
  auto seg = std::make_shared<UISegmentedControl>(std::vector<std::string>{"km", "mile"});
  seg->setFrame(CGRectMake(15, 105, 290, 29));
  seg->setSelectedSegmentIndex(0);
  footer->addSubview(seg);
  table->setTableFooterView(footer);
  shoot(window, "controls_settings_table");

  auto alert = std::make_shared<UIAlertView>("Firmware", "A new firmware is available. Update now?", nullptr,
                                             "Cancel", std::vector<std::string>{"Sure"});
  alert->show();
  shoot(window, "controls_alert");
  // Dismissed without animation because the clock is not advanced here; the alert must be gone
  // before the keyboard picture is taken.
  alert->dismissWithClickedButtonIndex(0, false);
  field->becomeFirstResponder();
  shoot(window, "controls_keyboard");
}
