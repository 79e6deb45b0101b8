/*
 * Drives text fields, a text view and the on-screen keyboard with simulated taps and key presses,
 * then checks the resulting text, the delegate's calls and the notifications. The field tests
 * share a fixture with one field in a key window; its delegate logs calls as strings, so order and
 * arguments are compared in a single list. Typing goes to the window, not to a field, so a field
 * has to become first responder before keys reach it. The keyboard is one shared object that moves
 * on the test clock, so tests that need it settled, or its Did notifications, advance that clock
 * first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "ControlsTestSupport.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UITextField.h"
#include "platform/uikit/controls/detail/SheetButton.h"

using namespace zv::test;

namespace {

// Questions are logged before they are answered, so a refused one still shows up in the list. The
// flags start out permissive; a test turns off just the answer it is about.
struct FieldRecorder : UITextFieldDelegate {
  std::vector<std::string> calls;
  bool allowBegin = true, allowEnd = true, allowReturn = true, allowClear = true;
  size_t maxLength = 100;
  bool textFieldShouldBeginEditing(UITextField*) override {
    calls.push_back("shouldBegin");
    return allowBegin;
  }
  void textFieldDidBeginEditing(UITextField*) override { calls.push_back("didBegin"); }
  bool textFieldShouldEndEditing(UITextField*) override {
    calls.push_back("shouldEnd");
    return allowEnd;
  }
  void textFieldDidEndEditing(UITextField*) override { calls.push_back("didEnd"); }
  bool textField(UITextField* f, NSRange r, const std::string& s) override {
    calls.push_back("change " + std::to_string(r.location) + "," + std::to_string(r.length) + " '" + s + "'");
    // The length the text would have after the change: what is there, less the replaced range,
    // plus the new string. With maxLength 3 and "123" in the field, typing "4" gives 3 - 0 + 1 = 4
    // and is refused. The range must lie inside the current text.
    return NSString::length(f->text()) - r.length + NSString::length(s) <= maxLength;
  }
  bool textFieldShouldClear(UITextField*) override {
    calls.push_back("shouldClear");
    return allowClear;
  }
  bool textFieldShouldReturn(UITextField*) override {
    calls.push_back("shouldReturn");
    return allowReturn;
  }
};

// Text notifications are left out on purpose, so that the compared lists hold show and hide steps
// alone.
const std::vector<std::string> kKeyboardNames = {UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,
                                                 UIKeyboardWillHideNotification, UIKeyboardDidHideNotification};

// The field covers x 20 to 220 and y 100 to 130, so the taps at (60, 115) land in it. Tests that
// add another field at y 150 rely on the two not overlapping.
struct FieldFixture : ::testing::Test {
  std::shared_ptr<UIWindow> window = makeKeyWindow();
  std::shared_ptr<UITextField> field = std::make_shared<UITextField>(CGRectMake(20, 100, 200, 30));
  std::shared_ptr<FieldRecorder> rec = std::make_shared<FieldRecorder>();
  void SetUp() override {
    field->setDelegate(rec);
    window->addSubview(field);
  }
};

}  // namespace

TEST_F(FieldFixture, TapTypeAndReturnAsAPersonWould) {
  int changed = 0;
  field->addTarget(this, [&](UIControl*) { ++changed; }, UIControlEventEditingChanged);
  NotificationLog log({UITextFieldTextDidChangeNotification});
  tap(window, {60, 115});
  ASSERT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(field->isEditing());
  typeText(window, "hi\xF0\x9F\x98\x80");
  EXPECT_EQ(field->text(), "hi\xF0\x9F\x98\x80");
  // Positions count UTF-16 units: "h" and "i" are one each and the face is a surrogate pair, so 1
  // + 1 + 2 = 4, although the face is four bytes in the string.
  EXPECT_EQ(field->caret(), 4u);
  pressKey(window, UIKeyPress::Backspace);  // takes the whole face
  EXPECT_EQ(field->text(), "hi");
  // Moves the caret from 2 to 1, so the "X" goes in between the two letters.
  pressKey(window, UIKeyPress::Left);
  typeText(window, "X");
  EXPECT_EQ(field->text(), "hXi");
  pressKey(window, UIKeyPress::Return);
  // A backspace arrives as a change with an empty string over the range it removes, here 2,2 for
  // both halves of the face. The Left key leaves no entry, and Return asks its own question rather
  // than offering a newline.
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"shouldBegin", "didBegin", "change 0,0 'h'", "change 1,0 'i'",
                                                  "change 2,0 '\xF0\x9F\x98\x80'", "change 2,2 ''", "change 1,0 'X'",
                                                  "shouldReturn"}));
  // Five edits: "h", "i", the face, the backspace and "X". Moving the caret and pressing Return
  // change no text and so count for nothing.
  EXPECT_EQ(changed, 5);
  EXPECT_EQ(log.names().size(), 5u);
  // Return alone does not end editing; the app resigns when it wants.
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(field->resignFirstResponder());
  EXPECT_EQ(rec->calls.back(), "didEnd");
  EXPECT_FALSE(field->isEditing());
}

TEST_F(FieldFixture, DelegateLimitsAndRefusals) {
  rec->maxLength = 3;
  field->becomeFirstResponder();
  // The keys are judged one by one, so "1", "2" and "3" go in and only "4" and "5" are turned
  // down; the string is not refused as a whole.
  typeText(window, "12345");
  EXPECT_EQ(field->text(), "123");
  rec->allowEnd = false;
  EXPECT_FALSE(field->resignFirstResponder());
  EXPECT_TRUE(field->isFirstResponder());
  // Editing has to end before the next part, or the field would still be first responder and the
  // refused begin would not be tested.
  rec->allowEnd = true;
  field->resignFirstResponder();
  rec->allowBegin = false;
  tap(window, {60, 115});
  EXPECT_FALSE(field->isFirstResponder());
  // Setting text in code asks nobody.
  rec->calls.clear();
  // Six characters against a limit of 3: the delegate would have refused this, so the full text
  // shows it was not consulted.
  field->setText("abcdef");
  EXPECT_TRUE(rec->calls.empty());
  EXPECT_EQ(field->text(), "abcdef");
}

TEST_F(FieldFixture, KeyboardTypesLimitWhatTheKeysType) {
  field->setKeyboardType(UIKeyboardTypeNumberPad);
  field->becomeFirstResponder();
  typeText(window, "1a2-");
  EXPECT_EQ(field->text(), "12");
  // Asks the rule directly, without a field. The whole string has to fit the type: the comma alone
  // makes "1,5" unacceptable to the decimal pad.
  EXPECT_TRUE(zv::Keyboard::typeAccepts(UIKeyboardTypePhonePad, "+86"));
  EXPECT_TRUE(zv::Keyboard::typeAccepts(UIKeyboardTypeEmailAddress, "a@b.c"));
  EXPECT_FALSE(zv::Keyboard::typeAccepts(UIKeyboardTypeDecimalPad, "1,5"));
}

namespace {

// The key on the keyboard's face showing the title, in window points.
CGPoint keyAt(const std::shared_ptr<UIWindow>& window, const std::string& title) {
  // Settles pending layout first, so that the keys and rectangles read below match a keyboard type
  // that was changed just before the call.
  window->layoutIfNeeded();
  std::shared_ptr<UIView> found;
  // A std::function rather than auto, because the lambda calls itself to go down the view tree.
  std::function<void(const std::shared_ptr<UIView>&)> walk = [&](const std::shared_ptr<UIView>& view) {
    // Titles must match exactly, capitals included. The walk does not stop at a match, so the last
    // button in tree order wins if two share a title.
    if (auto button = std::dynamic_pointer_cast<zv::detail::SheetButton>(view); button && button->title() == title)
      found = button;
    for (const auto& sub : view->subviews()) walk(sub);
  };
  walk(window);
  // Stands for "no such key". Tests compare x with -1, and tapKeys turns the point down because it
  // lies outside the keyboard.
  if (!found) return CGPointMake(-1, -1);
  // A null target view gives window coordinates, the same space in which tap takes its point.
  const CGRect r = found->convertRectToView(found->bounds(), nullptr);
  return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
}

// Taps the keys showing these titles one after another; false, with a
// failure naming it, at the first that is not on the keyboard.
bool tapKeys(const std::shared_ptr<UIWindow>& window, std::initializer_list<const char*> titles) {
  const CGRect keyboard = zv::Keyboard::shared().frame();
  for (const char* title : titles) {
    // Looked up afresh for each title, since a tap can change the keys: after "123" the digits
    // stand where the letters were.
    const CGPoint at = keyAt(window, title);
    // One check catches two cases: a title not found at all, and a button with that title
    // elsewhere in the window.
    if (!CGRectContainsPoint(keyboard, at)) {
      ADD_FAILURE() << "no key " << title << " on the keyboard";
      return false;
    }
    tap(window, at);
  }
  return true;
}

}  // namespace

TEST_F(FieldFixture, TheKeysOnTheKeyboardTypeWhereTheFingerTaps) {
  field->setKeyboardType(UIKeyboardTypeNumberPad);
  field->becomeFirstResponder();
  Clock::advance(zv::Keyboard::kAnimationDuration);
  // U+232B is the delete key. "420" loses its last digit and becomes "42", then "7" makes it
  // "427".
  ASSERT_TRUE(tapKeys(window, {"4", "2", "0", "\u232B", "7"}));
  EXPECT_EQ(field->text(), "427");
  EXPECT_EQ(keyAt(window, "q").x, -1);  // a number pad has no letters
  // A plain field gets the letters, and its keys type too.
  auto other = std::make_shared<UITextField>(CGRectMake(20, 150, 200, 30));
  window->addSubview(other);
  other->becomeFirstResponder();
  tap(window, keyAt(window, "q"));
  tap(window, keyAt(window, "space"));
  EXPECT_EQ(other->text(), "q ");
  // Asking for the number pad while editing brings its keys up.
  other->setKeyboardType(UIKeyboardTypeNumberPad);
  EXPECT_EQ(keyAt(window, "q").x, -1);
  // The digit is added after "q ", so swapping the keys during editing keeps both the text and the
  // caret.
  tap(window, keyAt(window, "5"));
  EXPECT_EQ(other->text(), "q 5");
}

TEST_F(FieldFixture, AnEmailKeyboardTypesAnAddress) {
  field->setKeyboardType(UIKeyboardTypeEmailAddress);
  field->becomeFirstResponder();
  Clock::advance(zv::Keyboard::kAnimationDuration);
  ASSERT_TRUE(tapKeys(window, {"z", "v", "@", "m", "a", "i", "l", ".", "c", "n"}));
  EXPECT_EQ(field->text(), "zv@mail.cn");
  // The plain letters keep their wide space bar and no "@".
  field->setKeyboardType(UIKeyboardTypeDefault);
  EXPECT_EQ(keyAt(window, "@").x, -1);
  EXPECT_NE(keyAt(window, "space").x, -1);
}

// The letters type a capital after the shift (one only) and the digits and
// symbols on their own page; a web address gets its separators.
TEST_F(FieldFixture, TheLetterKeysReachCapitalsDigitsAndSymbols) {
  field->becomeFirstResponder();
  Clock::advance(zv::Keyboard::kAnimationDuration);
  // Key titles follow the shift, so finding "B" needs the shift on and finding "e" next shows it
  // fell back after one letter. U+21E7 is the shift at rest and U+2B06 the same key while on;
  // tapping both in turn switches it on and off, which leaves "q" small.
  ASSERT_TRUE(tapKeys(window, {"\u21E7", "B", "e", "x", "a", "123", "2", "!", "ABC", "\u21E7", "\u2B06", "q"}));
  EXPECT_EQ(field->text(), "Bexa2!q");
  EXPECT_EQ(keyAt(window, "Q").x, -1);  // the shift was let go again
  field->setText("");
  field->setKeyboardType(UIKeyboardTypeURL);
  // The ".com" key types four characters in one tap, and "ABC" has to come first to leave the
  // digits page.
  ASSERT_TRUE(tapKeys(window, {"z", ".", "c", "n", "/", "123", "1", "ABC", ".com"}));
  EXPECT_EQ(field->text(), "z.cn/1.com");
  // Numbers and punctuation open on the digits.
  field->setKeyboardType(UIKeyboardTypeNumbersAndPunctuation);
  EXPECT_NE(keyAt(window, "7").x, -1);
  EXPECT_EQ(keyAt(window, "q").x, -1);
}

TEST_F(FieldFixture, ClearButtonPlaceholderAndSecureEntry) {
  field->setPlaceholder("Phone");
  EXPECT_TRUE(field->isShowingPlaceholder());
  EXPECT_EQ(field->displayedText(), "Phone");
  field->setClearButtonMode(UITextFieldViewModeWhileEditing);
  field->setText("secret");
  // There is text to clear, but the mode asks for editing as well, and the field is not first
  // responder yet.
  EXPECT_FALSE(field->isClearButtonVisible());
  field->setSecureTextEntry(true);
  // One bullet for each of the six letters. Only the display is masked; text() still gives
  // "secret" further down.
  EXPECT_EQ(field->displayedText(), "\u2022\u2022\u2022\u2022\u2022\u2022");
  field->becomeFirstResponder();
  ASSERT_TRUE(field->isClearButtonVisible());
  // Measured once for both taps, since a refused clear leaves the text, and with it the button, in
  // place.
  CGRect clear = field->convertRectToView(field->clearButtonRect(), nullptr);
  rec->allowClear = false;
  tap(window, {CGRectGetMidX(clear), CGRectGetMidY(clear)});
  EXPECT_EQ(field->text(), "secret");
  rec->allowClear = true;
  tap(window, {CGRectGetMidX(clear), CGRectGetMidY(clear)});
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(rec->calls.back(), "shouldClear");
  EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(FieldFixture, KeyboardNotificationsCarryFrameAndDurationInOrder) {
  NotificationLog log(kKeyboardNames);
  auto second = std::make_shared<UITextField>(CGRectMake(20, 150, 200, 30));
  window->addSubview(second);
  field->becomeFirstResponder();
  // The Will notification goes out at once; the Did one waits until the clock has passed the
  // animation's length.
  EXPECT_EQ(log.names(), (std::vector<std::string>{UIKeyboardWillShowNotification}));
  EXPECT_TRUE(zv::Keyboard::shared().isVisible());
  Clock::advance(zv::Keyboard::kAnimationDuration);
  ASSERT_EQ(log.names().size(), 2u);
  EXPECT_EQ(log.names()[1], UIKeyboardDidShowNotification);

  CGRect screen = UIScreen::mainScreen()->bounds();
  const auto& info = log.infos()[0];
  CGRect end = zv::rectFromUserInfo(info[UIKeyboardFrameEndUserInfoKey]);
  // The end frame fills the screen's width and rests on its bottom edge. The begin frame starts
  // with its top on that edge, just out of sight.
  EXPECT_EQ(end, CGRectMake(0, screen.size.height - zv::Keyboard::kHeight, screen.size.width, zv::Keyboard::kHeight));
  EXPECT_EQ(zv::rectFromUserInfo(info[UIKeyboardFrameBeginUserInfoKey]).origin.y, screen.size.height);
  EXPECT_DOUBLE_EQ(info[UIKeyboardAnimationDurationUserInfoKey].get<double>(), 0.25);

  // Moving to another field keeps the keyboard up: no hide in between.
  log.clear();
  second->becomeFirstResponder();
  // One second is well past the 0.25 announced above, so a hide that was merely delayed would show
  // up in the list.
  Clock::advance(1);
  EXPECT_EQ(log.names(), (std::vector<std::string>{UIKeyboardWillShowNotification, UIKeyboardDidShowNotification}));

  log.clear();
  window->endEditing(true);
  EXPECT_FALSE(second->isFirstResponder());
  EXPECT_EQ(log.names(), (std::vector<std::string>{UIKeyboardWillHideNotification}));
  Clock::advance(zv::Keyboard::kAnimationDuration);
  EXPECT_EQ(log.names(), (std::vector<std::string>{UIKeyboardWillHideNotification, UIKeyboardDidHideNotification}));
  EXPECT_FALSE(zv::Keyboard::shared().isVisible());
}

TEST_F(FieldFixture, AFieldOutsideAWindowOrDisabledCannotEdit) {
  // Not added to any window, so there is nowhere to edit and the request is refused.
  auto loose = std::make_shared<UITextField>();
  EXPECT_FALSE(loose->becomeFirstResponder());
  field->becomeFirstResponder();
  // Switching the field off during editing takes the first responder away too, not just later
  // requests.
  field->setEnabled(false);
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_FALSE(field->becomeFirstResponder());
}

#include "platform/uikit/controls/UITextView.h"

namespace {
struct ViewRecorder : UITextViewDelegate {
  std::vector<std::string> calls;
  bool textView(UITextView*, NSRange r, const std::string& s) override {
    calls.push_back("change " + std::to_string(r.location) + " '" + s + "'");
    // Returning false keeps the newline out of the text, so neither didChange nor a text
    // notification follows it.
    return s != "\n";  // return ends editing instead of typing a line
  }
  void textViewDidChange(UITextView*) override { calls.push_back("didChange"); }
  void textViewDidBeginEditing(UITextView*) override { calls.push_back("didBegin"); }
  void textViewDidEndEditing(UITextView*) override { calls.push_back("didEnd"); }
};
}  // namespace

TEST(UITextView, TapTypeAndGrow) {
  auto window = makeKeyWindow();
  auto view = std::make_shared<UITextView>(CGRectMake(10, 100, 300, 60));
  auto rec = std::make_shared<ViewRecorder>();
  view->setDelegate(rec);
  view->setFont(UIFont::systemFontOfSize(15));
  window->addSubview(view);
  NotificationLog log({UIKeyboardWillShowNotification, UITextViewTextDidChangeNotification});
  // Inside the view, which covers x 10 to 310 and y 100 to 160.
  tap(window, {100, 120});
  ASSERT_TRUE(view->isFirstResponder());
  typeText(window, "ab");
  pressKey(window, UIKeyPress::Return);
  EXPECT_EQ(view->text(), "ab");
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"didBegin", "change 0 'a'", "didChange", "change 1 'b'", "didChange",
                                                  "change 2 '\n'"}));
  EXPECT_EQ(log.names(), (std::vector<std::string>{UIKeyboardWillShowNotification,
                                                   UITextViewTextDidChangeNotification,
                                                   UITextViewTextDidChangeNotification}));
  // Long text grows the content and scrolls to the caret at the end.
  std::string many;
  for (int i = 0; i < 40; ++i) many += "word ";
  // 40 times five characters makes 200, too many for the lines that fit in a height of 60.
  typeText(window, many);
  EXPECT_GT(view->contentSize().height, 60);
  EXPECT_GT(view->contentOffset().y, 0);
  pressKey(window, UIKeyPress::Backspace);
  // The last character typed was a space, so the backspace takes just that one.
  EXPECT_EQ(view->text(), "ab" + many.substr(0, many.size() - 1));
  // Turning editing off while the view has the caret ends editing properly, with didEnd reported.
  view->setEditable(false);
  EXPECT_FALSE(view->isFirstResponder());
  EXPECT_EQ(rec->calls.back(), "didEnd");
}

TEST_F(FieldFixture, LeavingTheWindowEndsEditingAndHidesTheKeyboard) {
  NotificationLog log(kKeyboardNames);
  field->becomeFirstResponder();
  field->removeFromSuperview();
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(rec->calls.back(), "didEnd");
  EXPECT_EQ(log.names().back(), UIKeyboardWillHideNotification);
  // Taking the editing field off screen and dropping it leaves no keyboard behind.
  auto other = std::make_shared<UITextField>(CGRectMake(0, 0, 100, 30));
  window->addSubview(other);
  other->becomeFirstResponder();
  EXPECT_TRUE(zv::Keyboard::shared().isVisible());
  other->removeFromSuperview();
  // Lets go of the test's last reference before the check, so the keyboard's state is read with
  // the field gone. The clock is not advanced: the keyboard counts as hidden from the start of the
  // hide, not from its end.
  other.reset();
  EXPECT_FALSE(zv::Keyboard::shared().isVisible());
}

namespace {
// A field that hands over to a picker of its own: it gives up editing as soon
// as it gets it.
struct ResignsAtOnce : FieldRecorder {
  // Resigns while becomeFirstResponder is still running further up the stack. The base call comes
  // first so that the begin is logged before the end.
  void textFieldDidBeginEditing(UITextField* f) override {
    FieldRecorder::textFieldDidBeginEditing(f);
    f->resignFirstResponder();
  }
};
}  // namespace

TEST_F(FieldFixture, AFieldThatResignsAsItBeginsLeavesNoKeyboardUp) {
  auto other = std::make_shared<UITextField>(CGRectMake(20, 150, 200, 30));
  window->addSubview(other);
  auto picker = std::make_shared<ResignsAtOnce>();
  field->setDelegate(picker);
  // The first round starts with no keyboard up. In the second the other field has already raised
  // it, so it must be taken down rather than just not shown.
  for (bool fromAnotherField : {false, true}) {
    SCOPED_TRACE(fromAnotherField);
    if (fromAnotherField) other->becomeFirstResponder();
    field->becomeFirstResponder();
    // Long enough for show and hide animations to run out, so a keyboard that came up late would
    // be caught.
    Clock::advance(1);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(zv::Keyboard::shared().isVisible());
  }
}
