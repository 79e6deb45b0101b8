// How close the programming of one image comes to what the simulated link
// allows: a 64 KiB image sent to a simulated vehicle's board, measured on the
// virtual clock from the open to the check's answer. Counters:
//   programming_s  virtual seconds from the open to the answer of the check
//   with_restart_s the same up to the end of the board's restart
//   link_min_s     the image's bytes at the link's write capacity
//   ratio          programming_s / link_min_s (the goal: at most 1.25)
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "platform/bluetooth/SimulatedRadio.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "sim/server/FirmwareCatalogue.h"
#include "sim/vehicle/SimulatedVehicle.h"
#include "tests/sim/vehicle/SearchAndConnect.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/FirmwareBoards.h"
#include "vehicle/link/ZVBLEDevice.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/screens/ZVFirmwareCheckModel.h"

namespace fw = zv::firmware;

namespace {

constexpr size_t kImageBytes = 64 * 1024;

void BM_Program64KiB(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / ("zv-firmware-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(data);
  setenv("ZV_DATA_DIR", data.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Clock::useVirtualTime();

  const int line = static_cast<int>(state.range(0));
  zv::sim::VehicleConfig config;
  config.line = line;
  config.module = state.range(1) ? zv::sim::SerialModule::nordicUart : zv::sim::SerialModule::ffe0;
  const auto [vehicle, device] = zv::test::installAndConnect(config);
  if (!device) {
    state.SkipWithError("no connection");
    return;
  }

  auto& radio = zv::SimulatedRadio::shared();
  const double linkMinimum = static_cast<double>(kImageBytes) /
                             static_cast<double>(radio.writesPerInterval() * radio.notificationMTU()) *
                             radio.connectionInterval();
  double programming = 0, withRestart = 0;
  int marker = 0;
  double checkedAt = 0;
  NSNotificationCenter::defaultCenter()->addObserver(&marker, kNotification_BLEInformation, [&](const NSNotification&) {
    if (gFrameBuf[2] == fw::kVerify) checkedAt = Clock::now();
  });
  uint16_t version = 0x0200;
  for (auto _ : state) {
    ZVFirmwareCheckModel model;
    const std::string image = zv::sim::FirmwareCatalogue::imageText(line, fw::kCtrl, ++version, kImageBytes);
    model.ctrl = image;
    model.ctrl_verify = fw::checkCode(fw::kCtrl, image);
    model.ctrl_version = version;
    model.firmMask = 1 << fw::kCtrl;
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto ok = std::make_shared<std::atomic<bool>>(false);
    const double start = Clock::now();
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&model, done, ok] {
      *ok = model.IAP_UpdateBin(fw::kCtrl);
      *done = true;
    });
    while (!*done) Clock::advance(0.01);
    if (!*ok) {
      state.SkipWithError("programming failed");
      break;
    }
    programming = checkedAt - start;
    withRestart = Clock::now() - start;
  }
  NSNotificationCenter::defaultCenter()->removeObserver(&marker);
  state.counters["programming_s"] = programming;
  state.counters["with_restart_s"] = withRestart;
  state.counters["link_min_s"] = linkMinimum;
  state.counters["ratio"] = programming / linkMinimum;
  state.SetBytesProcessed(static_cast<int64_t>(kImageBytes) * state.iterations());
  vehicle->uninstall();
  std::filesystem::remove_all(data);
}
// Tessar's controller over the 16-bit module (writes with response) and Uvar's over the Nordic UART service.
BENCHMARK(BM_Program64KiB)->Args({3, 0})->Args({1, 1})->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
