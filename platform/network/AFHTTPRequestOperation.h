#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/network/AFURLResponseSerialization.h"
#include "platform/network/NSOutputStream.h"
#include "platform/network/NSURLRequest.h"

class NSOperationQueue;

// One HTTP exchange. The transfer runs on the network thread; the progress
// and completion blocks run on the main queue. A started operation keeps
// itself alive until its completion block has run.
//
// Two time-outs run on the Clock from start() and end the operation with
// NSURLErrorTimedOut: the request's timeoutInterval counts from the last bytes
// sent or received (as on the platform), its timeoutIntervalForResource from
// the start, however busy the exchange. A reply body longer than
// maximumResponseLength() fails with NSURLErrorDataLengthExceedsMaximum.
// cancel() ends it with NSURLErrorCancelled; a cancelled operation never
// reports success, even when its reply was already on its way.
class AFHTTPRequestOperation : public std::enable_shared_from_this<AFHTTPRequestOperation> {
 public:
  using SuccessBlock =
      std::function<void(const std::shared_ptr<AFHTTPRequestOperation>& operation, const AFResponseObject& responseObject)>;
  using FailureBlock = std::function<void(const std::shared_ptr<AFHTTPRequestOperation>& operation, const NSError& error)>;
  // Bytes of this chunk, bytes so far, expected total (-1 when the reply does not say).
  using ProgressBlock = std::function<void(uint64_t bytesRead, int64_t totalBytesRead, int64_t totalBytesExpectedToRead)>;

  static std::shared_ptr<AFHTTPRequestOperation> initWithRequest(NSMutableURLRequest request);
  explicit AFHTTPRequestOperation(NSMutableURLRequest request);
  ~AFHTTPRequestOperation();

  const NSMutableURLRequest& request() const { return request_; }

  const std::shared_ptr<AFHTTPResponseSerializer>& responseSerializer() const { return responseSerializer_; }
  void setResponseSerializer(std::shared_ptr<AFHTTPResponseSerializer> serializer);

  // Set before start(): the body goes to the stream's file instead of responseData().
  const std::shared_ptr<NSOutputStream>& outputStream() const { return outputStream_; }
  void setOutputStream(std::shared_ptr<NSOutputStream> stream) { outputStream_ = std::move(stream); }

  void setDownloadProgressBlock(ProgressBlock block) { downloadProgress_ = std::move(block); }

  // Bytes of (decoded) body taken at most: kMaxMemoryResponseLength for a
  // reply kept in memory, kMaxFileResponseLength for one streamed to a file,
  // unless set before start().
  static constexpr uint64_t kMaxMemoryResponseLength = 32ull * 1024 * 1024;
  static constexpr uint64_t kMaxFileResponseLength = 1024ull * 1024 * 1024;
  uint64_t maximumResponseLength() const;
  void setMaximumResponseLength(uint64_t length) { maximumResponseLength_ = length; }
  void setCompletionBlockWithSuccess(SuccessBlock success, FailureBlock failure);

  void start();
  void cancel();

  bool isExecuting() const { return started_ && !finished_; }
  bool isFinished() const { return finished_; }
  bool isCancelled() const { return cancelled_; }

  // Filled once finished (main queue).
  const std::optional<NSHTTPURLResponse>& response() const { return response_; }
  const std::vector<uint8_t>& responseData() const { return responseData_; }
  std::string responseString() const { return std::string(responseData_.begin(), responseData_.end()); }
  const AFResponseObject& responseObject() const { return responseObject_; }
  const std::optional<NSError>& error() const { return error_; }

 private:
  friend class NSOperationQueue;
  friend class AFHTTPRequestOperationManager;
  void deliverProgress(uint64_t bytesRead, int64_t total, int64_t expected);
  void finishWithReply(NSHTTPURLResponse response, std::vector<uint8_t> body, std::optional<NSError> transportError);
  void finishWithError(const NSError& error);
  void complete();
  void removePartFile();

  NSMutableURLRequest request_;
  std::shared_ptr<AFHTTPResponseSerializer> responseSerializer_;
  std::shared_ptr<NSOutputStream> outputStream_;
  ProgressBlock downloadProgress_;
  SuccessBlock success_;
  FailureBlock failure_;
  std::weak_ptr<NSOperationQueue> queue_;

  void scheduleTimeout(NSTimeInterval after);
  void timeOut();
  uint64_t maximumResponseLength_ = 0;  // 0: by where the body goes
  uint64_t transferId_ = 0;
  std::string partPath_;  // the download's file until it replaces the target
  NSTimeInterval startedAt_ = 0;     // main thread only
  NSTimeInterval lastActivity_ = 0;  // main thread only
  bool started_ = false;
  bool finished_ = false;  // main thread only
  std::atomic<bool> cancelled_{false};
  std::shared_ptr<AFHTTPRequestOperation> selfWhileRunning_;

  std::optional<NSHTTPURLResponse> response_;
  std::vector<uint8_t> responseData_;
  AFResponseObject responseObject_;
  std::optional<NSError> error_;
};
