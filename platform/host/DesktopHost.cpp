/*
 * Shows the key window in a Qt window and lets Qt's event loop drive the app. Mouse, wheel and
 * keys become input for the key window; layer tree changes set one pending update request, which
 * present() answers by building a frame and copying the damaged parts to the backing store. The
 * run loop's events go through pump(), which runs what is due and sets a one-shot timer for the
 * next. The GUI application has to exist before the window, and the global handlers are cleared
 * before the state they point to is destroyed.
 */
#include "platform/host/DesktopHost.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/host/ScreenFrame.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/detail/CGContextState.h"
#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace zv {

namespace {

// Falls back on the delegate's window while the application has no key window. The answer can
// still be null, so callers check it.
std::shared_ptr<UIWindow> keyWindow() {
  auto* app = UIApplication::sharedApplication();
  if (auto w = app->keyWindow()) return w;
  if (auto d = app->delegate()) return d->window();
  return nullptr;
}

// Qt's text for Backspace and Escape is a control character, so it is cleared, and Return's "\r"
// becomes "\n". Other keys are named by the first code point they type: A gives 97 and Shift+A
// gives 65, where e->key() is 65 for both. A key without text, such as a lone Shift, keeps Qt's
// key code.
UIKeyPress keyPressFor(const QKeyEvent* e) {
  UIKeyPress press;
  press.text = e->text().toStdString();
  switch (e->key()) {
    case Qt::Key_Backspace: press.key = UIKeyPress::Backspace, press.text.clear(); break;
    case Qt::Key_Tab: press.key = UIKeyPress::Tab; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: press.key = UIKeyPress::Return, press.text.assign(1, '\n'); break;
    case Qt::Key_Escape: press.key = UIKeyPress::Escape, press.text.clear(); break;
    case Qt::Key_Left: press.key = UIKeyPress::Left; break;
    case Qt::Key_Right: press.key = UIKeyPress::Right; break;
    case Qt::Key_Up: press.key = UIKeyPress::Up; break;
    case Qt::Key_Down: press.key = UIKeyPress::Down; break;
    default: {
      const QString t = e->text();
      press.key = t.isEmpty() ? e->key() : static_cast<int>(t.toUcs4().value(0));
    }
  }
  return press;
}

// Where the phone's screen sits in the window: as large as fits, keeping its
// aspect, centred (the rest is a dark border). In device pixels of the window.
struct Placement {
  double scale = 1;  // picture pixels per point
  QRect phone;       // the picture's place in the window
  double dpr = 1;
};

// For a screen of 320x480 points in a 640x600 window at dpr 2, the window has 1280x1200 device
// pixels. The scale is min(4, 2.5) = 2.5, the picture is 800x1200 and it sits at x = (1280 - 800)
// / 2 = 240, y = 0.
Placement placementFor(QSize windowSize, double dpr) {
  Placement p;
  p.dpr = dpr > 0 ? dpr : 1;
  const CGSize points = UIScreen::mainScreen()->bounds().size;
  const double w = windowSize.width() * p.dpr, h = windowSize.height() * p.dpr;
  double s = std::min(w / points.width, h / points.height);
  // A window without width or height gives 0, and the negated test catches NaN too. Scale 1 keeps
  // the division in pointAt() valid.
  if (!(s > 0) || !std::isfinite(s)) s = 1;
  p.scale = s;
  // The picture's pixels as CGContext::createBitmap counts them.
  const int pw = static_cast<int>(std::ceil(points.width * s - 1e-6));
  // The 1e-6 absorbs rounding noise: 1200.0000001 has to stay 1200 rows, not become 1201.
  const int ph = static_cast<int>(std::ceil(points.height * s - 1e-6));
  p.phone = QRect(static_cast<int>(std::max(0.0, std::floor((w - pw) / 2))),
                  static_cast<int>(std::max(0.0, std::floor((h - ph) / 2))), pw, ph);
  return p;
}

const QColor kBorder(38, 38, 38);

// A default home for F12's pictures: the Screenshots folder of the app's data folder.
std::string screenshotFolder() {
  // A variable that is set but empty counts as unset.
  if (const char* dir = std::getenv("ZV_SCREENSHOT_DIR"); dir && *dir) return dir;
  return NSHomeDirectory() + "/Screenshots";
}

// The milliseconds at the end keep two pictures taken within one second apart: 1500 ms gives
// second 1 and the suffix 500.
std::string timestampedName() {
  const int64_t ms = Clock::nowNanos() / 1000000;
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  char name[96];
  std::snprintf(name, sizeof name, "zelvane-%s-%03d.png", stamp, static_cast<int>(ms % 1000));
  return name;
}

class HostWindow : public QWindow {
 public:
  explicit HostWindow(DesktopHost* host) : host_(host), store_(this) {
    // QBackingStore paints with QPainter in memory, which needs a raster surface.
    setSurfaceType(QSurface::RasterSurface);
    pinchRest_.setSingleShot(true);
    pinchRest_.setInterval(400);
    QObject::connect(&pinchRest_, &QTimer::timeout, [this] { endPinch(); });
  }

