// The in-app web screens on the stand-in server's pages: the network-activity
// indicator through a load, its stop, its failure and a pop; the toolbar's
// walk through the history; the action button's entries and the mail sheet.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/host/DesktopHost.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/messageui/MFMailComposeViewController.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/controls/UIActionSheet.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "platform/uikit/controls/UIPasteboard.h"
#include "platform/uikit/controls/UITextField.h"
#include "sim/server/ApiServer.h"
#include "support/ZVModalWebVC.h"
#include "support/ZVWebVC.h"
#include "tests/app/AppWindowTest.h"

namespace {

using zv::sim::ScriptedReply;

// Runs the main run loop until pred holds or the limit of 20.0 is reached and hands on runUntil's
// result, so wrapping a call in ASSERT_TRUE turns a timeout into a failure.
bool waitFor(const std::function<bool()>& pred) { return NSRunLoop::mainRunLoop()->runUntil(pred, 20.0); }
bool indicator() { return UIApplication::sharedApplication()->isNetworkActivityIndicatorVisible(); }

// Each test gets its own server and root screen. The helpers split a visit in two: open() pushes
// the screen and lets the push animation pass, loaded() then waits for the page itself.
class WebScreen : public zv::test::AppWindowTest {
 protected:
  // The screen and window sizes are set before the base SetUp. The server must be running before
  // its address is read, and a failed start ends SetUp there, so gtest skips the test body.
  void SetUp() override {
    UIScreen::mainScreen()->setBoundsAndScale({375, 667}, 2);
    window->setFrame(CGRectMake(0, 0, 375, 667));
    AppWindowTest::SetUp();
    ASSERT_TRUE(server.start());
    // The system messages test passes no URL of its own and still expects its request on this
    // server, so the address has to be in place before any screen opens.
    zv::setAPIBaseAddress(server.baseAddress());
    ZVHelper::setRootVC(root);
    Clock::advance(0.1);
  }
  // The base address has to end in a slash, as "files/" is added without one. The server lists the
  // same page by path: page("help_en.html") is asked for as "/files/help_en.html".
  std::string page(const std::string& name) const { return server.baseAddress() + "files/" + name; }

  // The title is set before the push; an empty one lets the page's own title through. On return
  // the push has had 0.5 to finish, but the page may still be loading, so callers follow up with
  // loaded().
  std::shared_ptr<ZVWebVC> open(const std::string& url, const std::string& title = "Zelvane") {
    auto web = ZVWebVC::initWithURL(url);
    web->setTitle(title);
    nav()->pushViewController(web, true);
    Clock::advance(0.5);
    return web;
  }
  // Runs the main queue until the page's load ended on the screen.
  bool loaded(const std::shared_ptr<ZVWebVC>& web) {
    // Says only that loading is over, not that it went well: a missing page or a refused URL
    // passes too. Both signs are needed, as the web view and the indicator are separate states.
    return waitFor([&] { return !web->mainWebView()->isLoading() && !indicator(); });
  }
  void tapItem(const std::shared_ptr<UIBarButtonItem>& item) { tap(item->viewForBar()); }
  // Looks for the very same item object, not one that looks alike, so it tells the stop item from
  // the refresh item when they swap places in the toolbar.
  bool shows(const std::shared_ptr<ZVWebVC>& web, const std::shared_ptr<UIBarButtonItem>& item) {
    const auto& items = web->toolbar()->items();
    return std::find(items.begin(), items.end(), item) != items.end();
  }

  zv::sim::ApiServer server;
  std::shared_ptr<zv::test::TopScreen> root = std::make_shared<zv::test::TopScreen>();
};

}  // namespace

TEST_F(WebScreen, TheIndicatorShowsWhileAPageLoadsAndTheToolbarFollows) {
  // Scripted before the screen opens, since the push starts the load. The held reply keeps the
  // page loading for as long as the checks below need.
  server.scriptNextReply("/files/site_en.html", ScriptedReply::hold());
  auto web = open(page("site_en.html"));
  // The held request is the first one (the reload's must be answered).
  ASSERT_TRUE(waitFor([&] { return server.lastRequest("/files/site_en.html").has_value(); }));
  Clock::flush();
  EXPECT_TRUE(indicator()) << "on at the start";
  EXPECT_TRUE(shows(web, web->stopBarButtonItem()));
  EXPECT_FALSE(shows(web, web->refreshBarButtonItem()));
  // There is no page to act on yet; the same button is expected to be enabled once the reload has
  // finished.
  EXPECT_FALSE(web->actionBarButtonItem()->isEnabled());

  // Stop: the indicator goes at once, though the web view reports nothing more.
  tapItem(web->stopBarButtonItem());
  EXPECT_FALSE(indicator());
  EXPECT_TRUE(shows(web, web->refreshBarButtonItem()));

  // Reload: the page comes, with its picture; the indicator goes after it.
  tapItem(web->refreshBarButtonItem());
  Clock::flush();
  EXPECT_TRUE(indicator());
  ASSERT_TRUE(loaded(web));
  EXPECT_TRUE(server.lastRequest("/files/ride_lake.png"));
  EXPECT_EQ(web->title(), "Zelvane");
  // The stopped load and the reload of the same page leave nothing to walk to in either direction.
  EXPECT_FALSE(web->backBarButtonItem()->isEnabled());
  EXPECT_FALSE(web->forwardBarButtonItem()->isEnabled());
  EXPECT_TRUE(web->actionBarButtonItem()->isEnabled());
  zv::saveScreenshot("web-screen", window);
}

