#include "platform/web/UIWebView.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>

#include <fstream>
#include <sstream>

#include "platform/foundation/Dispatch.h"
#include "platform/network/AFHTTPRequestOperation.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "platform/network/NSURLError.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "platform/uikit/detail/UIKitQt.h"

namespace {

constexpr qreal kMargin = 12;
constexpr size_t kMaxPageBytes = 4 * 1024 * 1024;

// Pages bring no style sheets of their own; this one keeps them in the look
// of the app: body text 15, headings 22 and 17, links in the brand teal.
const char* kStyleSheet =
    "body { color: #333333; } "
    "h1 { font-size: 22pt; font-weight: 600; } "
    "h2 { font-size: 17pt; font-weight: 600; } "
    "h3 { font-size: 15pt; font-weight: 600; } "
    "a { color: #007897; text-decoration: underline; } "
    "li { margin-bottom: 4px; }";

NSError urlError(int64_t code, const std::string& url) {
  return NSError(NSURLErrorDomain, code, {{NSURLErrorFailingURLStringErrorKey, url}});
}

std::string escapeText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toHtmlEscaped().toStdString();
}

}  // namespace

// The laid-out document; it never loads resources (images, style sheets) itself.
struct UIWebView::Page {
  class Document : public QTextDocument {
   protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
  };
  Document document;
  QUrl base;

  Page(const std::string& html, const std::string& baseURL) {
    document.documentLayout()->setPaintDevice(const_cast<QPaintDevice*>(zv::detail::measureDevice()));
    document.setDefaultFont(zv::detail::qFont(*UIFont::systemFontOfSize(15)));
    document.setDocumentMargin(kMargin);
    document.setDefaultStyleSheet(QString::fromUtf8(kStyleSheet));
    document.setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
    base = QUrl(QString::fromStdString(baseURL));
  }
};

namespace {

// Draws the page; as tall as the laid-out document.
class PageView : public UIView {
 public:
  PageView() : UIView(CGRectZero) {}
  void setPage(std::weak_ptr<UIWebView::Page> page) {
    page_ = std::move(page);
    setNeedsDisplay();
  }
  void drawRect(CGRect rect) override {
    auto page = page_.lock();
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!page || !c) return;
    zv::detail::NativePainter painter(c);
    page->document.drawContents(&*painter, QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height));
  }

 private:
  std::weak_ptr<UIWebView::Page> page_;
};

}  // namespace

UIWebView::UIWebView(CGRect frame) : UIView(frame) {
  setBackgroundColor(UIColor::whiteColor());
  scrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, 0, frame.size.width, frame.size.height));
  scrollView_->setAlwaysBounceVertical(true);
}

UIWebView::~UIWebView() {
  if (operation_) operation_->cancel();
}

void UIWebView::attach() {
  if (scrollView_->superview().get() == this) return;
  addSubview(scrollView_);
}

std::shared_ptr<UIScrollView> UIWebView::scrollView() {
  attach();
  return scrollView_;
}

void UIWebView::layoutSubviews() {
  attach();
  scrollView_->setFrame(bounds());
  const CGFloat width = bounds().size.width;
  CGFloat height = 0;
  if (page_) {
    page_->document.setTextWidth(width);
    height = page_->document.size().height();
  }
  if (content_) {
    content_->setFrame(CGRectMake(0, 0, width, height));
    content_->setNeedsDisplay();
  }
  scrollView_->setContentSize(CGSizeMake(width, height));
}

void UIWebView::loadRequest(const NSURLRequest& request) { start(request, UIWebViewNavigationTypeOther); }

void UIWebView::reload() {
  if (!request_.URL.empty()) start(request_, UIWebViewNavigationTypeReload);
}

void UIWebView::stopLoading() {
  ++generation_;
  if (operation_) operation_->cancel();
  operation_.reset();
  loading_ = false;
}

