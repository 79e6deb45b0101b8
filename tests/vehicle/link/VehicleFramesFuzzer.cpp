// libFuzzer target: the first byte of each input chooses how the rest is cut
// into notifications; every delivered frame must re-encode to bytes that sit
// in the input, and the assembler must never hold more than a frame's worth.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vehicle/link/VehicleFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = data[0] % 32 + 1;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  zv::frames::FrameAssembler assembler;
  auto handler = [&](const zv::frames::FrameView& v) {
    const auto wire = zv::frames::encode(v.source, v.target, v.command, v.index, v.data, v.size);
    const std::string_view bytes(reinterpret_cast<const char*>(wire.data()), wire.size());
    if (wire.empty() || input.find(bytes) == std::string_view::npos) std::abort();
  };
  for (size_t at = 1; at < size; at += chunk) {
    assembler.feed(data + at, std::min(chunk, size - at), handler);
    if (assembler.pendingBytes() > zv::frames::kMaxFrame + chunk) std::abort();
  }
  return 0;
}
