/*
 * Drives alerts, action sheets and the edit menu as a user would, with taps and typing sent to a
 * key window, and checks what their delegates hear. Recorders turn each callback into a string, so
 * one vector comparison covers the order, the button index and the absence of extra calls.
 * Dismissal with a window takes time, so tests advance the clock before expecting the final
 * callback. Panel positions are read after a layout pass and converted to window coordinates,
 * which is what tap expects.
 */
#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UITextField.h"

using namespace zv::test;

namespace {

// Logs every callback in one list. Tests clear it after presentation when they care only for what
// follows.
struct Recorder : UIAlertViewDelegate {
  std::vector<std::string> calls;
  std::string fieldText;
  void alertViewClickedButtonAtIndex(UIAlertView* a, int64_t i) override {
    calls.push_back("clicked " + std::to_string(i));
    // The field is read during the click callback, which shows that typed text is still available
    // then. An alert without fields returns null and leaves fieldText alone.
    if (auto f = a->textFieldAtIndex(0)) fieldText = f->text();
  }
  void willPresentAlertView(UIAlertView*) override { calls.push_back("willPresent"); }
  void didPresentAlertView(UIAlertView*) override { calls.push_back("didPresent"); }
  void alertViewWillDismissWithButtonIndex(UIAlertView*, int64_t i) override {
    calls.push_back("willDismiss " + std::to_string(i));
  }
  void alertViewDidDismissWithButtonIndex(UIAlertView*, int64_t i) override {
    calls.push_back("didDismiss " + std::to_string(i));
  }
};


}  // namespace

TEST(UIAlertView, ButtonIndexRules) {
  struct Case {
    std::string cancel;
    std::vector<std::string> others;
    // An index of -1 means that there is no such button.
    int64_t cancelIndex, firstOther, count;
  } cases[] = {
      {"Cancel", {"Sure"}, 0, 1, 2},
      {"Sure", {}, 0, -1, 1},
      {"", {"A", "B"}, -1, 0, 2},
      {"Cancel", {"A", "B"}, 0, 1, 3},
  };
  // A cancel button takes index 0 and the others follow in the order given, so "Cancel" with A and
  // B gives first other 1 and count 3. "Sure" alone has no others, hence -1.
  for (const auto& c : cases) {
    auto alert = std::make_shared<UIAlertView>("t", "m", nullptr, c.cancel, c.others);
    EXPECT_EQ(alert->cancelButtonIndex(), c.cancelIndex);
    EXPECT_EQ(alert->firstOtherButtonIndex(), c.firstOther);
    EXPECT_EQ(alert->numberOfButtons(), c.count);
  }
  auto alert = std::make_shared<UIAlertView>("t", "m", nullptr, "Cancel", std::vector<std::string>{"Sure"});
  // The return value is the new button's index: Cancel is 0, Sure 1 and More 2.
  EXPECT_EQ(alert->addButtonWithTitle("More"), 2);
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "Sure");
  // Index 7 is past the three buttons; asking for it gets an answer, not a failure.
  EXPECT_EQ(alert->buttonTitleAtIndex(7), "");
  EXPECT_EQ(alert->textFieldAtIndex(0), nullptr);
}

TEST(UIAlertView, TappingAButtonTellsTheDelegateAndTheAlertGoes) {
  auto window = makeKeyWindow();
  auto rec = std::make_shared<Recorder>();
  {
    // Lives in an inner scope so that the test's own reference is gone when the visible list is
    // read.
    auto alert = std::make_shared<UIAlertView>("Title", "Message", rec, "Cancel", std::vector<std::string>{"Sure"});
    alert->show();
  }
  // The platform keeps the shown alert alive.
  ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
  // Taken as a strong reference, so the alert can still be questioned after the platform lets go
  // of it.
  auto alert = UIAlertView::visibleAlerts().front();
  EXPECT_EQ(alert->superview(), window);
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"willPresent", "didPresent"}));
  rec->calls.clear();

  // The panel has no dependable frame until layout has run, and the tap below is aimed from it.
  window->layoutIfNeeded();
  // The two buttons sit side by side, the cancel button on the left.
  CGRect panel = alert->panel()->convertRectToView(alert->panel()->bounds(), nullptr);
  // 30 points in from the right edge and 10 up from the bottom falls on the right-hand button,
  // index 1.
  tap(window, {CGRectGetMaxX(panel) - 30, CGRectGetMaxY(panel) - 10});
  // The click is reported before the dismissal starts, and both come at once. The "did" call waits
  // for the fade.
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"clicked 1", "willDismiss 1"}));
  // The alert counts as visible while it fades, so visibility ends together with didDismiss.
  EXPECT_TRUE(alert->isVisible());
  // The extra 0.05 seconds carries the clock safely beyond the end of the fade.
  Clock::advance(UIAlertView::kFadeDuration + 0.05);
  EXPECT_EQ(rec->calls.back(), "didDismiss 1");
  EXPECT_FALSE(alert->isVisible());
  EXPECT_EQ(alert->superview(), nullptr);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
  // A second tap at the same place reaches nothing of the alert.
  rec->calls.clear();
  tap(window, {CGRectGetMaxX(panel) - 30, CGRectGetMaxY(panel) - 10});
  EXPECT_TRUE(rec->calls.empty());
}

