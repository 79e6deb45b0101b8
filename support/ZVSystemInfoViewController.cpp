/*
 * Builds the page once the view has loaded: a web view below the bar, then a request for the
 * address given at construction.
 */
#include "support/ZVSystemInfoViewController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIScreen.h"

void ZVSystemInfoViewController::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  setTitle(NSLocalizedString("ySystemMsg"));
  const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
  const CGFloat height = UIScreen::mainScreen()->applicationFrame().size.height - 44;
  webView_ = std::make_shared<UIWebView>(CGRectMake(0, 64, width, std::max<CGFloat>(0, height)));
  // Aliasing pointer: it shares ownership with self() but points at the delegate base.
  webView_->setDelegate(std::shared_ptr<UIWebViewDelegate>(self(), static_cast<UIWebViewDelegate*>(this)));
  view()->addSubview(webView_);
  NSURLRequest request;
  request.URL = contentUrl_;
  webView_->loadRequest(request);
}
