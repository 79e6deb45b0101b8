/*
 * Loads HTML strings, file pages and pages from a local test server into a web view, and checks
 * the delegate's events, the page text, the drawn pixels and the history. Requests end
 * asynchronously: a test starts one, runs the main run loop until the recorder's last event is a
 * finish or a fail, then compares the recorded strings. Because only the last event decides, the
 * list is cleared before a further load, or an old result could end the wait. Loads that are
 * refused or stopped report no end, so those tests run the loop for a short fixed time instead.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSRunLoop.h"
#include "platform/network/NSURLError.h"
#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "platform/web/UIWebView.h"
#include "sim/server/ApiServer.h"
#include "tests/harness/TestSupport.h"

namespace {

class Recorder : public UIWebViewDelegate {
 public:
  bool webViewShouldStartLoadWithRequest(UIWebView*, const NSURLRequest& request,
                                         UIWebViewNavigationType type) override {
    // Logged before the answer is given, so a refused request still leaves one entry. The suffix
    // tells a tapped link from a load started in code.
    events.push_back("should " + request.URL + (type == UIWebViewNavigationTypeLinkClicked ? " (link)" : ""));
    return allow;
  }
  void webViewDidStartLoad(UIWebView*) override { events.push_back("start"); }
  void webViewDidFinishLoad(UIWebView* w) override {
    // Reads the title inside the callback, so the entry proves which document was in place when
    // the load finished, as in "finish First".
    events.push_back("finish " + w->stringByEvaluatingJavaScriptFromString("document.title"));
  }
  void webViewDidFailLoadWithError(UIWebView*, const NSError& error) override {
    events.push_back("fail " + std::to_string(error.code()));
  }
  // True after success and failure alike, so callers that care which one it was have to look at
  // the last event.
  bool ended() const { return !events.empty() && (events.back().starts_with("finish") || events.back().starts_with("fail")); }

  bool allow = true;
  std::vector<std::string> events;
};

// Gives up after 20 seconds, so a load that hangs fails the caller's assertion instead of blocking
// the run.
bool waitFor(const std::function<bool()>& pred) { return NSRunLoop::mainRunLoop()->runUntil(pred, 20.0); }

// Counts pixels darker than middle grey in an area given in view points. The loops stop at the
// image's edge, so an area reaching past it adds nothing, but its origin must not be negative.
int darkPixels(UIView& view, CGRect area) {
  const QImage image = zv::detail::qimage(*view.snapshotImage()->CGImage()).convertToFormat(QImage::Format_ARGB32);
  // Pixels per point: a 640 pixel image of a 320 point view gives 2, and an area starting at y 300
  // is then read from row 600.
  const double scale = image.width() / view.bounds().size.width;
  int dark = 0;
  for (int y = int(area.origin.y * scale); y < int((area.origin.y + area.size.height) * scale) && y < image.height(); ++y) {
    for (int x = int(area.origin.x * scale); x < int((area.origin.x + area.size.width) * scale) && x < image.width(); ++x) {
      dark += qGray(image.pixel(x, y)) < 128;
    }
  }
  return dark;
}

class WebView : public testing::Test {
 protected:
  void SetUp() override {
    web = std::make_shared<UIWebView>(CGRectMake(0, 0, 320, 400));
    recorder = std::make_shared<Recorder>();
    web->setDelegate(recorder);
  }
  std::filesystem::path writePage(const std::string& name, const std::string& html) {
    const auto path = zv::test::dataFolder() / name;
    // The stream is a temporary that closes at the end of this statement, so the page is fully on
    // disk before the path is returned.
    std::ofstream(path) << html;
    return path;
  }

  std::shared_ptr<UIWebView> web;
  std::shared_ptr<Recorder> recorder;
};

}  // namespace

TEST_F(WebView, AStringOfHtmlIsLaidOutToTheWidthAndScrolls) {
  web->loadHTMLString("<html><head><title>Notes</title></head><body><h1>Keld firmware</h1>"
                      "<p>One <b>short</b> paragraph.</p><ul><li>First</li><li>Second</li></ul></body></html>",
                      "");
  // Read straight after the load with no turn of the run loop: a string has to be in place when
  // loadHTMLString returns.
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "Notes");
  const std::string text = web->stringByEvaluatingJavaScriptFromString("document.body.innerText");
  EXPECT_NE(text.find("Keld firmware"), std::string::npos);
  EXPECT_NE(text.find("Second"), std::string::npos);
  EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("alert(1)"), "");
  const CGFloat shortHeight = web->scrollView()->contentSize().height;
  // The bounds say that several lines were laid out and that they still fit the 400 point view,
  // which is why the strip at the bottom can be expected blank.
  EXPECT_GT(shortHeight, 80);
  EXPECT_LT(shortHeight, 400);
  EXPECT_GT(darkPixels(*web, CGRectMake(0, 0, 320, 60)), 100) << "the heading is drawn";
  EXPECT_EQ(darkPixels(*web, CGRectMake(0, 300, 320, 100)), 0);

  std::string longPage = "<p>";
  // 200 sentences of 23 characters, 4600 in all, far more than the view can show at either width.
  for (int i = 0; i < 200; ++i) longPage += "A sentence that wraps. ";
  web->loadHTMLString(longPage + "</p>", "");
  const CGFloat wide = web->scrollView()->contentSize().height;
  EXPECT_GT(wide, 400) << "a long page scrolls";
  web->setFrame(CGRectMake(0, 0, 200, 400));
  // The view is in no window here, so the test asks for the layout itself.
  web->layoutSubviews();
  EXPECT_GT(web->scrollView()->contentSize().height, wide) << "narrower, taller";
  EXPECT_TRUE(recorder->events.empty()) << "a string is no request";
}

TEST_F(WebView, PagesComeFromTheServerOrAFileAndLinksLoadInPlace) {
  zv::sim::ApiServer server;
  ASSERT_TRUE(server.start());
  NSURLRequest request;
  // The path is appended without a slash, so baseAddress() has to end in one.
  request.URL = server.baseAddress() + "files/firmware_Tessar.html";
  web->loadRequest(request);
  // Holds as soon as the request is made, before the run loop has had a turn to fetch anything.
  EXPECT_TRUE(web->isLoading());
  ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"should " + request.URL, "start", "finish Tessar firmware"}));
  EXPECT_FALSE(web->isLoading());
  EXPECT_NE(web->stringByEvaluatingJavaScriptFromString("document.body.innerText").find("Battery 2"),
            std::string::npos);

  // A file page whose relative link is tapped.
  writePage("second.html", "<title>Second</title><p>Here.</p>");
  const auto first = writePage("first.html", "<title>First</title><p><a href=\"second.html\">Next page</a></p>");
  recorder->events.clear();
  request.URL = "file://" + first.string();
  web->loadRequest(request);
  ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
  EXPECT_EQ(recorder->events.back(), "finish First");
  // Touches are sent through a window. The web view sits at its origin, so window points and view
  // points are the same.
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 400));
  window->addSubview(web);
  window->makeKeyAndVisible();
  // Leaves the tapped link's question as the first entry, which is checked below.
  recorder->events.clear();
  // Down and up at the same point make a tap, not a scroll. The point is meant to fall on the link
  // in the page's only line.
  window->sendTouch(0, UITouchPhaseBegan, CGPointMake(30, 22));
  window->sendTouch(0, UITouchPhaseEnded, CGPointMake(30, 22));
  ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
  EXPECT_EQ(recorder->events.front(), "should file://" + (zv::test::dataFolder() / "second.html").string() + " (link)");
  EXPECT_EQ(recorder->events.back(), "finish Second");
}

TEST_F(WebView, RefusedStoppedAndFailedLoads) {
  // The delegate says no: nothing happens.
  recorder->allow = false;
  NSURLRequest request;
  request.URL = "file://" + writePage("page.html", "<title>Page</title>").string();
  web->loadRequest(request);
  // The condition is never true, so this simply runs the loop for 0.05 seconds and gives an
  // unwanted load the chance to show itself.
  NSRunLoop::mainRunLoop()->runUntil([] { return false; }, 0.05);
  EXPECT_EQ(recorder->events.size(), 1u);
  EXPECT_FALSE(web->isLoading());

  // Stopped before the reply: no finish.
  recorder->allow = true;
  recorder->events.clear();
  web->loadRequest(request);
  // Stopped before the run loop turns, so even the start is not reported; only the question asked
  // inside loadRequest remains.
  web->stopLoading();
  NSRunLoop::mainRunLoop()->runUntil([] { return false; }, 0.05);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"should " + request.URL}));

  struct Case {
    std::string url;
    // 0 means that any failure will do; otherwise the reported code must match exactly.
    int64_t code;
  };
  zv::sim::ApiServer server;
  ASSERT_TRUE(server.start());
  const Case cases[] = {{"mailto:rider@example.com", NSURLErrorUnsupportedURL},
                        {"file:///no/such/page.html", NSURLErrorCannotDecodeContentData},
                        {server.baseAddress() + "files/no_such_page.html", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    recorder->events.clear();
    request.URL = c.url;
    web->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
    EXPECT_TRUE(recorder->events.back().starts_with("fail"));
    if (c.code) {
      EXPECT_EQ(recorder->events.back(), "fail " + std::to_string(c.code));
    }
  }
}

TEST_F(WebView, BackForwardAndReloadWalkTheHistory) {
  zv::sim::ApiServer server;
  ASSERT_TRUE(server.start());
  // Returns whether the load ended, not whether it worked: the missing page at the end of this
  // test also makes it true.
  auto load = [&](const std::string& page) {
    recorder->events.clear();
    NSURLRequest request;
    request.URL = server.baseAddress() + "files/" + page;
    web->loadRequest(request);
    return waitFor([&] { return recorder->ended(); });
  };
  // The same wait for steps that take no address, such as going back or reloading.
  auto walk = [&](const std::function<void()>& step) {
    recorder->events.clear();
    step();
    return waitFor([&] { return recorder->ended(); });
  };
  EXPECT_FALSE(web->canGoBack());
  ASSERT_TRUE(load("help_en.html"));
  ASSERT_TRUE(load("system_messages_en.html"));
  EXPECT_TRUE(web->canGoBack());
  EXPECT_FALSE(web->canGoForward());

  ASSERT_TRUE(walk([&] { web->goBack(); }));
  // Going back is a load of its own, and the delegate is asked about it again.
  EXPECT_EQ(recorder->events.front(), "should " + server.baseAddress() + "files/help_en.html");
  EXPECT_EQ(recorder->events.back(), "finish Help");
  EXPECT_FALSE(web->canGoBack());
  EXPECT_TRUE(web->canGoForward());

  ASSERT_TRUE(walk([&] { web->goForward(); }));
  EXPECT_EQ(recorder->events.back(), "finish System messages");
  ASSERT_TRUE(walk([&] { web->reload(); }));
  EXPECT_EQ(recorder->events.back(), "finish System messages");
  EXPECT_TRUE(web->canGoBack());
  EXPECT_FALSE(web->canGoForward()) << "a reload adds no page";

  // A new page after going back drops the pages ahead.
  ASSERT_TRUE(walk([&] { web->goBack(); }));
  // The history was Help, System messages, with Help current. This load replaces what lay ahead,
  // giving Help, Keld, so one step back leads to Help again.
  ASSERT_TRUE(load("firmware_Keld.html"));
  EXPECT_FALSE(web->canGoForward());
  ASSERT_TRUE(walk([&] { web->goBack(); }));
  EXPECT_EQ(recorder->events.back(), "finish Help");

  // A failed load leaves the history as it was.
  ASSERT_TRUE(load("no_such_page.html"));
  EXPECT_TRUE(recorder->events.back().starts_with("fail"));
  // Still on Help with Keld ahead. Had the failed page been added, there would be a page to go
  // back to and none in front.
  EXPECT_FALSE(web->canGoBack());
  EXPECT_TRUE(web->canGoForward());
}

TEST_F(WebView, PicturesShowOnceTheyAreInAndAMissingOneLeavesThePageStanding) {
  zv::sim::ApiServer server;
  ASSERT_TRUE(server.start());
  NSURLRequest request;
  request.URL = server.baseAddress() + "files/site_en.html";
  web->loadRequest(request);
  ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
  EXPECT_EQ(recorder->events.back(), "finish Zelvane");
  // Checked after the finish event, so the picture must have been requested before the load
  // counted as done.
  EXPECT_TRUE(server.lastRequest("/files/ride_lake.png")) << "the page's picture was fetched";
  // The picture (640 x 360 pixels) fits the page's width: 296 points wide,
  // so 166.5 points of the page are the picture.
  const CGFloat withPicture = web->scrollView()->contentSize().height;
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 400));
  window->addSubview(web);
  // The photo's coloured columns span the page's width inside its margins.
  const QImage image = zv::detail::qimage(*web->snapshotImage()->CGImage()).convertToFormat(QImage::Format_ARGB32);
  const double scale = image.width() / 320.0;
  // The two edges start crossed, so if no coloured pixel turns up the assertion below fails
  // instead of a false width being measured.
  int left = image.width(), right = -1;
  // Every second row is enough, since only the horizontal extent matters; columns are all visited
  // to keep the edges exact.
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      // Greys, black and white have equal channels and are passed over, so plain text does not
      // count. A pixel of 200, 120, 60 differs by 140 between red and blue and does.
      if (std::abs(qRed(c) - qBlue(c)) > 40 || std::abs(qGreen(c) - qBlue(c)) > 40) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  ASSERT_GT(right, left) << "the photo is drawn";
  // Both edges are included, hence the + 1. At scale 2, edges at 24 and 615 give 592 pixels, which
  // is 296 points.
  EXPECT_NEAR((right - left + 1) / scale, 296, 2);

  // The same page with a picture the server does not have: it loads and finishes.
  recorder->events.clear();
  web->loadHTMLString("", "");
  const std::string html = "<title>Gone</title><p>Text.</p><p><img src=\"no_such_picture.png\"></p>";
  // Only the page is scripted, and before it is requested. Its picture resolves to the same folder
  // on the server, where there is none.
  server.scriptNextReply("/files/gone.html", zv::sim::ScriptedReply::rawBody(html));
  request.URL = server.baseAddress() + "files/gone.html";
  web->loadRequest(request);
  ASSERT_TRUE(waitFor([&] { return recorder->ended(); }));
  EXPECT_EQ(recorder->events.back(), "finish Gone");
  // The missing picture must not hold a place as large as a real one: a box of some 166 points
  // would leave too little difference.
  EXPECT_LT(web->scrollView()->contentSize().height, withPicture - 100);
}

TEST_F(WebView, AStopDuringThePicturesEndsTheLoadWithoutAWord) {
  zv::sim::ApiServer server;
  ASSERT_TRUE(server.start());
  // Holding back the picture's reply freezes the load between showing the text and finishing. It
  // has to be set up before the page is requested.
  server.scriptNextReply("/files/ride_lake.png", zv::sim::ScriptedReply::hold());
  NSURLRequest request;
  request.URL = server.baseAddress() + "files/site_en.html";
  web->loadRequest(request);
  // Waits for the server to see the picture's request; waiting for the load to end would run into
  // the time limit while the reply is held.
  ASSERT_TRUE(waitFor([&] { return server.lastRequest("/files/ride_lake.png").has_value(); }));
  EXPECT_TRUE(web->isLoading());
  EXPECT_NE(web->stringByEvaluatingJavaScriptFromString("document.body.innerText").find("Our lines"), std::string::npos)
      << "the text shows before its picture";
  web->stopLoading();
  EXPECT_FALSE(web->isLoading());
  // Gives a late finish or fail time to arrive, so the comparison below would catch it.
  NSRunLoop::mainRunLoop()->runUntil([] { return false; }, 0.1);
  // Unlike a stop before the page's reply, the start has been reported by now, but the stop itself
  // counts as neither a finish nor a failure.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"should " + request.URL, "start"}));
}