TEST(UIAlertView, DismissingInCodeDoesNotClick) {
  auto window = makeKeyWindow();
  auto rec = std::make_shared<Recorder>();
  auto alert = std::make_shared<UIAlertView>("", "Message", rec, "Sure");
  alert->show();
  rec->calls.clear();
  // Animated, so didDismiss arrives only after the clock moves. No "clicked" entry is expected,
  // since no button was pressed.
  alert->dismissWithClickedButtonIndex(0, true);
  Clock::advance(1);
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"willDismiss 0", "didDismiss 0"}));
  // Dismissing again, or tapping the gone button, does nothing.
  alert->dismissWithClickedButtonIndex(0, false);
  // Both calls reach an alert that is already gone. The log must stay at its two entries, or a
  // delegate would act twice on one alert.
  alert->tapButtonAtIndex(0);
  EXPECT_EQ(rec->calls.size(), 2u);
}

TEST(UIAlertView, SeveralAlertsAtOnceAndWithoutAWindow) {
  auto a = std::make_shared<UIAlertView>("a", "", nullptr, "OK");
  auto b = std::make_shared<UIAlertView>("b", "", nullptr, "OK");
  // Neither alert has a window, yet both are listed as visible and the second does not replace the
  // first.
  a->show();
  b->show();
  EXPECT_EQ(UIAlertView::visibleAlerts().size(), 2u);
  b->dismissWithClickedButtonIndex(0, true);  // no window: at once
  EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
  // A button press without a window also finishes at once, with no clock advance in between.
  a->tapButtonAtIndex(0);
  EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST(UIAlertView, ThreeButtonsStackWithCancelLast) {
  auto window = makeKeyWindow();
  auto rec = std::make_shared<Recorder>();
  auto alert = std::make_shared<UIAlertView>("t", "", rec, "Cancel", std::vector<std::string>{"A", "B"});
  alert->show();
  window->layoutIfNeeded();
  CGRect panel = alert->panel()->convertRectToView(alert->panel()->bounds(), nullptr);
  // The lowest button in the stack is Cancel. Its index is still 0, because indexes follow the
  // order of creation and not the place on screen.
  tap(window, {CGRectGetMidX(panel), CGRectGetMaxY(panel) - 10});
  // The log is not cleared here: entries 0 and 1 are willPresent and didPresent, so the click
  // comes third.
  EXPECT_EQ(rec->calls[2], "clicked 0");
}

TEST(UIAlertView, TextInputStylesGiveFieldsThatTakeTyping) {
  auto window = makeKeyWindow();
  auto rec = std::make_shared<Recorder>();
  auto alert = std::make_shared<UIAlertView>("Code", "", rec, "Cancel", std::vector<std::string>{"OK"});
  // Fields come into being with the style, before the alert is shown, so callers can set them up
  // beforehand.
  alert->setAlertViewStyle(UIAlertViewStyleSecureTextInput);
  ASSERT_NE(alert->textFieldAtIndex(0), nullptr);
  EXPECT_EQ(alert->textFieldAtIndex(1), nullptr);
  EXPECT_TRUE(alert->textFieldAtIndex(0)->isSecureTextEntry());
  alert->show();
  // Showing the alert gives its first field the focus, and that is why the typing below needs no
  // tap on it.
  EXPECT_TRUE(alert->textFieldAtIndex(0)->isFirstResponder());
  typeText(window, "1234");
  EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "1234");
  // The mask is for display: one bullet for each of the four characters, while text() keeps what
  // was typed.
  EXPECT_EQ(alert->textFieldAtIndex(0)->displayedText(), "\u2022\u2022\u2022\u2022");
  alert->tapButtonAtIndex(1);
  EXPECT_EQ(rec->fieldText, "1234");
  // Focus is given up as soon as dismissal begins, without waiting for the fade.
  EXPECT_FALSE(alert->textFieldAtIndex(0)->isFirstResponder());

  auto login = std::make_shared<UIAlertView>("", "", nullptr, "OK");
  login->setAlertViewStyle(UIAlertViewStyleLoginAndPasswordInput);
  // This style has two fields, with the plain one first and the secure one second.
  EXPECT_FALSE(login->textFieldAtIndex(0)->isSecureTextEntry());
  EXPECT_TRUE(login->textFieldAtIndex(1)->isSecureTextEntry());
  auto plain = std::make_shared<UIAlertView>("", "", nullptr, "OK");
  plain->setAlertViewStyle(UIAlertViewStylePlainTextInput);
  EXPECT_FALSE(plain->textFieldAtIndex(0)->isSecureTextEntry());
}