  ScreenFrame frame;
  Placement placement;
  // Counts frames with damage, including those built while the window is not exposed.
  int renders = 0;

  // Many changes before the next update share one request. present() lowers the flag before it
  // builds, so a change made during the build asks for another frame instead of being lost.
  void changed() {
    if (updatePending_) return;
    updatePending_ = true;
    requestUpdate();
  }

  // Builds the next frame and shows what it changed; answers whether it drew.
  bool present(bool everything) {
    updatePending_ = false;
    placement = placementFor(size(), devicePixelRatio());
    const auto damage = frame.build(keyWindow(), placement.scale);
    if (!damage.empty()) ++renders;
    // The frame is built and counted even when there is nowhere to show it. Its damage is then
    // used up, but the picture keeps it, and exposeEvent() later copies the whole picture.
    if (!isExposed()) return !damage.empty();
    const QSize windowSize = size();
    // Damage covers just the picture's changes, so a store of a new size must be filled whole,
    // border included.
    if (store_.size() != windowSize) {
      store_.resize(windowSize);
      everything = true;
    }
    QRegion region;
    if (everything) {
      region = QRegion(QRect(QPoint(0, 0), windowSize));
    } else {
      for (const CGRect& r : damage) {
        // Damage is in picture pixels and the region in window coordinates, so each rectangle is
        // shifted by the phone's place, divided by dpr and rounded outwards. With dpr 2 and the
        // phone at x = 240, pixels 5 to 15 become 245 to 255, then 122.5 to 127.5, then 122 to
        // 128.
        const QRectF dev(placement.phone.x() + r.origin.x, placement.phone.y() + r.origin.y, r.size.width, r.size.height);
        region += QRectF(dev.topLeft() / placement.dpr, dev.size() / placement.dpr).toAlignedRect();
      }
    }
    if (region.isEmpty()) return !damage.empty();
    store_.beginPaint(region);
    {
      QPainter p(store_.paintDevice());
      if (everything) p.fillRect(QRect(QPoint(0, 0), windowSize), kBorder);
      // In device pixels, one to one: a copy, not a resampling. Rectangle by
      // rectangle, each under a plain clip: Qt copies lines straight then,
      // where a clip of several rectangles takes its slow, threaded path.
      p.scale(1 / placement.dpr, 1 / placement.dpr);
      // Replaces the old pixels rather than blending with them, which keeps the drawing a plain
      // copy.
      p.setCompositionMode(QPainter::CompositionMode_Source);
      const QImage& picture = frame.renderer().context().state().image;
      for (const QRect& r : region) {
        // The region is in window coordinates while the painter now works in device pixels, so the
        // clip is multiplied by dpr again.
        p.setClipRect(QRectF(QPointF(r.topLeft()) * placement.dpr, QSizeF(r.size()) * placement.dpr));
        p.drawImage(placement.phone.topLeft(), picture);
      }
    }
    store_.endPaint();
    store_.flush(region);
    return !damage.empty();
  }

  // The phone's point under a position in the window.
  CGPoint pointAt(QPointF position) const {
    // Worked out from the size now, since the stored placement dates from the last present(). With
    // the phone at x = 240, scale 2.5 and dpr 2, window x = 200 gives (400 - 240) / 2.5 = 64
    // points. Positions on the border give points outside the screen.
    const Placement p = placementFor(size(), devicePixelRatio());
    return CGPointMake((position.x() * p.dpr - p.phone.x()) / p.scale, (position.y() * p.dpr - p.phone.y()) / p.scale);
  }

