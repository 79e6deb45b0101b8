#pragma once

#include <cstdint>
#include <memory>

#include "platform/foundation/NSData.h"

class UIImage;

namespace zv::detail {

// Decodes a picture from the network within bounds, so that a few hostile
// bytes cannot claim gigabytes: a frame (an animated GIF's frames are drawn at
// its whole logical-screen size) of more than kMaxFramePixels fails without
// being decoded; an animation whose frames would pass kMaxFrames or
// kMaxDecodedBytes in all keeps its first frame only, as a still picture.
struct BoundedImageDecoder {
  static constexpr int64_t kMaxFramePixels = 4096 * 3072;
  static constexpr int kMaxFrames = 500;
  static constexpr int64_t kMaxDecodedBytes = 64ll * 1024 * 1024;

  // Null for bytes that are no picture or break a bound.
  static std::shared_ptr<UIImage> decode(const NSData& data);
};

}  // namespace zv::detail
