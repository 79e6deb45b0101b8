// The one-field input form: each kind's check and hand-over, the keyboard
// moves driven by the keyboard stand-in, Save working once, the e-mail path.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ZVNavigationController.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "tests/app/AppWindowTest.h"
#include "vehicle/screens/ZVInputVC.h"

namespace {

// An opener as the settings screens are: it takes the value and, for the
// codes, pops the form itself.
struct Opener : ZVSecondLevelBaseVC, InputViewControllerDelegate {
  // Kept apart so that a test can tell which delegate operation received the text.
  std::vector<std::string> values, names;
  int mileage = 0;
  // True makes the opener pop the form as it takes the value, inside the form's own save call.
  // False leaves the form up, and the test has to pop it.
  bool popsForm = false;
  void reloadSelectedCellValue(const std::string& text) override {
    values.push_back(text);
    if (popsForm && navigationController()) navigationController()->popViewControllerAnimated(true);
  }
  void reloadSelectedCellBTNameValue(const std::string& text) override { names.push_back(text); }
  void ZVSysnMileage() override { ++mileage; }
};

// Puts an opener at the root of a navigation stack and pushes the form over it, so that tests can
// watch both the value handed over and the screen left on top. Everything timed, such as the push,
// the keyboard and the alerts, moves only with the virtual clock, so the helpers advance it after
// each action.
class InputForm : public zv::test::AppWindowTest {
 protected:
  void SetUp() override {
    // The screen's size is fixed before the base class sets up and before a form is built, because
    // the keyboard test computes its frames from it.
    UIScreen::mainScreen()->setBoundsAndScale({375, 667}, 2);
    window->setFrame(UIScreen::mainScreen()->bounds());
    AppWindowTest::SetUp();
    opener = std::make_shared<Opener>();
    ZVHelper::setRootVC(opener);
    Clock::advance(0.1);
  }

  std::shared_ptr<ZVInputVC> open(uint64_t type) {
    // This pointer shares ownership with opener and points at its delegate base, so the form's
    // delegate and the root screen are one object.
    auto form = ZVInputVC::initWithType(type, std::shared_ptr<InputViewControllerDelegate>(opener, opener.get()));
    nav()->pushViewController(form, true);
    Clock::advance(0.6);  // the push and the keyboard slide in
    return form;
  }

  // A tap, and the recognisers settle.
  void tap(const std::shared_ptr<UIView>& view) {
    // Hides the base class's tap and adds the settling time, so every tap in these tests takes at
    // least 0.05 s. The e-mail test has to allow for that.
    AppWindowTest::tap(view);
    Clock::advance(0.05);
  }
  void tapSaveItem(const std::shared_ptr<ZVInputVC>& form) { tap(form->saveItem()->viewForBar()); }

  // Feeds one byte at a time, as a keyboard would single keys. That holds for ASCII only; a
  // character of several bytes would be split, so such text goes to insertText() directly.
  void type(const std::shared_ptr<ZVInputVC>& form, const std::string& text) {
    // Typing needs the focus, which the form takes by itself when it opens; no test taps the field
    // first.
    ASSERT_TRUE(form->textField()->isFirstResponder());
    for (size_t i = 0; i < text.size(); ++i) form->textField()->insertText(text.substr(i, 1));
  }

  // A dismissed alert may still be listed while it fades, so each one is asked again. Null means
  // that none is showing.
  std::shared_ptr<UIAlertView> visibleAlert() {
    for (const auto& a : UIAlertView::visibleAlerts()) {
      if (a->isVisible()) return a;
    }
    return nullptr;
  }

