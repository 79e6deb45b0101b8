#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSError.h"

class AFHTTPRequestOperation;
class UIImage;
class WebImageCache;

enum WebImageOptions : uint32_t {
  WebImageOptionNone = 0,
  // The status bar's network activity indicator shows while the picture loads.
  WebImageOptionShowNetworkActivity = 1u << 0,
  // Loads from the network even when the cache holds the picture.
  WebImageOptionRefreshImageCache = 1u << 1,
};

enum class WebImageFromType { None, MemoryCache, DiskCache, Remote };

// Bytes received so far and the expected total (-1 when the reply does not say).
using WebImageProgressBlock = std::function<void(int64_t receivedSize, int64_t expectedSize)>;
// Turns the loaded picture into the one handed over (not cached); null drops it.
using WebImageTransformBlock =
    std::function<std::shared_ptr<UIImage>(const std::shared_ptr<UIImage>& image, const std::string& url)>;
// The picture, or null and the error.
using WebImageCompletionBlock =
    std::function<void(const std::shared_ptr<UIImage>& image, const std::string& url, WebImageFromType from,
                       const std::optional<NSError>& error)>;

// One load of a picture. Once cancelled it calls none of its blocks again.
class WebImageOperation : public std::enable_shared_from_this<WebImageOperation> {
 public:
  explicit WebImageOperation(std::string url) : url_(std::move(url)) {}
  const std::string& url() const { return url_; }
  void cancel();
  bool isCancelled() const { return cancelled_; }
  bool isFinished() const { return finished_; }

 private:
  friend class WebImageManager;
  const std::string url_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  // Weak: the transfer holds this operation until it ends, not the other way round.
  std::weak_ptr<AFHTTPRequestOperation> transfer_;  // main thread only
  bool showsActivity_ = false;                        // main thread only
};

// The remote image loader: pictures at http(s) addresses, through the cache
// (memory, then disk, then the network, whose certificate checks stay on).
// The blocks run on the main queue, never inside the call that asked.
class WebImageManager : public std::enable_shared_from_this<WebImageManager> {
 public:
  static std::shared_ptr<WebImageManager> sharedManager();
  explicit WebImageManager(std::shared_ptr<WebImageCache> cache);

  const std::shared_ptr<WebImageCache>& cache() const { return cache_; }
  // Longest wait without bytes moving.
  NSTimeInterval timeout() const { return timeout_; }
  void setTimeout(NSTimeInterval seconds) { timeout_ = seconds; }

  // An address that is not http(s) completes with NSURLErrorUnsupportedURL;
  // bytes that are no picture with NSURLErrorCannotDecodeContentData.
  std::shared_ptr<WebImageOperation> requestImageWithURL(const std::string& url, WebImageOptions options,
                                                         WebImageProgressBlock progress,
                                                         WebImageTransformBlock transform,
                                                         WebImageCompletionBlock completion);

  static constexpr NSTimeInterval kDefaultTimeout = 15.0;

 private:
  void download(const std::shared_ptr<WebImageOperation>& operation, WebImageOptions options,
                WebImageProgressBlock progress, WebImageTransformBlock transform, WebImageCompletionBlock completion);
  // Main queue: hands the result over once, unless the operation was cancelled.
  static void complete(const std::shared_ptr<WebImageOperation>& operation, const WebImageCompletionBlock& completion,
                       const std::shared_ptr<UIImage>& image, WebImageFromType from, const std::optional<NSError>& error);

  std::shared_ptr<WebImageCache> cache_;
  NSTimeInterval timeout_ = kDefaultTimeout;
};
