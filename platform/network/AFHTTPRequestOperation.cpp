/*
 * Runs one HTTP request through the network engine and reports it to a success or a failure block.
 * start() hands the engine a Transfer and callbacks that only post to the main queue, where
 * progress, time-outs and the outcome are handled. A reply, a time-out and an early cancel all
 * lead to complete(), and finished_ lets only the first of them through. A download to a fresh
 * file goes to a part file that takes the target's place on success.
 */
#include "platform/network/AFHTTPRequestOperation.h"

#include <stdio.h>
#include <unistd.h>

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileSafety.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "platform/network/NSURLError.h"
#include "platform/network/detail/NetworkEngine.h"

using zv::detail::NetworkEngine;

namespace {

NSError urlError(int64_t code, const char* description, const std::string& url) {
  return NSError(NSURLErrorDomain, code,
                 {{NSLocalizedDescriptionKey, description}, {NSURLErrorFailingURLStringErrorKey, url}});
}

}  // namespace

std::shared_ptr<AFHTTPRequestOperation> AFHTTPRequestOperation::initWithRequest(NSMutableURLRequest request) {
  return std::make_shared<AFHTTPRequestOperation>(std::move(request));
}

AFHTTPRequestOperation::AFHTTPRequestOperation(NSMutableURLRequest request)
    : request_(std::move(request)), responseSerializer_(AFHTTPResponseSerializer::serializer()) {}

AFHTTPRequestOperation::~AFHTTPRequestOperation() = default;

void AFHTTPRequestOperation::setResponseSerializer(std::shared_ptr<AFHTTPResponseSerializer> serializer) {
  // Null is ignored and the present serializer stays, because finishWithReply() calls it without a
  // test.
  if (serializer) responseSerializer_ = std::move(serializer);
}

void AFHTTPRequestOperation::setCompletionBlockWithSuccess(SuccessBlock success, FailureBlock failure) {
  success_ = std::move(success);
  failure_ = std::move(failure);
}

void AFHTTPRequestOperation::start() {
  if (started_) return;
  started_ = true;
  // The callbacks hold this pointer, so the operation lives on while the engine holds them, even
  // if the caller lets go of it.
  auto self = shared_from_this();
  // Cancelled before the start: nothing is sent, but the failure is still reported, and through
  // the queue, so that no block runs inside start().
  if (cancelled_) {
    dispatch_async(dispatch_get_main_queue(), [self] {
      self->finishWithError(urlError(NSURLErrorCancelled, "cancelled", self->request_.URL));
    });
    return;
  }

  zv::detail::Transfer transfer;
  transfer.method = request_.HTTPMethod;
  transfer.URL = request_.URL;
  transfer.headers = request_.allHTTPHeaderFields;
  transfer.body = request_.HTTPBody;
  if (outputStream_) {
    transfer.appendToOutput = outputStream_->append();
    // A fresh file is written aside and replaces the earlier one only once
    // the operation succeeds (finishWithReply, on the main thread, where a
    // cancel is also decided, so the outcome and the file always agree).
    partPath_ = transfer.appendToOutput ? std::string() : zv::temporaryPathBeside(outputStream_->path());
    transfer.outputPath = transfer.appendToOutput ? outputStream_->path() : partPath_;
  }
  transfer.maxBodyLength = maximumResponseLength();

  zv::detail::TransferCallbacks callbacks;
  // Wired always: a progress block may be set after the start.
  callbacks.progress = [self](uint64_t bytesRead, int64_t total, int64_t expected) {
    dispatch_async(dispatch_get_main_queue(),
                   [self, bytesRead, total, expected] { self->deliverProgress(bytesRead, total, expected); });
  };
  // Stamped when the bytes moved, not when the main queue gets to it.
  callbacks.activity = [self] {
    const NSTimeInterval at = Clock::now();
    dispatch_async(dispatch_get_main_queue(), [self, at] { self->lastActivity_ = std::max(self->lastActivity_, at); });
  };
  callbacks.finished = [self](NSHTTPURLResponse response, std::vector<uint8_t> body, std::optional<NSError> error) {
    dispatch_async(dispatch_get_main_queue(), [self, response = std::move(response), body = std::move(body),
                                               error = std::move(error)]() mutable {
      self->finishWithReply(std::move(response), std::move(body), std::move(error));
    });
  };
  transferId_ = NetworkEngine::shared().start(std::move(transfer), std::move(callbacks));
  // cancel() leaves the engine alone while transferId_ is 0, so a cancel that came in during the
  // lines above is passed on here.
  if (cancelled_) NetworkEngine::shared().cancel(transferId_);

  startedAt_ = lastActivity_ = Clock::now();
  const NSTimeInterval idle = request_.timeoutInterval;
  const NSTimeInterval whole = request_.timeoutIntervalForResource;
  // Picks the shorter of the limits that are set, zero or less meaning none: 60 idle and 30 whole
  // give 30, 60 and 0 give 60, and with neither no timer is started.
  if (idle > 0 || whole > 0) scheduleTimeout(idle > 0 && (whole <= 0 || idle < whole) ? idle : whole);
}