  bool insidePhone(QPointF position) const {
    const Placement p = placementFor(size(), devicePixelRatio());
    return QRectF(p.phone).contains(position * p.dpr);
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::UpdateRequest) {
      present(false);
      return true;
    }
    // The app is told to terminate before QWindow handles the close, which may end the event loop.
    if (e->type() == QEvent::Close) UIApplication::sharedApplication()->terminate();
    return QWindow::event(e);
  }

  void exposeEvent(QExposeEvent*) override {
    if (isExposed()) present(true);
  }

  // A new size usually means a new scale, so the kept picture can't be patched and the next frame
  // is drawn in full.
  void resizeEvent(QResizeEvent*) override {
    frame.invalidate();
    if (isExposed()) present(true);
  }

  void mousePressEvent(QMouseEvent* e) override {
    // A press on the border beside the phone touches nothing.
    if (e->button() != Qt::LeftButton || !insidePhone(e->position())) return;
    // Stays set until the left button is released, so a drag that leaves the phone goes on sending
    // moves and still gets its end.
    fingerDown_ = true;
    touch(UITouchPhase::Began, e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (fingerDown_ && (e->buttons() & Qt::LeftButton)) touch(UITouchPhase::Moved, e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !fingerDown_) return;
    fingerDown_ = false;
    touch(UITouchPhase::Ended, e);
  }

  // Ctrl with the wheel pinches: two fingers either side of the pointer,
  // spread a quarter further apart (or drawn a fifth closer) per notch, lifted
  // when Ctrl goes up or the wheel rests.
  void wheelEvent(QWheelEvent* e) override {
    if (!(e->modifiers() & Qt::ControlModifier) || fingerDown_) return QWindow::wheelEvent(e);
    // Qt reports 120 units for one notch of a common wheel. Finer devices send less, so 30 counts
    // as a quarter notch.
    const double notches = e->angleDelta().y() / 120.0;
    if (notches == 0) return;
    auto w = keyWindow();
    if (!w) return;
    if (!pinching_) {
      // Just the start of a pinch has to lie on the phone. Later notches keep the first centre,
      // wherever the pointer has gone.
      if (!insidePhone(e->position())) return;
      pinching_ = true;
      pinchCentre_ = pointAt(e->position());
      pinchDistance_ = kPinchStart;
      // Both fingers go down at the starting distance before the first move, so the gesture has a
      // distance to compare with.
      w->sendTouch(kPinchFingers[0], UITouchPhase::Began, pinchFinger(0));
      w->sendTouch(kPinchFingers[1], UITouchPhase::Began, pinchFinger(1));
    }
    // The power makes notches up and down cancel out: 40 grows to 50 with one notch up and returns
    // to 40 with one down. The clamp keeps the fingers from meeting or running off without limit.
    pinchDistance_ = std::clamp(pinchDistance_ * std::pow(1.25, notches), 8.0, 4000.0);
    w->sendTouch(kPinchFingers[0], UITouchPhase::Moved, pinchFinger(0));
    w->sendTouch(kPinchFingers[1], UITouchPhase::Moved, pinchFinger(1));
    // Restarts the rest timer, so the pinch ends 400 ms after its last notch.
    pinchRest_.start();
    changed();
    e->accept();
  }

  void keyReleaseEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Control) endPinch();
    QWindow::keyReleaseEvent(e);
  }

  void keyPressEvent(QKeyEvent* e) override {
    // F12 belongs to the host and is not passed to the app.
    if (e->key() == Qt::Key_F12) {
      saveOnRequest();
      return;
    }
    if (auto w = keyWindow()) w->sendKeyPress(keyPressFor(e));
    changed();
  }

 private:
  void saveOnRequest() {
    const std::string folder = screenshotFolder();
    // A folder that can't be made does not stop the attempt to save. The error is kept to explain
    // a failure in the message below.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = (std::filesystem::path(folder) / timestampedName()).string();
    if (host_->saveScreenshot(path)) {
      std::fprintf(stderr, "zelvane: F12 saved the screen to %s\n", path.c_str());
    } else {
      std::fprintf(stderr, "zelvane: F12 could not save the screen to %s%s%s\n", path.c_str(), error ? ": " : "",
                   error ? error.message().c_str() : "");
    }
  }

  // The fingers lie on a level line through the centre: at distance 50 they are 25 points to its
  // left and right.
  CGPoint pinchFinger(int which) const {
    const double half = pinchDistance_ / 2;
    return CGPointMake(pinchCentre_.x + (which == 0 ? -half : half), pinchCentre_.y);
  }

  // Called both by the rest timer and when Ctrl goes up; whichever comes second finds pinching_
  // false and does nothing. The fingers lift where they last moved to.
  void endPinch() {
    if (!pinching_) return;
    pinching_ = false;
    pinchRest_.stop();
    if (auto w = keyWindow()) {
      w->sendTouch(kPinchFingers[0], UITouchPhase::Ended, pinchFinger(0));
      w->sendTouch(kPinchFingers[1], UITouchPhase::Ended, pinchFinger(1));
    }
    changed();
  }

  void touch(UITouchPhase phase, QMouseEvent* e) {
    if (auto w = keyWindow()) w->sendTouch(0, phase, pointAt(e->position()));
    changed();
  }

  // Not owned: the host owns this window through its Impl.
  DesktopHost* host_;
  QBackingStore store_;
  bool updatePending_ = false;
  bool fingerDown_ = false;
  // The wheel's pinch: fingers 1 and 2 (the mouse is finger 0).
  static constexpr int64_t kPinchFingers[2] = {1, 2};
  static constexpr double kPinchStart = 40;
  bool pinching_ = false;
  CGPoint pinchCentre_{};
  double pinchDistance_ = kPinchStart;
  QTimer pinchRest_;
};

}  // namespace

