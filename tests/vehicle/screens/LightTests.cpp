// The light screens against simulated vehicles: the colour ring, presets,
// styles and modes of the colour light, and the three lights.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/ZVNavigationController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/controls/UISlider.h"
#include "platform/uikit/controls/UISwitch.h"
#include "tests/vehicle/screens/SettingsTestSupport.h"
#include "ui/ZVColorPickerView.h"
#include "vehicle/link/ZVRobotAdaptor.h"
#include "vehicle/screens/ZVLightColorVC.h"
#include "vehicle/screens/ZVLightStyleVC.h"
#include "vehicle/screens/ZVLightVC.h"

namespace zv::test {
namespace {

// Screens are opened through the adaptor, as the app does it, so the connected line decides which
// light screen appears.
class LightTest : public SettingsTest {
 protected:
  template <class Screen>
  std::shared_ptr<Screen> open(int line) {
    connect(line);
    ZVRobotAdaptor::settingRobot_LightVC(nav());
    Clock::advance(1.0);
    // The cast gives null when the line leads to another kind of light screen, which is why the
    // tests assert the result before using it.
    return std::dynamic_pointer_cast<Screen>(nav()->topViewController());
  }
  // A finger on the ring at a hue, in window coordinates.
  void tapHue(const std::shared_ptr<ZVColorPickerView>& picker, double hue) {
    const CGRect ring = picker->donutFrameForRect(picker->bounds());
    // Half the smaller side is the outer radius, and taking off half the thickness puts the finger
    // in the middle of the band. A ring 200 points across and 40 thick gives 80, midway between 60
    // and 100.
    const double r = std::min(ring.size.width, ring.size.height) / 2 - picker->donutThickness() / 2;
    // Hue is a fraction of a full turn, starting at the right. Since y grows downwards it runs
    // clockwise on screen: 0.75 gives cos = 0 and sin = -1, the very top of the ring.
    const CGPoint local = CGPointMake(CGRectGetMidX(ring) + r * std::cos(2 * std::numbers::pi * hue),
                                      CGRectGetMidY(ring) + r * std::sin(2 * std::numbers::pi * hue));
    const CGPoint p = picker->convertPointToView(local, nullptr);
    window->sendTouch(1, UITouchPhaseBegan, p);
    window->sendTouch(1, UITouchPhaseEnded, p);
    Clock::advance(0.5);
  }
};

// The result is a fraction of a turn while the vehicle stores degrees, hence the divisions by 360
// in the checks. The tolerance of 0.003 is about one degree.
double shownHue(const std::shared_ptr<ZVColorPickerView>& picker) { return ZVColorPickerView::hueOf(picker->color()); }

TEST_F(LightTest, ColoursFromTheRingAndFromPresetsReachTheVehicleAndReadBack) {
  auto screen = open<ZVLightColorVC>(3);
  ASSERT_TRUE(screen);
  auto picker = screen->picker();
  EXPECT_NEAR(shownHue(picker), 190 / 360.0, 0.003);  // what the vehicle holds
  EXPECT_EQ(screen->selectedBtn(), screen->presetButton(3));

  tapHue(picker, 0.75);
  settle();
  // 0.75 of a turn is 270 degrees, and the register takes the whole number.
  EXPECT_EQ(reg(R::kColourHue), 270);
  EXPECT_EQ(reg(R::kColourSatValue) & 0xFF, 255);
  EXPECT_FALSE(screen->selectedBtn());  // no preset is 270 degrees
  // The marks must vanish with the selection, or a preset would still look chosen beside a colour
  // it does not stand for.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(screen->presetImage(i)->isHidden());

  tap(screen->presetButton(2));  // tag 102: green
  settle();
  EXPECT_EQ(screen->presetButton(2)->tag(), 102);
  EXPECT_EQ(screen->selectedBtn(), screen->presetButton(2));
  EXPECT_FALSE(screen->presetImage(2)->isHidden());
  EXPECT_NEAR(shownHue(picker), 120 / 360.0, 0.003);
  EXPECT_EQ(reg(R::kColourHue), 120);

  // The vehicle changes its colour; the screen shows it once it reads it.
  Clock::advance(1.0);
  // This changes the simulated board behind the app's back. The read command below is what brings
  // the new hue to the screen, and 30 degrees matches preset 1, so the selection follows too.
  vehicle->mainBoard().setWord(R::kColourHue, 30);
  ZVRobotAdaptor::robotSendReadCmd(R::kColourHue, 10);
  settle();
  EXPECT_NEAR(shownHue(picker), 30 / 360.0, 0.003);
  EXPECT_EQ(screen->selectedBtn(), screen->presetButton(1));
}

TEST_F(LightTest, OpeningTheTableReloadsOnlyRowsThatExist) {
  // The expected rows run from 1 to rows - 1, so row 0 is left alone: 4 rows give 1, 2, 3 and a
  // single row gives none. The actual row count wins over the type: type 0 normally has 4 rows,
  // yet with 3 it must stop at row 2, as a table cannot reload a row it does not have.
  struct Case {
    int64_t type;
    int32_t rows;
    std::vector<int64_t> reloaded;
  };
  for (const auto& c : std::vector<Case>{{3, 3, {1, 2}}, {0, 4, {1, 2, 3}}, {1, 4, {1, 2, 3}}, {0, 3, {1, 2}},
                                         {2, 2, {1}}, {3, 1, {}}}) {
    std::vector<int64_t> rows;
    for (const auto& p : ZVLightColorVC::rowsToReloadOnOpen(c.type, c.rows)) {
      EXPECT_EQ(p.section(), 0);
      rows.push_back(p.row());
    }
    EXPECT_EQ(rows, c.reloaded) << "type " << c.type << ", " << c.rows << " rows";
  }
  EXPECT_EQ(ZVLightColorVC::rowCountForType(3), 3);
  EXPECT_EQ(ZVLightColorVC::rowCountForType(0), 4);
}

TEST_F(LightTest, TheTableSlidesOpenAndClosedAndLeavingRestoresSwipeBack) {
  auto screen = open<ZVLightColorVC>(3);
  ASSERT_TRUE(screen);
  auto stack = std::dynamic_pointer_cast<ZVNavigationController>(nav());
  // The flag sits on the navigation controller, which outlives this screen. It has to be set back
  // on leaving, or the screens below would lose their swipe back.
  EXPECT_FALSE(stack->canDragBack());
  const CGSize s = UIScreen::mainScreen()->bounds().size;
  const int32_t k = screen->c_k();
  EXPECT_EQ(k, 3);
  // Closed, only a strip of 40 points shows above the bottom edge; open, the whole height of 60
  // points per row does. With 3 rows on a screen 667 high the top moves from 627 to 487.
  EXPECT_EQ(screen->setTable()->frame(), CGRectMake(0, s.height - 40, s.width, k * 60));
  tap(screen->setBtn());
  Clock::advance(0.5);
  EXPECT_TRUE(screen->isTableOpen());
  EXPECT_EQ(screen->setTable()->frame(), CGRectMake(0, s.height - k * 60, s.width, k * 60));
  // The angle is read back from the matrix: half a turn gives a = -1 and b a hair above 0, so
  // atan2 returns +pi. A turn made the other way round would come out as -pi and fail.
  EXPECT_NEAR(std::atan2(screen->setBtn()->transform().b, screen->setBtn()->transform().a), std::numbers::pi, 1e-9);
  // The gesture's handler is called directly, with the recognizer as its sender, so no touches are
  // played here.
  screen->swipeGesturTarget(screen->tableViewSwipe().get());
  Clock::advance(0.5);
  EXPECT_FALSE(screen->isTableOpen());
  EXPECT_EQ(screen->setTable()->frame().origin.y, s.height - 40);
  // The strip's title opens it as its arrow does, and closes it again.
  auto title = screen->setTable()->tableHeaderView()->subviews().front();
  // The swipe above left the table closed, so the first tap has to open it and the second to close
  // it.
  for (bool open : {true, false}) {
    tap(title);
    Clock::advance(0.5);
    EXPECT_EQ(screen->isTableOpen(), open);
  }
  tapBack();
  EXPECT_TRUE(stack->canDragBack());
}

TEST_F(LightTest, StylesAndModesOfTheColourLight) {
  auto screen = open<ZVLightColorVC>(0);
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->c_k(), 4);
  // The rows lie below the screen's edge until the table is open, so it is opened before any of
  // them is tapped.
  tap(screen->setBtn());
  Clock::advance(0.5);

