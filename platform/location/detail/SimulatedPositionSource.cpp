/*
 * Reports the position held by LocationWorld as if a receiver had measured it, and chooses between
 * this source and the Qt one. Both the delayed first fix and the world's observer end in report(),
 * which compares the position with the Run's memory and calls a handler only when there is news.
 * run_ is the lasting owner of the Run and the callbacks hold it weakly, so dropping run_ in
 * stop() silences them.
 */
#include <atomic>

#include "platform/foundation/Dispatch.h"
#include "platform/location/LocationSimulator.h"
#include "platform/location/detail/LocationWorld.h"
#include "platform/location/detail/PositionSource.h"

namespace zv::detail {

namespace {

// The simulated phone's receiver: a first fix kFixDelay after the start, then
// every move of the simulated phone; kCLErrorLocationUnknown while it has none.
class SimulatedPositionSource : public PositionSource {
 public:
  ~SimulatedPositionSource() override { stop(); }

  void start(FixHandler onFix, ErrorHandler onError) override {
    stop();
    auto run = std::make_shared<Run>();
    run->onFix = std::move(onFix);
    run->onError = std::move(onError);
    run_ = run;
    std::weak_ptr<Run> weak = run;
    observer_ = LocationWorld::shared().addObserver([weak] {
      // Moves before the first fix are not reported; the delayed call below reads whatever
      // position is current by then. The locked pointer keeps the Run alive even if a handler
      // calls stop().
      if (auto r = weak.lock(); r && r->firstFixDone) report(*r);
    });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(LocationSimulator::kFixDelay)), dispatch_get_main_queue(),
                   [weak] {
                     auto r = weak.lock();
                     if (!r) return;
                     r->firstFixDone = true;
                     report(*r);
                   });
  }

  void stop() override {
    if (observer_) LocationWorld::shared().removeObserver(observer_);
    // 0 means no observer is registered, so a repeated stop() does nothing.
    observer_ = 0;
    run_.reset();  // a pending first fix finds nothing
  }

 private:
  struct Run {
    FixHandler onFix;
    ErrorHandler onError;
    bool firstFixDone = false;
    bool failing = false;
    std::optional<CLLocationCoordinate2D> last;
  };

  static void report(Run& run) {
    const auto position = LocationWorld::shared().snapshot().position;
    if (!position) {
      // Said once until a fix comes back.
      if (!run.failing && run.onError) {
        run.failing = true;
        run.onError(kCLErrorLocationUnknown);
      }
      return;
    }
    // After an outage the same place is reported again: A, A, none, A gives a fix, nothing, an
    // error and a fix.
    if (run.last == position && !run.failing) return;  // the phone did not move
    run.failing = false;
    run.last = position;
    if (run.onFix) {
      // Course and speed are -1, unknown, since the snapshot's position is only a coordinate.
      run.onFix(std::make_shared<CLLocation>(*position, 0, kCLLocationAccuracyNearestTenMeters,
                                             kCLLocationAccuracyNearestTenMeters, -1, -1, NSDate()));
    }
  }

  std::shared_ptr<Run> run_;
  uint64_t observer_ = 0;
};

}  // namespace

std::unique_ptr<PositionSource> makePositionSource() {
  const std::string backend = LocationSimulator::backend();
  // The rfind from index 0 tests for a prefix. Any other setting, known or not, gets the simulated
  // source.
  if (backend == "qt" || backend.rfind("nmea:", 0) == 0) return makeQtPositionSource(backend);
  return std::make_unique<SimulatedPositionSource>();
}

}  // namespace zv::detail
