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
};

// Called on the network thread. Whatever they capture is released on that
// thread once the transfer has ended (or was dropped by a reset).
struct TransferCallbacks {
  std::function<void(uint64_t bytesRead, int64_t totalBytesRead, int64_t totalBytesExpected)> progress;
  // Bytes went out or came in.
  std::function<void()> activity;
  std::function<void(NSHTTPURLResponse response, std::vector<uint8_t> body, std::optional<NSError> error)> finished;
};

// The QNetworkAccessManager of the process, on a thread of its own with its
// own event loop. Cookies live in one jar, kept per host. Certificate and
// host-name checks are always on.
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
