#pragma once

#include <memory>
#include <string>
#include <vector>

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
// lists, tables, emphasis, line breaks, rules, links and pictures. No
// scripts, forms or style sheets of the page. Pages come from http(s)
// addresses (through the HTTP client) or file:// paths, or as a text; a
// page's pictures from the same kinds of address (at most 16 a page, 8 MiB
// each, shown no wider than the page). The page shows as soon as its text
// is in; the load finishes once its pictures are in or failed. The page
// scrolls in the web view's scroll view; a tapped link loads in place.
// Loaded pages make the history that goBack and goForward walk.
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
  // Stops the page and its pictures; the delegate hears nothing more of it.
  void stopLoading();
  void reload();
  bool canGoBack() const;
  bool canGoForward() const;
  void goBack();
  void goForward();

  std::shared_ptr<UIScrollView> scrollView();

  // Only "document.title" and "document.body.innerText" are understood;
  // anything else gives "".
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script) const;

  void layoutSubviews() override;

  struct Page;  // the laid-out document

 private:
  void attach();
  void start(const NSURLRequest& request, UIWebViewNavigationType type, int64_t historyIndex = -1);
  void show(const std::string& html, const std::string& baseURL);
  void finish(uint64_t generation, const std::string& html, const std::string& baseURL);
  void loadPictures(uint64_t generation);
  void pictureDone(uint64_t generation);
  void finished(uint64_t generation);
  void fail(uint64_t generation, const NSError& error);
  void tapped(CGPoint point);

  std::weak_ptr<UIWebViewDelegate> delegate_;
  NSURLRequest request_;
  bool loading_ = false;
  uint64_t generation_ = 0;  // a newer load or a stop makes earlier replies stale
  std::shared_ptr<AFHTTPRequestOperation> operation_;  // the running HTTP exchange
  std::vector<std::shared_ptr<AFHTTPRequestOperation>> pictureLoads_;
  size_t picturesPending_ = 0;
  // The pages loaded, and where in them the view is; the history place the
  // running load goes to (-1: a new page after the current one, -2: the
  // current one again).
  std::vector<NSURLRequest> history_;
  int64_t historyIndex_ = -1;
  int64_t pendingIndex_ = -1;
  std::shared_ptr<UIScrollView> scrollView_;
  std::shared_ptr<UIView> content_;
  std::shared_ptr<Page> page_;
};