  tapRow(screen->setTable(), 0, 1);  // style
  auto list = std::dynamic_pointer_cast<ZVLightStyleVC>(nav()->topViewController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), ZVLightColorVC::kStyleCount);
  tapRow(list->tableView(), 0, 3);
  Clock::advance(0.5);
  // Choosing a style closes the list by itself; no tap on back is needed.
  EXPECT_EQ(nav()->topViewController(), screen);
  settle();
  EXPECT_EQ(reg(R::kLightStyle), 3);
  EXPECT_EQ(screen->stytle(), NSLocalizedString("s_style_pulse"));
  // The row was already built when the style changed, so its text is checked as well as the stored
  // name.
  auto styleCell = screen->setTable()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
  EXPECT_EQ(styleCell->detailTextLabel()->text(), NSLocalizedString("s_style_pulse"));

  tapRow(screen->setTable(), 0, 2);  // mode: list "0"
  ASSERT_TRUE(sheet());
  EXPECT_EQ(sheet()->items(), ZVRobotAdaptor::lightMode());
  choose(2);
  settle();
  EXPECT_EQ(reg(R::kColourLightMode), 2);
  // The handler gets the chosen index and the name of the list it came from; here it is called
  // without a sheet to show that the name alone picks the register.
  screen->didSelectIndex(1, "0");  // the list of light modes
  settle();
  EXPECT_EQ(reg(R::kColourLightMode), 1);
  screen->didSelectIndex(2, "1");  // no other list on this screen: nothing is sent
  settle();
  EXPECT_EQ(reg(R::kColourLightMode), 1);
}

