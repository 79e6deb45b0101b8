/*
 * Loads pages from the network, from files or from a string, and shows them as a Qt text document
 * inside a scroll view. A load runs from start through finish and show to loadPictures, and ends
 * in finished or fail, which tell the delegate. stopLoading raises generation_, and callbacks
 * carry the number they were started with, so those of a replaced load drop out. The page appears
 * before its pictures arrive, and each picture lays it out again. The history changes only once a
 * load has finished.
 */
#include "platform/web/UIWebView.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileSafety.h"
#include "platform/network/AFHTTPRequestOperation.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "platform/network/NSURLError.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/controls/UIScrollView.h"
#include "platform/uikit/detail/UIKitQt.h"

namespace {

// Used both as the document's margin and in the widest picture allowed; the two must agree for a
// picture to fit between the margins.
constexpr qreal kMargin = 12;
constexpr size_t kMaxPageBytes = 4 * 1024 * 1024;
constexpr size_t kMaxPictures = 16;
constexpr size_t kMaxPictureBytes = 8 * 1024 * 1024;
constexpr int kMaxPictureSide = 4096;  // pixels, before scaling to the page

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

// Turns markup characters into entities, so a plain text page shows its angle brackets instead of
// having them read as tags.
std::string escapeText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toHtmlEscaped().toStdString();
}

}  // namespace

// The laid-out document; it never loads resources (pictures, style sheets)
// itself: a picture not in yet takes no room, the web view adds each as it
// arrives.
struct UIWebView::Page {
  class Document : public QTextDocument {
   protected:
    // Qt asks here for a resource that hasn't been added to the document. Its own version would
    // try to read files, so this one doesn't call it.
    QVariant loadResource(int type, const QUrl&) override {
      if (type != QTextDocument::ImageResource) return {};
      QImage nothing(1, 1, QImage::Format_ARGB32_Premultiplied);
      nothing.fill(Qt::transparent);
      return nothing;
    }
  };
  Document document;
  QUrl base;

  Page(const std::string& html, const std::string& baseURL) {
    // Lays out at the measuring device's 72 dots per inch, so the document's sizes are points and
    // can be used as view sizes.
    document.documentLayout()->setPaintDevice(const_cast<QPaintDevice*>(zv::detail::measureDevice()));
    document.setDefaultFont(zv::detail::qFont(*UIFont::systemFontOfSize(15)));
    document.setDocumentMargin(kMargin);
    // Has to come before setHtml, since Qt applies the default style sheet only to HTML set
    // afterwards.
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
  // The web view owns the page; the weak reference here lets a replaced page go, and drawRect then
  // draws nothing.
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
  // The callbacks hold the web view weakly, so a reply that still comes in after this finds
  // nothing to act on.
  if (operation_) operation_->cancel();
  for (const auto& load : pictureLoads_) load->cancel();
}

// Puts the scroll view in place on first use rather than in the constructor. Does nothing once it
// is there, so any entry point may call it.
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
    // The width goes in first, because the document's height follows from how its text wraps. show
    // and arriving pictures also call this method directly to get the new height at once.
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
  // With a history, its current entry is loaded again. Without one, the last request is repeated,
  // unless its address is empty.
  if (historyIndex_ >= 0) {
    start(history_[static_cast<size_t>(historyIndex_)], UIWebViewNavigationTypeReload);
  } else if (!request_.URL.empty()) {
    start(request_, UIWebViewNavigationTypeReload);
  }
}

bool UIWebView::canGoBack() const { return historyIndex_ > 0; }

bool UIWebView::canGoForward() const { return historyIndex_ + 1 < static_cast<int64_t>(history_.size()); }

void UIWebView::goBack() {
  // The target index only travels along with the load; historyIndex_ moves when the page has
  // finished, so a failed step back leaves the position as it was.
  if (canGoBack()) start(history_[static_cast<size_t>(historyIndex_ - 1)], UIWebViewNavigationTypeBackForward, historyIndex_ - 1);
}

void UIWebView::goForward() {
  if (canGoForward()) start(history_[static_cast<size_t>(historyIndex_ + 1)], UIWebViewNavigationTypeBackForward, historyIndex_ + 1);
}

void UIWebView::stopLoading() {
  // Raised before the cancels, so a callback that a cancel may set off already carries an old
  // number and is ignored.
  ++generation_;
  if (operation_) operation_->cancel();
  operation_.reset();
  for (const auto& load : pictureLoads_) load->cancel();
  pictureLoads_.clear();
  picturesPending_ = 0;
  loading_ = false;
}

