/*
 * Turns QtPositioning's reports into CLLocation and CLError values for a location manager, from
 * the default source or an NMEA one. Each start() makes a fresh Run shared by two threads: the Qt
 * source is created, used and disposed of on the location thread, while the handlers and the
 * stopped flag belong to the main thread. Reports are converted on the location thread and reach
 * the handlers through post(). start() and stop() queue their work on the same event loop, so the
 * cleanup of a run comes after its set-up.
 */
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QThread>
#include <QVariantMap>

#include <cmath>
#include <cstdio>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/detail/QtApplication.h"
#include "platform/location/detail/PositionSource.h"

namespace zv::detail {

namespace {

// QtPositioning's sources live on a thread of their own with its own event
// loop, as the network engine's manager does; reports hop to the main queue.
class LocationThread {
 public:
  static LocationThread& shared() {
    // Not deleted, because destroying a QThread that is still running aborts the process.
    static LocationThread* thread = new LocationThread;  // runs until the process ends
    return *thread;
  }
  // Queued even when called on the location thread itself, so work runs in the order it was handed
  // in and not inside the caller.
  void run(std::function<void()> work) { QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection); }
  QObject* context() const { return context_; }

 private:
  LocationThread() {
    ensureQtApplication();
    thread_.setObjectName("zv.location");
    thread_.start();
    context_ = new QObject;
    // From here on, work queued to context_ runs in the thread's event loop. Qt refuses to move an
    // object that has a parent, so context_ is made without one.
    context_->moveToThread(&thread_);
  }
  QThread thread_;
  QObject* context_ = nullptr;
};

CLError errorFor(QGeoPositionInfoSource::Error error) {
  return error == QGeoPositionInfoSource::AccessError ? kCLErrorDenied : kCLErrorLocationUnknown;
}

std::shared_ptr<CLLocation> locationFrom(const QGeoPositionInfo& info) {
  const auto c = info.coordinate();
  // What Qt did not deliver becomes -1; Core Location reads a negative accuracy, course or speed
  // as unknown.
  const auto attribute = [&](QGeoPositionInfo::Attribute a) {
    return info.hasAttribute(a) ? info.attribute(a) : -1.0;
  };
  // A coordinate without altitude holds NaN here, which would spread through later arithmetic.
  const double altitude = std::isnan(c.altitude()) ? 0 : c.altitude();
  // Qt counts milliseconds and NSDate seconds: 1500 becomes 1.5. A report without a valid time
  // gets the current one.
  const double stamp = info.timestamp().isValid() ? info.timestamp().toMSecsSinceEpoch() / 1000.0 : NSDate().timeIntervalSince1970();
  return std::make_shared<CLLocation>(CLLocationCoordinate2D{c.latitude(), c.longitude()}, altitude,
                                      attribute(QGeoPositionInfo::HorizontalAccuracy),
                                      attribute(QGeoPositionInfo::VerticalAccuracy),
                                      attribute(QGeoPositionInfo::Direction), attribute(QGeoPositionInfo::GroundSpeed),
                                      NSDate(stamp));
}

class QtPositionSource : public PositionSource {
 public:
  explicit QtPositionSource(std::string backend) : backend_(std::move(backend)) {}
  ~QtPositionSource() override { stop(); }

  void start(FixHandler onFix, ErrorHandler onError) override {
    // A second start() ends the run before it, so the old handlers get no more reports.
    stop();
    auto run = std::make_shared<Run>();
    run->onFix = std::move(onFix);
    run->onError = std::move(onError);
    run_ = run;
    LocationThread::shared().run([run, backend = backend_] {
      QObject* context = LocationThread::shared().context();
      QGeoPositionInfoSource* source = nullptr;
      if (backend.rfind("nmea:", 0) == 0) {
        std::string where = backend.substr(5);
        if (!where.empty() && where.front() == '/') where = "file://" + where;
        QVariantMap parameters;
        parameters.insert("nmea.source", QString::fromStdString(where));
        source = QGeoPositionInfoSource::createSource("nmea", parameters, context);
      } else {
        source = QGeoPositionInfoSource::createDefaultSource(context);
      }
      if (!source) {
        std::fprintf(stderr, "CoreLocation: no QtPositioning source for \"%s\"\n", backend.c_str());
        // Posted because the handlers belong to the main thread. run->source stays null, so a
        // later stop() finds nothing to dispose of.
        post(run, [](Run& r) {
          if (r.onError) r.onError(kCLErrorLocationUnknown);
        });
        return;
      }
      run->source = source;
      // With context as the receiver the lambda runs on the location thread. It holds run, which
      // keeps the Run alive while the connection exists.
      QObject::connect(source, &QGeoPositionInfoSource::positionUpdated, context, [run](const QGeoPositionInfo& info) {
        if (!info.isValid() || !info.coordinate().isValid()) return;
        auto location = locationFrom(info);
        post(run, [location](Run& r) {
          if (r.onFix) r.onFix(location);
        });
      });
      QObject::connect(source, &QGeoPositionInfoSource::errorOccurred, context,
                       [run](QGeoPositionInfoSource::Error error) {
                         if (error == QGeoPositionInfoSource::NoError) return;
                         post(run, [code = errorFor(error)](Run& r) {
                           if (r.onError) r.onError(code);
                         });
                       });
      source->startUpdates();
    });
  }

  void stop() override {
    auto run = std::move(run_);
    if (!run) return;
    run->stopped = true;  // main thread: reports already on their way are dropped
    // The source may only be touched on its own thread. If the set-up is still waiting in the
    // queue it runs first, and this then disposes of the source it made.
    LocationThread::shared().run([run] {
      if (!run->source) return;
      run->source->stopUpdates();
      run->source->deleteLater();
      run->source = nullptr;
    });
  }

 private:
  struct Run {
    FixHandler onFix;                           // main thread
    ErrorHandler onError;                       // main thread
    bool stopped = false;                       // main thread
    QGeoPositionInfoSource* source = nullptr;  // location thread
  };

  template <class F>
  static void post(const std::shared_ptr<Run>& run, F&& report) {
    // stopped is tested when the report runs, not when it is queued, so a stop() in between still
    // suppresses it.
    dispatch_async(dispatch_get_main_queue(), [run, report = std::forward<F>(report)] {
      if (!run->stopped) report(*run);
    });
  }

  std::string backend_;
  std::shared_ptr<Run> run_;
};

}  // namespace

std::unique_ptr<PositionSource> makeQtPositionSource(const std::string& backend) {
  return std::make_unique<QtPositionSource>(backend);
}

}  // namespace zv::detail
