// The post row: its geometry at two screen widths, and a praise sent from it
// through the stand-in server.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "community/ZVLittleCommenItem.h"
#include "community/ZVNewDynamicsTableViewCell.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "tests/community/CommunityTestSupport.h"
#include "ui/ZVCopyLabel.h"

namespace zv::test {
namespace {

// Width and height are written as strings, so the row has to turn them into numbers before it can
// fit the picture.
nlohmann::json pictures(int n, int w = 800, int h = 600) {
  auto list = nlohmann::json::array();
  for (int i = 0; i < n; ++i) {
    list.push_back({{"thumb_img", "http://127.0.0.1:1/t" + std::to_string(i) + ".jpg"},
                    {"width", std::to_string(w)},
                    {"height", std::to_string(h)}});
  }
  return list;
}

// Comments with an empty r_uid, which makes them comments on the post and not replies; the
// numbered texts keep them apart.
nlohmann::json comments(int n) {
  auto list = nlohmann::json::array();
  for (int i = 0; i < n; ++i) {
    list.push_back({{"cid", std::to_string(i)}, {"c_uid", "10003"}, {"c_username", "sample_moderator"},
                    {"content", "Comment number " + std::to_string(i)}, {"r_uid", ""}, {"r_username", ""}});
  }
  return list;
}

// A complete record with no pictures, praises or comments. Keys in extra replace those of the same
// name and new ones are added, so a test names only what it is about.
nlohmann::json post(nlohmann::json extra = nlohmann::json::object()) {
  nlohmann::json record = {{"id", "1"},       {"uid", "10001"},      {"p_username", "sample_rider"},
                           {"p_groupid", "10"}, {"time", "1700000000"}, {"content", "A short text"},
                           {"comment", "0"},    {"praise", "0"}};
  record.update(extra);
  return record;
}

// Frames go through centre and bounds: equal to a millionth of a point.
testing::AssertionResult near(CGRect a, CGRect b) {
  const double e = 1e-6;
  if (std::fabs(a.origin.x - b.origin.x) < e && std::fabs(a.origin.y - b.origin.y) < e &&
      std::fabs(a.size.width - b.size.width) < e && std::fabs(a.size.height - b.size.height) < e) {
    return testing::AssertionSuccess();
  }
  // Prints both frames, as a bare comparison would not say which side or size is off.
  return testing::AssertionFailure() << "(" << a.origin.x << ", " << a.origin.y << ", " << a.size.width << ", "
                                     << a.size.height << ") is not (" << b.origin.x << ", " << b.origin.y << ", "
                                     << b.size.width << ", " << b.size.height << ")";
}

// A post of the newest feed the rider has not praised yet.
int64_t unpraised(const nlohmann::json& posts) {
  // Returns the first post whose praise list lacks uid 10001, or -1 if the rider has praised them
  // all, which is why callers check the index before using it.
  for (size_t i = 0; i < posts.size(); ++i) {
    bool mine = false;
    for (const auto& entry : ZVPostRecord::list(posts[i], "praise_lst")) mine |= ZVPostRecord::text(entry, "uid") == "10001";
    if (!mine) return static_cast<int64_t>(i);
  }
  return -1;
}

// Runs each test once per screen width, on rows made outside any table. The screen is set in
// SetUp, before a row exists, because the row's geometry follows from its width.
struct RowAt : testing::TestWithParam<double> {
  void SetUp() override { UIScreen::mainScreen()->setBoundsAndScale({GetParam(), 667}, 2); }
  double W() const { return GetParam(); }
  // The side of one picture cell: three cells and two gaps of 5 share the width left after 90
  // points. At 375 this is 275 / 3, about 91.7, and at 320 it is 220 / 3, about 73.3.
  double G() const { return (W() - 90 - 10) / 3; }
  std::shared_ptr<ZVNewDynamicsTableViewCell> fill(const nlohmann::json& record, bool essence = false) {
    auto row = ZVNewDynamicsTableViewCell::init("row");
    // The second argument decides whether the avatar can be tapped; it plays no part in the
    // geometry tests.
    row->getDataDic(record, true, essence);
    return row;
  }
  // Y1: below the text and the pictures.
  double y1(const std::shared_ptr<ZVNewDynamicsTableViewCell>& row) {
    const CGRect text = row->contentLabel()->frame();
    return text.origin.y + text.size.height + row->imageArrayHeigh();
  }
};

TEST_P(RowAt, OnePictureIsFittedIntoTwoCellsAndASmallOneKeepsItsSize) {
  // A single picture is fitted into a square of two cells: 2000 by 1000 becomes 2G wide and G
  // high, about 183.3 by 91.7 on the 375 point screen.
  auto wide = fill(post({{"img_arr", pictures(1, 2000, 1000)}}));
  ASSERT_EQ(wide->imageArray().size(), 1u);
  const double C = wide->contentLabel()->frame().size.height;
  EXPECT_TRUE(near(wide->imageArray()[0]->frame(), CGRectMake(60, 35 + C + 5, 2 * G(), G())));
  // The expected value goes through float because the row's height has only that precision;
  // compared as a double it would miss by a rounding error.
  EXPECT_DOUBLE_EQ(wide->imageArrayHeigh(), static_cast<float>(G() + 5));

  // At 50 by 80 both sides are below 2G, which is about 146.7 even on the narrow screen, so the
  // picture is not enlarged.
  auto small = fill(post({{"img_arr", pictures(1, 50, 80)}}));
  EXPECT_EQ(small->contentLabel()->frame().size.height, C);
  EXPECT_TRUE(near(small->imageArray()[0]->frame(), CGRectMake(60, 35 + C + 5, 50, 80)));
  auto tall = fill(post({{"img_arr", pictures(1, 1000, 3000)}}));
  // Here the height is the limit: 3000 shrinks to 2G and the width by the same factor, to a third
  // of that.
  EXPECT_NEAR(tall->imageArray()[0]->frame().size.height, 2 * G(), 1e-9);
  EXPECT_NEAR(tall->imageArray()[0]->frame().size.width, 1000 * 2 * G() / 3000, 1e-9);
}

TEST_P(RowAt, PicturesFillRowsOfThreeAndNineAtMost) {
  // At most nine pictures are shown, three to a row, with a started row counted as full: 4 need
  // two rows, 7 need three, and 12 are cut to 9 and need three.
  const struct {
    int given;
    size_t shown;
    int rows;
  } cases[] = {{3, 3, 1}, {4, 4, 2}, {7, 7, 3}, {9, 9, 3}, {12, 9, 3}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    auto row = fill(post({{"img_arr", pictures(c.given)}}));
    ASSERT_EQ(row->imageArray().size(), c.shown);
    EXPECT_NEAR(row->imageArrayHeigh(), (G() + 5) * c.rows, 1e-3);
    if (c.shown >= 5) {
      const double C = row->contentLabel()->frame().size.height;
      // Index 4 is the fifth picture, in the second column of the second row, so it is moved by
      // one cell and one gap both across and down.
      EXPECT_TRUE(near(row->imageArray()[4]->frame(), CGRectMake(60 + (G() + 5), 35 + C + 5 + (G() + 5), G(), G())));
    }
  }
  // A refill with fewer pictures leaves none of the old ones behind.
  auto row = fill(post({{"img_arr", pictures(7)}}));
  // The same row is filled again, as a table does when it reuses a cell; a value that is no list
  // counts as no pictures.
  row->getDataDic(post({{"img_arr", "not a list"}}), true, false);
  EXPECT_TRUE(row->imageArray().empty());
  EXPECT_EQ(row->imageArrayHeigh(), 0);
}

TEST_P(RowAt, TextIsCutAtOneHundredPoints) {
  std::string longText;
  for (int i = 0; i < 60; ++i) longText += "A long ride along the coast road. ";
  auto row = fill(post({{"content", longText}}));
  // Proves that the uncut text would be taller than 100, so the frame below is a real cut and not
  // the text's natural height.
  EXPECT_GT(ZVNewDynamicsTableViewCell::boundingRectWithSize(longText), 100);
  EXPECT_TRUE(near(row->contentLabel()->frame(), CGRectMake(60, 35, W() - 70, 100)));
}

TEST_P(RowAt, PraisesAloneAndWithCommentsPlaceTheAreaBelowTheButtons) {
  // The second entry has null for a name and the fourth has none at all. Both are left out without
  // a stray separator, so five entries give three names.
  const nlohmann::json praises = {{{"uid", "10003"}, {"username", "A"}},
                                  {{"uid", nullptr}, {"username", nullptr}},
                                  {{"uid", "10004"}, {"username", "B"}},
                                  {{"uid", "10005"}},
                                  {{"uid", "10006"}, {"username", "C"}}};
  auto alone = fill(post({{"praise", "5"}, {"praise_lst", praises}}));
  const double Y1 = y1(alone);
  EXPECT_FALSE(alone->trangelImgView()->isHidden());
  // The triangle starts 30 below the text and pictures and is 15 high, so it ends at 45, exactly
  // where the praise area begins.
  EXPECT_TRUE(near(alone->trangelImgView()->frame(), CGRectMake(70, Y1 + 30, 30, 15)));
  EXPECT_FALSE(alone->praiseViewbg()->isHidden());
  EXPECT_TRUE(near(alone->praiseViewbg()->frame(), CGRectMake(60, Y1 + 45, W() - 70, 27)));
  EXPECT_EQ(alone->praiseStr(), "A、B、C");
  EXPECT_EQ(alone->praiseLabel()->text(), "A、B、C");
  EXPECT_TRUE(alone->comTableView()->isHidden());

  auto both = fill(post({{"praise_lst", praises}, {"reply_lst", comments(2)}}));
  EXPECT_FALSE(both->comTableView()->isHidden());
  // Comments start below the praise area, at 45 + 27 = 72; without praises they move up into its
  // place at 45.
  EXPECT_NEAR(both->comTableView()->frame().origin.y, y1(both) + 45 + 27, 1e-6);
  auto commentsOnly = fill(post({{"reply_lst", comments(2)}}));
  EXPECT_NEAR(commentsOnly->comTableView()->frame().origin.y, y1(commentsOnly) + 45, 1e-6);
  EXPECT_TRUE(commentsOnly->praiseViewbg()->isHidden());
  EXPECT_FALSE(commentsOnly->trangelImgView()->isHidden());

  // A string in place of the praise list and an empty comment list both count as nothing, so the
  // whole area stays hidden.
  auto none = fill(post({{"praise_lst", "none"}, {"reply_lst", nlohmann::json::array()}}));
  EXPECT_TRUE(none->trangelImgView()->isHidden());
  EXPECT_TRUE(none->praiseViewbg()->isHidden());
  EXPECT_TRUE(none->comTableView()->isHidden());
}

TEST_P(RowAt, TenCommentsShowSixLinesAndTheMoreLine) {
  auto row = fill(post({{"reply_lst", comments(10)}}));
  // Adds up the six visible comments, each as high as its text plus 4; the line for more comments
  // then takes 25 and the table another 5.
  double expected = 0;
  for (int i = 0; i < 6; ++i) {
    expected += ZVNewDynamicsTableViewCell::comTableSizeWithNSString(
                    ZVLittleCommenItem::cellLabelStrWithNSDictionary(comments(10)[i])) +
                4;
  }
  EXPECT_NEAR(row->comTableView()->frame().size.height, expected + 25 + 5, 1e-9);
  // Six comments and the line for more make seven rows, whereas five comments are shown in full
  // without that line.
  EXPECT_EQ(row->comTableView()->numberOfRowsInSection(0), 7);
  auto five = fill(post({{"reply_lst", comments(5)}}));
  EXPECT_EQ(five->comTableView()->numberOfRowsInSection(0), 5);
}

TEST_P(RowAt, NameColourStickLabelAndButtons) {
  const struct {
    const char* group;
    bool red;
  } groups[] = {{"1", true}, {"2", true}, {"3", true}, {"4", false}, {"10", false}, {"", false}};
  for (const auto& g : groups) {
    SCOPED_TRACE(g.group);
    auto row = fill(post({{"p_groupid", g.group}}));
    EXPECT_EQ(row->userNameLabel()->textColor()->isEqual(*UIColor::redColor()), g.red);
  }
  // The label needs both conditions: a post marked as stuck and a row filled for the essence feed.
  EXPECT_FALSE(fill(post({{"zhiding", "1"}}), true)->stickLabel()->isHidden());
  EXPECT_TRUE(fill(post({{"zhiding", "1"}}), false)->stickLabel()->isHidden());
  EXPECT_TRUE(fill(post({{"zhiding", "0"}}), true)->stickLabel()->isHidden());

  auto row = fill(post({{"comment", "12"}, {"praise", "3"}}));
  EXPECT_EQ(row->bigComBtn()->titleLabel()->text(), "(12)");
  EXPECT_EQ(row->bigPraBtn()->titleLabel()->text(), "(3)");
  const CGRect time = row->timerLabel()->frame();
  // The time is aligned to a right margin of 10, so it ends at 365 on the wide screen and at 310
  // on the narrow one.
  EXPECT_DOUBLE_EQ(time.origin.x + time.size.width, W() - 10);
  // The stick label ends where the time begins.
  const CGRect stick = row->stickLabel()->frame();
  EXPECT_NEAR(stick.origin.x + stick.size.width, time.origin.x, 1e-6);
  EXPECT_EQ(stick.origin.y, 8);
  EXPECT_EQ(stick.size.height, 20);
}

INSTANTIATE_TEST_SUITE_P(Widths, RowAt, testing::Values(375.0, 320.0));

// ---- Praise from a row, on the assembled app --------------------------------

class RowPraise : public CommunityTest {};

TEST_F(RowPraise, NinePraisesWithoutAListBecomeTenWithTheRidersEntryThenAlreadyPraised) {
  signInAs("sample_rider", "ride-along-1");
  auto home = openHome();
  ASSERT_TRUE(home);
  auto feed = home->zFunVC();
  // A post the rider has not praised, shown with nine praises and no list.
  const int64_t shown = unpraised(feed->dataArray());
  ASSERT_GE(shown, 0);
  const std::string id = ZVPostRecord::text(feed->dataArray()[static_cast<size_t>(shown)], "id");
  auto row = rowOf(feed, shown);
  ASSERT_TRUE(row);
  // The row gets a made-up record under the real post's id: the server can accept the praise,
  // while the count and the missing list are those the test needs.
  nlohmann::json record = post({{"id", id}, {"praise", "9"}});
  record.erase("praise_lst");
  row->getDataDic(record, true, false);
  const size_t before = countOf("Circle/dianzan");
  tap(row->bigPraBtn());
  ASSERT_TRUE(answered("Circle/dianzan", before));
  EXPECT_EQ(lastFields("Circle/dianzan"), (std::map<std::string, std::string>{{"p_id", id}}));
  EXPECT_EQ(hudState(), (HUDState{ProgressHUDOverlay::Kind::success, "Liked."}));
  const int64_t index = ZVPostRecord::indexOfId(feed->dataArray(), id);
  ASSERT_GE(index, 0);
  const auto& stored = feed->dataArray()[static_cast<size_t>(index)];
  // Nine plus one comes from the record the row was showing, so that record, and not the feed's
  // earlier one, is what the feed now stores.
  EXPECT_EQ(stored["praise"], "10");
  // With no list to add to, a new one is started that holds the rider's entry alone.
  EXPECT_EQ(stored["praise_lst"],
            (nlohmann::json::array({{{"uid", "10001"}, {"username", "sample_rider"}}})));

  // Praised before: the server says "03".
  auto again = rowOf(feed, index);
  ASSERT_TRUE(again);
  const size_t second = countOf("Circle/dianzan");
  tap(again->bigPraBtn());
  ASSERT_TRUE(answered("Circle/dianzan", second));
  EXPECT_EQ(hudState().status, "You have already liked this post.");
  EXPECT_EQ(feed->dataArray()[static_cast<size_t>(index)]["praise"], "10");
}

TEST_F(RowPraise, AReplyChangesThePostItWasSentForEvenWhenTheRowShowsAnotherByThen) {
  signInAs("sample_rider", "ride-along-1");
  auto home = openHome();
  ASSERT_TRUE(home);
  auto feed = home->zFunVC();
  const int64_t shown = unpraised(feed->dataArray());
  ASSERT_GE(shown, 0);
  // Picks a neighbour that is certainly a different post: the first one, or the second if the
  // first is the one being praised.
  const size_t other = shown == 0 ? 1 : 0;
  auto row = rowOf(feed, shown);
  ASSERT_TRUE(row);
  // Both records are copied now, because the feed's array is changed when the reply arrives.
  const nlohmann::json first = feed->dataArray()[static_cast<size_t>(shown)];
  const nlohmann::json second = feed->dataArray()[other];
  const size_t before = countOf("Circle/dianzan");
  tap(row->bigPraBtn());
  // The row is reused for another post before the reply comes.
  row->getDataDic(second, true, false);
  ASSERT_TRUE(answered("Circle/dianzan", before));
  EXPECT_EQ(lastFields("Circle/dianzan").at("p_id"), first["id"]);
  // The neighbour is what the row shows by the time the reply comes, so a handler that used the
  // row's current record would have changed this one.
  EXPECT_EQ(feed->dataArray()[other], second);
  // Compared as numbers, since the record holds the count as a string.
  EXPECT_EQ(ZVPostRecord::integer(feed->dataArray()[static_cast<size_t>(shown)], "praise"),
            ZVPostRecord::integer(first, "praise") + 1);
}

TEST_F(RowPraise, NoReplyShowsTheFailureAndTheAvatarOpensOnlyWhereAsked) {
  signInAs("sample_rider", "ride-along-1");
  auto home = openHome();
  ASSERT_TRUE(home);
  auto row = rowOf(home->zFunVC(), 0);
  ASSERT_TRUE(row);
  // One recogniser, however often the row is filled.
  row->getDataDic(home->zFunVC()->dataArray()[0], false, false);
  row->getDataDic(home->zFunVC()->dataArray()[0], true, false);
  // Filling the row must reuse its recogniser: adding one at each fill would leave several here
  // and let a single tap open the profile more than once.
  EXPECT_EQ(row->userHeadImageView()->gestureRecognizers().size(), 1u);
  EXPECT_TRUE(row->avatarTap()->isEnabled());
  row->getDataDic(home->zFunVC()->dataArray()[0], false, false);
  EXPECT_FALSE(row->avatarTap()->isEnabled());

  // Stopped only now, because the sign-in and the first load of the feeds need the server.
  server.stop();
  tap(row->bigPraBtn());
  ASSERT_TRUE(waitFor([&] {
    Clock::advance(0.05);
    return hudState().kind == ProgressHUDOverlay::Kind::error;
  }));
  EXPECT_EQ(hudState().status, "The like could not be sent.");
}

}  // namespace
}  // namespace zv::test
