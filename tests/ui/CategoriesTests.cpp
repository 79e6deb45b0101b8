/*
 * Checks the small helpers that build and extend labels, buttons, text fields, sliders, views and
 * attributed strings. Most tests walk a table of inputs and expected results, and some tables
 * apply their rows to the same object, so the order of those rows matters. Touch tests send real
 * touches through a window, let the virtual clock run on, and then read counters or lists that the
 * helpers' actions have filled. The tip metrics depend on the main screen and the stored language,
 * so that test sets both before each reading.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CGContext.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UISlider.h"
#include "platform/uikit/controls/UITextField.h"
#include "ui/NSMutableAttributedString+colourSetting.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIButton+quicksetting.h"
#include "ui/UILabel+quicksetting.h"
#include "ui/UILabel+zv_robot_active.h"
#include "ui/UISlider+Touch.h"
#include "ui/UISlider+quicksetting.h"
#include "ui/UITextField+quickSetting.h"
#include "ui/UIView+FindFirstResponder.h"
#include "ui/UIView+FrameHelper.h"
#include "ui/UIView+ViewController.h"

namespace {

// Fixture for tests that need views in a live window. The test framework builds a new one for each
// test, so views added in one test can't catch the touches of another.
struct WindowTest : testing::Test {
  std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
  void SetUp() override {
    window->makeKeyAndVisible();
    Clock::advance(0.01);
  }
  // Takes a point in window coordinates. Both phases use the same point with no time between them,
  // so the touch is a tap and not a drag or a long press.
  void tap(CGPoint point) {
    window->sendTouch(0, UITouchPhaseBegan, point);
    window->sendTouch(0, UITouchPhaseEnded, point);
    Clock::advance(0.5);  // past the double-tap interval
  }
};

using ButtonTest = WindowTest;
using SliderTouchTest = WindowTest;

// Compares the colour values, so two separate objects of equal colour match. If either is null the
// result is false, even when both are, so a colour that was never set can't pass as equal.
bool sameColour(const std::shared_ptr<UIColor>& a, const std::shared_ptr<UIColor>& b) {
  return a && b && a->CGColor() == b->CGColor();
}

}  // namespace

// The two numbers are checked independently: {7, 0} loses its alignment but still wraps words, and
// {1, 9} is still centred although its break mode is dropped. An invalid alignment ends up as
// natural, an invalid break mode as tail truncation. Negative numbers count as invalid too.
TEST(UILabelQuicksetting, AppliesOnlyValidAlignmentsAndBreakModesAndPicksTheFont) {
  struct Case {
    int64_t alignment, lineBreak;
    NSTextAlignment expectAlignment;
    NSLineBreakMode expectBreak;
  } cases[] = {
      {7, 4, NSTextAlignmentNatural, NSLineBreakByTruncatingTail},  // bad alignment, valid mode
      {7, 0, NSTextAlignmentNatural, NSLineBreakByWordWrapping},
      {1, 9, NSTextAlignmentCenter, NSLineBreakByTruncatingTail},
      {-1, -1, NSTextAlignmentNatural, NSLineBreakByTruncatingTail},
      {4, 5, NSTextAlignmentNatural, NSLineBreakByTruncatingMiddle},
      {2, 1, NSTextAlignmentRight, NSLineBreakByCharWrapping},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.alignment) + "/" + std::to_string(c.lineBreak));
    auto label = UILabelQuicksetting::labelWithFrame(CGRectMake(1, 2, 30, 40), c.alignment, c.lineBreak, "km/h",
                                                     UIColor::redColor(), std::nullopt, 15);
    EXPECT_EQ(label->textAlignment(), c.expectAlignment);
    EXPECT_EQ(label->lineBreakMode(), c.expectBreak);
  }

  auto label = UILabelQuicksetting::labelWithFrame(CGRectMake(1, 2, 30, 40), 1, 0, "km/h", UIColor::redColor(),
                                                   std::nullopt, 15);
  EXPECT_EQ(label->frame(), CGRectMake(1, 2, 30, 40));
  EXPECT_EQ(label->text(), "km/h");
  EXPECT_TRUE(sameColour(label->textColor(), UIColor::redColor()));
  EXPECT_TRUE(sameColour(label->backgroundColor(), UIColor::clearColor()));
  // Zero lines means no limit, so the text may wrap over as many lines as fit.
  EXPECT_EQ(label->numberOfLines(), 0);

  // "D" is a shorthand for the condensed DIN face, no name means the system font, and another name
  // such as "Helvetica" is used as it stands. The size applies in all three cases.
  const struct {
    std::optional<std::string> name;
    std::string font;
  } fonts[] = {{"D", "DINCond-Medium"}, {std::nullopt, UIFont::systemFontOfSize(20)->fontName()}, {"Helvetica", "Helvetica"}};
  for (const auto& f : fonts) {
    auto l = UILabelQuicksetting::labelWithFrame(CGRectZero, 0, 0, "", nullptr, f.name, 20);
    EXPECT_EQ(l->font()->fontName(), f.font);
    EXPECT_EQ(l->font()->pointSize(), 20);
  }
}

TEST_F(ButtonTest, FactoriesSetTheLookAndAddTheActionOnlyWithATarget) {
  auto image = std::make_shared<UIImage>(CGContext::createBitmap(CGSizeMake(4, 4), 2)->makeImage());
  int taps = 0;
  // Here the target is a plain pointer, and what the test relies on is whether it is null. The
  // fixture itself serves as a target that exists.
  const void* owner = this;
  auto withImage = UIButtonQuicksetting::buttonWithFrame(CGRectMake(10, 10, 40, 40), image, 7, owner,
                                                         [&](UIControl*) { ++taps; });
  EXPECT_EQ(withImage->buttonType(), UIButtonTypeCustom);
  EXPECT_EQ(withImage->backgroundImageForState(UIControlStateNormal), image);
  EXPECT_EQ(withImage->tag(), 7);
  EXPECT_TRUE(sameColour(withImage->backgroundColor(), UIColor::clearColor()));
  EXPECT_EQ(withImage->allControlEvents(), UIControlEventTouchUpInside);

  // The action is passed here as well, but the null target must keep it from being registered.
  // That makes the button's event mask 0 instead of touch-up-inside.
  auto untargeted = UIButtonQuicksetting::buttonWithFrame(CGRectMake(60, 10, 40, 40), "Save", UIColor::whiteColor(),
                                                          UIColor::greenColor(), 8, nullptr, [&](UIControl*) { ++taps; });
  EXPECT_EQ(untargeted->titleForState(UIControlStateNormal), "Save");
  EXPECT_TRUE(sameColour(untargeted->titleColorForState(UIControlStateNormal), UIColor::whiteColor()));
  EXPECT_TRUE(sameColour(untargeted->backgroundColor(), UIColor::greenColor()));
  EXPECT_EQ(untargeted->allControlEvents(), 0u) << "no target: no action";

  window->addSubview(withImage);
  window->addSubview(untargeted);
  // The first tap falls in the button spanning 10 to 50, the second in the one spanning 60 to 100.
  // Only the first has an action, so the count ends at 1 and not 2.
  tap(CGPointMake(30, 30));
  tap(CGPointMake(80, 30));
  EXPECT_EQ(taps, 1);
}

// Three buttons of 20 by 20 stand far enough apart that their touch areas don't overlap: one
// plain, one enlarged by 10 on every side, and one enlarged on the right alone.
TEST_F(ButtonTest, EnlargedEdgesWidenTheTouchArea) {
  int small = 0, wide = 0, lopsided = 0;
  auto plain = UIButtonQuicksetting::buttonWithFrame(CGRectMake(40, 40, 20, 20), nullptr, 1, this,
                                                     [&](UIControl*) { ++small; });
  auto enlarged = UIButtonQuicksetting::buttonWithFrame(CGRectMake(140, 40, 20, 20), nullptr, 2, this,
                                                        [&](UIControl*) { ++wide; });
  auto uneven = UIButtonQuicksetting::buttonWithFrame(CGRectMake(240, 40, 20, 20), nullptr, 3, this,
                                                      [&](UIControl*) { ++lopsided; });
  for (const auto& b : {plain, enlarged, uneven}) window->addSubview(b);
  UIButtonEnlargeEdge::setEnlargeEdge(enlarged, 10);
  // The margins after the button are top first, then right: the 30 has to extend the area sideways
  // from 260 to 290, as the tap at x 285 shows, and leave the top edge at 40.
  UIButtonEnlargeEdge::setEnlargeEdgeWithTop(uneven, 0, 30, 0, 0);
  // The rectangle is in the button's own coordinates. Bounds of (0, 0, 20, 20) grown by 10 on each
  // side start at -10 and measure 40. Without margins the result is the plain bounds.
  EXPECT_EQ(UIButtonEnlargeEdge::enlargedRect(*enlarged), CGRectMake(-10, -10, 40, 40));
  EXPECT_EQ(UIButtonEnlargeEdge::enlargedRect(*plain), plain->bounds());

  // The counters are never reset between rows, so each row lists running totals, and a tap that
  // misses repeats the totals of the row before. The enlarged button takes touches from x 130 to
  // 170 and y 30 to 70, which puts 131 and 169.5 inside and 129 outside.
  struct Case {
    CGPoint point;
    int small, wide, lopsided;  // counts after the tap
  } cases[] = {
      {{50, 50}, 1, 0, 0},    // inside the plain one
      {{35, 50}, 1, 0, 0},    // 5 points beside it: nothing
      {{131, 31}, 1, 1, 0},   // in the 40 x 40 square around the enlarged one
      {{169.5, 69.5}, 1, 2, 0},
      {{129, 50}, 1, 2, 0},   // just outside it
      {{285, 50}, 1, 2, 1},   // 25 points right of the uneven one
      {{250, 35}, 1, 2, 1},   // above it: no top margin
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    tap(c.point);
    EXPECT_EQ(small, c.small);
    EXPECT_EQ(wide, c.wide);
    EXPECT_EQ(lopsided, c.lopsided);
  }
}

TEST(UITextFieldQuickSetting, TheFormsField) {
  auto field = UITextFieldQuickSetting::frame(CGRectMake(0, 0, 200, 40), "e-mail", true);
  EXPECT_EQ(field->placeholder(), "e-mail");
  EXPECT_TRUE(field->isSecureTextEntry());
  EXPECT_EQ(field->clearButtonMode(), UITextFieldViewMode::WhileEditing);
  EXPECT_EQ(field->borderStyle(), UITextBorderStyle::None);
  EXPECT_TRUE(sameColour(field->backgroundColor(), UIColor::whiteColor()));
  const double grey = 211.0 / 255.0;
  EXPECT_EQ(field->layer()->borderColor(), (CGColor{grey, grey, grey, 1}));
  EXPECT_EQ(field->layer()->borderWidth(), 0.5);
  EXPECT_EQ(field->layer()->cornerRadius(), 8);
  EXPECT_EQ(field->font()->pointSize(), 14);
  EXPECT_TRUE(sameColour(field->textColor(), UIColor::blackColor()));
  ASSERT_TRUE(field->leftView());
  // The left view is an empty-space margin in effect: 16 points wide and as high as the field, it
  // keeps the text off the rounded border. It must show always, or the text would shift when
  // editing starts or ends.
  EXPECT_EQ(field->leftView()->frame().size, CGSizeMake(16, 40));
  EXPECT_EQ(field->leftViewMode(), UITextFieldViewMode::Always);
  EXPECT_FALSE(UITextFieldQuickSetting::frame(CGRectZero, "", false)->isSecureTextEntry());
}

// The maximum comes before the minimum, both in the table and in the factory's arguments. The
// range has to be in place before the value: a new UISlider runs from 0 to 1, so a value of 30 set
// first would be cut to 1. Afterwards the value is held to the new range, so 10 becomes 20 and 150
// becomes 100 for a range of 20 to 100.
TEST(UISliderQuicksetting, SetsRangeThenValueAndSendsValueChanges) {
  struct Case {
    float maximum, minimum, value, expected;
  } cases[] = {{100, 0, 30, 30}, {100, 20, 10, 20}, {100, 20, 150, 100}};
  for (const auto& c : cases) {
    auto slider = UISliderQuicksetting::sliderWithFrame(CGRectMake(0, 0, 200, 30), 5, c.maximum, c.minimum, c.value,
                                                        nullptr, [](UIControl*) {});
    EXPECT_EQ(slider->value(), c.expected);
    EXPECT_EQ(slider->minimumValue(), c.minimum);
    EXPECT_EQ(slider->maximumValue(), c.maximum);
    EXPECT_EQ(slider->tag(), 5);
    EXPECT_TRUE(slider->isContinuous());
    EXPECT_TRUE(sameColour(slider->minimumTrackTintColor(), UIColor::orangeColor()));
    const double grey = 233.0 / 255.0;
    EXPECT_EQ(slider->maximumTrackTintColor()->CGColor(), (CGColor{grey, grey, grey, 1}));
    EXPECT_EQ(slider->allControlEvents(), UIControlEventValueChanged);
  }
}

// The value is the minimum plus the tapped fraction of the range. A tap at 110 is 50 of 200 points
// along, a quarter, which gives 25 for 0 to 100 and also 25 for 20 to 40. A tap at 259 gives -10 +
// 199 / 200 * 20 = 9.9.
TEST_F(SliderTouchTest, ATapSetsTheValueForItsPlaceAndSendsTheActionOnce) {
  struct Case {
    float minimum, maximum;
    double tapX;  // in the window; the slider spans 60 to 260
    float value;
  } cases[] = {{0, 100, 160, 50}, {0, 100, 110, 25}, {20, 40, 110, 25}, {-10, 10, 259, 9.9f}, {0, 100, 60, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tapX);
    auto target = std::make_shared<int>(0);
    // The action records the value it sees at the moment it is called. The comparison further down
    // therefore proves that the slider is updated before its action is sent, and the size check
    // that it is sent once.
    std::vector<float> sent;
    auto slider = std::make_shared<UISlider>(CGRectMake(60, 100, 200, 30));
    slider->setMaximumValue(c.maximum);
    slider->setMinimumValue(c.minimum);
    window->addSubview(slider);
    UISliderTouch::addTapGestureWithTarget(slider, target,
                                           [&](UIControl* s) { sent.push_back(static_cast<UISlider*>(s)->value()); });
    tap(CGPointMake(c.tapX, 115));
    EXPECT_FLOAT_EQ(slider->value(), c.value);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FLOAT_EQ(sent[0], c.value);
    // Each row puts its slider in the same place, so the old one is taken out before the next is
    // added.
    slider->removeFromSuperview();
  }
}

TEST_F(SliderTouchTest, OneRecogniserTheFirstTargetAndOnlyALiveOne) {
  auto slider = std::make_shared<UISlider>(CGRectMake(60, 100, 200, 30));
  slider->setMaximumValue(100);
  window->addSubview(slider);
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  std::vector<int> heard;
  UISliderTouch::addTapGestureWithTarget(slider, first, [&](UIControl*) { heard.push_back(1); });
  // A second registration on the same slider changes nothing: there is still one recogniser, and
  // taps go on reaching the first target's action only.
  UISliderTouch::addTapGestureWithTarget(slider, second, [&](UIControl*) { heard.push_back(2); });
  EXPECT_EQ(slider->gestureRecognizers().size(), 1u);
  tap(CGPointMake(160, 115));
  EXPECT_EQ(heard, (std::vector<int>{1}));

  // This drops the only strong reference to the target. The next tap, 150 of 200 points along,
  // still moves the slider to 75, but the action is skipped because its target is gone.
  first.reset();  // the slider does not keep its target alive
  tap(CGPointMake(210, 115));
  EXPECT_FLOAT_EQ(slider->value(), 75) << "the value still follows the tap";
  EXPECT_EQ(heard, (std::vector<int>{1}));

  // Held weakly so that the test doesn't keep the recogniser alive itself. The window's reference
  // to the slider goes first, then the test's own; if slider and recogniser owned each other, the
  // pointer would not expire.
  std::weak_ptr<UIGestureRecognizer> recognizer = UISliderTouch::tapRecognizer(*slider);
  slider->removeFromSuperview();
  slider.reset();
  EXPECT_TRUE(recognizer.expired()) << "the recogniser goes with the slider";
}

TEST_F(SliderTouchTest, TheValueIsClampedAndAZeroWidthDoesNothing) {
  int sent = 0;
  auto target = std::make_shared<int>(0);
  // Squeezed to half its width: taps land up to twice the frame's width along.
  auto squeezed = std::make_shared<UISlider>(CGRectMake(0, 0, 200, 30));
  // A centre at 160 and a scaled width of 100 put the frame at 110 to 210, so the tap at 209 is
  // just inside its right end.
  squeezed->setCenter(CGPointMake(160, 215));
  squeezed->setTransform(CGAffineTransformMakeScale(0.5, 1));
  squeezed->setMinimumValue(10);
  squeezed->setMaximumValue(20);
  window->addSubview(squeezed);
  UISliderTouch::addTapGestureWithTarget(squeezed, target, [&](UIControl*) { ++sent; });
  tap(CGPointMake(209, 215));  // 98 points along a frame 100 wide, 196 along the bounds
  // The distance along the unscaled bounds is nearly twice the frame's width, so the fraction
  // comes close to 2 and the raw value close to 30. Without the clamp it would overshoot the range
  // of 10 to 20.
  EXPECT_FLOAT_EQ(squeezed->value(), 20) << "clamped to the maximum";
  EXPECT_EQ(sent, 1);

  // With no width there is no fraction to work out, as it would mean dividing by zero. A touch
  // can't land on such a slider either, so the handler is called directly with a recogniser put
  // into the ended state by hand.
  auto flat = std::make_shared<UISlider>(CGRectMake(0, 0, 0, 30));
  flat->setMaximumValue(100);
  flat->setValue(5);
  UISliderTouch::addTapGestureWithTarget(flat, target, [&](UIControl*) { ++sent; });
  auto ended = std::make_shared<UITapGestureRecognizer>();
  ended->setState(UIGestureRecognizerStateEnded);
  UISliderTouch::tap(flat, ended.get());
  EXPECT_FLOAT_EQ(flat->value(), 5);
  EXPECT_EQ(sent, 1) << "no width: no value and no action";

  // A new recogniser starts in the possible state. The handler has to act on the ended state
  // alone, or one tap could send the action more than once.
  auto possible = std::make_shared<UITapGestureRecognizer>();
  UISliderTouch::tap(squeezed, possible.get());  // not ended: nothing
  EXPECT_EQ(sent, 1);
}

TEST(UIViewFrameHelper, EachSetterKeepsTheRestOfTheFrame) {
  UIView view(CGRectMake(1, 2, 3, 4));
  EXPECT_EQ(UIViewFrameHelper::x(view), 1);
  EXPECT_EQ(UIViewFrameHelper::y(view), 2);
  EXPECT_EQ(UIViewFrameHelper::width(view), 3);
  EXPECT_EQ(UIViewFrameHelper::height(view), 4);
  EXPECT_EQ(UIViewFrameHelper::size(view), CGSizeMake(3, 4));
  EXPECT_EQ(UIViewFrameHelper::origin(view), CGPointMake(1, 2));
  // The steps change one view in turn, so each expected frame carries the results of the steps
  // before it. A setter that disturbed another part of the frame would show up at once. The last
  // step also checks that negative origins are kept.
  struct Step {
    std::function<void(UIView&)> change;
    CGRect frame;
  } steps[] = {
      {[](UIView& v) { UIViewFrameHelper::setX(v, 10); }, CGRectMake(10, 2, 3, 4)},
      {[](UIView& v) { UIViewFrameHelper::setY(v, 20); }, CGRectMake(10, 20, 3, 4)},
      {[](UIView& v) { UIViewFrameHelper::setWidth(v, 30); }, CGRectMake(10, 20, 30, 4)},
      {[](UIView& v) { UIViewFrameHelper::setHeight(v, 40); }, CGRectMake(10, 20, 30, 40)},
      {[](UIView& v) { UIViewFrameHelper::setSize(v, CGSizeMake(5, 6)); }, CGRectMake(10, 20, 5, 6)},
      {[](UIView& v) { UIViewFrameHelper::setOrigin(v, CGPointMake(-1, -2)); }, CGRectMake(-1, -2, 5, 6)},
  };
  for (const auto& s : steps) {
    s.change(view);
    EXPECT_EQ(view.frame(), s.frame);
  }
}

TEST_F(WindowTest, FindFirstResponderSearchesDepthFirstAndViewControllerFollowsTheChain) {
  auto controller = std::make_shared<UIViewController>();
  // Making the controller the root puts its whole view tree into the window, which UIKit requires
  // before a text field can become first responder.
  window->setRootViewController(controller);
  auto outer = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  auto inner = std::make_shared<UIView>(CGRectMake(0, 0, 50, 50));
  auto field = std::make_shared<UITextField>(CGRectMake(0, 0, 40, 20));
  auto sibling = std::make_shared<UITextField>(CGRectMake(0, 30, 40, 20));
  controller->view()->addSubview(outer);
  outer->addSubview(inner);
  inner->addSubview(field);
  outer->addSubview(sibling);
  EXPECT_EQ(UIViewFindFirstResponder::findFirstResponder(controller->view()), nullptr);
  // The lookups below depend on this, so the test stops here if the field refuses the focus.
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(UIViewFindFirstResponder::findFirstResponder(controller->view()), field);
  // The search includes the view it starts from, but goes only downwards: starting at the sibling
  // it finds nothing, although the field elsewhere in the tree has the focus. A null start gives
  // null.
  EXPECT_EQ(UIViewFindFirstResponder::findFirstResponder(field), field);
  EXPECT_EQ(UIViewFindFirstResponder::findFirstResponder(sibling), nullptr);
  EXPECT_EQ(UIViewFindFirstResponder::findFirstResponder(nullptr), nullptr);

  // From the nested field the lookup climbs through inner, outer and the controller's view until
  // it meets the controller. A view outside any hierarchy has no controller to meet and gives
  // null.
  EXPECT_EQ(UIViewViewController::ViewController(*field), controller);
  EXPECT_EQ(UIViewViewController::ViewController(*controller->view()), controller);
  UIView lone(CGRectZero);
  EXPECT_EQ(UIViewViewController::ViewController(lone), nullptr);
}

// Ranges count UTF-16 units of the original text, not UTF-8 bytes and not positions in a folded
// copy. In "骑行 Ride" the match starts at 3, though seven bytes precede it. Folding can also change
// the length of a match: the seven letters of "STRASSE" cover the six of "Straße". An empty or
// longer substring matches nothing and leaves the text plain.
TEST(NSMutableAttributedStringColourSetting, OnceColoursTheFirstOccurrenceInTheOriginalText) {
  struct Case {
    std::string text, substring;
    bool fold;
    NSRange coloured;  // {NSNotFound, 0}: nothing
  } cases[] = {
      {"Ride safe, RIDE far", "ride", true, {0, 4}},
      {"Ride safe, RIDE far", "RIDE", false, {11, 4}},
      {"Ride safe", "ride", false, {NSNotFound, 0}},  // case counts without folding
      {"İİİ ride", "RIDE", true, {4, 4}},             // lower-casing "İ" makes the text longer
      {"Die Straße", "STRASSE", true, {4, 6}},
      {"骑行 Ride", "ride", true, {3, 4}},
      {"Ride", "", true, {NSNotFound, 0}},
      {"Ride", "rides", true, {NSNotFound, 0}},
  };
  const auto orange = UIColor::orangeColor();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.substring);
    auto result = NSMutableAttributedStringColourSetting::onceChangeColourString(c.text, c.substring, orange, 18, c.fold);
    EXPECT_EQ(result->string(), c.text);
    // Every index is checked, not just the expected range, so colour that spills past the match or
    // reaches a second occurrence fails as well.
    for (NSUInteger i = 0; i < result->length(); ++i) {
      const auto attributes = result->attributesAtIndex(i);
      const bool inside = c.coloured.location != NSNotFound && i >= c.coloured.location && i < NSMaxRange(c.coloured);
      EXPECT_EQ(attributeColor(attributes, NSForegroundColorAttributeName) != nullptr, inside) << i;
      if (inside) {
        EXPECT_EQ(attributeFont(attributes)->pointSize(), 18);
      }
    }
  }
}

// Here the search text is a regular expression, so "[0-9]+" finds both 12 and 345 as whole runs.
// Each match must be placed in the original text: after two "İ" and a space "ride" starts at 3,
// whatever lower-casing does to the length.
TEST(NSMutableAttributedStringColourSetting, MultipleColoursEveryMatchOfThePattern) {
  struct Case {
    std::string text, pattern;
    bool fold;
    std::vector<NSRange> coloured;
  } cases[] = {
      {"Ride ride RIDE", "ride", true, {{0, 4}, {5, 4}, {10, 4}}},
      {"Ride ride RIDE", "ride", false, {{5, 4}}},
      {"12 km, 345 km", "[0-9]+", false, {{0, 2}, {7, 3}}},
      {"İİ ride İ RIDE", "ride", true, {{3, 4}, {10, 4}}},
      {"Ride (fast)", "(", true, {}},  // an invalid pattern changes nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.pattern);
    auto result = NSMutableAttributedStringColourSetting::multipleChangeColourString(c.text, c.pattern,
                                                                                   UIColor::redColor(), 12, c.fold);
    EXPECT_EQ(result->string(), c.text);
    std::vector<NSRange> found;
    // Jumps from one attribute run to the next instead of stepping by one. The call fills in the
    // run that contains i, and its end is the next start, so each coloured stretch is collected
    // once, in text order.
    for (NSUInteger i = 0; i < result->length();) {
      NSRange run;
      const auto attributes = result->attributesAtIndex(i, &run);
      if (attributeColor(attributes, NSForegroundColorAttributeName)) found.push_back(run);
      i = NSMaxRange(run);
    }
    EXPECT_EQ(found, c.coloured);
  }
}

// A screen up to 480 points high gets size 12, or 10 when the language is Chinese. The 480.5 row
// shows that anything higher already leaves that group and gets 13. At 568 Chinese gets 13 as
// well, and 667 gives 15.
TEST(UILabelZv_robot_active, TipMetricsFollowTheScreenAndTheLanguage) {
  struct Case {
    double height;
    const char* language;
    double size;
  } cases[] = {{480, "en", 12}, {568, "zh-Hans-CN", 13}, {480, "zh-Hans", 10}, {667, "en-GB", 15}, {480.5, "de", 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    UIScreen::mainScreen()->setBoundsAndScale(CGSizeMake(320, c.height), 2);
    // The language setting is a list in order of preference, so even a single language is stored
    // as an array.
    NSUserDefaults::standardUserDefaults()->setObject(nlohmann::json::array({c.language}), "AppleLanguages");
    EXPECT_EQ(UILabelZv_robot_active::tipFontSize(), c.size);
    // The height is that of the text wrapped at a width of 290 in the size just checked, so a
    // wrong font size would show here too.
    EXPECT_DOUBLE_EQ(UILabelZv_robot_active::boundingRectWithStr("Lean forward gently to ride on."),
                     ZVHelper::labelHeightForString("Lean forward gently to ride on.", 290, c.size));
  }
  // NSLocalizedString hands back the key itself when the table has no entry, so a result that
  // differs from the key proves that a text was found.
  const std::string tip = NSLocalizedString("zv_robot_driving_instruction_exercise_tip_tessar");
  EXPECT_NE(tip, "zv_robot_driving_instruction_exercise_tip_tessar") << "the tip has a text";
  // Both sides are measured under the settings of the last row, 480.5 points and German. The check
  // against zero rules out two empty measurements that merely agree.
  EXPECT_DOUBLE_EQ(UILabelZv_robot_active::tipHeight_lastStep(), UILabelZv_robot_active::boundingRectWithStr(tip));
  EXPECT_GT(UILabelZv_robot_active::tipHeight_lastStep(), 0);
}