uint64_t AFHTTPRequestOperation::maximumResponseLength() const {
  if (maximumResponseLength_ > 0) return maximumResponseLength_;
  return outputStream_ ? kMaxFileResponseLength : kMaxMemoryResponseLength;
}

// One wake-up at a time, at the earlier of the two deadlines as they stand.
void AFHTTPRequestOperation::scheduleTimeout(NSTimeInterval after) {
  // Held weakly, so a pending wake-up does not keep a finished operation alive.
  std::weak_ptr<AFHTTPRequestOperation> weak = shared_from_this();
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(after)), dispatch_get_main_queue(), [weak] {
    auto operation = weak.lock();
    if (!operation || operation->finished_) return;
    const NSTimeInterval now = Clock::now();
    const NSTimeInterval idle = operation->request_.timeoutInterval;
    const NSTimeInterval whole = operation->request_.timeoutIntervalForResource;
    // -1 means no deadline has been found yet. Example: started at 0 with limits of 60 idle and
    // 300 whole, last bytes at 50. The wake-up at 60 finds 50 + 60 - 60 = 50 left of the first and
    // 240 of the second, so the next one comes in 50.
    NSTimeInterval next = -1;
    if (idle > 0) {
      const NSTimeInterval left = operation->lastActivity_ + idle - now;
      if (left <= 0) return operation->timeOut();
      next = left;
    }
    if (whole > 0) {
      const NSTimeInterval left = operation->startedAt_ + whole - now;
      if (left <= 0) return operation->timeOut();
      next = next < 0 ? left : std::min(next, left);
    }
    operation->scheduleTimeout(next);
  });
}

// Finishes at once instead of waiting for the engine; a reply that still arrives finds finished_
// set and is ignored.
void AFHTTPRequestOperation::timeOut() {
  NetworkEngine::shared().cancel(transferId_);
  finishWithError(urlError(NSURLErrorTimedOut, "The request timed out.", request_.URL));
}

void AFHTTPRequestOperation::cancel() {
  // The exchange lets only the first call through. The error itself is not reported here but by
  // start() or finishWithReply(), once they see the flag.
  if (cancelled_.exchange(true)) return;
  if (started_ && transferId_) NetworkEngine::shared().cancel(transferId_);
}

void AFHTTPRequestOperation::deliverProgress(uint64_t bytesRead, int64_t total, int64_t expected) {
  // Progress already queued when the operation ended or was cancelled is dropped here.
  if (finished_ || cancelled_) return;
  if (downloadProgress_) downloadProgress_(bytesRead, total, expected);
}

void AFHTTPRequestOperation::finishWithReply(NSHTTPURLResponse response, std::vector<uint8_t> body,
                                             std::optional<NSError> transportError) {
  if (finished_) return;
  // Tested before the transport error, so a cancelled operation reports NSURLErrorCancelled
  // whatever the engine says.
  if (cancelled_) {
    finishWithError(urlError(NSURLErrorCancelled, "cancelled", request_.URL));
    return;
  }
  if (transportError) {
    finishWithError(*transportError);
    return;
  }
  response_ = std::move(response);
  // With an output stream responseData_ stays empty, and the serializer below is given that empty
  // body.
  if (!outputStream_) responseData_ = std::move(body);
  std::optional<NSError> error;
  responseObject_ = responseSerializer_->responseObjectForResponse(*response_, responseData_, error);
  // Only a whole body with a 2xx status replaces the earlier file.
  if (!error && !partPath_.empty()) {
    // A 404 whose body the serializer accepted still counts as a failure here, and the earlier
    // file stays. Appending downloads have no part file and skip this block.
    if (response_->statusCode < 200 || response_->statusCode >= 300) {
      error = urlError(NSURLErrorBadServerResponse, "the server refused the download", request_.URL);
    } else if (::rename(partPath_.c_str(), outputStream_->path().c_str()) != 0) {
      error = urlError(NSURLErrorCannotWriteToFile, "cannot replace the file", request_.URL);
    }
  }
  removePartFile();
  finished_ = true;
  error_ = std::move(error);
  complete();
}

void AFHTTPRequestOperation::finishWithError(const NSError& error) {
  if (finished_) return;
  removePartFile();
  finished_ = true;
  error_ = error;
  complete();
}

void AFHTTPRequestOperation::removePartFile() {
  // Empty for replies kept in memory and for appending, so the file being appended to is not
  // deleted.
  if (partPath_.empty()) return;
  ::unlink(partPath_.c_str());  // gone already once renamed
  partPath_.clear();
}

void AFHTTPRequestOperation::complete() {
  auto self = shared_from_this();
  // The blocks are moved out before they run, so the operation no longer holds what they captured;
  // a block that captured the operation would otherwise keep it alive in a cycle.
  auto success = std::move(success_);
  auto failure = std::move(failure_);
  downloadProgress_ = nullptr;
  // The queue is told before the blocks run, while self keeps the operation alive should the queue
  // let go of it.
  if (auto queue = queue_.lock()) queue->operationFinished(this);
  if (error_) {
    if (failure) failure(self, *error_);
  } else if (success) {
    success(self, responseObject_);
  }
}
