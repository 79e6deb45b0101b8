/*
 * Checks the parts of the controls that need no window: index path order, scroll arithmetic, text
 * edits counted in UTF-16 units, and the shared pasteboard. The scroll and text cases call static
 * functions with plain numbers and strings, so neither a clock nor touches are involved. The
 * pasteboard cases work on one shared object, so they depend on what earlier cases leave in it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/uikit/controls/NSIndexPath.h"
#include "platform/uikit/controls/UIPasteboard.h"
#include "platform/uikit/controls/detail/ScrollPhysics.h"
#include "platform/uikit/controls/detail/TextEditing.h"

using zv::detail::ScrollPhysics;
using zv::detail::TextEditing;

TEST(NSIndexPath, OrdersBySectionThenRow) {
  auto a = NSIndexPath::indexPathForRow(5, 0);
  auto b = NSIndexPath::indexPathForRow(0, 1);
  EXPECT_LT(a, b);
  EXPECT_EQ(NSIndexPath::indexPathForItem(3, 2), NSIndexPath::indexPathForRow(3, 2));
  EXPECT_EQ(b.section(), 1);
  EXPECT_EQ(a.row(), 5);
}

// Speed decays exponentially, so distance is speed lost divided by the decay constant, here
// -ln(0.998) * 1000, about 2.002 per second. The coast ends at kStopSpeed rather than at zero,
// hence the subtraction in the expected total. A start of 3 is already too slow to coast at all.
TEST(ScrollPhysics, CoastSlowsToRestAndStops) {
  double v = 1000;
  double d = ScrollPhysics::coastDuration(v, ScrollPhysics::kNormalRate);
  EXPECT_GT(d, 1.0);
  EXPECT_LT(d, 5.0);
  double total = ScrollPhysics::coastDistance(v, ScrollPhysics::kNormalRate, d);
  EXPECT_NEAR(ScrollPhysics::coastDistance(v, ScrollPhysics::kNormalRate, d + 10), total, 1e-9);
  EXPECT_NEAR(total, (v - ScrollPhysics::kStopSpeed) / (-std::log(0.998) * 1000), 1e-6);
  EXPECT_LT(ScrollPhysics::coastDistance(-v, ScrollPhysics::kNormalRate, d), 0);
  EXPECT_EQ(ScrollPhysics::coastDuration(3, ScrollPhysics::kNormalRate), 0);
  EXPECT_EQ(ScrollPhysics::coastSpeed(v, ScrollPhysics::kNormalRate, d + 1), 0);
}

TEST(ScrollPhysics, RubberBandResistsAndNeverPassesTheDimension) {
  EXPECT_EQ(ScrollPhysics::rubberBand(0, 400), 0);
  double small = ScrollPhysics::rubberBand(50, 400);
  EXPECT_GT(small, 0);
  EXPECT_LT(small, 50);
  EXPECT_LT(ScrollPhysics::rubberBand(100000, 400), 400);
  EXPECT_EQ(ScrollPhysics::rubberBand(-50, 400), -small);
  EXPECT_EQ(ScrollPhysics::rubberBand(10, 0), 0);
}

// Arguments are offset, page length, velocity and page count. At rest the nearest page wins: 140 /
// 320 is 0.44 and gives 0, 170 / 320 is 0.53 and gives 1. With speed it is the next page in that
// direction, so 330 at +500 gives 2. Results stay within 0 to 2, and a zero length or count gives
// 0.
TEST(ScrollPhysics, RestingPage) {
  struct Case {
    double offset, velocity;
    int64_t page;
  } cases[] = {
      {0, 0, 0},         {140, 0, 0},       {170, 0, 1},       {40, 500, 1},  {300, -500, 0},
      {320, 0, 1},       {960, 900, 2},     {-50, -900, 0},    {340, 0, 1},   {330, 500, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScrollPhysics::restingPage(c.offset, 320, c.velocity, 3), c.page) << c.offset << " " << c.velocity;
  }
  EXPECT_EQ(ScrollPhysics::restingPage(100, 0, 0, 3), 0);
  EXPECT_EQ(ScrollPhysics::restingPage(100, 320, 0, 0), 0);
}

// The literal is split before the b because b is a hex digit and would otherwise be read as part
// of the \x80 escape.
TEST(TextEditing, ReplacesByUtf16Ranges) {
  // "a😀b": the face is two UTF-16 units.
  std::string text = "a\xF0\x9F\x98\x80" "b";
  EXPECT_EQ(TextEditing::replace(text, {1, 2}, "x"), "axb");
  EXPECT_EQ(TextEditing::replace(text, {4, 0}, "c"), text + "c");
  // Ranges past the end are clamped, not trusted.
  EXPECT_EQ(TextEditing::replace("ab", {5, 9}, "c"), "abc");
  EXPECT_EQ(TextEditing::replace("ab", {1, 9}, ""), "a");
  // A caret at 3 stands just after the face, so backspace must take both of its units; removing
  // one would leave half a surrogate pair.
  EXPECT_EQ(TextEditing::backspaceRange(text, 3), (NSRange{1, 2}));
  EXPECT_EQ(TextEditing::backspaceRange(text, 1), (NSRange{0, 1}));
  EXPECT_EQ(TextEditing::backspaceRange(text, 0), (NSRange{0, 0}));
  EXPECT_EQ(TextEditing::moveCaret(text, 1, +1), 3u);
  EXPECT_EQ(TextEditing::moveCaret(text, 3, -1), 1u);
  EXPECT_EQ(TextEditing::moveCaret(text, 4, +1), 4u);
  EXPECT_EQ(TextEditing::bullets(3), "\u2022\u2022\u2022");
}

TEST(UIPasteboard, GeneralPasteboardCarriesAString) {
  auto* board = UIPasteboard::generalPasteboard();
  EXPECT_FALSE(board->string().has_value());
  board->setString("copied");
  EXPECT_EQ(UIPasteboard::generalPasteboard()->string().value_or(""), "copied");
  // A count of exactly 1 needs a board that no earlier case in the same process has written to.
  EXPECT_EQ(board->changeCount(), 1);
}

TEST(UIPasteboard, StartsEmptyInEveryCase) { EXPECT_FALSE(UIPasteboard::generalPasteboard()->hasStrings()); }