TEST_F(LightTest, TheThreeLightsEachWriteTheirOwnRegisters) {
  auto screen = open<ZVLightVC>(4);  // Pivlo: no breathing
  ASSERT_TRUE(screen);
  auto table = screen->tableView();
  ASSERT_EQ(table->numberOfSections(), 4);
  // The order matches the table's sections and the list names "0" to "2". The mode sits two
  // registers above the one listed; for the handle light, the listed register is the switch and
  // the next one the slider's value.
  const int lights[3] = {R::kForwardLight, R::kHandleLight, R::kSplashGuardLight};

  // Each light's mode row opens its own list and writes its own register.
  for (int section = 0; section < 3; ++section) {
    SCOPED_TRACE(section);
    tapRow(table, section, 2);
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->items().size(), 2u);
    choose(1);
    settle();
    // The lights are set one after another, so after section 1 the modes read 1, 1, 0. A write to
    // the wrong light would break the pattern.
    for (int other = 0; other < 3; ++other) EXPECT_EQ(reg(lights[other] + 2), other <= section ? 1 : 0);
  }
  // The register holds hertz while the sheet counts from zero, so the two differ by one: 2 Hz is
  // item 1, and item 3 writes 4.
  EXPECT_EQ(reg(R::kLightFrequency), 2);
  tapRow(table, 3, 0);
  ASSERT_TRUE(sheet());
  EXPECT_EQ(sheet()->selectedItemIndex(), 1u);  // 2 Hz
  choose(3);
  settle();
  EXPECT_EQ(reg(R::kLightFrequency), 4);
  for (int l : lights) EXPECT_EQ(reg(l + 2), 1);  // the frequency is no light's mode

  // Each list name reaches its own register, and only that one.
  for (int section = 0; section < 3; ++section) {
    std::vector<int16_t> before;
    for (int l : lights) before.push_back(reg(l + 2));
    // The opposite of the present mode is asked for, so a write that never happened cannot pass as
    // one that did.
    const int16_t want = before[static_cast<size_t>(section)] == 0 ? 1 : 0;
    screen->didSelectIndex(static_cast<uint64_t>(want), std::to_string(section));
    settle();
    for (int other = 0; other < 3; ++other) {
      EXPECT_EQ(reg(lights[other] + 2), other == section ? want : before[static_cast<size_t>(other)]);
    }
  }
  screen->didSelectIndex(0, "3");
  settle();
  EXPECT_EQ(reg(R::kLightFrequency), 1);

  // A mode outside the list sends nothing.
  vehicle->clearReceivedFrames();
  // Each light has two modes, so index 2 is out of range; "7" names no list at all.
  screen->didSelectIndex(2, "0");
  screen->didSelectIndex(0, "7");
  settle();
  // Reads may still go out while the test settles, so only writes, command 3, are ruled out.
  for (const auto& f : vehicle->receivedFrames()) EXPECT_NE(f.command, 3);
  EXPECT_EQ(screen->getLightIndexFrom("no such mode"), -1);
  EXPECT_EQ(screen->getLightIndexFrom(NSLocalizedString("s_lightFlash")), 1);
  EXPECT_EQ(screen->getLightMode(5), "");

  // The switch and the slider of the handle light.
  table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 1), UITableViewScrollPosition::Middle, false);
  // The row of the handle light is brought into view first, because a tap needs the switch on
  // screen.
  Clock::advance(0.05);
  tap(screen->handleLightSwitch());
  settle();
  EXPECT_EQ(reg(R::kHandleLight), 0);
  screen->handleLightSlider()->setValue(42.4f);
  // Setting a slider's value in code does not send its action, so the handler is called by hand.
  // Both the register and the label drop the fraction of 42.4.
  screen->valueChanged(screen->handleLightSlider().get());
  settle();
  EXPECT_EQ(reg(R::kHandleLight + 1), 42);
  EXPECT_EQ(screen->handleLightValueLabel()->text(), "42%");
}

}  // namespace
}  // namespace zv::test