TEST(UIAlertView, AFieldsAlertStaysAboveTheKeyboardWithItsButtonsInReach) {
  auto window = makeKeyWindow();
  auto rec = std::make_shared<Recorder>();
  auto alert = std::make_shared<UIAlertView>("", "A long message that takes a few lines to read in the alert panel",
                                             rec, "Cancel", std::vector<std::string>{"OK"});
  alert->show();
  // The style set on a shown alert gives it the field, which takes the keyboard.
  alert->setAlertViewStyle(UIAlertViewStyleSecureTextInput);
  // The change of style marks no finished layout by itself; the panel is placed around the field
  // and the keyboard in this pass.
  alert->layoutIfNeeded();
  ASSERT_TRUE(alert->textFieldAtIndex(0)->isFirstResponder());
  const CGRect keyboard = zv::Keyboard::shared().frame();
  const CGRect panel = alert->panel()->convertRectToView(alert->panel()->bounds(), nullptr);
  // y grows downwards, so the panel's bottom edge must not be below the keyboard's top edge. The
  // panel was converted to window coordinates for this comparison.
  EXPECT_LE(CGRectGetMaxY(panel), CGRectGetMinY(keyboard));
  typeText(window, "42");
  // If the keyboard covered this corner the tap would land on a key, and the log would show no
  // dismissal.
  tap(window, {CGRectGetMaxX(panel) - 20, CGRectGetMaxY(panel) - 10});
  ASSERT_FALSE(rec->calls.empty());
  // The clock has not passed the fade yet, so willDismiss is the latest entry.
  EXPECT_EQ(rec->calls.back(), "willDismiss 1");
  EXPECT_EQ(rec->fieldText, "42");
  // Without the keyboard the panel sits in the middle again.
  Clock::advance(1);
  // This alert has no field, so nothing in it asks for the keyboard, and the second just advanced
  // has let the previous alert finish.
  auto plain = std::make_shared<UIAlertView>("", "m", nullptr, "OK");
  plain->show();
  plain->layoutIfNeeded();
  EXPECT_NEAR(CGRectGetMidY(plain->panel()->frame()), CGRectGetMidY(window->bounds()), 1);
}

TEST(UIAlertView, ADelegateGoneBeforeTheTapIsNotCalled) {
  auto window = makeKeyWindow();
  auto rec = std::make_shared<Recorder>();
  auto alert = std::make_shared<UIAlertView>("", "m", rec, "OK");
  alert->show();
  // Drops the test's reference while the alert is on screen. The tap must then skip the delegate
  // calls and still take the alert down.
  rec.reset();
  alert->tapButtonAtIndex(0);
  Clock::advance(1);
  EXPECT_FALSE(alert->isVisible());
}

#include "platform/uikit/controls/UIActionSheet.h"
#include "platform/uikit/controls/UIMenuController.h"
#include "platform/uikit/controls/UIPasteboard.h"

