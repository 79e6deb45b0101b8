// The post detail, driven as a rider does: opened from the newest feed, with
// comments, replies, praises, deletes and the moderator sheet acting on the
// stand-in server.
#include <gtest/gtest.h>

#include "common/ZVHelper.h"
#include "community/ZVDetailCellItem.h"
#include "community/ZVDetaillTableViewCell.h"
#include "community/ZVInputView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIActionSheet.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UIKeyboard.h"
#include "platform/uikit/controls/UITextView.h"
#include "tests/community/CommunityTestSupport.h"
#include "ui/ZVCopyLabel.h"

namespace zv::test {
namespace {

// The tests find their post by what it contains and not by a fixed id, act on it in the detail,
// and then compare three places: the screen, the detail's dataDic and the server's state. home is
// kept so that the feed behind the detail can be checked after it closes.
class PostDetail : public CommunityTest {
 protected:
  // Opens the detail of the first newest post that matches.
  std::shared_ptr<ZVNewDetailViewController> openWhere(const std::function<bool(const nlohmann::json&)>& match) {
    for (const auto& post : home->zFunVC()->dataArray()) {
      if (match(post)) {
        // Kept in the fixture before the detail opens, since the tests use it later to find the
        // post in the feed or change it on the server.
        id = ZVPostRecord::text(post, "id");
        return openDetail(home, id);
      }
    }
    // ASSERT macros cannot be used in a function that returns a value, so the failure is added by
    // hand and callers must check the result for null.
    ADD_FAILURE() << "no such post";
    return nullptr;
  }
  // A post without praises and comments, so that counts start at zero, the triangle starts hidden
  // and whatever appears afterwards comes from the test itself.
  static bool bare(const nlohmann::json& post) {
    return ZVPostRecord::list(post, "praise_lst").empty() && ZVPostRecord::list(post, "reply_lst").empty();
  }

  void start(const std::string& name = "sample_rider", const std::string& password = "ride-along-1") {
    signInAs(name, password);
    home = openHome();
    ASSERT_TRUE(home);
  }

  // Types into the comment bar and taps send; waits for the server's answer.
  bool send(const std::shared_ptr<ZVNewDetailViewController>& detail, const std::string& text) {
    // The tap brings up the keyboard, and the clock moves on so that the bar has finished rising
    // before text goes in.
    tap(detail->inPutView()->textView());
    Clock::advance(0.4);
    detail->inPutView()->textView()->insertText(text);
    // Taken before the tap on send, so that the answer to this comment can be told from those to
    // earlier ones in the same test.
    const size_t before = countOf("Circle/pinglun");
    tap(detail->inPutView()->sendButton());
    return answered("Circle/pinglun", before);
  }

