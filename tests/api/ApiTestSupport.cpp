/*
 * Reads and closes the alerts on screen, makes photos and reads files for the API tests, and
 * checks requests whose connection drops. SetUp starts the server first and then fixes the
 * language. For each row the drop check closes old alerts, scripts the drop, sends the request and
 * waits for its end before it looks at the results.
 */
#include "tests/api/ApiTestSupport.h"

#include <fstream>
#include <sstream>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/controls/UIAlertView.h"

namespace zv::test {

std::vector<std::string> visibleAlertMessages() {
  std::vector<std::string> out;
  for (const auto& alert : UIAlertView::visibleAlerts()) out.push_back(alert->message());
  return out;
}

void closeAlerts() {
  for (const auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
}

std::shared_ptr<UIImage> photo(CGSize size) {
  UIGraphicsBeginImageContextWithOptions(size, true, 1);
  auto made = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return made;
}

std::string fileContents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void RequestTest::SetUp() {
  ServerTest::SetUp();
  NSUserDefaults::standardUserDefaults()->setObject(nlohmann::json{"en-GB"}, "AppleLanguages");
}

void RequestTest::expectOnDroppedConnection(const std::vector<Dropped>& requests) {
  for (size_t i = 0; i < requests.size(); ++i) {
    const Dropped& r = requests[i];
    SCOPED_TRACE(testing::Message() << r.action << " (row " << i << ")");
    closeAlerts();
    server.scriptNextReply(r.action, zv::sim::ScriptedReply::dropConnection());
    // The block writes to this local by reference, so finish() has to come before the round ends;
    // the flag starts false again for each row.
    bool failed = false;
    r.call(request, [&failed](const NSError&) { failed = true; });
    finish();
    EXPECT_EQ(failed, r.failureCalled);
    EXPECT_EQ(visibleAlertMessages().size(), r.alert ? 1u : 0u);
  }
}

}  // namespace zv::test