  std::shared_ptr<Opener> opener;
};

// Needs no window or form, since the rule is a static function of kind and text. It returns the
// reason for refusing, and an empty reason means the text is accepted.
TEST(InputChecks, EachKindsRule) {
  struct Case {
    uint64_t type;
    std::string text;
    bool ok;
  } cases[] = {
      {ZVInputVC::kTypeSoundCode, "1234567", true},
      {ZVInputVC::kTypeSoundCode, "123456", false},
      {ZVInputVC::kTypeSoundCode, "12345678", false},
      {ZVInputVC::kTypeSoundCode, "12a4567", false},
      {ZVInputVC::kTypeSoundCode, "", false},
      {ZVInputVC::kTypeSoundCode, "\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4\xd9\xa5\xd9\xa6\xd9\xa7", false},  // Arabic digits
      {ZVInputVC::kTypePairCode, "123456", true},
      {ZVInputVC::kTypePairCode, "12345", false},
      {ZVInputVC::kTypePairCode, "1234567", false},
      {ZVInputVC::kTypePairCode, "12 456", false},
      {ZVInputVC::kTypeBLEName, "Keld-0A1B", true},
      {ZVInputVC::kTypeBLEName, "My ride!", true},
      {ZVInputVC::kTypeBLEName, std::string(20, 'x'), true},
      {ZVInputVC::kTypeBLEName, std::string(21, 'x'), false},  // more than one write carries
      {ZVInputVC::kTypeBLEName, "", false},
      {ZVInputVC::kTypeBLEName, "   ", false},
      {ZVInputVC::kTypeBLEName, "tab\there", false},
      {ZVInputVC::kTypeBLEName, "\xe8\xbd\xa6", false},  // a Chinese character
      {ZVInputVC::kTypeEmail, "rider@example.com", true},
      {ZVInputVC::kTypeEmail, "rider@example", false},
      {ZVInputVC::kTypeEmail, "@example.com", false},
      {ZVInputVC::kTypeEmail, "", false},
  };
  // The lengths are tried on both sides of each limit: 6, 7 and 8 digits for the sound code, 5, 6
  // and 7 for the pair code, 20 and 21 characters for the name.
  for (const auto& c : cases) {
    EXPECT_EQ(ZVInputVC::rejection(c.type, c.text).empty(), c.ok) << c.type << " '" << c.text << "'";
  }
  EXPECT_EQ(ZVInputVC::rejection(ZVInputVC::kTypeSoundCode, "1"), NSLocalizedString("s_input_soundCode_rule"));
  EXPECT_EQ(ZVInputVC::rejection(ZVInputVC::kTypeEmail, "x"), NSLocalizedString("s_j6"));
}

TEST_F(InputForm, EachKindHandsItsValueToItsDelegateOperation) {
  struct Case {
    uint64_t type;
    std::string good, bad, title;
  } cases[] = {
      {ZVInputVC::kTypePairCode, "123456", "12345", "s_blePairCode"},
      {ZVInputVC::kTypeSoundCode, "7654321", "765432", "s_sound_code"},
      {ZVInputVC::kTypeBLEName, "Zed-01", "Z\xc3\xa9", "s_bleName"},
  };
  for (const auto& c : cases) {
    // One opener serves all three passes, so values left by the kind before would spoil the
    // comparison.
    opener->values.clear();
    opener->names.clear();
    auto form = open(c.type);
    ASSERT_EQ(nav()->topViewController(), form);
    // The opener named no title: the bar says what is typed.
    EXPECT_EQ(form->title(), NSLocalizedString(c.title));
    // A failed check says why, hands nothing on and keeps the form open.
    form->textField()->setText(c.bad);
    // The bad text is saved with the button on the form and the good one with the item in the bar,
    // so both ways in are covered.
    tap(form->btnSave());
    auto alert = visibleAlert();
    ASSERT_TRUE(alert) << c.type;
    EXPECT_EQ(alert->message(), ZVInputVC::rejection(c.type, c.bad));
    // Both lists must stay empty, so a refused text doesn't slip out through the other operation
    // either.
    EXPECT_TRUE(opener->values.empty() && opener->names.empty());
    alert->tapButtonAtIndex(0);
    Clock::advance(0.5);
    EXPECT_EQ(nav()->topViewController(), form);
    // Save is switched off after a successful save, but a refused one must leave it on so that the
    // rider can correct the text.
    EXPECT_TRUE(form->btnSave()->isEnabled());

    form->textField()->setText(c.good);
    tapSaveItem(form);
    // Only the name has its own operation; the two codes share the other. Binding the matching
    // list lets one comparison serve all kinds.
    const auto& got = c.type == ZVInputVC::kTypeBLEName ? opener->names : opener->values;
    EXPECT_EQ(got, std::vector<std::string>{c.good}) << c.type;
    // The opener does not pop here, so the form is still up and must go before the next kind is
    // opened.
    nav()->popToRootViewControllerAnimated(false);
    Clock::advance(0.5);
  }
}

TEST_F(InputForm, SaveWorksOnce) {
  // The opener pops during the save, as the settings screens do for codes, so the form is on its
  // way out when the second save comes.
  opener->popsForm = true;
  auto form = open(ZVInputVC::kTypeSoundCode);
  type(form, "1234567");
  tap(form->btnSave());
  EXPECT_FALSE(form->btnSave()->isEnabled());
  EXPECT_FALSE(form->saveItem()->isEnabled());
  // A second tap, as fast as a finger goes, before the pop has finished.
  form->saveClicked();
  Clock::advance(0.6);
  // A single entry shows that the second call handed nothing on, although it went straight to the
  // method and not through the disabled button.
  EXPECT_EQ(opener->values, std::vector<std::string>{"1234567"});
  EXPECT_EQ(nav()->topViewController(), opener);
  // A second pop would have had nothing left to take but the root; only the opener may remain.
  EXPECT_EQ(nav()->viewControllers().size(), 1u);
}

TEST_F(InputForm, TypingKeepsOutWhatTheKindCannotTake) {
  auto form = open(ZVInputVC::kTypePairCode);
  // The letter is dropped and typing goes on: 1 to 6 fill the code, and 7, 8 and 9 are refused
  // because it is full.
  type(form, "12a3456789");
  EXPECT_EQ(form->textField()->text(), "123456");
  nav()->popViewControllerAnimated(false);
  auto name = open(ZVInputVC::kTypeBLEName);
  // Of the 25 characters the last five are refused, because 20 is the longest name the check
  // accepts.
  type(name, std::string(25, 'n'));
  name->textField()->insertText("\xc3\xa9");
  EXPECT_EQ(name->textField()->text(), std::string(20, 'n'));
}

TEST_F(InputForm, TheEmailIsStoredAtOnceReportedAfterOneSecondThenPopped) {
  auto form = open(ZVInputVC::kTypeEmail);
  std::vector<std::pair<std::string, bool>> reports;
  // The block captures by reference, so reports and form must live until it has run; both do, as
  // the test moves the clock past it before returning.
  form->setBlock([&](const std::string& text, bool done) {
    reports.emplace_back(text, done);
    EXPECT_EQ(nav()->topViewController(), form);  // popped only after the block
  });
  form->textField()->setText("bad address");
  tap(form->btnSave());
  ASSERT_TRUE(visibleAlert());
  EXPECT_EQ(visibleAlert()->message(), NSLocalizedString("s_j6"));
  EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("zv_email"), "");
  visibleAlert()->tapButtonAtIndex(0);
  Clock::advance(0.5);

