#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/network/NSURLRequest.h"
#include "platform/uikit/UIView.h"

class AFHTTPRequestOperation;
class UIScrollView;
class UIWebView;

enum UIWebViewNavigationType {
  UIWebViewNavigationTypeLinkClicked,
  UIWebViewNavigationTypeFormSubmitted,
  UIWebViewNavigationTypeBackForward,
  UIWebViewNavigationTypeReload,
  UIWebViewNavigationTypeFormResubmitted,
  UIWebViewNavigationTypeOther,
};

// What a web view tells its delegate, on the main queue. Every method is optional.
class UIWebViewDelegate {
 public:
  virtual ~UIWebViewDelegate() = default;
  virtual bool webViewShouldStartLoadWithRequest(UIWebView* webView, const NSURLRequest& request,
                                                 UIWebViewNavigationType navigationType) {
    (void)webView, (void)request, (void)navigationType;
    return true;
  }
  virtual void webViewDidStartLoad(UIWebView* webView) { (void)webView; }
  virtual void webViewDidFinishLoad(UIWebView* webView) { (void)webView; }
  virtual void webViewDidFailLoadWithError(UIWebView* webView, const NSError& error) { (void)webView, (void)error; }
};

// The platform's web view, for pages of simple HTML: headings, paragraphs,
// lists, tables, emphasis, line breaks, rules and links. No scripts, forms,
// style sheets of the page or images from the network. Pages come from
// http(s) addresses (through the HTTP client) or file:// paths, or as a text.
// The page scrolls in the web view's scroll view; a tapped link loads in place.
class UIWebView : public UIView {
 public:
  explicit UIWebView(CGRect frame);
  ~UIWebView() override;

  std::shared_ptr<UIWebViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIWebViewDelegate> delegate) { delegate_ = std::move(delegate); }

  void loadRequest(const NSURLRequest& request);
  // baseURL resolves the page's relative links ("" for none).
  void loadHTMLString(const std::string& string, const std::string& baseURL);
  // The request of the page shown (or being loaded).
  const NSURLRequest& request() const { return request_; }
  bool isLoading() const { return loading_; }
  void stopLoading();
  void reload();

  std::shared_ptr<UIScrollView> scrollView();

  // Only "document.title" and "document.body.innerText" are understood;
  // anything else gives "".
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script) const;

  void layoutSubviews() override;

  struct Page;  // the laid-out document

 private:
  void attach();
  void start(const NSURLRequest& request, UIWebViewNavigationType type);
  void show(const std::string& html, const std::string& baseURL);
  void finish(uint64_t generation, const std::string& html, const std::string& baseURL);
  void fail(uint64_t generation, const NSError& error);
  void tapped(CGPoint point);

  std::weak_ptr<UIWebViewDelegate> delegate_;
  NSURLRequest request_;
  bool loading_ = false;
  uint64_t generation_ = 0;  // a newer load or a stop makes earlier replies stale
  std::shared_ptr<AFHTTPRequestOperation> operation_;  // the running HTTP exchange
  std::shared_ptr<UIScrollView> scrollView_;
  std::shared_ptr<UIView> content_;
  std::shared_ptr<Page> page_;
};
