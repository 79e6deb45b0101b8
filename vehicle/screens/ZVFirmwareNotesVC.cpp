/*
 * Loads the notes page into a web view below the navigation bar and keeps the progress HUD up from
 * the request until the delegate hears that the load finished or failed.
 */
#include "vehicle/screens/ZVFirmwareNotesVC.h"

#include "platform/foundation/NSBundle.h"
#include "platform/network/NSURLRequest.h"
#include "platform/uikit/UINavigationBar.h"
#include "ui/ZVProgressHUD.h"

void ZVFirmwareNotesVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  navigationItem()->setTitle(NSLocalizedString("UpdateNotes"));
  const CGRect b = view()->bounds();
  // The top 64 points stay clear for the bars: a view 568 points high gets a web view of 504.
  webView_ = std::make_shared<UIWebView>(CGRectMake(0, 64, b.size.width, b.size.height - 64));
  webView_->setDelegate(std::shared_ptr<UIWebViewDelegate>(self(), static_cast<UIWebViewDelegate*>(this)));
  view()->addSubview(webView_);
  NSURLRequest request;
  request.URL = address_;
  request.timeoutInterval = 30;
  ZVProgressHUD::show();
  webView_->loadRequest(request);
}

void ZVFirmwareNotesVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  // Null if the view never loaded; otherwise a load still under way ends with the screen.
  if (webView_) webView_->stopLoading();
}

void ZVFirmwareNotesVC::webViewDidFinishLoad(UIWebView*) { ZVProgressHUD::dismiss(); }

void ZVFirmwareNotesVC::webViewDidFailLoadWithError(UIWebView*, const NSError& error) {
  ZVProgressHUD::showErrorWithNetwork(error);
}
