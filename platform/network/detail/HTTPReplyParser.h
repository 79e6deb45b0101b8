#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv::detail {

// Reads one HTTP/1.1 reply from the bytes of a connection as they arrive,
// and trusts none of it: a head too long or malformed, a chunk-size line that
// is not hex, a body shorter or longer than its Content-Length, a gzip or
// deflate body that is cut or corrupt, or a body that grows past the cap
// (a compression bomb) all end in failure, never in a short success. No
// sockets, no Qt: the network engine feeds it, and so does the fuzzer.
class HTTPReplyParser {
 public:
  enum class Failure {
    none,
    badHead,          // not an HTTP reply, or its head is malformed or too long
    badFraming,       // a bad chunk, a bad or conflicting Content-Length, more bytes than promised
    cutBody,          // the connection ended before the body did
    badEncoding,      // a compressed body that does not decode, or an unknown coding
    tooLarge,         // the decoded body passed the cap
    stopped,          // the sink refused the bytes
  };
  // Decoded body bytes as they come; false stops the reply (the sink failed).
  using Sink = std::function<bool(const uint8_t* bytes, size_t size)>;

  // headRequest: the reply has no body whatever its head says.
  HTTPReplyParser(bool headRequest, uint64_t maxBodyLength);
  ~HTTPReplyParser();
  HTTPReplyParser(const HTTPReplyParser&) = delete;
  HTTPReplyParser& operator=(const HTTPReplyParser&) = delete;

  // Takes the next bytes of the connection. False once the reply has failed.
  bool feed(const uint8_t* bytes, size_t size, const Sink& sink);
  // The connection has ended: true when the reply was whole.
  bool finish(const Sink& sink);

  bool headComplete() const { return headDone_; }
  bool complete() const { return state_ == State::done && failure_ == Failure::none; }
  bool failed() const { return failure_ != Failure::none; }
  Failure failure() const { return failure_; }
  const std::string& failureReason() const { return reason_; }
  // Whole and the server said it closes the connection: wait for the close to
  // be sure nothing more follows.
  bool waitsForClose() const { return state_ == State::trailing; }

  int statusCode() const { return status_; }
  // In the order the server sent them, names as written.
  const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
  // The first value of a header (case-insensitive name), or "".
  std::string header(const std::string& name) const;
  // The declared length of the body as sent, -1 when not declared.
  int64_t contentLength() const { return contentLength_; }
  // Whether the body is decompressed (its decoded size is then unknown ahead).
  bool decodes() const { return decoder_ != nullptr; }
  uint64_t decodedLength() const { return decoded_; }

 private:
  enum class State { head, chunkSize, chunkData, chunkDataEnd, trailers, lengthBody, closeBody, trailing, done };
  struct Decoder;

  bool fail(Failure failure, std::string reason);
  bool takeHeadLine(const std::string& line);
  bool startBody();
  bool pass(const uint8_t* bytes, size_t size, const Sink& sink);
  bool endBody(const Sink& sink);
  bool readLine(const uint8_t*& bytes, size_t& size, std::string& line, size_t maxLength);

  bool headRequest_;
  uint64_t maxBodyLength_;
  State state_ = State::head;
  Failure failure_ = Failure::none;
  std::string reason_;
  std::string line_;  // a line in progress
  size_t headLength_ = 0;
  bool sawStatusLine_ = false;
  bool headDone_ = false;
  int status_ = 0;
  bool http10_ = false;
  std::vector<std::pair<std::string, std::string>> headers_;
  int64_t contentLength_ = -1;
  uint64_t remaining_ = 0;  // of the length-framed body or of the current chunk
  std::unique_ptr<Decoder> decoder_;
  uint64_t decoded_ = 0;
};

}  // namespace zv::detail