  form->textField()->setText("rider@example.com");
  // The second is counted from the moment the save happens inside the tap, not from its end.
  // Taking the time beforehand lets the checks below aim at 0.99 s and 1.01 s exactly.
  const double saved = Clock::now() + 0.05;  // the finger lifts 0.05 s into the tap
  tap(form->btnSave());
  // Already stored when the tap returns, well before the block is called, so leaving the form
  // early does not lose the address.
  EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("zv_email"), "rider@example.com");
  // An absolute time is used because the tap has already moved the clock by an amount that would
  // otherwise have to be subtracted.
  Clock::advanceTo(saved + 0.99);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(nav()->topViewController(), form);
  Clock::advanceTo(saved + 1.01);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], std::make_pair(std::string("rider@example.com"), true));
  Clock::advance(0.5);
  EXPECT_EQ(nav()->topViewController(), opener);
}

TEST_F(InputForm, TheFormMakesRoomForTheKeyboardAndTakesItBack) {
  auto form = open(ZVInputVC::kTypeBLEName);
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  ASSERT_TRUE(zv::Keyboard::shared().isVisible());
  // The field near the top is in view already: nothing scrolls.
  EXPECT_EQ(form->scroll()->frame(), CGRectMake(0, 64, screen.width, screen.height - zv::Keyboard::kHeight));
  EXPECT_EQ(form->scroll()->contentOffset(), CGPointMake(0, 0));

  // Hiding always comes back to the top and the full height.
  form->hideKeyBoard();
  Clock::advance(0.5);
  // Only the height changes with the keyboard; the top stays at 64 throughout.
  EXPECT_EQ(form->scroll()->frame(), CGRectMake(0, 64, screen.width, screen.height));
  EXPECT_EQ(form->scroll()->contentOffset(), CGPointMake(0, 0));

  // A field low on the form is scrolled into view above the keyboard.
  form->scroll()->setContentSize(CGSizeMake(screen.width, 900));
  // The field now ends at 500 + 36 = 536 on a form 900 tall, low enough to need scrolling and with
  // room below to allow it.
  form->textField()->setFrame(CGRectMake(10, 500, screen.width - 20, 36));
  // Focus brings the keyboard back, and the form must work out the field's position anew from its
  // changed frame.
  form->textField()->becomeFirstResponder();
  Clock::advance(0.5);
  // The part of the form in view, in the form's own coordinates: it starts at the scroll offset
  // and is as tall as the shortened scroll view.
  const CGRect visible = CGRectMake(0, form->scroll()->contentOffset().y, screen.width, form->scroll()->frame().size.height);
  EXPECT_GT(form->scroll()->contentOffset().y, 0);
  // Half a point is allowed for rounding in the scroll offset.
  EXPECT_LE(CGRectGetMaxY(form->textField()->frame()), CGRectGetMaxY(visible) + 0.5);
  // A tap on the form puts the keyboard away.
  window->sendTouch(1, UITouchPhaseBegan, CGPointMake(200, 140));
  window->sendTouch(1, UITouchPhaseEnded, CGPointMake(200, 140));
  Clock::advance(0.5);
  EXPECT_FALSE(zv::Keyboard::shared().isVisible());
  EXPECT_EQ(form->scroll()->contentOffset(), CGPointMake(0, 0));
  EXPECT_EQ(form->scroll()->frame(), CGRectMake(0, 64, screen.width, screen.height));
}

TEST_F(InputForm, TheMileageButtonStartsTheSynchronisation) {
  auto form = open(ZVInputVC::kTypeSynMileage);
  // This kind has nothing to type, so there is neither a save item nor a visible field, and its
  // own button is the only way on.
  EXPECT_FALSE(form->navigationItem()->rightBarButtonItem());
  EXPECT_TRUE(form->textField()->isHidden());
  ASSERT_TRUE(form->btnSynMileage());
  tap(form->btnSynMileage());
  // The button goes to a third delegate operation that carries no text; one tap must call it
  // exactly once.
  EXPECT_EQ(opener->mileage, 1);
}

}  // namespace
