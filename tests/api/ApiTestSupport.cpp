#include "tests/api/ApiTestSupport.h"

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

}  // namespace zv::test