TEST_F(WebScreen, BackForwardAndReloadWalkTheHistory) {
  auto web = open(page("site_en.html"));
  ASSERT_TRUE(loaded(web));
  NSURLRequest help;
  help.URL = page("help_en.html");
  // Loading into the existing web view, rather than pushing a second screen, is what makes a
  // history of two pages: the site page, then the help page.
  web->mainWebView()->loadRequest(help);  // as a tapped link does
  ASSERT_TRUE(loaded(web));
  // Asks the document itself, because the screen's title was fixed by open() and would not tell
  // which page is in view.
  auto shown = [&] { return web->mainWebView()->stringByEvaluatingJavaScriptFromString("document.title"); };
  EXPECT_EQ(shown(), "Help");
  EXPECT_TRUE(web->backBarButtonItem()->isEnabled());

  tapItem(web->backBarButtonItem());
  // Waits for the other page's title as well: straight after the tap the old page may still be
  // there, not loading, and loaded() alone could return too early.
  ASSERT_TRUE(waitFor([&] { return shown() == "Zelvane" && !web->mainWebView()->isLoading(); }));
  ASSERT_TRUE(loaded(web));
  // Now on the first of two pages, so only forward is left.
  EXPECT_FALSE(web->backBarButtonItem()->isEnabled());
  EXPECT_TRUE(web->forwardBarButtonItem()->isEnabled());

  tapItem(web->forwardBarButtonItem());
  ASSERT_TRUE(waitFor([&] { return shown() == "Help" && !web->mainWebView()->isLoading(); }));
  ASSERT_TRUE(loaded(web));
  // The help page was already requested when it was first opened. Without clearing, the wait below
  // would be met by that old request and prove nothing about the reload.
  server.clearReceivedRequests();
  tapItem(web->refreshBarButtonItem());
  ASSERT_TRUE(waitFor([&] { return server.lastRequest("/files/help_en.html").has_value(); }));
  ASSERT_TRUE(loaded(web));
  EXPECT_EQ(shown(), "Help");
  // A reload keeps the place in the history: still the second of two pages, with back on and
  // forward off.
  EXPECT_TRUE(web->backBarButtonItem()->isEnabled());
  EXPECT_FALSE(web->forwardBarButtonItem()->isEnabled());
}