void UIWebView::start(const NSURLRequest& request, UIWebViewNavigationType type) {
  if (auto d = delegate(); d && !d->webViewShouldStartLoadWithRequest(this, request, type)) return;
  stopLoading();
  request_ = request;
  loading_ = true;
  const uint64_t generation = generation_;
  std::weak_ptr<UIWebView> weak = std::static_pointer_cast<UIWebView>(self());
  dispatch_async(dispatch_get_main_queue(), [weak, generation] {
    auto me = weak.lock();
    if (!me || me->generation_ != generation) return;
    if (auto d = me->delegate()) d->webViewDidStartLoad(me.get());
  });

  const QUrl url(QString::fromStdString(request.URL));
  const std::string scheme = url.scheme().toLower().toStdString();
  if (scheme == "file") {
    // Read now, reported on the main queue like a network reply.
    std::ifstream in(url.toLocalFile().toStdString(), std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    const std::string body = bytes.str();
    const bool ok = in.good() || in.eof();
    dispatch_async(dispatch_get_main_queue(), [weak, generation, ok, body, requestURL = request.URL] {
      auto me = weak.lock();
      if (!me) return;
      if (!ok || body.size() > kMaxPageBytes) {
        me->fail(generation, urlError(NSURLErrorCannotDecodeContentData, requestURL));
      } else {
        me->finish(generation, body, requestURL);
      }
    });
    return;
  }
  if (scheme != "http" && scheme != "https") {
    dispatch_async(dispatch_get_main_queue(), [weak, generation, requestURL = request.URL] {
      if (auto me = weak.lock()) me->fail(generation, urlError(NSURLErrorUnsupportedURL, requestURL));
    });
    return;
  }
  auto manager = AFHTTPRequestOperationManager::manager();
  manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  operation_ = manager->HTTPRequestOperationWithRequest(
      request,
      [weak, generation](const std::shared_ptr<AFHTTPRequestOperation>& op, const AFResponseObject& object) {
        auto me = weak.lock();
        if (!me) return;
        const auto* data = object.data();
        const std::string body = data ? std::string(data->begin(), data->end()) : std::string();
        const std::string finalURL = op->response() ? op->response()->URL : me->request_.URL;
        if (body.size() > kMaxPageBytes) {
          me->fail(generation, urlError(NSURLErrorCannotDecodeContentData, finalURL));
          return;
        }
        // A plain text page shows as it stands.
        const bool plain = op->response() && op->response()->MIMEType == "text/plain";
        me->finish(generation, plain ? "<pre>" + escapeText(body) + "</pre>" : body, finalURL);
      },
      [weak, generation](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError& error) {
        if (auto me = weak.lock()) me->fail(generation, error);
      });
  manager->operationQueue()->addOperation(operation_);
}

void UIWebView::loadHTMLString(const std::string& string, const std::string& baseURL) {
  stopLoading();
  request_ = NSURLRequest{};
  request_.URL = baseURL;
  show(string, baseURL);
}

void UIWebView::finish(uint64_t generation, const std::string& html, const std::string& baseURL) {
  if (generation != generation_) return;
  operation_.reset();
  loading_ = false;
  show(html, baseURL);
  if (auto d = delegate()) d->webViewDidFinishLoad(this);
}

void UIWebView::fail(uint64_t generation, const NSError& error) {
  if (generation != generation_) return;
  operation_.reset();
  loading_ = false;
  if (auto d = delegate()) d->webViewDidFailLoadWithError(this, error);
}

void UIWebView::show(const std::string& html, const std::string& baseURL) {
  attach();
  zv::detail::ensureGuiApplication();  // before any text layout
  page_ = std::make_shared<Page>(html, baseURL);
  if (!content_) {
    content_ = std::make_shared<PageView>();
    std::weak_ptr<UIWebView> weak = std::static_pointer_cast<UIWebView>(self());
    auto tap = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer* recognizer) {
      auto me = weak.lock();
      if (me && recognizer->state() == UIGestureRecognizerStateRecognized) {
        me->tapped(recognizer->locationInView(me->content_));
      }
    });
    content_->addGestureRecognizer(tap);
    scrollView_->addSubview(content_);
  }
  std::static_pointer_cast<PageView>(content_)->setPage(page_);
  scrollView_->setContentOffset(CGPointMake(0, 0));
  setNeedsLayout();
  layoutSubviews();
}

void UIWebView::tapped(CGPoint point) {
  if (!page_) return;
  const QString href = page_->document.documentLayout()->anchorAt(QPointF(point.x, point.y));
  if (href.isEmpty()) return;
  const QUrl target = page_->base.resolved(QUrl(href));
  NSURLRequest request;
  request.URL = target.toString().toStdString();
  start(request, UIWebViewNavigationTypeLinkClicked);
}

std::string UIWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
  if (!page_) return "";
  if (script == "document.title") {
    return page_->document.metaInformation(QTextDocument::DocumentTitle).toStdString();
  }
  if (script == "document.body.innerText") return page_->document.toPlainText().toStdString();
  return "";
}
