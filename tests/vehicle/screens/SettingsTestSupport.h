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
#include "tests/vehicle/screens/TapSupport.h"
#include "ui/ZVUIAlertView.h"

namespace zv::test {

using R = sim::SettingsRegisters;

class SettingsTest : public TutorialTest {
 protected:
  // The dashboard's More button, the back button, a row of a table.
  void tapMore() { tapBarButton(tapView(), nav()->topViewController(), true); }
  void tapBack() { tapBarButton(tapView(), nav()->topViewController(), false); }
  void tapRow(const std::shared_ptr<UITableView>& table, int64_t section, int64_t row) {
    tapTableRow(tapView(), table, section, row);
  }
  TapView tapView() {
    return [this](const std::shared_ptr<UIView>& view) { tap(view); };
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
