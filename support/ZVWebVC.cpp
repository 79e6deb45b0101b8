/*
 * Runs the in-app browser: viewDidLoad builds the web view and toolbar and starts the load, and
 * the web view's callbacks then report start, finish and failure. These go through setLoading,
 * which sets the network indicator and redraws the toolbar from the web view's own state.
 * Addresses other than http and https are turned away on the first load and on later navigation,
 * and both refusals enter the same failure callback. The action button records what it offers in
 * sheetActions_, which the sheet's callback reads back by index.
 */
#include "support/ZVWebVC.h"

#include "common/ZVHelper.h"
#include "common/ZVLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/network/APIBaseAddress.h"
#include "platform/network/NSURLError.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/controls/UIPasteboard.h"
#include "ui/ZVStyle.h"

namespace {

constexpr CGFloat kBarBottom = 64;
constexpr CGFloat kToolbarHeight = 44;

void showNetworkActivity(bool on) { UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(on); }

std::string lowerScheme(const std::string& url) {
  const auto colon = url.find(':');
  std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

}  // namespace

ZVWebVC::ZVWebVC(std::string url) : URL_(std::move(url)) {}

ZVWebVC::~ZVWebVC() {
  // No late call of the web view reaches a screen that is gone, and the
  // indicator never stays on after it.
  if (mainWebView_) {
    // The delegate goes first, so a callback raised by stopLoading cannot enter an object that is
    // being destroyed.
    mainWebView_->setDelegate({});
    mainWebView_->stopLoading();
  }
  showNetworkActivity(false);
}

std::shared_ptr<ZVWebVC> ZVWebVC::initWithURL(const std::string& url) { return std::make_shared<ZVWebVC>(url); }

std::shared_ptr<ZVWebVC> ZVWebVC::initWithAddress(const std::string& address) { return initWithURL(address); }

bool ZVWebVC::isWebAddress(const std::string& url) {
  const std::string scheme = lowerScheme(url);
  return scheme == "http" || scheme == "https";
}

void ZVWebVC::setAvailableActions(uint64_t actions) {
  availableActions_ = actions;
  // Before the view loads there is no toolbar to refresh; viewDidLoad builds it from the value
  // stored here.
  if (isViewLoaded()) updateToolbarItems();
}

std::shared_ptr<UIBarButtonItem> ZVWebVC::item(const char* picture,
                                               void (ZVWebVC::*action)(const std::shared_ptr<UIBarButtonItem>&)) {
  // This screen owns the button and the button owns its action, so the action holds both weakly.
  // Strong captures would form a cycle that keeps them alive. A tap after the screen is gone does
  // nothing.
  std::weak_ptr<UIViewController> weak = self();
  auto made = std::make_shared<UIBarButtonItem>(UIImage::imageNamed(picture), UIBarButtonItemStylePlain, nullptr);
  std::weak_ptr<UIBarButtonItem> weakItem = made;
  made->setAction([weak, weakItem, action] {
    if (auto me = std::dynamic_pointer_cast<ZVWebVC>(weak.lock())) (me.get()->*action)(weakItem.lock());
  });
  made->setWidth(44);
  return made;
}

std::shared_ptr<UIBarButtonItem> ZVWebVC::backBarButtonItem() {
  // Made on first use and kept, so updateToolbarItems keeps changing the same object. The other
  // four getters work alike.
  if (!back_) back_ = item("web_back", &ZVWebVC::goBackClicked);
  return back_;
}

std::shared_ptr<UIBarButtonItem> ZVWebVC::forwardBarButtonItem() {
  if (!forward_) forward_ = item("web_forward", &ZVWebVC::goForwardClicked);
  return forward_;
}

std::shared_ptr<UIBarButtonItem> ZVWebVC::refreshBarButtonItem() {
  if (!refresh_) refresh_ = item("web_reload", &ZVWebVC::reloadClicked);
  return refresh_;
}

std::shared_ptr<UIBarButtonItem> ZVWebVC::stopBarButtonItem() {
  if (!stop_) stop_ = item("web_stop", &ZVWebVC::stopClicked);
  return stop_;
}

std::shared_ptr<UIBarButtonItem> ZVWebVC::actionBarButtonItem() {
  if (!action_) action_ = item("web_action", &ZVWebVC::actionButtonClicked);
  return action_;
}

void ZVWebVC::viewDidLoad() {
  ZVSecondLevelBaseVC::viewDidLoad();
  const CGSize size = view()->bounds().size;
  // A view 480 high leaves 480 - 64 - 44 = 372 for the page; one shorter than 108 gives 0, not a
  // negative height.
  mainWebView_ = std::make_shared<UIWebView>(
      CGRectMake(0, kBarBottom, size.width, std::max<CGFloat>(0, size.height - kBarBottom - kToolbarHeight)));
  mainWebView_->setDelegate(std::shared_ptr<UIWebViewDelegate>(self(), static_cast<UIWebViewDelegate*>(this)));
  view()->addSubview(mainWebView_);
  toolbar_ = std::make_shared<UIToolbar>(CGRectMake(0, size.height - kToolbarHeight, size.width, kToolbarHeight));
  toolbar_->setBackgroundColor(UIColor::whiteColor());
  view()->addSubview(toolbar_);
  // Must follow the creation of both the web view and the toolbar, or it returns without doing
  // anything.
  updateToolbarItems();

  if (!isWebAddress(URL_)) {
    // Only web pages load here: anything else ends as a failed load.
    ZVLog("web screen: not a web address: %@", URL_);
    // Called by hand because no load began, so the web view has no failure of its own to report.
    webViewDidFailLoadWithError(mainWebView_.get(), NSError(NSURLErrorDomain, NSURLErrorUnsupportedURL));
    return;
  }
  NSURLRequest request;
  request.URL = URL_;
  mainWebView_->loadRequest(request);
}

void ZVWebVC::viewWillDisappear(bool animated) {
  ZVSecondLevelBaseVC::viewWillDisappear(animated);
  // Leaving during a load (a pop, a swipe back): the load and its sign stop.
  if (mainWebView_ && mainWebView_->isLoading()) {
    mainWebView_->stopLoading();
    setLoading(false);
  }
}

void ZVWebVC::updateToolbarItems() {
  if (!toolbar_ || !mainWebView_) return;
  const bool loading = mainWebView_->isLoading();
  backBarButtonItem()->setEnabled(mainWebView_->canGoBack());
  forwardBarButtonItem()->setEnabled(mainWebView_->canGoForward());
  actionBarButtonItem()->setEnabled(!loading && availableActions_ != ZVWebVCAvailableActionsNone &&
                                    isWebAddress(pageAddress()));
  refreshBarButtonItem()->setEnabled(isWebAddress(pageAddress()));
  auto flexible = [] { return std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::FlexibleSpace, nullptr); };
  // Stop and reload share the third place, so the whole row is set again whenever the loading
  // state may have changed.
  toolbar_->setItems({backBarButtonItem(), flexible(), forwardBarButtonItem(), flexible(),
                      loading ? stopBarButtonItem() : refreshBarButtonItem(), flexible(), actionBarButtonItem()});
  toolbar_->layoutSubviews();
}