struct DesktopHost::Impl {
  std::unique_ptr<HostWindow> window;
  QTimer runLoopTimer;

  // Runs what is due, then sets the timer for what comes next, including events the first step
  // posted.
  void pump() {
    // Only real time is driven from here; tests move virtual time themselves.
    if (Clock::isVirtual()) return;
    NSRunLoop::mainRunLoop()->runDueEvents();
    scheduleNext();
  }

  void scheduleNext() {
    const NSTimeInterval next = NSRunLoop::mainRunLoop()->nextEventTime();
    // With no event to wait for the timer rests; the wake handler calls pump() when one is posted.
    if (!std::isfinite(next)) {
      runLoopTimer.stop();
      return;
    }
    const double delay = std::max(0.0, next - Clock::now());
    // Rounded up, so that the timer does not fire just before the event is due: 12.3 ms waits 13.
    // The cap of 1e9 ms fits an int; after such a long wait pump() finds nothing due and sets the
    // timer again. An overdue event gives 0 and runs on the next turn of Qt's loop.
    runLoopTimer.start(static_cast<int>(std::ceil(std::min(delay * 1000.0, 1e9))));
  }
};

void startGuiApplication(int argc, char** argv) {
  if (QCoreApplication::instance()) return;
  // QGuiApplication keeps a reference to argc, so the variable has to outlive this call.
  static int sArgc = argc;
  new QGuiApplication(sArgc, argv);  // lives as long as the process
}

DesktopHost::DesktopHost() : impl_(std::make_unique<Impl>()) {
  // Qt needs its application object before a window is made.
  zv::detail::ensureGuiApplication();
  impl_->window = std::make_unique<HostWindow>(this);
  const CGRect screen = UIScreen::mainScreen()->bounds();
  impl_->window->resize(static_cast<int>(std::lround(screen.size.width)), static_cast<int>(std::lround(screen.size.height)));
  impl_->window->setTitle("Zelvane");
  impl_->runLoopTimer.setSingleShot(true);
  impl_->runLoopTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&impl_->runLoopTimer, &QTimer::timeout, [this] { impl_->pump(); });
  Impl* impl = impl_.get();
  // Becomes null when the timer is destroyed, which the handler checks before it uses the timer as
  // its target.
  QPointer<QObject> guard(&impl_->runLoopTimer);
  NSRunLoop::mainRunLoop()->setWakeHandler([impl, guard] {
    // Any thread: hop onto Qt's main thread.
    QObject* target = guard.data();
    if (!target) return;
    // Queued even when the caller is on the main thread, so an event that posts another does not
    // enter pump() again from within.
    QMetaObject::invokeMethod(target, [impl] { impl->pump(); }, Qt::QueuedConnection);
  });
  // Whatever changes on screen asks for one frame; an animation asks again on each of its ticks.
  setLayerTreeChangeHandler([impl] {
    if (impl->window) impl->window->changed();
  });
}

