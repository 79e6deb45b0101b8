// The level screen: the header before and after the reply, the bar's fill,
// the level rows' long numbers and their reuse, and the headings by language.
#include <gtest/gtest.h>

#include "mall/ZVIntegralCell.h"
#include "mall/ZVIntegralGradeVC.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/NSAttributedString.h"
#include "tests/mall/MallTestSupport.h"

using nlohmann::json;
using zv::sim::ScriptedReply;

namespace {

// Loads the level screen with chosen replies and measures its header, bar, rows and headings. A
// reply is built here, queued with answerNext and fetched by open for a new screen or by reappear
// for the same one, so queueing must come before either. Both wait for the request and for the HUD
// to clear, then force a layout, because the checks read frames. The expected positions are worked
// out from the fixture's screen width of 375 points.
json levelReply(const std::string& owned, const std::string& total, json levels = json::array()) {
  return {{"code", "01"}, {"desc", "ok"}, {"username", "sample_rider"}, {"my_level_title", "Explorer"},
          {"my_count", owned}, {"count_points", total}, {"data", levels}};
}

class Level : public zv::test::MallScreenTest {
 protected:
  void SetUp() override {
    MallScreenTest::SetUp();
    signIn();
  }
  void answerNext(const json& reply) {
    server.scriptNextReply("Points/my_level", ScriptedReply::rawBody(reply.dump(), "application/json"));
  }
  std::shared_ptr<ZVIntegralGradeVC> open() {
    auto level = std::make_shared<ZVIntegralGradeVC>();
    // Read before the push, which moves the clock on by a second and may already let the request
    // out.
    const size_t before = requestsOf("Points/my_level");
    push(level);
    EXPECT_TRUE(waitForRequests("Points/my_level", before + 1));
    settle([] { return hudKind() == ProgressHUDOverlay::Kind::none; });
    window->layoutIfNeeded();
    return level;
  }
  void reappear() {
    const size_t before = requestsOf("Points/my_level");
    // Covering the screen and coming back makes it appear again, which is what sends the new
    // request; the same controller and its views stay in use, so leftovers of the last reply would
    // show.
    push(std::make_shared<UIViewController>());
    goBack();
    EXPECT_TRUE(waitForRequests("Points/my_level", before + 1));
    settle([] { return hudKind() == ProgressHUDOverlay::Kind::none; });
    window->layoutIfNeeded();
  }
  static double fillShare(const std::shared_ptr<ZVIntegralGradeVC>& level) {
    // The front bar's width over the track's: 1 is a full bar and 0.25 a quarter.
    return level->sliderViewUp()->frame().size.width / level->sliderViewBottom()->frame().size.width;
  }
};

TEST_F(Level, BeforeTheReplyTenOfTenAndAFullBar) {
  // With the reply held back the screen keeps its starting values. It is pushed directly because
  // open would wait for the load to end.
  server.scriptNextReply("Points/my_level", ScriptedReply::hold());
  auto level = std::make_shared<ZVIntegralGradeVC>();
  push(level);
  EXPECT_EQ(level->IntegralNumLabel()->attributedText()->string(), "10/10" + NSLocalizedString("m_points"));
  EXPECT_DOUBLE_EQ(fillShare(level), 1.0);
}

TEST_F(Level, TheBarFillsTheShareOwnedHeldToTheTrack) {
  // 150 of 600 fills a quarter. 0 of 0 gives an empty bar rather than a division by zero, 900 of
  // 600 would be 1.5 and stops at 1, -5 stops at 0, and a total that isn't a number gives 0.
  const std::vector<std::tuple<const char*, const char*, double>> cases = {
      {"150", "600", 0.25}, {"0", "0", 0.0}, {"900", "600", 1.0}, {"-5", "600", 0.0}, {"12", "none", 0.0}};
  auto level = open();
  for (const auto& [owned, total, share] : cases) {
    SCOPED_TRACE(std::string(owned) + " of " + total);
    answerNext(levelReply(owned, total));
    reappear();
    EXPECT_NEAR(fillShare(level), share, 1e-6);
    const auto text = level->IntegralNumLabel()->attributedText();
    // The label repeats the numbers as they were sent: the limits apply to the bar alone, so 900
    // of 600 still reads "900/600".
    EXPECT_EQ(text->string(), std::string(owned) + "/" + total + NSLocalizedString("m_points"));
  }
  EXPECT_EQ(level->userNameLabel()->text(), "sample_rider:");
  // The name and title stay in the header's first line.
  EXPECT_NEAR(level->userNameLabel()->frame().origin.y, 25 * 375 / 540.0, 1e-9);
  EXPECT_NEAR(level->levelTitle()->frame().origin.x, CGRectGetMaxX(level->userNameLabel()->frame()), 1e-9);
  EXPECT_EQ(level->levelTitle()->text(), "Explorer");
}

// Five characters keep a row's one line; six take two at 16 points, and a
// reused row goes back to one line.
TEST_F(Level, LongNumbersTakeTwoLinesAndReusedRowsReset) {
  // point_less fills needCount and point_count fills allCount, so six characters against five puts
  // the two labels on either side of the limit. The innermost braces are key and value pairs, the
  // next pair makes them one row, and the array holds that single row.
  answerNext(levelReply("1", "2", json::array({{{"point_title", "Rookie"}, {"point_less", "123456"}, {"point_count", "12345"}}})));
  auto level = open();
  auto cell = std::dynamic_pointer_cast<ZVIntegralCell>(level->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->needCount()->numberOfLines(), 2);
  EXPECT_DOUBLE_EQ(cell->needCount()->font()->pointSize(), 16);
  EXPECT_NEAR(cell->needCount()->center().x, 375 / 2.0, 1e-9);
  EXPECT_EQ(cell->allCount()->numberOfLines(), 1);
  // At a width of 375 this is x 250, y 18.75, width 125 - 17.8125 = 107.1875 and height 17.8125.
  EXPECT_EQ(cell->allCount()->frame(), CGRectMake(2 * 375 / 3.0, 20 * 375 / 400.0, 375 / 3.0 - 19 * 375 / 400.0, 19 * 375 / 400.0));

  // The lengths now swap sides, two characters against seven, so one label has to shrink back
  // while the other grows.
  answerNext(levelReply("1", "2", json::array({{{"point_title", "Rookie"}, {"point_less", "12"}, {"point_count", "1234567"}}})));
  reappear();
  // Fetched again after the reload, as the table may hand out another cell for the row.
  cell = std::dynamic_pointer_cast<ZVIntegralCell>(level->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->needCount()->numberOfLines(), 1);
  // The font has to return to 17 along with the line count and frame, or a reused row would keep
  // the small text.
  EXPECT_DOUBLE_EQ(cell->needCount()->font()->pointSize(), 17);
  EXPECT_EQ(cell->needCount()->frame(), CGRectMake(375 / 3.0, 20 * 375 / 400.0, 375 / 3.0, 19 * 375 / 400.0));
  EXPECT_EQ(cell->allCount()->numberOfLines(), 2);
  // 11 * 375 / 12 is 343.75, three quarters of the way across the last third, which runs from 250
  // to 375.
  EXPECT_NEAR(cell->allCount()->center().x, 11 * 375 / 12.0, 1e-9);
}

TEST_F(Level, ARefusedReplyChangesNothing) {
  // A good load comes first, so that there is a quarter-filled bar and one row for the refusal to
  // leave alone.
  answerNext(levelReply("150", "600", json::array({{{"point_title", "Rookie"}, {"point_less", "0"}, {"point_count", "100"}}})));
  auto level = open();
  server.scriptNextReply("Points/my_level", ScriptedReply::withCode("02", "busy"));
  reappear();
  EXPECT_NEAR(fillShare(level), 0.25, 1e-6);
  EXPECT_EQ(level->tableView()->numberOfRowsInSection(0), 1);
}

// The middle heading keeps one line in Chinese and Korean, wraps to two in English.
TEST_F(Level, MiddleHeadingByLanguage) {
  for (const auto& [language, lines] : std::vector<std::pair<std::string, int64_t>>{{"zh-Hans-CN", 1}, {"ko-KR", 1}, {"en-GB", 2}}) {
    SCOPED_TRACE(language);
    // Set before open, so that the new screen is built under this language.
    NSUserDefaults::standardUserDefaults()->setObject(json::array({language}), "AppleLanguages");
    auto level = open();
    EXPECT_EQ(level->middleHeading()->numberOfLines(), lines);
    // Takes the screen off again, so that the next language starts from the root with a new one.
    goBack();
  }
}

}  // namespace