void ZVWebVC::setLoading(bool loading) {
  showNetworkActivity(loading);
  updateToolbarItems();
}

// The address the web view holds, which follows the reader's navigation, or URL_ while it holds
// none. The toolbar, the sheet and its actions all take their address from here.
std::string ZVWebVC::pageAddress() const {
  const std::string shown = mainWebView_ ? mainWebView_->request().URL : "";
  return shown.empty() ? URL_ : shown;
}

void ZVWebVC::goBackClicked(const std::shared_ptr<UIBarButtonItem>&) { mainWebView_->goBack(); }

void ZVWebVC::goForwardClicked(const std::shared_ptr<UIBarButtonItem>&) { mainWebView_->goForward(); }

void ZVWebVC::reloadClicked(const std::shared_ptr<UIBarButtonItem>&) { mainWebView_->reload(); }

void ZVWebVC::stopClicked(const std::shared_ptr<UIBarButtonItem>&) {
  mainWebView_->stopLoading();
  // Done by hand, so the indicator and toolbar do not depend on a callback after stopLoading.
  setLoading(false);
}

bool ZVWebVC::webViewShouldStartLoadWithRequest(UIWebView* webView, const NSURLRequest& request, UIWebViewNavigationType) {
  // Asked about followed links as well as the first request: a "tel:123" link is logged, passed to
  // the failure path and refused.
  if (isWebAddress(request.URL)) return true;
  ZVLog("web screen: not a web address: %@", request.URL);
  webViewDidFailLoadWithError(webView, NSError(NSURLErrorDomain, NSURLErrorUnsupportedURL));
  return false;
}