TEST_F(WebScreen, AFailedOrRefusedLoadShowsNoAlertAndLeavesTheIndicatorOff) {
  // The flag tells whether the server should hear of the load at all. The missing page is asked
  // for and fails there; the other three URLs must end without a request reaching it.
  struct Case {
    std::string url;
    bool requested;
  } cases[] = {{page("no_such_page.html"), true},
               {"file:///etc/hostname", false},
               {"javascript:alert(1)", false},
               {"ftp://127.0.0.1/page.html", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Resets the count for this round; otherwise the request of the first case would still be
    // counted in the later ones.
    server.clearReceivedRequests();
    auto web = open(c.url);
    ASSERT_TRUE(loaded(web));
    // Gives a late alert or indicator change time to appear before its absence is checked.
    Clock::advance(1);
    EXPECT_FALSE(indicator());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_EQ(nav()->topViewController(), web) << "the screen stays";
    EXPECT_EQ(server.requestCount() > 0, c.requested);
    // Takes the screen off again so that the next URL starts from the same navigation stack.
    nav()->popViewControllerAnimated(false);
    Clock::advance(0.5);
  }
}

TEST_F(WebScreen, APopDuringALoadLeavesTheIndicatorOffAndTheScreenGoes) {
  server.scriptNextReply("/files/site_en.html", ScriptedReply::hold());
  // Watches the screen without owning it. The block below ends the test's own reference, so after
  // the pop the pointer expires only if nothing else, such as the unfinished load, still holds the
  // screen.
  std::weak_ptr<ZVWebVC> weak;
  {
    auto web = open(page("site_en.html"));
    weak = web;
    Clock::flush();
    // Makes sure that a load is really running at the pop; if not, the indicator being off
    // afterwards would mean nothing.
    ASSERT_TRUE(indicator());
  }
  nav()->popViewControllerAnimated(true);
  Clock::advance(1);
  EXPECT_FALSE(indicator());
  EXPECT_TRUE(weak.expired());
}

TEST_F(WebScreen, TheSystemMessagesScreenHasItsTitleAndPage) {
  // Created without a URL or title: the screen has to supply both itself, and the checks compare
  // them with the localized title and the request the server received.
  auto messages = std::make_shared<ZVSysMsgViewController>();
  nav()->pushViewController(messages, true);
  Clock::advance(0.5);
  EXPECT_EQ(messages->title(), NSLocalizedString("ySystemMsg"));
  ASSERT_TRUE(loaded(messages));
  EXPECT_TRUE(server.lastRequest("/files/system_messages_en.html"));
  EXPECT_EQ(nav()->navigationBar()->titleLabel()->text(), NSLocalizedString("ySystemMsg"));
}

TEST_F(WebScreen, TheActionButtonCopiesOrMailsTheLink) {
  auto web = open(page("help_en.html"), "");
  ASSERT_TRUE(loaded(web));
  EXPECT_EQ(web->title(), "Help") << "no title given: the page's";
  // Taps the action button and looks for the entry with the key's localized title. Index -1 means
  // the sheet has no such entry, a null sheet that none came up. The sheet is left open, so the
  // caller must tap one of its buttons before the next call.
  auto sheetEntry = [&](const std::string& key) -> std::pair<std::shared_ptr<UIActionSheet>, int64_t> {
    tapItem(web->actionBarButtonItem());
    Clock::advance(0.5);
    auto sheets = UIActionSheet::visibleSheets();
    if (sheets.empty()) return {nullptr, -1};
    for (int64_t i = 0; i < sheets[0]->numberOfButtons(); ++i) {
      if (sheets[0]->buttonTitleAtIndex(i) == NSLocalizedString(key)) return {sheets[0], i};
    }
    return {sheets[0], -1};
  };
  // The desktop opens no browser here: that entry is not offered.
  auto [sheet, open] = sheetEntry("web_open_in_browser");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(open, -1);
  sheet->tapButtonAtIndex(sheet->cancelButtonIndex());
  Clock::advance(0.5);

  auto [copySheet, copy] = sheetEntry("web_copy_link");
  // Stops the test before an index of -1 could be tapped.
  ASSERT_GE(copy, 0);
  copySheet->tapButtonAtIndex(copy);
  Clock::advance(0.5);
  EXPECT_EQ(UIPasteboard::generalPasteboard()->string().value_or(""), page("help_en.html"));

  auto [mailSheet, mailLink] = sheetEntry("web_mail_link");
  ASSERT_GE(mailLink, 0);
  mailSheet->tapButtonAtIndex(mailLink);
  Clock::advance(1);
  // The cast gives null both when nothing is presented and when it is another kind of screen, so
  // one check covers both.
  auto mail = std::dynamic_pointer_cast<MFMailComposeViewController>(nav()->presentedViewController());
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->subjectField()->text(), "Help");
  EXPECT_FALSE(mail->sendItem()->isEnabled()) << "no recipient yet";
  tap(mail->toField());
  mail->toField()->insertText("friend@example.com");
  EXPECT_TRUE(mail->sendItem()->isEnabled());
  zv::saveScreenshot("web-mail-sheet", window);
  tap(mail->sendItem()->viewForBar());
  Clock::advance(1);
  EXPECT_FALSE(nav()->presentedViewController()) << "the sheet goes";
  const auto outbox = zv::MailSimulator::outbox();
  // The outbox lists files. Exactly one is expected, and its text is searched for the recipient
  // and the link.
  ASSERT_EQ(outbox.size(), 1u);
  std::ifstream in(outbox[0]);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("To: friend@example.com"), std::string::npos);
  EXPECT_NE(text.str().find(page("help_en.html")), std::string::npos);

  // Without mail, the entry is not offered; without any entry the button does nothing.
  zv::MailSimulator::setCanSendMail(false);
  auto [noMailSheet, none] = sheetEntry("web_mail_link");
  EXPECT_EQ(none, -1);
  noMailSheet->tapButtonAtIndex(noMailSheet->cancelButtonIndex());
  Clock::advance(0.5);
  web->setAvailableActions(ZVWebVCAvailableActionsNone);
  EXPECT_FALSE(web->actionBarButtonItem()->isEnabled());
}

TEST_F(WebScreen, TheModalBrowserClosesWithDone) {
  auto modal = ZVModalWebVC::initWithURL(page("help_en.html"));
  // Set on the modal wrapper but read back from the web screen inside it, before anything is
  // presented: the wrapper has to pass the setting on.
  modal->setAvailableActions(ZVWebVCAvailableActionsCopyLink);
  EXPECT_EQ(modal->webViewController()->availableActions(), ZVWebVCAvailableActionsCopyLink);
  modal->setBarsTintColor(UIColor::redColor());
  root->presentViewController(modal, true);
  Clock::advance(1);
  ASSERT_TRUE(loaded(modal->webViewController()));
  EXPECT_TRUE(modal->navigationBar()->tintColor()->isEqual(*UIColor::redColor()));
  auto done = modal->webViewController()->navigationItem()->leftBarButtonItem();
  ASSERT_TRUE(done);
  tap(done->viewForBar());
  Clock::advance(1);
  EXPECT_FALSE(root->presentedViewController());
}
