// The receive path as the transport drives it: notified bytes in 20-byte
// pieces, assembled into frames, dispatched into the mirrors, counted and
// announced to one observer.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "vehicle/link/BLEComunicationManager.h"
#include "vehicle/link/ZVRegisterMirror.h"

namespace {

// Encoded frames are laid end to end, cut into transport-sized pieces and fed to the shared
// manager, while an observer counts the announcements that come out. The pieces are built before
// the timed loop, so encoding and slicing cost nothing in the result. Each pass replays the same
// pieces, which works because the stream ends on a frame boundary and leaves nothing half
// assembled for the next pass.
std::vector<NSData> notifications(size_t dataBytes, int frames) {
  std::vector<uint8_t> stream;
  std::vector<uint8_t> data(dataBytes);
  for (size_t i = 0; i < dataBytes; ++i) data[i] = static_cast<uint8_t>(i * 7);
  for (int f = 0; f < frames; ++f) {
    const auto wire = zv::frames::encode(1, zv::frames::kAppBoardId, 1, static_cast<uint8_t>(16 + f % 64),
                                         data.data(), data.size());
    stream.insert(stream.end(), wire.begin(), wire.end());
  }
  std::vector<NSData> out;
  // The cut ignores frame borders. With 2 data bytes a frame is 12 bytes on the wire, so 64 frames
  // make 768 bytes: 38 full pieces and a last one of 8, which is why the end is clamped.
  for (size_t at = 0; at < stream.size(); at += 20) {
    out.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                     stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + 20)));
  }
  return out;
}

void BM_ReceivePath(benchmark::State& state) {
  Clock::useVirtualTime();
  gRobotType = 0;
  auto manager = BLEComunicationManager::sharedManager();
  int seen = 0;
  int marker = 0;
  // The address of `marker` is just a unique key for the observer. The block captures `seen` by
  // reference, so it must be removed before this function returns.
  NSNotificationCenter::defaultCenter()->addObserver(&marker, kNotification_BLEInformation,
                                                     [&](const NSNotification&) { ++seen; });
  const int frames = 64;
  const auto pieces = notifications(static_cast<size_t>(state.range(0)), frames);
  size_t bytes = 0;
  for (const auto& p : pieces) bytes += p.size();
  for (auto _ : state) {
    for (const auto& p : pieces) manager->serialGATTCharValueUpdateValue(p);
    benchmark::DoNotOptimize(ZVCmdMap[16]);
  }
  NSNotificationCenter::defaultCenter()->removeObserver(&marker);
  // A fast run that loses frames would be a meaningless figure. Ten passes, for instance, must
  // have announced exactly 640 frames.
  if (seen != frames * static_cast<int>(state.iterations())) state.SkipWithError("frames lost");
  // These are wire bytes, headers and checksums included: 768 a pass for 2-byte data, not the 128
  // of payload.
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(frames) * state.iterations());
}
// Data bytes per frame: a two-byte register, the 14-byte serial, the
// dashboard's 64-byte block.
BENCHMARK(BM_ReceivePath)->Arg(2)->Arg(14)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
