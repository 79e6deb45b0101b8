#pragma once

#include <memory>
#include <string>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/web/UIWebView.h"

// A titled page ("ySystemMsg") of one address in a plain web view under the
// bar; no toolbar.
class ZVSystemInfoViewController : public ZVSecondLevelBaseVC, public UIWebViewDelegate {
 public:
  explicit ZVSystemInfoViewController(std::string url) : contentUrl_(std::move(url)) {}
  static std::shared_ptr<ZVSystemInfoViewController> initWithUrl(const std::string& url) {
    return std::make_shared<ZVSystemInfoViewController>(url);
  }
  const std::string& contentUrl() const { return contentUrl_; }
  std::shared_ptr<UIWebView> webView() const { return webView_; }

  void viewDidLoad() override;

 private:
  std::string contentUrl_;
  std::shared_ptr<UIWebView> webView_;
};