namespace {
// Adds the button's title to the click entry, so a test sees that index and title agree.
struct SheetRecorder : UIActionSheetDelegate {
  std::vector<std::string> calls;
  void actionSheetClickedButtonAtIndex(UIActionSheet* s, int64_t i) override {
    calls.push_back("clicked " + std::to_string(i) + " " + s->buttonTitleAtIndex(i));
  }
  void actionSheetDidDismissWithButtonIndex(UIActionSheet*, int64_t i) override {
    calls.push_back("didDismiss " + std::to_string(i));
  }
};
}  // namespace

TEST(UIActionSheet, IndexesAndTapsFromTheBottom) {
  auto window = makeKeyWindow();
  auto rec = std::make_shared<SheetRecorder>();
  auto sheet = std::make_shared<UIActionSheet>("", rec, "Cancel", "", std::vector<std::string>{"takePhoto", "select_from"});
  // Unlike an alert, a sheet puts Cancel last: the two others take 0 and 1, and Cancel gets 2.
  EXPECT_EQ(sheet->cancelButtonIndex(), 2);
  EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
  EXPECT_EQ(sheet->firstOtherButtonIndex(), 0);
  auto destructive = std::make_shared<UIActionSheet>("t", nullptr, "Cancel", "Delete", std::vector<std::string>{"A"});
  // A destructive button comes before everything else, so Delete is 0, A moves to 1 and Cancel is
  // 2.
  EXPECT_EQ(destructive->destructiveButtonIndex(), 0);
  EXPECT_EQ(destructive->buttonTitleAtIndex(1), "A");
  EXPECT_EQ(destructive->cancelButtonIndex(), 2);

  auto view = std::make_shared<UIView>(window->bounds());
  window->addSubview(view);
  sheet.reset();  // the platform keeps the shown sheet
  {
    auto s = std::make_shared<UIActionSheet>("", rec, "Cancel", "", std::vector<std::string>{"takePhoto", "select_from"});
    s->showInView(view);
  }
  ASSERT_EQ(UIActionSheet::visibleSheets().size(), 1u);
  auto shown = UIActionSheet::visibleSheets().front();
  window->layoutIfNeeded();
  CGRect panel = shown->panel()->convertRectToView(shown->panel()->bounds(), nullptr);
  // The cancel button is the lowest; the first other button the highest.
  tap(window, {CGRectGetMidX(panel), CGRectGetMinY(panel) + 10});
  // Lets the sheet finish leaving, so that didDismiss is in the log and the visible list is empty.
  Clock::advance(1);
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"clicked 0 takePhoto", "didDismiss 0"}));
  EXPECT_TRUE(UIActionSheet::visibleSheets().empty());
}

TEST(UIMenuController, ShowsItemsOverTheTargetAndRunsTheChosenOne) {
  auto window = makeKeyWindow();
  auto label = std::make_shared<UIView>(CGRectMake(20, 200, 200, 30));
  window->addSubview(label);
  // The pasteboard is shared by the whole process. Emptying it first means that the text found
  // later must come from this menu item.
  UIPasteboard::generalPasteboard()->setString(std::nullopt);
  auto menu = UIMenuController::sharedMenuController();
  menu->setMenuItems({std::make_shared<UIMenuItem>("Copy", [] { UIPasteboard::generalPasteboard()->setString("ZV123"); })});
  // The rectangle is in the label's own coordinates. The label starts at y 200 in the window,
  // which is why the menu's bottom edge must be less than 200.
  menu->setTargetRect(label->bounds(), label);
  // Has to exist before the menu is shown to catch the first notification. It stops observing when
  // it goes out of scope.
  NotificationLog log({UIMenuControllerWillShowMenuNotification, UIMenuControllerDidHideMenuNotification});
  menu->setMenuVisible(true, true);
  EXPECT_TRUE(menu->isMenuVisible());
  CGRect frame = menu->menuFrame();
  EXPECT_LT(CGRectGetMaxY(frame), 200);  // above the target
  // With a single item, the middle of the menu is the middle of that item.
  tap(window, {CGRectGetMidX(frame), CGRectGetMidY(frame)});
  EXPECT_FALSE(menu->isMenuVisible());
  EXPECT_EQ(UIPasteboard::generalPasteboard()->string().value_or(""), "ZV123");
  // Choosing an item hides the menu at once: both names are logged without moving the clock.
  EXPECT_EQ(log.names(), (std::vector<std::string>{UIMenuControllerWillShowMenuNotification,
                                                   UIMenuControllerDidHideMenuNotification}));
}