void ZVWebVC::webViewDidStartLoad(UIWebView*) { setLoading(true); }

void ZVWebVC::webViewDidFinishLoad(UIWebView* webView) {
  // Only an empty title is filled, so a caller's title stays, and so does one taken from an
  // earlier page.
  if (title().empty() && webView) setTitle(webView->stringByEvaluatingJavaScriptFromString("document.title"));
  setLoading(false);
}

void ZVWebVC::webViewDidFailLoadWithError(UIWebView*, const NSError& error) {
  // No message: the page stays as it was.
  ZVLog("web screen: load failed: %@", error.description());
  setLoading(false);
}

void ZVWebVC::actionButtonClicked(const std::shared_ptr<UIBarButtonItem>&) {
  const std::string address = pageAddress();
  std::vector<std::string> titles;
  sheetActions_.clear();
  // Adds to titles and sheetActions_ together, so equal indexes mean the same entry. If the
  // address cannot be opened, copy becomes entry 0 and mail, when possible, entry 1.
  auto offer = [&](ZVWebVCAvailableActions action, bool possible, const char* key) {
    if (!(availableActions_ & action) || !possible) return;
    titles.push_back(NSLocalizedString(key));
    sheetActions_.push_back(action);
  };
  offer(ZVWebVCAvailableActionsOpenInBrowser, UIApplication::sharedApplication()->canOpenURL(address),
        "web_open_in_browser");
  offer(ZVWebVCAvailableActionsCopyLink, true, "web_copy_link");
  offer(ZVWebVCAvailableActionsMailLink, MFMailComposeViewController::canSendMail(), "web_mail_link");
  if (titles.empty()) return;
  auto sheet = std::make_shared<UIActionSheet>(
      address, std::shared_ptr<UIActionSheetDelegate>(self(), static_cast<UIActionSheetDelegate*>(this)),
      NSLocalizedString("Cancel"), "", titles);
  sheet->showInView(view());
}

void ZVWebVC::actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) {
  // The sheet numbers all its buttons, the list only the offered ones: with a first other index of
  // 1, button 2 is entry 1.
  const int64_t entry = buttonIndex - actionSheet->firstOtherButtonIndex();
  if (entry < 0 || entry >= static_cast<int64_t>(sheetActions_.size())) return;  // cancel
  // Read again at the tap, so if the page changed while the sheet was up, the action uses the new
  // address and not the one in the sheet's heading.
  const std::string address = pageAddress();
  switch (sheetActions_[static_cast<size_t>(entry)]) {
    case ZVWebVCAvailableActionsOpenInBrowser: UIApplication::sharedApplication()->openURL(address); break;
    case ZVWebVCAvailableActionsCopyLink: UIPasteboard::generalPasteboard()->setString(address); break;
    case ZVWebVCAvailableActionsMailLink: {
      auto mail = std::make_shared<MFMailComposeViewController>();
      mail->setSubject(mainWebView_->stringByEvaluatingJavaScriptFromString("document.title"));
      mail->setMessageBody(address, false);
      mail->setMailComposeDelegate(
          std::shared_ptr<MFMailComposeViewControllerDelegate>(self(), static_cast<MFMailComposeViewControllerDelegate*>(this)));
      presentViewController(mail, true);
      break;
    }
    default: break;
  }
}

void ZVWebVC::mailComposeControllerDidFinishWithResult(MFMailComposeViewController* controller, MFMailComposeResult,
                                                       const std::optional<NSError>&) {
  // The sheet asks its presenter (the stack this screen is on) to take it down.
  if (controller) controller->dismissViewControllerAnimated(true);
}

// This pageAddress is the static one of this class, which hides the base's member. Being static,
// it can run before the base is constructed.
ZVSysMsgViewController::ZVSysMsgViewController() : ZVWebVC(pageAddress()) {}

void ZVSysMsgViewController::viewDidLoad() {
  ZVWebVC::viewDidLoad();
  // With a title set here, webViewDidFinishLoad leaves it alone and the page's own title is not
  // used.
  setTitle(NSLocalizedString("ySystemMsg"));
}

std::string ZVSysMsgViewController::pageAddress() {
  return zv::apiBaseAddress() + "files/system_messages_" + ZVHelper::getPreferredPushTag() + ".html";
}
