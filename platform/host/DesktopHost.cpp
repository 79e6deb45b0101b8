#include "platform/host/DesktopHost.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRasterWindow>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace zv {

namespace {

std::shared_ptr<UIWindow> keyWindow() {
  auto* app = UIApplication::sharedApplication();
  if (auto w = app->keyWindow()) return w;
  if (auto d = app->delegate()) return d->window();
  return nullptr;
}

UIKeyPress keyPressFor(const QKeyEvent* e) {
  UIKeyPress press;
  press.text = e->text().toStdString();
  switch (e->key()) {
    case Qt::Key_Backspace: press.key = UIKeyPress::Backspace, press.text.clear(); break;
    case Qt::Key_Tab: press.key = UIKeyPress::Tab; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: press.key = UIKeyPress::Return, press.text = "\n"; break;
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

class HostWindow : public QRasterWindow {
 public:
  explicit HostWindow(DesktopHost* host) : host_(host) {}

  QImage frame;
  int renders = 0;
  bool dirty = true;

  void render() {
    auto window = keyWindow();
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const qreal dpr = devicePixelRatio() > 0 ? devicePixelRatio() : 1;
    auto context = CGContext::createBitmap(screen.size, dpr);
    CGContextSetFillColorWithColor(context.get(), kCGColorBlack);
    CGContextFillRect(context.get(), screen);
    if (window) {
      window->layoutAndDisplayIfNeeded();
      CGContextRef c = context.get();
      CGContextSaveGState(c);
      const CGRect f = window->frame();
      CGContextTranslateCTM(c, f.origin.x, f.origin.y);
      window->layer()->renderPresentationInContext(c);
      CGContextRestoreGState(c);
    }
    auto image = context->makeImage();
    frame = image ? zv::detail::qimage(*image) : QImage();
    ++renders;
    dirty = hasRunningAnimations();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (dirty || frame.isNull()) render();
    QPainter p(this);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(width(), height())), frame);
  }

  void mousePressEvent(QMouseEvent* e) override { touch(UITouchPhase::Began, e); }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() & Qt::LeftButton) touch(UITouchPhase::Moved, e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override { touch(UITouchPhase::Ended, e); }

  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_F12) {
      // A picture of the screen on request.
      const char* dir = std::getenv("ZV_SCREENSHOT_DIR");
      const std::string folder = dir && *dir ? dir : ".";
      host_->saveScreenshot(folder + "/zelvane-" + std::to_string(static_cast<long long>(Clock::now())) + ".png");
      return;
    }
    if (auto w = keyWindow()) w->sendKeyPress(keyPressFor(e));
    changed();
  }

  bool event(QEvent* e) override {
    if (e->type() == QEvent::Close) {
      UIApplication::sharedApplication()->terminate();
    }
    return QRasterWindow::event(e);
  }

 public:
  void changed() {
    dirty = true;
    requestUpdate();
  }

 private:
  void touch(UITouchPhase phase, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton && phase != UITouchPhase::Moved) return;
    if (auto w = keyWindow()) {
      const QPointF p = e->position();
      w->sendTouch(0, phase, CGPointMake(p.x(), p.y()));
    }
    changed();
  }

  DesktopHost* host_;
};

}  // namespace

struct DesktopHost::Impl {
  std::unique_ptr<HostWindow> window;
  QTimer runLoopTimer;
  QTimer frameTimer;
  int exitCode = 0;
  bool running = false;

  void pump() {
    // Only real time is driven from here; tests move virtual time themselves.
    if (!Clock::isVirtual()) {
      auto* loop = NSRunLoop::mainRunLoop();
      if (loop->runDueEvents() && window) window->changed();
      scheduleNext();
    }
    if (window && (window->dirty || hasRunningAnimations())) window->changed();
  }

  void scheduleNext() {
    const NSTimeInterval next = NSRunLoop::mainRunLoop()->nextEventTime();
    if (!std::isfinite(next)) {
      runLoopTimer.stop();
      return;
    }
    const double delay = std::max(0.0, next - Clock::now());
    runLoopTimer.start(static_cast<int>(std::min(delay * 1000.0, 1e9)));
  }
};

void startGuiApplication(int argc, char** argv) {
  if (QCoreApplication::instance()) return;
  static int sArgc = argc;
  new QGuiApplication(sArgc, argv);  // lives as long as the process
}

DesktopHost::DesktopHost() : impl_(std::make_unique<Impl>()) {
  zv::detail::ensureGuiApplication();
  impl_->window = std::make_unique<HostWindow>(this);
  const CGRect screen = UIScreen::mainScreen()->bounds();
  impl_->window->resize(static_cast<int>(std::lround(screen.size.width)), static_cast<int>(std::lround(screen.size.height)));
  impl_->window->setTitle("Zelvane");
  impl_->runLoopTimer.setSingleShot(true);
  QObject::connect(&impl_->runLoopTimer, &QTimer::timeout, [this] { impl_->pump(); });
  impl_->frameTimer.setInterval(16);
  QObject::connect(&impl_->frameTimer, &QTimer::timeout, [this] {
    if (impl_->window && hasRunningAnimations()) impl_->window->changed();
  });
  Impl* impl = impl_.get();
  QPointer<QObject> guard(&impl_->runLoopTimer);
  NSRunLoop::mainRunLoop()->setWakeHandler([impl, guard] {
    // Any thread: hop onto Qt's main thread.
    QObject* target = guard.data();
    if (!target) return;
    QMetaObject::invokeMethod(target, [impl] { impl->pump(); }, Qt::QueuedConnection);
  });
  setLayerTreeChangeHandler([impl] {
    if (impl->window) impl->window->changed();
  });
}

DesktopHost::~DesktopHost() {
  setLayerTreeChangeHandler({});
  NSRunLoop::mainRunLoop()->setWakeHandler({});
}

void DesktopHost::show() {
  impl_->window->show();
  impl_->frameTimer.start();
  impl_->pump();
}

bool DesktopHost::isExposed() const { return impl_->window->isExposed(); }

int DesktopHost::exec() {
  QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, [] { QCoreApplication::quit(); });
  impl_->pump();
  return QGuiApplication::exec();
}

void DesktopHost::quit(int code) { QCoreApplication::exit(code); }

bool DesktopHost::paintIfNeeded() {
  if (!impl_->window->dirty && !impl_->window->frame.isNull()) return false;
  impl_->window->render();
  impl_->window->requestUpdate();
  return true;
}

int DesktopHost::renderCount() const { return impl_->window->renders; }

bool DesktopHost::saveScreenshot(const std::string& path) {
  impl_->window->render();
  return impl_->window->frame.save(QString::fromStdString(path), "PNG");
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
  if (file.empty() || file == "." || file == "..") return {};
  std::error_code ignored;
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
