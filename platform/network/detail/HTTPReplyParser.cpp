/*
 * Parses one HTTP/1.x reply as a state machine that can stop and resume at any byte. feed consumes
 * input according to the current state: head lines first, then a body framed by chunks, by
 * Content-Length or by the close of the connection. Body bytes pass through pass, which inflates
 * them if needed and applies the cap before the sink sees them. The owner calls feed for arriving
 * bytes and finish once when the connection ends; the first failure sticks, and later calls return
 * false.
 */
#include "platform/network/detail/HTTPReplyParser.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace zv::detail {

namespace {

// Limits the head, counted over all its lines. The count runs on into the trailers, where head and
// trailers together may reach twice this, 131072 bytes.
constexpr size_t kMaxHeadLength = 64 * 1024;
constexpr size_t kMaxHeaderCount = 256;
constexpr size_t kMaxChunkLine = 4096;

std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A blank is no token character, so "Content-Length : 5" is refused rather than read as a name
// ending in a blank.
bool isToken(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (c <= 32 || c >= 127 || std::string_view("()<>@,;:\\\"/[]?={}").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// Decimal digits only, at most 18 of them (no sign, no blanks, no overflow).
bool parseLength(const std::string& text, int64_t& out) {
  // The largest value, eighteen nines, stays below the int64_t limit of about 9.2e18, so the loop
  // needs no overflow check.
  if (text.empty() || text.size() > 18) return false;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

}  // namespace

struct HTTPReplyParser::Decoder {
  z_stream stream{};
  bool ended = false;  // the current stream reached its end

  Decoder() { inflateInit2(&stream, 15 + 32); }  // zlib or gzip, told apart by their headers
  ~Decoder() { inflateEnd(&stream); }
};

HTTPReplyParser::HTTPReplyParser(bool headRequest, uint64_t maxBodyLength)
    : headRequest_(headRequest), maxBodyLength_(maxBodyLength) {}

HTTPReplyParser::~HTTPReplyParser() = default;

// Keeps the first failure and its reason, since later ones tend to follow from it. Returns false
// so that a caller can fail and return in one statement.
bool HTTPReplyParser::fail(Failure failure, std::string reason) {
  if (failure_ == Failure::none) {
    failure_ = failure;
    reason_ = std::move(reason);
  }
  return false;
}

std::string HTTPReplyParser::header(const std::string& name) const {
  const std::string wanted = lower(name);
  for (const auto& [key, value] : headers_) {
    if (lower(key) == wanted) return value;
  }
  return "";
}

// Collects a line across calls: "HTTP/1.1 20" followed by "0 OK\r\n" yields "HTTP/1.1 200 OK". It
// moves bytes and size past what it took. False means either that the line is unfinished or that
// it was too long, so callers must look at failed() to tell the two apart.
bool HTTPReplyParser::readLine(const uint8_t*& bytes, size_t& size, std::string& line, size_t maxLength) {
  const auto* end = bytes + size;
  const auto* newline = std::find(bytes, end, static_cast<uint8_t>('\n'));
  const size_t take = static_cast<size_t>(newline - bytes);
  if (line_.size() + take > maxLength) {
    line_.clear();
    bytes = end;
    size = 0;
    return fail(state_ == State::head || state_ == State::trailers ? Failure::badHead : Failure::badFraming,
                "a line of the reply is too long");
  }
  line_.append(reinterpret_cast<const char*>(bytes), take);
  if (newline == end) {
    bytes = end;
    size = 0;
    return false;  // more to come
  }
  bytes = newline + 1;
  size = static_cast<size_t>(end - bytes);
  line = std::move(line_);
  // A moved-from string has no promised content; the next line must start from an empty one.
  line_.clear();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool HTTPReplyParser::takeHeadLine(const std::string& line) {
  if (!sawStatusLine_) {
    // "HTTP/1.1 200 OK"
    if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || (line[7] != '0' && line[7] != '1') ||
        line[8] != ' ' || !std::isdigit(static_cast<unsigned char>(line[9])) ||
        !std::isdigit(static_cast<unsigned char>(line[10])) || !std::isdigit(static_cast<unsigned char>(line[11])) ||
        (line.size() > 12 && line[12] != ' ')) {
      return fail(Failure::badHead, "not an HTTP reply");
    }
    status_ = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    if (status_ < 100 || status_ > 599) return fail(Failure::badHead, "a status outside 100 to 599");
    http10_ = line[7] == '0';
    sawStatusLine_ = true;
    return true;
  }
  // line[0] exists because feed sends empty lines to startBody, not here. A folded line would
  // continue the previous header, which this parser does not support.
  if (line[0] == ' ' || line[0] == '\t') return fail(Failure::badHead, "a folded header line");
  const auto colon = line.find(':');
  if (colon == std::string::npos || !isToken(line.substr(0, colon))) return fail(Failure::badHead, "a malformed header");
  if (headers_.size() >= kMaxHeaderCount) return fail(Failure::badHead, "too many headers");
  headers_.emplace_back(line.substr(0, colon), trimmed(line.substr(colon + 1)));
  return true;
}

// Runs at the blank line that ends a head and picks the state that reads the body. Chunked framing
// wins over a Content-Length, and with neither the body lasts until the connection closes.
bool HTTPReplyParser::startBody() {
  // Interim replies (100 Continue) come before the real one.
  if (status_ >= 100 && status_ < 200) {
    if (status_ == 101) return fail(Failure::badHead, "a protocol switch nobody asked for");
    sawStatusLine_ = false;
    // Back to an empty head, while state_ is still State::head. headLength_ is not reset, so an
    // endless run of interim replies hits the head limit.
    headers_.clear();
    status_ = 0;
    return true;
  }
  headDone_ = true;

  bool chunked = false;
  bool sawLength = false;
  for (const auto& [name, value] : headers_) {
    const std::string key = lower(name);
    if (key == "transfer-encoding") {
      if (lower(trimmed(value)) != "chunked" || chunked) return fail(Failure::badFraming, "an unknown transfer coding");
      chunked = true;
    } else if (key == "content-length") {
      // Several values (or a list) must agree.
      size_t start = 0;
      // For "5, 5" the first round parses "5" and sets start to 2, the second parses " 5" and
      // finds the same length. The <= lets "5," reach a last, empty item, which parseLength
      // refuses.
      while (start <= value.size()) {
        const auto comma = value.find(',', start);
        int64_t length = 0;
        if (!parseLength(trimmed(value.substr(start, comma - start)), length) || (sawLength && length != contentLength_)) {
          return fail(Failure::badFraming, "a bad Content-Length");
        }
        contentLength_ = length;
        sawLength = true;
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    }
  }
  const std::string coding = lower(trimmed(header("Content-Encoding")));
  // These replies carry no body even when their headers describe one, so neither the coding nor
  // the length is acted on.
  const bool bodyless = headRequest_ || status_ == 204 || status_ == 304;
  if (!bodyless && (coding == "gzip" || coding == "x-gzip" || coding == "deflate")) {
    decoder_ = std::make_unique<Decoder>();
  } else if (!bodyless && !coding.empty() && coding != "identity") {
    return fail(Failure::badEncoding, "an unknown content coding: " + coding);
  }

  if (bodyless) {
    state_ = State::done;
    return true;
  }
  if (chunked) {
    contentLength_ = -1;  // the chunks say how long
    state_ = State::chunkSize;
  } else if (sawLength) {
    // With a decoder the length counts compressed bytes and says nothing about the decoded size;
    // the cap is then left to pass.
    if (!decoder_ && static_cast<uint64_t>(contentLength_) > maxBodyLength_) {
      return fail(Failure::tooLarge, "a body longer than " + std::to_string(maxBodyLength_) + " bytes");
    }
    remaining_ = static_cast<uint64_t>(contentLength_);
    state_ = State::lengthBody;
  } else {
    state_ = State::closeBody;
  }
  return true;
}

bool HTTPReplyParser::pass(const uint8_t* bytes, size_t size, const Sink& sink) {
  if (size == 0) return true;
  // The single way to the sink, for plain and inflated bytes alike, so the cap counts what the
  // caller would have to store. A block that would cross the cap is refused whole.
  auto deliver = [&](const uint8_t* out, size_t n) {
    if (n == 0) return true;
    if (decoded_ + n > maxBodyLength_) {
      return fail(Failure::tooLarge, "a body longer than " + std::to_string(maxBodyLength_) + " bytes");
    }
    decoded_ += n;
    if (sink && !sink(out, n)) return fail(Failure::stopped, "the body could not be stored");
    return true;
  };
  if (!decoder_) return deliver(bytes, size);

  z_stream& z = decoder_->stream;
  z.next_in = const_cast<Bytef*>(bytes);
  z.avail_in = static_cast<uInt>(size);
  uint8_t out[16384];
  while (z.avail_in > 0) {
    if (decoder_->ended) {
      // Another gzip member may follow; anything else is damage.
      if (inflateReset(&z) != Z_OK) return fail(Failure::badEncoding, "the compressed body does not decode");
      decoder_->ended = false;
    }
    z.next_out = out;
    z.avail_out = sizeof out;
    const int result = inflate(&z, Z_NO_FLUSH);
    // What decoded before any damage goes out first, however the input was cut.
    if (!deliver(out, sizeof out - z.avail_out)) return false;
    // Z_BUF_ERROR with a full output block just means that inflate needs more room, and the next
    // round gives it. With room left it is treated as damage.
    if (result != Z_OK && result != Z_STREAM_END && !(result == Z_BUF_ERROR && z.avail_out == 0)) {
      return fail(Failure::badEncoding, "the compressed body does not decode");
    }
    if (result == Z_STREAM_END) decoder_->ended = true;
  }
  // Output the decoder still holds back.
  while (!decoder_->ended) {
    z.next_out = out;
    z.avail_out = sizeof out;
    const int result = inflate(&z, Z_NO_FLUSH);
    const size_t produced = sizeof out - z.avail_out;
    if (result == Z_STREAM_END) decoder_->ended = true;
    if (!deliver(out, produced)) return false;
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      return fail(Failure::badEncoding, "the compressed body does not decode");
    }
    if (produced == 0) break;
  }
  return true;
}

bool HTTPReplyParser::endBody(const Sink&) {
  // The framing may be satisfied while the compressed stream is not: a server can send a correct
  // Content-Length for a truncated gzip file.
  if (decoder_ && !decoder_->ended) return fail(Failure::badEncoding, "the compressed body is cut short");
  const bool closes = http10_ || lower(header("Connection")).find("close") != std::string::npos;
  // After a framed body on a closing connection the parser waits in State::trailing, so that extra
  // bytes are still noticed. A body framed by the close arrives here from finish, when there is
  // nothing left to wait for.
  state_ = closes && state_ != State::closeBody ? State::trailing : State::done;
  return true;
}

// Each state takes what it needs and leaves the rest to the next one, so a single call may carry
// the head, several chunks and the trailers. True means nothing is wrong so far, not that the
// reply is whole; complete() tells that.
bool HTTPReplyParser::feed(const uint8_t* bytes, size_t size, const Sink& sink) {
  if (failed()) return false;
  while (size > 0) {
    switch (state_) {
      case State::head: {
        std::string line;
        const size_t before = size;
        const bool whole = readLine(bytes, size, line, kMaxHeadLength);
        // The difference in size is what readLine consumed, line ending included, so the head
        // limit also counts blank and unfinished lines.
        headLength_ += before - size;
        if (failed()) return false;
        if (headLength_ > kMaxHeadLength) return fail(Failure::badHead, "the reply's head is too long");
        if (!whole) {
          // Known for no reply as soon as its first bytes say so.
          // (A last "\r" may yet end a blank line.)
          std::string_view start(line_);
          if (!start.empty() && start.back() == '\r') start.remove_suffix(1);
          // Compares as much as has arrived: "HTT" is still a possible start, while "HTM" fails at
          // once instead of waiting for a line end that may not come.
          start = start.substr(0, 7);
          if (!sawStatusLine_ && std::string_view("HTTP/1.").substr(0, start.size()) != start) {
            return fail(Failure::badHead, "not an HTTP reply");
          }
          return true;
        }
        if (line.empty()) {
          if (!sawStatusLine_) continue;  // blank lines before a reply are tolerated
          if (!startBody()) return false;
          // With Content-Length: 0 no body byte will arrive to drive the lengthBody state, so the
          // body is ended here.
          if (state_ == State::lengthBody && remaining_ == 0 && !endBody(sink)) return false;
        } else if (!takeHeadLine(line)) {
          return false;
        }
        break;
      }
      case State::chunkSize: {
        std::string line;
        if (!readLine(bytes, size, line, kMaxChunkLine)) return !failed();
        // Drops a chunk extension: "1a;name=x" leaves "1a", a chunk of 26 bytes.
        std::string digits = trimmed(line.substr(0, line.find(';')));
        // Fifteen hex digits are 60 bits, so stoull below can neither overflow nor meet a
        // character it rejects.
        if (digits.empty() || digits.size() > 15 ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
          return fail(Failure::badFraming, "a bad chunk-size line");
        }
        remaining_ = std::stoull(digits, nullptr, 16);
        state_ = remaining_ == 0 ? State::trailers : State::chunkData;
        break;
      }
      case State::chunkData: {
        // A chunk may span several calls, and one call may hold more than the chunk; taking the
        // smaller count covers both.
        const size_t take = static_cast<size_t>(std::min<uint64_t>(remaining_, size));
        if (!pass(bytes, take, sink)) return false;
        bytes += take;
        size -= take;
        remaining_ -= take;
        if (remaining_ == 0) state_ = State::chunkDataEnd;
        break;
      }
      case State::chunkDataEnd: {
        std::string line;
        // The line after a chunk's data must be empty. A limit of 2 makes an overlong chunk fail
        // quickly instead of being collected as a line.
        if (!readLine(bytes, size, line, 2)) return !failed();
        if (!line.empty()) return fail(Failure::badFraming, "a chunk longer than its size");
        state_ = State::chunkSize;
        break;
      }
      case State::trailers: {
        std::string line;
        const size_t before = size;
        const bool whole = readLine(bytes, size, line, kMaxHeadLength);
        headLength_ += before - size;
        if (failed()) return false;
        if (headLength_ > 2 * kMaxHeadLength) return fail(Failure::badHead, "the reply's trailers are too long");
        if (!whole) return true;
        // Trailer fields are read past and dropped. The blank line after them ends the body, also
        // when the reply has no trailers.
        if (line.empty() && !endBody(sink)) return false;
        break;
      }
      case State::lengthBody: {
        const size_t take = static_cast<size_t>(std::min<uint64_t>(remaining_, size));
        if (!pass(bytes, take, sink)) return false;
        bytes += take;
        size -= take;
        remaining_ -= take;
        if (remaining_ == 0 && !endBody(sink)) return false;
        break;
      }
      case State::closeBody:
        if (!pass(bytes, size, sink)) return false;
        size = 0;
        break;
      case State::trailing:
      case State::done:
        // The reply was whole; more bytes mean it was not what it said.
        return fail(Failure::badFraming, "more bytes than the reply promised");
    }
  }
  return true;
}

// The close is a proper end for a body without a length and for a reply already whole. Inside the
// head, a chunk, the trailers or a length-framed body it means the reply was cut.
bool HTTPReplyParser::finish(const Sink& sink) {
  if (failed()) return false;
  switch (state_) {
    case State::head:
      return fail(Failure::cutBody, headLength_ > 0 ? "the connection ended inside the reply's head"
                                                    : "the connection ended without a reply");
    case State::closeBody:
      return endBody(sink);
    case State::trailing:
      state_ = State::done;
      return true;
    case State::done:
      return true;
    default:
      return fail(Failure::cutBody, "the connection ended before the body did");
  }
}

}  // namespace zv::detail
