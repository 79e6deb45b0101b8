#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/network/NSURLRequest.h"

namespace zv::detail {

// One transfer as the network thread runs it.
struct Transfer {
  std::string method;
  std::string URL;
  std::map<std::string, std::string> headers;
  std::vector<uint8_t> body;
  std::string outputPath;  // empty: the body is collected in memory
  bool appendToOutput = false;
  // The longest (decoded) body taken; a longer one fails the transfer.
  uint64_t maxBodyLength = 0;
};

// Called on the network thread. Whatever they capture is released on that
// thread once the transfer has ended (or was dropped by a reset).
struct TransferCallbacks {
  std::function<void(uint64_t bytesRead, int64_t totalBytesRead, int64_t totalBytesExpected)> progress;
  // Bytes went out or came in.
  std::function<void()> activity;
  std::function<void(NSHTTPURLResponse response, std::vector<uint8_t> body, std::optional<NSError> error)> finished;
};

// The HTTP/1.1 client of the process, on a thread of its own with its own
// event loop: one connection per transfer ("Connection: close"), replies read
// by HTTPReplyParser, so a reply that is cut, corrupt, longer than promised or
// than maxBodyLength fails instead of passing for a short one. Cookies live in
// NSHTTPCookieStorage, kept per host. Certificate and host-name checks are always on;
// plain HTTP goes to loopback addresses only (anything else fails with
// NSURLErrorAppTransportSecurityRequiresSecureConnection before a byte is
// sent). A redirect is followed only within the same scheme, host and port,
// and for a POST only when it keeps the method (307, 308); any other
// redirect reply is handed over as it came (a 3xx status, which the
// response serializers refuse).
class NetworkEngine {
 public:
  static NetworkEngine& shared();

  uint64_t start(Transfer transfer, TransferCallbacks callbacks);
  // Aborts a running transfer; it then finishes with NSURLErrorCancelled.
  void cancel(uint64_t transferId);

 private:
  NetworkEngine();
  void reset();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zv::detail
