#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zv::detail {

// Unpacks a reply body sent gzip- or deflate-coded, as it arrives, and says
// whether it ended where its coding says it ends: a body cut short or damaged
// is refused, not handed over as the part that decoded.
class ContentDecoder {
 public:
  // Takes decoded bytes; false stops the decoding (the body is refused).
  using Sink = std::function<bool(const uint8_t* bytes, size_t size)>;

  // A decoder for the Content-Encoding ("gzip", "x-gzip", "deflate"); null
  // for none or "identity". known is false for a coding it cannot undo.
  static std::unique_ptr<ContentDecoder> forEncoding(const std::string& contentEncoding, bool& known);

  ContentDecoder();
  ~ContentDecoder();
  ContentDecoder(const ContentDecoder&) = delete;
  ContentDecoder& operator=(const ContentDecoder&) = delete;

  // False when the bytes do not decode or the sink refused them.
  bool feed(const uint8_t* bytes, size_t size, const Sink& sink);
  // The coded body so far ends where its coding ends (true for none at all).
  bool isComplete() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zv::detail
