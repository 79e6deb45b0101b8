#pragma once

// The settings pages as a rider reaches them: a dashboard on a simulated
// vehicle, the More button, rows and sheets tapped through the window.
#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/NSBundle.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/controls/UITableView.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "sim/vehicle/SettingsRegisters.h"
#include "tests/vehicle/screens/TutorialTestSupport.h"
#include "tests/vehicle/screens/SheetMenuSupport.h"
#include "ui/ZVUIAlertView.h"

namespace zv::test {

using R = sim::SettingsRegisters;

class SettingsTest : public TutorialTest {
 protected:
  // The dashboard's More button.
  void tapMore() {
    auto item = nav()->topViewController()->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    tap(item->viewForBar());
    Clock::advance(0.6);
  }
  void tapBack() {
    auto item = nav()->topViewController()->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(item);
    tap(item->viewForBar());
    Clock::advance(0.6);
  }
  // Taps a row of a table on screen, scrolling it into view first.
  void tapRow(const std::shared_ptr<UITableView>& table, int64_t section, int64_t row) {
    const auto path = NSIndexPath::indexPathForRow(row, section);
    table->scrollToRowAtIndexPath(path, UITableViewScrollPosition::Middle, false);
    Clock::advance(0.05);
    auto cell = table->cellForRowAtIndexPath(path);
    ASSERT_TRUE(cell) << "row " << section << "/" << row << " not on screen";
    tap(cell);
    Clock::advance(0.5);
  }
  std::shared_ptr<YxSheetMenu> sheet() { return shownSheet(); }
  // Chooses an entry of the sheet on screen.
  void choose(int64_t index) {
    auto cell = sheetEntry(index);
    ASSERT_TRUE(cell) << "no sheet or no entry " << index;
    tap(cell);
    Clock::advance(0.6);
  }
  // The vehicle's answer to what the screen asked for, and a redraw.
  void settle() { Clock::advance(0.5); }
  int16_t reg(int index) { return vehicle->mainBoard().word(index); }
};

}  // namespace zv::test
