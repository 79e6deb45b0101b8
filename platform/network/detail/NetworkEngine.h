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
  // Empty: the body is collected in memory. Else it is written to this file
  // (emptied first unless appendToOutput); what becomes of the file when the
  // transfer fails or is cancelled is the caller's to decide.
  std::string outputPath;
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

// The HTTP client of the process: libcurl's multi interface driven from a
// thread of its own, HTTP/2 where the server offers it, connections kept and
// reused per host (at most kMaxConnectionsPerHost at once). A reply that is
// cut (a reset, a TLS end without close-notify, fewer bytes than promised),
// corrupt, longer than its Content-Length, or longer than maxBodyLength once
// decoded fails instead of passing for a short one; so does a header value
// holding a bare CR or a NUL. Cookies live in NSHTTPCookieStorage, kept per host.
// Certificate and host-name checks are always on; plain HTTP goes to loopback
// addresses only (anything else fails with
// NSURLErrorAppTransportSecurityRequiresSecureConnection before a byte is
// sent). A redirect is followed only within the same scheme, host and port,
// and for a POST only when it keeps the method (307, 308); any other
// redirect reply is handed over as it came (a 3xx status, which the response
// serializers refuse). No proxy is used.
class NetworkEngine {
 public:
  static constexpr long kMaxConnectionsPerHost = 6;

  static NetworkEngine& shared();

  uint64_t start(Transfer transfer, TransferCallbacks callbacks);
  // Aborts a running transfer; it then finishes with NSURLErrorCancelled.
  void cancel(uint64_t transferId);

  // Tests and benchmarks: a certificate (PEM) trusted besides the system's
  // until the next reset. The checks stay on: the name must still match.
  void trustCertificate(const std::string& pem);
  // New connections made so far (reuse shows as fewer than transfers).
  uint64_t connectionsMade() const;

 private:
  NetworkEngine();
  void reset();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zv::detail
