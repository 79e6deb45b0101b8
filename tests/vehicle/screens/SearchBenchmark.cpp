// The vehicle search screen at 750 x 1334 pixels, drawn the way the desktop
// window draws it (only what changed), the simulated vehicles on the radio:
//   BM_SearchRadarFrame   one frame of the radar turning (1/60 s of the clock
//                         and the frame drawn), the whole process's CPU
//   BM_SearchRadarTwoSeconds  120 such frames, for counting instructions
//   BM_SearchAtRest       the process's CPU while the screen waits for a tap,
//                         its radar turning: counter cpu_percent (of one core)
//                         over 20 s of the clock with a frame whenever
//                         something on screen changed; frames counts them
//   BM_SearchListAtRest   the same for the list left after a scan
// Offline (no server): the screen's requests fail quietly.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "platform/foundation/Clock.h"
#include "platform/host/ScreenFrame.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "sim/vehicle/DefaultVehicles.h"
#include "vehicle/screens/ZVSearchDeviceVC.h"
#include "vehicle/screens/ZVVehicleScreens.h"

namespace {

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Search {
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<ZVSearchDeviceVC> screen;
  std::vector<std::shared_ptr<zv::sim::SimulatedVehicle>> vehicles;
  zv::ScreenFrame frame;
};

// The search screen as the root of the app's stack on a 375 x 667 point screen at scale 2.
std::unique_ptr<Search> searchScreen() {
  const auto data = std::filesystem::temp_directory_path() / ("zv-search-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(data);
  setenv("ZV_DATA_DIR", data.c_str(), 1);
  setenv("ZV_API_BASE_URL", "http://127.0.0.1:9", 1);
  Clock::useVirtualTime();
  UIScreen::mainScreen()->setBoundsAndScale({375, 667}, 2);
  auto s = std::make_unique<Search>();
  ZVRegisterVehicleScreens();
  s->vehicles = zv::sim::installDefaultVehicles();
  s->window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
  s->screen = std::make_shared<ZVSearchDeviceVC>();
  s->window->setRootViewController(std::make_shared<UINavigationController>(s->screen));
  s->window->makeKeyAndVisible();
  Clock::advance(1.0);
  s->frame.build(s->window, 2);
  return s;
}

void BM_SearchRadarFrame(benchmark::State& state) {
  auto s = searchScreen();
  for (auto _ : state) {
    Clock::advance(1.0 / 60);
    benchmark::DoNotOptimize(s->frame.build(s->window, 2));
  }
  state.SetLabel("750x1334, the radar turning");
}
BENCHMARK(BM_SearchRadarFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Two seconds of the radar, 120 frames: a fixed amount of work whose
// instructions callgrind counts the same under any load:
//   valgrind --tool=callgrind --toggle-collect='*turnTwoSeconds*'
//     vehicle_screens_search_benchmark --benchmark_filter=TwoSeconds --benchmark_min_time=0.01
[[gnu::noinline]] void turnTwoSeconds(Search& s) {
  for (int i = 0; i < 120; ++i) {
    Clock::advance(1.0 / 60);
    benchmark::DoNotOptimize(s.frame.build(s.window, 2));
  }
}

void BM_SearchRadarTwoSeconds(benchmark::State& state) {
  auto s = searchScreen();
  for (auto _ : state) turnTwoSeconds(*s);
  state.SetLabel("750x1334, 120 frames of the radar turning");
}
BENCHMARK(BM_SearchRadarTwoSeconds)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(1);

// The process's CPU over 20 s of the clock, a frame at 60 Hz whenever something changed.
void atRest(benchmark::State& state, Search& s) {
  bool changed = true;
  zv::setLayerTreeChangeHandler([&changed] { changed = true; });
  constexpr double kSeconds = 20, kFrame = 1.0 / 60;
  double percent = 0;
  int frames = 0;
  for (auto _ : state) {
    const double start = cpuSeconds();
    frames = 0;
    for (double t = 0; t < kSeconds; t += kFrame) {
      Clock::advance(kFrame);
      if (!changed) continue;
      changed = false;
      s.frame.build(s.window, 2);
      ++frames;
    }
    percent = (cpuSeconds() - start) / kSeconds * 100;
  }
  zv::setLayerTreeChangeHandler({});
  state.counters["cpu_percent"] = percent;
  state.counters["frames"] = frames;
}

void BM_SearchAtRest(benchmark::State& state) {
  auto s = searchScreen();
  atRest(state, *s);
}
BENCHMARK(BM_SearchAtRest)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_SearchListAtRest(benchmark::State& state) {
  auto s = searchScreen();
  s->screen->btnSearch();
  Clock::advance(15);  // the scan ends; the list stays
  s->frame.build(s->window, 2);
  atRest(state, *s);
}
BENCHMARK(BM_SearchListAtRest)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // the platform starts its own application on first use
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
