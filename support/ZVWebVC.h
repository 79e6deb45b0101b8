#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/messageui/MFMailComposeViewController.h"
#include "platform/uikit/controls/UIActionSheet.h"
#include "platform/web/UIWebView.h"

class UIBarButtonItem;
class UIToolbar;

// What the action button offers for the page shown.
enum ZVWebVCAvailableActions : uint64_t {
  ZVWebVCAvailableActionsNone = 0,
  ZVWebVCAvailableActionsOpenInBrowser = 1 << 0,  // when the phone can open the address
  ZVWebVCAvailableActionsCopyLink = 1 << 1,
  ZVWebVCAvailableActionsMailLink = 1 << 2,       // when mail can be sent
  ZVWebVCAvailableActionsAll = (1 << 3) - 1,
};

// The in-app browser: a pushed screen with a web view and a toolbar of back,
// forward, reload (stop while a page loads) and the action button; the
// network-activity indicator shows while a page loads. Only http and https
// addresses load: any other fails as a failed load does, without a message.
// A caller sets the title; a screen without one takes the page's.
class ZVWebVC : public ZVSecondLevelBaseVC,
                public UIWebViewDelegate,
                public UIActionSheetDelegate,
                public MFMailComposeViewControllerDelegate {
 public:
  explicit ZVWebVC(std::string url);
  ~ZVWebVC() override;
  static std::shared_ptr<ZVWebVC> initWithURL(const std::string& url);
  // The same, for an address typed as text.
  static std::shared_ptr<ZVWebVC> initWithAddress(const std::string& address);

  const std::string& URL() const { return URL_; }
  std::shared_ptr<UIWebView> mainWebView() const { return mainWebView_; }
  uint64_t availableActions() const { return availableActions_; }
  void setAvailableActions(uint64_t actions);
  std::shared_ptr<UIBarButtonItem> backBarButtonItem();
  std::shared_ptr<UIBarButtonItem> forwardBarButtonItem();
  std::shared_ptr<UIBarButtonItem> refreshBarButtonItem();
  std::shared_ptr<UIBarButtonItem> stopBarButtonItem();
  std::shared_ptr<UIBarButtonItem> actionBarButtonItem();
  std::shared_ptr<UIToolbar> toolbar() const { return toolbar_; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // The toolbar's actions.
  void goBackClicked(const std::shared_ptr<UIBarButtonItem>& sender);
  void goForwardClicked(const std::shared_ptr<UIBarButtonItem>& sender);
  void reloadClicked(const std::shared_ptr<UIBarButtonItem>& sender);
  void stopClicked(const std::shared_ptr<UIBarButtonItem>& sender);
  void actionButtonClicked(const std::shared_ptr<UIBarButtonItem>& sender);
  // Enables back and forward by the history, shows stop or reload by the load.
  void updateToolbarItems();

  // UIWebViewDelegate.
  bool webViewShouldStartLoadWithRequest(UIWebView* webView, const NSURLRequest& request,
                                         UIWebViewNavigationType navigationType) override;
  void webViewDidStartLoad(UIWebView* webView) override;
  void webViewDidFinishLoad(UIWebView* webView) override;
  void webViewDidFailLoadWithError(UIWebView* webView, const NSError& error) override;
  // UIActionSheetDelegate: the action button's entries.
  void actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, int64_t buttonIndex) override;
  // MFMailComposeViewControllerDelegate: the composer goes, whatever the result.
  void mailComposeControllerDidFinishWithResult(MFMailComposeViewController* controller, MFMailComposeResult result,
                                               const std::optional<NSError>& error) override;

  // Whether an address is one the screen loads (http or https).
  static bool isWebAddress(const std::string& url);

 private:
  std::shared_ptr<UIBarButtonItem> item(const char* picture, void (ZVWebVC::*action)(const std::shared_ptr<UIBarButtonItem>&));
  void setLoading(bool loading);
  std::string pageAddress() const;

  std::string URL_;
  std::shared_ptr<UIWebView> mainWebView_;
  std::shared_ptr<UIToolbar> toolbar_;
  uint64_t availableActions_ = ZVWebVCAvailableActionsAll;
  std::shared_ptr<UIBarButtonItem> back_, forward_, refresh_, stop_, action_;
  std::vector<int64_t> sheetActions_;  // the action sheet's entries, by button index
};

// The system messages page: a web screen titled "ySystemMsg" over the
// server's page in the phone's language.
class ZVSysMsgViewController : public ZVWebVC {
 public:
  ZVSysMsgViewController();
  explicit ZVSysMsgViewController(std::string url) : ZVWebVC(std::move(url)) {}
  void viewDidLoad() override;
  // "<API base address>files/system_messages_<en|zh>.html".
  static std::string pageAddress();
};