  std::shared_ptr<ZVDetaillTableViewCell> commentRow(const std::shared_ptr<ZVNewDetailViewController>& detail,
                                                     int64_t row) {
    // The layout pass creates the cells of rows that have just been added or removed. The result
    // is null if the row has no cell or one of another class.
    detail->detailTableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<ZVDetaillTableViewCell>(
        detail->detailTableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
  }

  std::shared_ptr<ZVNewDynamicsViewController> home;
  std::string id;
};

TEST_F(PostDetail, ACommentIsSentWithTheFieldsTheServerRecordsAndItsListReplacesTheShownOne) {
  start();
  auto detail = openWhere(bare);
  ASSERT_TRUE(detail);
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  EXPECT_EQ(detail->inPutView()->frame(), CGRectMake(0, screen.height - 50, screen.width, 50));
  tap(detail->inPutView()->textView());
  Clock::advance(0.5);
  const CGRect K = Keyboard::shared().frame();
  // With a keyboard of no height the raised frame would equal the resting one and the next check
  // would prove nothing.
  ASSERT_GT(K.size.height, 0);
  // The bar keeps its size and rises by the keyboard's height: on a screen 667 high with a
  // keyboard of 216, its top would go from 617 to 401.
  EXPECT_EQ(detail->inPutView()->frame(), CGRectMake(0, screen.height - 50 - K.size.height, screen.width, 50));

  ASSERT_TRUE(send(detail, "Great photo"));
  // An empty r_uid together with type "1" marks a comment on the post itself. The rider's id is
  // sent twice, as c_uid and as uid, while p_uid names the post's author.
  EXPECT_EQ(lastFields("Circle/pinglun"), (std::map<std::string, std::string>{{"content", "Great photo"},
                                                                               {"p_id", id},
                                                                               {"p_uid", detail->dataDic["uid"]},
                                                                               {"c_uid", "10001"},
                                                                               {"r_uid", ""},
                                                                               {"type", "1"},
                                                                               {"uid", "10001"}}));
  EXPECT_EQ(hudState().status, "Comment sent.");
  ASSERT_EQ(detail->dataMutArray().size(), 1u);
  EXPECT_EQ(detail->dataMutArray()[0]["content"], "Great photo");
  EXPECT_EQ(detail->dataMutArray()[0]["c_username"], "sample_rider");
  EXPECT_EQ(detail->detailTableView()->numberOfRowsInSection(0), 1);
  EXPECT_EQ(detail->commentBtn()->titleLabel()->text(), "(1)");
  // Counts are kept in the record as strings, so the comparison is with "1" and not with the
  // number.
  EXPECT_EQ(detail->dataDic["comment"], "1");
  EXPECT_FALSE(detail->triangel()->isHidden());
  // Sending also puts the keyboard away; the bar is back at the bottom only after the slide has
  // run.
  Clock::advance(0.5);
  EXPECT_EQ(detail->inPutView()->frame(), CGRectMake(0, screen.height - 50, screen.width, 50));
  EXPECT_TRUE(detail->inPutView()->textView()->text().empty());

  // Back on the feed, the post shows its new comment.
  detail->goBackAction();
  Clock::advance(0.6);
  const auto& posts = home->zFunVC()->dataArray();
  const auto& stored = posts[static_cast<size_t>(ZVPostRecord::indexOfId(posts, id))];
  EXPECT_EQ(stored["comment"], "1");
  EXPECT_EQ(ZVPostRecord::list(stored, "reply_lst").size(), 1u);
}

TEST_F(PostDetail, AReplyGoesToTheChosenCommenterAndTheTargetIsResetAfterEachSend) {
  start();
  // Asks for a post with at least one comment by somebody else, since that is the kind of comment
  // the reply is to go to.
  auto detail = openWhere([](const nlohmann::json& post) {
    for (const auto& c : ZVPostRecord::list(post, "reply_lst")) {
      if (ZVPostRecord::text(c, "c_uid") != "10001") return true;
    }
    return false;
  });
  ASSERT_TRUE(detail);
  // The search for a row needs no upper bound, because the match above guarantees a comment with
  // another c_uid.
  int64_t row = 0;
  while (ZVPostRecord::text(detail->dataMutArray()[static_cast<size_t>(row)], "c_uid") == "10001") ++row;
  // A copy, not a reference: sending replaces the detail's list, and the chosen comment is still
  // needed for the checks after it.
  const nlohmann::json chosen = detail->dataMutArray()[static_cast<size_t>(row)];
  auto cell = commentRow(detail, row);
  ASSERT_TRUE(cell);
  tap(cell->dcommentLabel());
  Clock::advance(0.4);
  EXPECT_TRUE(detail->isReply);
  EXPECT_EQ(detail->inPutView()->placeholder(), "Reply:" + ZVPostRecord::text(chosen, "c_username"));
  // Typed directly and not through send(), which would tap the text view first; the tap on the
  // comment has already made the bar ready for a reply.
  detail->inPutView()->textView()->insertText("Thanks!");
  const size_t before = countOf("Circle/pinglun");
  tap(detail->inPutView()->sendButton());
  ASSERT_TRUE(answered("Circle/pinglun", before));
  // A reply differs from a comment in two fields: r_uid carries the c_uid of the chosen comment,
  // and type is "2".
  EXPECT_EQ(lastFields("Circle/pinglun").at("r_uid"), ZVPostRecord::text(chosen, "c_uid"));
  EXPECT_EQ(lastFields("Circle/pinglun").at("type"), "2");
  EXPECT_FALSE(detail->isReply);
  EXPECT_TRUE(detail->cName.empty());
  EXPECT_TRUE(detail->inPutView()->placeholder().empty());
  // The next send is a comment again.
  ASSERT_TRUE(send(detail, "And a comment"));
  EXPECT_EQ(lastFields("Circle/pinglun").at("r_uid"), "");
  EXPECT_EQ(lastFields("Circle/pinglun").at("type"), "1");
}

TEST_F(PostDetail, AGonePostAlertsTellsTheFeedAndPopsAndOtherCodesShowTheServersText) {
  start();
  auto detail = openWhere(bare);
  ASSERT_TRUE(detail);
  // Banned from talking: the server says why.
  server.withState([](sim::ServerState& state) { state.accounts.setOffTalk("10001", true); });
  ASSERT_TRUE(send(detail, "Hello"));
  EXPECT_EQ(hudState().kind, ProgressHUDOverlay::Kind::error);
  EXPECT_FALSE(hudState().status.empty());
  // A refused comment must leave no trace: neither a row in the list nor a higher count in the
  // record.
  EXPECT_TRUE(detail->dataMutArray().empty());
  EXPECT_EQ(detail->dataDic["comment"], "0");
  // The ban is lifted so that the next send is answered for the deleted post and not for the
  // banned rider.
  server.withState([](sim::ServerState& state) { state.accounts.setOffTalk("10001", false); });

  // Deleted behind the app's back while its detail is open, so the app learns of it only from the
  // answer to the next comment.
  server.withState([&](sim::ServerState& state) { state.posts.markDeleted(id); });
  ASSERT_TRUE(send(detail, "Still there?"));
  EXPECT_EQ(visibleAlertMessages(), std::vector<std::string>{"This post has been deleted."});
  closeAlerts();
  Clock::advance(0.6);
  EXPECT_NE(nav()->topViewController(), detail);
  EXPECT_TRUE(feedsSettled(home));
  // indexOfId gives -1 for an id that is not in the list.
  EXPECT_EQ(ZVPostRecord::indexOfId(home->zFunVC()->dataArray(), id), -1);
}

TEST_F(PostDetail, ACommentReplyWhoseListIsNotAsExpectedKeepsTheShownOne) {
  start();
  auto detail = openWhere([](const nlohmann::json& post) { return !ZVPostRecord::list(post, "reply_lst").empty(); });
  ASSERT_TRUE(detail);
  // Copied before the odd replies arrive, so that a change to the list would show up against it.
  const nlohmann::json shown = detail->dataMutArray();
  // Three shapes under the success code "01": a string instead of a list, an entry whose reply_lst
  // is a string, and an empty list. None of them may wipe the comments on screen.
  for (const nlohmann::json& data : {nlohmann::json("no list"), nlohmann::json::array({{{"reply_lst", "none"}}}),
                                     nlohmann::json::array()}) {
    SCOPED_TRACE(data.dump());
    server.scriptNextReply("Circle/pinglun", sim::ScriptedReply::withCode("01", "ok", data));
    ASSERT_TRUE(send(detail, "Odd reply"));
    EXPECT_EQ(detail->dataMutArray(), shown);
    // The post's record is checked as well as the shown list, since the two are separate and could
    // drift apart.
    EXPECT_EQ(detail->dataDic["reply_lst"], shown);
  }
}

TEST_F(PostDetail, TheFirstPraiseShowsTheAreaAndTheTriangleWithTheRidersNameAlone) {
  start();
  auto detail = openWhere(bare);
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->triangel()->isHidden());
  EXPECT_TRUE(detail->praizeView()->isHidden());
  const size_t before = countOf("Circle/dianzan");
  tap(detail->praiseBtn());
  ASSERT_TRUE(answered("Circle/dianzan", before));
  EXPECT_FALSE(hudState().kind == ProgressHUDOverlay::Kind::spinner);
  EXPECT_FALSE(detail->triangel()->isHidden());
  EXPECT_FALSE(detail->praizeView()->isHidden());
  // A single name stands alone, without a separator before or after it.
  EXPECT_EQ(detail->praizedName()->text(), "sample_rider");
  EXPECT_EQ(detail->praiseBtn()->titleLabel()->text(), "(1)");
  EXPECT_EQ(detail->dataDic["praise"], "1");
  EXPECT_EQ(detail->dataDic["praise_lst"], (nlohmann::json::array({{{"uid", "10001"}, {"username", "sample_rider"}}})));
  // Again: the server says it was done before.
  const size_t second = countOf("Circle/dianzan");
  tap(detail->praiseBtn());
  ASSERT_TRUE(answered("Circle/dianzan", second));
  EXPECT_EQ(hudState().status, "You have already liked this post.");
  // The refused second praise must not raise the count a second time.
  EXPECT_EQ(detail->praiseBtn()->titleLabel()->text(), "(1)");
}

TEST_F(PostDetail, DeletingCommentsByIdFollowsTheTrianglesRules) {
  start();
  auto detail = openWhere(bare);
  ASSERT_TRUE(detail);
  ASSERT_TRUE(send(detail, "First"));
  ASSERT_TRUE(send(detail, "Second"));
  ASSERT_EQ(detail->dataMutArray().size(), 2u);
  auto deleteRow = [&](int64_t row) {
    // The success message of the comment just sent may still be up and would satisfy the wait
    // below, so it is taken away first.
    ProgressHUDOverlay::dismiss();
    Clock::advance(0.5);
    auto cell = commentRow(detail, row);
    EXPECT_TRUE(cell && !cell->deleCommentBtn()->isHidden());
    // The lambda returns a string, so it cannot use ASSERT macros; it leaves early by hand to
    // avoid using a null cell.
    if (!cell) return std::string();
    // Read before the tap, since the cell may be gone or show another comment once the row is
    // deleted.
    const std::string cid = cell->item()->cid;
    tap(cell->deleCommentBtn());
    Clock::advance(0.3);
    auto alerts = UIAlertView::visibleAlerts();
    EXPECT_EQ(alerts.size(), 1u);
    if (alerts.empty()) return cid;
    const size_t before = countOf("Circle/del_pl");
    alerts.back()->tapButtonAtIndex(1);
    // The count alone is not enough: it rises when the server gets the request, while the message
    // shows that the app has dealt with the answer.
    EXPECT_TRUE(waitFor([&] {
      Clock::advance(0.05);
      return countOf("Circle/del_pl") > before && hudState().kind == ProgressHUDOverlay::Kind::success;
    }));
    return cid;
  };
  const std::string first = deleteRow(0);
  EXPECT_EQ(lastFields("Circle/del_pl").at("cid"), first);
  ASSERT_EQ(detail->dataMutArray().size(), 1u);
  EXPECT_NE(ZVPostRecord::text(detail->dataMutArray()[0], "cid"), first);
  EXPECT_EQ(detail->commentBtn()->titleLabel()->text(), "(1)");
  // The triangle depends on praises and comments together: it stays while either is left, here the
  // second comment, and goes when both are gone.
  EXPECT_FALSE(detail->triangel()->isHidden());
  deleteRow(0);
  EXPECT_TRUE(detail->dataMutArray().empty());
  EXPECT_EQ(detail->dataDic["comment"], "0");
  EXPECT_TRUE(detail->triangel()->isHidden());

  // With a praise the triangle stays when the comments go.
  const size_t praised = countOf("Circle/dianzan");
  tap(detail->praiseBtn());
  ASSERT_TRUE(answered("Circle/dianzan", praised));
  ASSERT_TRUE(send(detail, "Third"));
  deleteRow(0);
  EXPECT_TRUE(detail->dataMutArray().empty());
  EXPECT_FALSE(detail->triangel()->isHidden());

  // A comment already gone on the server: code 2 tells it and the row stays.
  ASSERT_TRUE(send(detail, "Fourth"));
  const std::string cid = ZVPostRecord::text(detail->dataMutArray()[0], "cid");
  server.withState([&](sim::ServerState& state) { state.comments.markDeleted(cid); });
  ProgressHUDOverlay::dismiss();
  Clock::advance(0.5);
  auto cell = commentRow(detail, 0);
  ASSERT_TRUE(cell);
  tap(cell->deleCommentBtn());
  Clock::advance(0.3);
  ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
  const size_t before = countOf("Circle/del_pl");
  UIAlertView::visibleAlerts().back()->tapButtonAtIndex(1);
  // deleteRow() waits for a success message, so the steps are written out here to wait for an
  // error instead.
  ASSERT_TRUE(waitFor([&] {
    Clock::advance(0.05);
    return countOf("Circle/del_pl") > before && hudState().kind == ProgressHUDOverlay::Kind::error;
  }));
  EXPECT_EQ(detail->dataMutArray().size(), 1u);
}

TEST_F(PostDetail, TheModeratorSheetOffersWhatTheRightsAndThePostsStateAllowAndActsOnTheServer) {
  const struct {
    const char* name;
    const char* password;
    std::vector<std::string> titles;
  } cases[] = {
      {"sample_moderator", "moderate-it-1", {"Delete", "Mark as featured", "Cancel"}},
      {"sample_admin", "admin-rides-1",
       {"Delete", "Mark as featured", "Pin to the top", "Stop the author posting", "Cancel"}},
  };
  start(cases[1].name, cases[1].password);
  // The post has to start without the featured mark, or the sheet would offer removing it and the
  // list of titles would not match.
  auto detail = openWhere([](const nlohmann::json& post) {
    return ZVPostRecord::text(post, "jinghua") == "0" && ZVPostRecord::text(post, "uid") != "10004";
  });
  ASSERT_TRUE(detail);
  const std::string author = detail->dataDic["uid"];
  // Opens the sheet and returns its titles in button order. It leaves the sheet open, and choose()
  // acts on that open sheet, so each choose() needs an openSheet() before it.
  auto openSheet = [&] {
    tap(detail->manageBtn());
    EXPECT_TRUE(waitFor([&] {
      Clock::advance(0.05);
      return detail->manageSheet() != nullptr && detail->manageSheet()->isVisible();
    }));
    std::vector<std::string> titles;
    auto sheet = detail->manageSheet();
    for (int64_t i = 0; sheet && i < sheet->numberOfButtons(); ++i) titles.push_back(sheet->buttonTitleAtIndex(i));
    return titles;
  };
  EXPECT_EQ(openSheet(), cases[1].titles);
  // These hold what the sheet's next choice will do, not the present state: type is "1" while
  // marking is on offer and "2" once removing is, and zfansType goes from 1 to 0 in the same way.
  EXPECT_EQ(detail->type(), "1");
  EXPECT_EQ(detail->stickType(), "1");
  EXPECT_EQ(detail->zfansType(), 1);

  // Finds the button by title, as positions depend on the moderator's rights, and returns after
  // the tap; reaching the end of the loop means that the title was not offered.
  const auto choose = [&](const std::string& title, const char* action) {
    auto sheet = detail->manageSheet();
    for (int64_t i = 0; i < sheet->numberOfButtons(); ++i) {
      if (sheet->buttonTitleAtIndex(i) != title) continue;
      const size_t before = countOf(action);
      sheet->tapButtonAtIndex(i);
      // Waits for the request to be counted and for a final message, whether success or error; the
      // spinner and an empty overlay both mean that the answer is still being awaited.
      EXPECT_TRUE(waitFor([&] {
        Clock::advance(0.05);
        return countOf(action) > before && hudState().kind != ProgressHUDOverlay::Kind::spinner &&
               hudState().kind != ProgressHUDOverlay::Kind::none;
      }));
      Clock::advance(0.5);
      return;
    }
    ADD_FAILURE() << title;
  };
  choose("Mark as featured", "Circle/jinghua");
  EXPECT_EQ(lastFields("Circle/jinghua").at("type"), "1");
  // The state now offers taking the mark away, with type "2".
  EXPECT_EQ(openSheet()[1], "Remove the featured mark");
  EXPECT_EQ(detail->type(), "2");
  choose("Pin to the top", "Circle/top");
  EXPECT_EQ(openSheet()[2], "Unpin from the top");
  choose("Stop the author posting", "Circle/off_talk");
  EXPECT_EQ(lastFields("Circle/off_talk").at("f_uid"), author);
  // The marks are read from the server's state, so the three choices are proved to have been
  // carried out there and not just shown by the app.
  server.withState([&](sim::ServerState& state) {
    auto post = state.posts.find(id);
    ASSERT_TRUE(post);
    EXPECT_TRUE(post->jinghua);
    EXPECT_TRUE(post->zhiding);
    EXPECT_TRUE(state.accounts.byUid(author)->offTalk);
  });
  EXPECT_EQ(openSheet()[3], "Let the author post again");
  EXPECT_EQ(detail->zfansType(), 0);
  // Cancelling closes the sheet that the last check opened, without sending anything.
  detail->manageSheet()->tapButtonAtIndex(detail->manageSheet()->cancelButtonIndex());
}

TEST_F(PostDetail, AModeratorWithoutTheStickRightSeesThreeEntriesAndARiderNoButton) {
  start("sample_moderator", "moderate-it-1");
  auto detail = openWhere([](const nlohmann::json& post) { return ZVPostRecord::text(post, "jinghua") == "1"; });
  ASSERT_TRUE(detail);
  tap(detail->manageBtn());
  ASSERT_TRUE(waitFor([&] {
    Clock::advance(0.05);
    return detail->manageSheet() != nullptr;
  }));
  auto sheet = detail->manageSheet();
  // Delete, the featured mark and Cancel: the entries for pinning and for stopping the author,
  // which the administrator gets, are missing.
  ASSERT_EQ(sheet->numberOfButtons(), 3);
  EXPECT_EQ(sheet->buttonTitleAtIndex(1), "Remove the featured mark");
  EXPECT_EQ(detail->type(), "2");
  sheet->tapButtonAtIndex(sheet->cancelButtonIndex());
}

TEST_F(PostDetail, ARiderHasNoModeratorButtonAndSharesAPictureOfThePost) {
  start();
  auto detail = openWhere([](const nlohmann::json&) { return true; });
  ASSERT_TRUE(detail);
  // A view without a window is not on screen at all, which is stricter than being hidden.
  EXPECT_FALSE(detail->manageBtn()->window());
  ASSERT_TRUE(detail->shareBtn()->window());
  tap(detail->shareBtn());
  Clock::advance(0.5);
  auto picture = ZVHelper::sharedManager()->shareImage();
  ASSERT_TRUE(picture);
  // The picture covers the whole detail view, as its size equals the view's bounds.
  EXPECT_EQ(picture->size(), detail->view()->bounds().size);
  ZVHelper::sharedManager()->cancleTapAction();
  Clock::advance(1);
  // The panel is released once it has been cancelled and its closing has had time to run.
  EXPECT_FALSE(ZVHelper::sharedManager()->sharePanel());
}

}  // namespace
}  // namespace zv::test
