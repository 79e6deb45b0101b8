// The range calculator: the empty form, a choice sheet, the weight wheel, the
// typed battery level with the keyboard up, a result and a missing input.
#include <algorithm>
#include <stdexcept>

#include "gallery/GalleryScene.h"
#include "platform/uikit/controls/NSIndexPath.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIPickerView.h"
#include "platform/uikit/controls/UISegmentedControl.h"
#include "platform/uikit/controls/UITableView.h"
#include "platform/uikit/controls/UITableViewCell.h"
#include "platform/uikit/controls/UITextField.h"
#include "ui/YxActionView.h"
#include "ui/YxSheetMenu.h"
#include "vehicle/screens/ZVCalculatorVC.h"

namespace zv::gallery::calculator_scene {

using zv::gallery::Stage;

// Reads the cell from section 0, the only one used here. A table gives no cell for a row that is
// out of sight, and throwing names that case at once.
std::shared_ptr<UITableViewCell> row(const std::shared_ptr<ZVCalculatorVC>& screen, int64_t r) {
  auto cell = screen->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0));
  if (!cell) throw std::runtime_error("no calculator row");
  return cell;
}

// The menu shown last is at the end of the list. The result is null both when no menu is open and
// when the last one is of another kind.
std::shared_ptr<YxSheetMenu> sheet() {
  const auto& menus = YxActionView::sharedActionView()->menus();
  return menus.empty() ? nullptr : std::dynamic_pointer_cast<YxSheetMenu>(menus.back());
}

// Picks an entry of one row's sheet, counting from 0, so a choice of 1 is the second entry. Both
// waits outlast the sheet's animation by 0.1 seconds: the first so that it stands still for the
// tap, the second so that the next call does not find the old sheet. A picture is taken only when
// a name is given.
void choose(Stage& stage, const std::shared_ptr<ZVCalculatorVC>& screen, int64_t r, int64_t choice,
            const char* shotName = nullptr) {
  stage.tap(row(screen, r));
  stage.advance(YxActionView::kDuration + 0.1);
  auto menu = sheet();
  if (!menu) throw std::runtime_error("no choice sheet");
  // Lays the list out now, so that the cell asked for below exists.
  menu->tableView()->layoutIfNeeded();
  if (shotName) stage.shot(shotName, "Choosing the vehicle");
  stage.tap(menu->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(choice, 0)));
  stage.advance(YxActionView::kDuration + 0.1);
}

// Taps segment 0 (Cancel) or 1 (Sure) of the weight panel's control.
void tapSegment(Stage& stage, const std::shared_ptr<ZVCalculatorVC>& screen, int segment) {
  auto control = screen->panelControl();
  // Converting to no view gives window coordinates, which the tap needs.
  const CGRect r = control->convertRectToView(control->bounds(), nullptr);
  // Aims at the middle of one of two equal halves. For a control 300 wide at x 0, segment 0 gives
  // 75 and segment 1 gives 225.
  stage.tap(CGPointMake(r.origin.x + r.size.width * (segment + 0.5) / 2, CGRectGetMidY(r)));
}

void calculator(Stage& stage) {
  stage.finishGuide();
  auto screen = std::make_shared<ZVCalculatorVC>();
  stage.push(screen);
  stage.advance(0.5);
  stage.shot("empty", "Nothing chosen yet");

  stage.tap(screen->calculateButton());
  stage.advance(0.3);
  stage.shot("missing", "Calculate before every choice is made");
  // Takes the message away by hand, so that it does not lie over the sheets and pictures that
  // follow.
  ProgressHUDOverlay::dismiss();
  stage.advance(0.5);

  choose(stage, screen, ZVCalculatorVC::RowType, 1, "type-sheet");
  choose(stage, screen, ZVCalculatorVC::RowBattery, 1);
  choose(stage, screen, ZVCalculatorVC::RowStyle, 1);

  stage.tap(row(screen, ZVCalculatorVC::RowWeight));
  const auto& weights = screen->tempArray();
  const auto it = std::find(weights.begin(), weights.end(), "75 kg");
  if (it == weights.end()) throw std::runtime_error("no 75 kg on the wheel");
  // The distance from the start of the list is the wheel's row: an entry with three before it is
  // row 3. No animation, so the wheel stands on it at once.
  screen->pickerView()->selectRow(it - weights.begin(), 0, false);
  stage.advance(0.3);
  stage.shot("weight", "The rider's weight on the wheel");
  tapSegment(stage, screen, 1);

  stage.tap(row(screen, ZVCalculatorVC::RowLevel));
  stage.advance(0.3);
  // Sends key presses to the window rather than text to a field. They reach whatever has the
  // focus, so the tap on the level row has to come first.
  for (char c : std::string("60")) stage.window()->sendKeyPress(UIKeyPress{c, std::string(1, c)});
  stage.advance(0.3);
  stage.shot("typing", "The battery level typed, the keyboard up");
  stage.tap(screen->calculateButton());
  stage.advance(0.5);
  stage.shot("result", "The range on the charge left and on a full charge");
}

const bool added = zv::gallery::addScenes({
    {.area = "Range calculator", .name = "calculator", .caption = "Estimating the range", .run = calculator},
});

}  // namespace zv::gallery::calculator_scene
