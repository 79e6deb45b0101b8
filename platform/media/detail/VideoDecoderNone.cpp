/*
 * Answers for builds without a decoder: open() yields null, isBuiltIn() false.
 */
#include "platform/media/detail/VideoDecoder.h"

namespace zv::detail {

std::unique_ptr<VideoDecoder> VideoDecoder::open(const std::string&, FrameHandler, EndHandler) { return nullptr; }
bool VideoDecoder::isBuiltIn() { return false; }

}  // namespace zv::detail