void UIWebView::start(const NSURLRequest& request, UIWebViewNavigationType type, int64_t historyIndex) {
  // The delegate is asked before anything is stopped, so a refusal leaves the current page and its
  // load untouched.
  if (auto d = delegate(); d && !d->webViewShouldStartLoadWithRequest(this, request, type)) return;
  stopLoading();
  request_ = request;
  loading_ = true;
  // Tells finished what to do with the history: an index of 0 or more moves there, -2 leaves it
  // alone, and -1 adds a new entry.
  pendingIndex_ = type == UIWebViewNavigationTypeBackForward ? historyIndex
                  : type == UIWebViewNavigationTypeReload    ? -2
                                                             : -1;
  // Copied after stopLoading raised it, so the number belongs to this load alone.
  const uint64_t generation = generation_;
  std::weak_ptr<UIWebView> weak = std::static_pointer_cast<UIWebView>(self());
  // Queued ahead of the file and unsupported-address results below, so the delegate hears of the
  // start before their outcome. A load replaced in the meantime isn't announced.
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
    // A file that can't be opened has the fail bit set without the end-of-file bit and is reported
    // as an error; an empty file passes and shows an empty page.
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
    // Even this immediate failure goes through the queue, so the delegate isn't called back from
    // inside start.
    dispatch_async(dispatch_get_main_queue(), [weak, generation, requestURL = request.URL] {
      if (auto me = weak.lock()) me->fail(generation, urlError(NSURLErrorUnsupportedURL, requestURL));
    });
    return;
  }
  auto manager = AFHTTPRequestOperationManager::manager();
  // Asks for the raw bytes, which the success block reads through object.data().
  manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  operation_ = manager->HTTPRequestOperationWithRequest(
      request,
      [weak, generation](const std::shared_ptr<AFHTTPRequestOperation>& op, const AFResponseObject& object) {
        auto me = weak.lock();
        if (!me) return;
        const auto* data = object.data();
        const std::string body = data ? std::string(data->begin(), data->end()) : std::string();
        // Becomes the base that relative links and pictures are resolved against; without a
        // response the requested address serves.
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
  // Ends a running load first, so its reply can't replace the string's page later. This path calls
  // show directly rather than finish, and the history stays as it is.
  stopLoading();
  request_ = NSURLRequest{};
  request_.URL = baseURL;
  show(string, baseURL);
}

void UIWebView::finish(uint64_t generation, const std::string& html, const std::string& baseURL) {
  if (generation != generation_) return;
  operation_.reset();
  show(html, baseURL);
  // Needs the page that show has just made. loading_ stays true until the pictures are done as
  // well.
  loadPictures(generation);
}

void UIWebView::loadPictures(uint64_t generation) {
  // The pictures the page names, each once, as full addresses of the kinds
  // the page may use: a page from the network reads no local files.
  std::vector<QString> names;
  std::set<QString> seen;
  // Decided by the page's own base address, not by how a picture is named.
  const bool localPage = page_->base.isLocalFile();
  for (QTextBlock block = page_->document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (!format.isImageFormat()) continue;
      const QString name = format.toImageFormat().name();
      const QUrl url = page_->base.resolved(QUrl(name));
      const QString scheme = url.scheme().toLower();
      const bool allowed = scheme == "http" || scheme == "https" || (localPage && scheme == "file");
      // The limit is tested before a name is marked as seen, and repeats don't use it up. Names
      // are kept as the page writes them, because the document looks its pictures up by that name.
      if (allowed && names.size() < kMaxPictures && seen.insert(name).second) names.push_back(name);
    }
  }
  // Set to the full count before the first load starts. Each callback below ends in pictureDone,
  // also when a picture is missing or unusable; otherwise the page would never finish.
  picturesPending_ = names.size();
  if (names.empty()) {
    finished(generation);
    return;
  }
  std::weak_ptr<UIWebView> weak = std::static_pointer_cast<UIWebView>(self());
  const CGFloat scale = UIScreen::mainScreen()->scale();
  auto add = [weak, generation, scale](const QString& name, const QByteArray& bytes) {
    auto me = weak.lock();
    if (!me || me->generation_ != generation || !me->page_) return;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Asks for the size before decoding, so a picture with too many pixels is turned away without
    // being unpacked. One whose size can't be told is left out too.
    const QSize natural = reader.size();
    if (natural.isValid() && natural.width() <= kMaxPictureSide && natural.height() <= kMaxPictureSide &&
        static_cast<size_t>(bytes.size()) <= kMaxPictureBytes) {
      // Pictures are drawn for the screen's scale, never wider than the page.
      const qreal widest = std::max<qreal>(1, me->bounds().size.width - 2 * kMargin);
      // At scale 2 on a page 320 wide, a 600 by 300 pixel picture would be 300 points wide; the
      // margins leave 296, so it is read at 592 by 296 pixels. Smaller pictures aren't enlarged.
      const qreal width = std::min<qreal>(natural.width() / scale, widest);
      const QSize pixels(std::max(1, qRound(width * scale)),
                         std::max(1, qRound(width * scale * natural.height() / natural.width())));
      reader.setScaledSize(pixels);
      QImage picture = reader.read();
      // In that example the ratio below is 2 * 72 / 96 = 1.5, and the layout makes 592 / 1.5 * 72
      // / 96 = 296 points of it.
      if (!picture.isNull()) {
        // The layout scales pictures by the page's dots per inch over 96;
        // the ratio undoes that, so a picture takes its width in points.
        picture.setDevicePixelRatio(scale * zv::detail::measureDevice()->logicalDpiX() / 96.0);
        me->page_->document.addResource(QTextDocument::ImageResource, QUrl(name), picture);
        // The text was laid out around the transparent placeholder, so it is marked as changed to
        // make room for the real size.
        me->page_->document.markContentsDirty(0, me->page_->document.characterCount());
        me->setNeedsLayout();
        // Run now, so the content view and the scrolling range grow with the page.
        me->layoutSubviews();
      }
    }
  };
  auto manager = AFHTTPRequestOperationManager::manager();
  manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  for (const QString& name : names) {
    const QUrl url = page_->base.resolved(QUrl(name));
    if (url.isLocalFile()) {
      const zv::FileRead file = zv::readFile(url.toLocalFile().toStdString(), kMaxPictureBytes);
      dispatch_async(dispatch_get_main_queue(), [weak, generation, add, name, file] {
        // The picture goes in before pictureDone, because the last pictureDone reports the page as
        // finished and the delegate should find it complete.
        if (file.isOK()) {
          add(name, QByteArray(reinterpret_cast<const char*>(file.data.data()), static_cast<qsizetype>(file.data.size())));
        }
        if (auto me = weak.lock()) me->pictureDone(generation);
      });
      continue;
    }
    NSURLRequest request;
    request.URL = url.toString().toStdString();
    auto load = manager->HTTPRequestOperationWithRequest(
        request,
        [weak, generation, add, name](const std::shared_ptr<AFHTTPRequestOperation>&, const AFResponseObject& object) {
          if (const auto* data = object.data()) {
            add(name, QByteArray(reinterpret_cast<const char*>(data->data()), static_cast<qsizetype>(data->size())));
          }
          if (auto me = weak.lock()) me->pictureDone(generation);
        },
        [weak, generation](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError&) {
          // A missing picture leaves its place empty; the page stands.
          if (auto me = weak.lock()) me->pictureDone(generation);
        });
    pictureLoads_.push_back(load);
    manager->operationQueue()->addOperation(load);
  }
}

