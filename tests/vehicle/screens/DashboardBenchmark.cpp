// The riding dashboard at 750 x 1334 pixels, connected to a simulated
// vehicle, drawn the way the desktop window draws it (only what changed):
//   BM_DashboardFullRedraw  one redraw from the mirror and every pixel drawn again
//   BM_DashboardSpeedOnly   one redraw after a reply that changed only the speed,
//                           and the frame the window then draws
//   BM_DashboardAtRest      the process's CPU while the dashboard polls a vehicle
//                           at rest at 10 Hz: counter cpu_percent (of one core),
//                           over 20 s of the clock with a frame whenever
//                           something on screen changed
// The redraws count the whole process's CPU time: Qt's raster engine hands
// large fills to helper threads.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/host/ScreenFrame.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "sim/vehicle/RegisterFile.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/sim/vehicle/SearchAndConnect.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVBLEDevice.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/screens/ZVMainVC.h"
#include "vehicle/screens/ZVVehicleScreens.h"

namespace {

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Dashboard {
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<ZVMainVC> screen;
  std::shared_ptr<zv::sim::SimulatedVehicle> vehicle;
  zv::ScreenFrame frame;
};

// A dashboard on a 375 x 667 point screen at scale 2, connected to a Bexa.
std::unique_ptr<Dashboard> dashboard() {
  const auto data = std::filesystem::temp_directory_path() / ("zv-dashboard-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(data);
  setenv("ZV_DATA_DIR", data.c_str(), 1);
  setenv("ZV_CAMERA", "none", 1);
  Clock::useVirtualTime();
  UIScreen::mainScreen()->setBoundsAndScale({375, 667}, 2);
  auto d = std::make_unique<Dashboard>();
  ZVRegisterVehicleScreens();
  d->window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
  d->screen = std::make_shared<ZVMainVC>();
  d->window->setRootViewController(std::make_shared<UINavigationController>(d->screen));
  d->window->makeKeyAndVisible();
  zv::sim::VehicleConfig config;
  config.line = 2;
  d->vehicle = zv::sim::SimulatedVehicle::make(config);
  d->vehicle->install();
  d->vehicle->setRiding(false);
  zv::test::connectListed(*d->vehicle);
  Clock::advance(1.0);
  d->frame.build(d->window, 2);
  return d;
}

void setSpeed(int metresPerHour) {
  ZVCmdMap.set(39, static_cast<int16_t>(metresPerHour));
  ZVCmdMap.set(40, static_cast<int16_t>(metresPerHour));
}

void BM_DashboardFullRedraw(benchmark::State& state) {
  auto d = dashboard();
  d->screen->stopUpdateEngine();
  int turn = 0;
  for (auto _ : state) {
    setSpeed(turn++ % 2 ? 12300 : 8700);
    d->screen->redraw();
    d->frame.invalidate();
    benchmark::DoNotOptimize(d->frame.build(d->window, 2));
    state.PauseTiming();
    Clock::advance(0.5);  // the arc settles between redraws
    d->frame.build(d->window, 2);
    state.ResumeTiming();
  }
  state.SetLabel("750x1334, every pixel");
}
BENCHMARK(BM_DashboardFullRedraw)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DashboardSpeedOnly(benchmark::State& state) {
  auto d = dashboard();
  d->screen->stopUpdateEngine();
  int turn = 0;
  for (auto _ : state) {
    setSpeed(turn++ % 2 ? 12300 : 8700);
    d->screen->redraw();
    benchmark::DoNotOptimize(d->frame.build(d->window, 2));
    state.PauseTiming();
    Clock::advance(0.5);
    d->frame.build(d->window, 2);
    state.ResumeTiming();
  }
  state.SetLabel("750x1334, what changed");
}
BENCHMARK(BM_DashboardSpeedOnly)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DashboardAtRest(benchmark::State& state) {
  auto d = dashboard();
  bool changed = true;
  zv::setLayerTreeChangeHandler([&changed] { changed = true; });
  constexpr double kSeconds = 20, kFrame = 1.0 / 60;
  double percent = 0;
  for (auto _ : state) {
    d->vehicle->clearReceivedFrames();
    const double start = cpuSeconds();
    int frames = 0;
    for (double t = 0; t < kSeconds; t += kFrame) {
      Clock::advance(kFrame);
      if (!changed) continue;
      changed = false;
      d->frame.build(d->window, 2);
      ++frames;
    }
    percent = (cpuSeconds() - start) / kSeconds * 100;
    state.counters["frames"] = frames;
    state.counters["reads"] = static_cast<double>(d->vehicle->receivedFrames().size());
  }
  zv::setLayerTreeChangeHandler({});
  state.counters["cpu_percent"] = percent;
}
BENCHMARK(BM_DashboardAtRest)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // the platform starts its own application on first use
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
