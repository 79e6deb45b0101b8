/*
 * Shows one page whose address is fixed at construction and requested only when the view loads;
 * the class is its own web view's delegate, so the end of a load closes the progress display.
 */
#pragma once

#include <memory>
#include <string>

#include "app/ZVSecondLevelBaseVC.h"
#include "platform/web/UIWebView.h"

// The firmware release notes: a page of the API server in a web view.
class ZVFirmwareNotesVC : public ZVSecondLevelBaseVC, public UIWebViewDelegate {
 public:
  explicit ZVFirmwareNotesVC(std::string address) : address_(std::move(address)) {}

  const std::string& address() const { return address_; }
  std::shared_ptr<UIWebView> webView() const { return webView_; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void webViewDidFinishLoad(UIWebView* webView) override;
  void webViewDidFailLoadWithError(UIWebView* webView, const NSError& error) override;

 private:
  std::string address_;
  // Null until viewDidLoad has run.
  std::shared_ptr<UIWebView> webView_;
};