void UIWebView::pictureDone(uint64_t generation) {
  // The zero check keeps the unsigned counter from wrapping round.
  if (generation != generation_ || picturesPending_ == 0) return;
  if (--picturesPending_ == 0) finished(generation);
}

void UIWebView::finished(uint64_t generation) {
  if (generation != generation_) return;
  pictureLoads_.clear();
  loading_ = false;
  if (pendingIndex_ >= 0) {
    historyIndex_ = pendingIndex_;
  } else if (pendingIndex_ == -1) {
    // A new page drops the entries ahead of the current one: in A, B, C with B current, opening D
    // gives A, B, D with D current.
    history_.resize(static_cast<size_t>(historyIndex_ + 1));
    history_.push_back(request_);
    historyIndex_ = static_cast<int64_t>(history_.size()) - 1;
  }
  // Called last, when the state is settled, since the delegate may start another load from here.
  if (auto d = delegate()) d->webViewDidFinishLoad(this);
}

void UIWebView::fail(uint64_t generation, const NSError& error) {
  if (generation != generation_) return;
  operation_.reset();
  loading_ = false;
  // The history and the page on show stay as they were; only the pending step is dropped.
  pendingIndex_ = -1;
  if (auto d = delegate()) d->webViewDidFailLoadWithError(this, error);
}

void UIWebView::show(const std::string& html, const std::string& baseURL) {
  attach();
  zv::detail::ensureGuiApplication();  // before any text layout
  page_ = std::make_shared<Page>(html, baseURL);
  // The content view and its tap recognizer are made once and serve later pages, which are swapped
  // in through setPage.
  if (!content_) {
    content_ = std::make_shared<PageView>();
    // The web view owns the content view, which holds the recognizer; a strong reference in its
    // block would close a circle and keep all of them alive.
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
  // The content view draws the document from its own origin, so a point in the view is the same
  // point in the document. An empty result means that no link was hit.
  const QString href = page_->document.documentLayout()->anchorAt(QPointF(point.x, point.y));
  if (href.isEmpty()) return;
  const QUrl target = page_->base.resolved(QUrl(href));
  NSURLRequest request;
  request.URL = target.toString().toStdString();
  // Goes through start like any other load, so the delegate can refuse a link.
  start(request, UIWebViewNavigationTypeLinkClicked);
}

// Runs no script: two exact strings are recognised and answered from the document, and anything
// else gives an empty string, as does having no page.
std::string UIWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
  if (!page_) return "";
  if (script == "document.title") {
    return page_->document.metaInformation(QTextDocument::DocumentTitle).toStdString();
  }
  if (script == "document.body.innerText") return page_->document.toPlainText().toStdString();
  return "";
}