// Both handlers hold a bare pointer to Impl, so they have to go before impl_ is destroyed.
DesktopHost::~DesktopHost() {
  setLayerTreeChangeHandler({});
  NSRunLoop::mainRunLoop()->setWakeHandler({});
}

// Events already due run before the first frame is asked for, so that frame shows their effect.
void DesktopHost::show() {
  impl_->window->show();
  impl_->pump();
  impl_->window->changed();
}

bool DesktopHost::isExposed() const { return impl_->window->isExposed(); }

int DesktopHost::exec() {
  QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, [] { QCoreApplication::quit(); });
  impl_->pump();
  return QGuiApplication::exec();
}

void DesktopHost::quit(int code) { QCoreApplication::exit(code); }

// Answers true for a frame with damage even while the window is not exposed.
bool DesktopHost::paintIfNeeded() { return impl_->window->present(false); }

int DesktopHost::renderCount() const { return impl_->window->renders; }

CGFloat DesktopHost::renderScale() const {
  return placementFor(impl_->window->size(), impl_->window->devicePixelRatio()).scale;
}

CGPoint DesktopHost::pointAtWindowPosition(double x, double y) const { return impl_->window->pointAt(QPointF(x, y)); }

bool DesktopHost::saveScreenshot(const std::string& path) {
  // Drawn afresh, apart from the window's own frames: what the screen should show now.
  auto window = keyWindow();
  const CGRect screen = UIScreen::mainScreen()->bounds();
  auto context = CGContext::createBitmap(screen.size, renderScale());
  CGContextRef c = context.get();
  // Every pixel opaque black first, as behind the window's frames (the last
  // column may be only partly inside the screen).
  CGContextSetFillColorWithColor(c, kCGColorBlack);
  // The context draws in points, so the pixel counts are divided by the scale. At 1.5, 375 points
  // make 562.5 pixels, rounded up to 563, and the fill is 375.33 points wide to cover that last
  // column.
  CGContextFillRect(c, CGRectMake(0, 0, context->pixelWidth() / context->scale(), context->pixelHeight() / context->scale()));
  if (window) {
    // Pending layout and drawing are settled first, or the picture would show the state before
    // them.
    window->layoutAndDisplayIfNeeded();
    CGContextSaveGState(c);
    const CGRect f = window->frame();
    CGContextTranslateCTM(c, f.origin.x, f.origin.y);
    window->layer()->renderPresentationInContext(c);
    CGContextRestoreGState(c);
  }
  auto image = zv::detail::takeImage(*context);
  return image && image->writePNG(path);
}

void* DesktopHost::nativeWindow() const { return impl_->window.get(); }

std::string saveScreenshot(const std::string& name, const std::shared_ptr<UIView>& view) {
  const char* dir = std::getenv("ZV_SCREENSHOT_DIR");
  if (!dir || !*dir) return {};
  std::shared_ptr<UIView> target = view;
  if (!target) target = keyWindow();
  if (!target) return {};
  auto image = target->snapshotImage(true);
  if (!image) return {};
  // Only the name's last part, so a name can't write outside the folder.
  const std::string file = std::filesystem::path(name).filename().string();
  // "a/b" is written as b.png. A name that ends in a slash has no last part and is refused.
  if (file.empty() || file == "." || file == "..") return {};
  std::error_code ignored;
  // An error here shows up as a failed fopen() below.
  std::filesystem::create_directories(dir, ignored);
  const std::string path = (std::filesystem::path(dir) / (file + ".png")).string();
  const auto png = UIImagePNGRepresentation(image);
  if (png.empty()) return {};
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return {};
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  std::fclose(f);
  return ok ? path : std::string();
}

}  // namespace zv

// The host comes before finishLaunching(), so its handlers hear of events and layer changes made
// during launch. The window opens after it, when the delegate has had its chance to make its own.
// The host is destroyed on return, which clears the handlers.
int UIApplicationMain(int argc, char** argv, const std::shared_ptr<UIApplicationDelegate>& delegate) {
  zv::startGuiApplication(argc, argv);
  Clock::useRealTime();
  zv::DesktopHost host;
  auto* app = UIApplication::sharedApplication();
  app->setDelegate(delegate);
  app->finishLaunching();
  host.show();
  const int code = host.exec();
  return code;
}
