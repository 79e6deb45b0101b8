/*
 * Inflates a coded body piece by piece, keeping the zlib state between calls so that a piece may
 * end anywhere. forEncoding picks a decoder or none, feed pushes output to the sink in blocks of
 * up to 16 KiB, and isComplete is to be asked once the input has ended.
 */
#include "platform/network/detail/ContentDecoder.h"

#include <zlib.h>

#include <cctype>

namespace zv::detail {

struct ContentDecoder::Impl {
  z_stream stream{};
  bool ended = false;  // the current stream reached its end
  bool fed = false;

  Impl() { inflateInit2(&stream, 15 + 32); }  // zlib or gzip, told apart by their headers
  ~Impl() { inflateEnd(&stream); }
};

// Blanks are dropped and case ignored, so " GZIP " matches. A null result has two meanings, told
// apart by known: nothing to undo, or a coding that cannot be undone.
std::unique_ptr<ContentDecoder> ContentDecoder::forEncoding(const std::string& contentEncoding, bool& known) {
  std::string coding;
  for (char c : contentEncoding) {
    if (c != ' ' && c != '\t') coding += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  known = coding.empty() || coding == "identity" || coding == "gzip" || coding == "x-gzip" || coding == "deflate";
  if (!known || coding.empty() || coding == "identity") return nullptr;
  return std::make_unique<ContentDecoder>();
}

ContentDecoder::ContentDecoder() : impl_(std::make_unique<Impl>()) {}
ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::feed(const uint8_t* bytes, size_t size, const Sink& sink) {
  if (size == 0) return true;
  impl_->fed = true;
  z_stream& z = impl_->stream;
  z.next_in = const_cast<Bytef*>(bytes);
  z.avail_in = static_cast<uInt>(size);
  uint8_t out[16384];
  while (z.avail_in > 0) {
    if (impl_->ended) {
      // Another gzip member may follow; anything else is damage.
      if (inflateReset(&z) != Z_OK) return false;
      impl_->ended = false;
    }
    z.next_out = out;
    z.avail_out = sizeof out;
    const int result = inflate(&z, Z_NO_FLUSH);
    const size_t produced = sizeof out - z.avail_out;
    if (produced > 0 && !sink(out, produced)) return false;
    if (result == Z_STREAM_END) impl_->ended = true;
    else if (result != Z_OK && !(result == Z_BUF_ERROR && z.avail_out == 0)) return false;
  }
  // Output the decoder still holds back.
  while (!impl_->ended) {
    z.next_out = out;
    z.avail_out = sizeof out;
    const int result = inflate(&z, Z_NO_FLUSH);
    const size_t produced = sizeof out - z.avail_out;
    if (result == Z_STREAM_END) impl_->ended = true;
    if (produced > 0 && !sink(out, produced)) return false;
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return false;
    // With no input left, inflate reports Z_BUF_ERROR and produces nothing once it is drained;
    // that means waiting for the next piece, not damage.
    if (produced == 0) break;
  }
  return true;
}

// Each new member clears ended, so a body cut inside a second gzip member counts as incomplete.
bool ContentDecoder::isComplete() const { return !impl_->fed || impl_->ended; }

}  // namespace zv::detail
