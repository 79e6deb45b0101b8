/*
 * Answers a picture request from the nearest source: memory, then disk, then the network, whose
 * result is stored in the cache on the way. Disk reads and decoding run on a global queue, while
 * the decisions between them are queued to main. The operation carries the request's state;
 * cancelling sets its flag, which later steps check, and stops the transfer if there is one.
 * Results go through complete, which ends an operation once.
 */
#include "platform/network/WebImageManager.h"

#include <cctype>
#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/network/AFHTTPRequestOperation.h"
#include "platform/network/NSURLError.h"
#include "platform/network/WebImageCache.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"

namespace {

std::mutex gSharedMutex;
std::shared_ptr<WebImageManager> gShared;
int gActivityCount = 0;  // main thread only

bool isWebAddress(const std::string& url) {
  auto startsWith = [&](const std::string& prefix) {
    if (url.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    }
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

void changeActivity(int delta) {
  // A reset sets the count to 0 while requests may still be open; their later -1 then stops at 0.
  gActivityCount = std::max(0, gActivityCount + delta);
  UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(gActivityCount > 0);
}

void onMain(dispatch_block_t block) {
  if (NSThread::isMainThread()) block();
  else dispatch_async(dispatch_get_main_queue(), std::move(block));
}

}  // namespace

void WebImageOperation::cancel() {
  // Only the first call goes on. The flag is set before the hop to main, so steps still to come
  // see it even when no transfer exists yet.
  if (cancelled_.exchange(true)) return;
  onMain([self = shared_from_this()] {
    if (auto transfer = self->transfer_.lock()) transfer->cancel();
  });
}

std::shared_ptr<WebImageManager> WebImageManager::sharedManager() {
  static std::once_flag hooked;
  std::call_once(hooked, [] {
    zv::ResetHooks::add([] {
      std::lock_guard lock(gSharedMutex);
      gShared.reset();
      gActivityCount = 0;
    });
  });
  std::lock_guard lock(gSharedMutex);
  // The cache is built while this lock is held; the gSharedMutex it takes is a separate one, local
  // to its own file.
  if (!gShared) gShared = std::make_shared<WebImageManager>(WebImageCache::sharedCache());
  return gShared;
}

WebImageManager::WebImageManager(std::shared_ptr<WebImageCache> cache) : cache_(std::move(cache)) {}

void WebImageManager::complete(const std::shared_ptr<WebImageOperation>& operation,
                               const WebImageCompletionBlock& completion, const std::shared_ptr<UIImage>& image,
                               WebImageFromType from, const std::optional<NSError>& error) {
  // The first caller wins. finished_ is set before the completion runs, which lets the image
  // view's block recognise its own load as done and drop it.
  if (operation->finished_.exchange(true)) return;
  // Done for cancelled operations too, or the +1 from download would stay and the indicator remain
  // lit.
  if (operation->showsActivity_) {
    operation->showsActivity_ = false;
    changeActivity(-1);
  }
  operation->transfer_.reset();
  if (operation->isCancelled() || !completion) return;
  completion(image, operation->url(), from, error);
}

std::shared_ptr<WebImageOperation> WebImageManager::requestImageWithURL(const std::string& url,
                                                                        WebImageOptions options,
                                                                        WebImageProgressBlock progress,
                                                                        WebImageTransformBlock transform,
                                                                        WebImageCompletionBlock completion) {
  auto operation = std::make_shared<WebImageOperation>(url);
  if (!isWebAddress(url)) {
    // Even a refused address answers later, so a caller on the main thread holds the operation
    // before its completion runs.
    dispatch_async(dispatch_get_main_queue(), [operation, completion] {
      complete(operation, completion, nullptr, WebImageFromType::None,
               NSError(NSURLErrorDomain, NSURLErrorUnsupportedURL, {{NSURLErrorFailingURLStringErrorKey, operation->url()}}));
    });
    return operation;
  }
  auto self = shared_from_this();
  const bool useCache = !(options & WebImageOptionRefreshImageCache);
  if (auto image = useCache ? cache_->imageForKey(url, WebImageCache::memory) : nullptr) {
    dispatch_async(dispatch_get_main_queue(), [operation, completion, image, transform] {
      // Here the transform runs on the main thread; after a disk read or a download it runs off
      // it. The cache holds the picture as it was before the transform, so each hit applies it
      // anew.
      auto handed = transform && image ? transform(image, operation->url()) : image;
      complete(operation, completion, handed, WebImageFromType::MemoryCache, std::nullopt);
    });
    return operation;
  }
  // The disk is read off the main thread; a miss goes to the network.
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                 [self, operation, options, useCache, progress, transform, completion] {
                   if (operation->isCancelled()) return;
                   // Memory was asked before, so only the disk is read here; a picture found there
                   // still goes into memory.
                   auto image = useCache ? self->cache_->imageForKey(operation->url(), WebImageCache::disk) : nullptr;
                   if (image && transform) image = transform(image, operation->url());
                   dispatch_async(dispatch_get_main_queue(),
                                  [self, operation, options, image, useCache, progress, transform, completion] {
                                    if (operation->isCancelled()) return;
                                    if (useCache && image) {
                                      complete(operation, completion, image, WebImageFromType::DiskCache, std::nullopt);
                                    } else {
                                      self->download(operation, options, progress, transform, completion);
                                    }
                                  });
                 });
  return operation;
}

// Runs on the main queue, as does the transfer part of cancel. A cancel from another thread is
// therefore either seen by the check just before this call or, once this returns, finds transfer_
// set.
void WebImageManager::download(const std::shared_ptr<WebImageOperation>& operation, WebImageOptions options,
                               WebImageProgressBlock progress, WebImageTransformBlock transform,
                               WebImageCompletionBlock completion) {
  NSMutableURLRequest request;
  request.URL = operation->url();
  request.HTTPMethod = "GET";
  request.timeoutInterval = timeout_;
  request.setValue("image/*", "Accept");
  auto transfer = AFHTTPRequestOperation::initWithRequest(request);
  if (options & WebImageOptionShowNetworkActivity) {
    operation->showsActivity_ = true;
    changeActivity(+1);
  }
  // The progress block does not keep the operation alive and falls silent after a cancel.
  std::weak_ptr<WebImageOperation> weak = operation;
  transfer->setDownloadProgressBlock([weak, progress](uint64_t, int64_t total, int64_t expected) {
    auto op = weak.lock();
    if (op && !op->isCancelled() && progress) progress(total, expected);
  });
  auto cache = cache_;
  transfer->setCompletionBlockWithSuccess(
      [operation, cache, transform, completion](const std::shared_ptr<AFHTTPRequestOperation>&,
                                                const AFResponseObject& object) {
        if (operation->isCancelled()) return complete(operation, completion, nullptr, WebImageFromType::None, std::nullopt);
        // A reply without data becomes empty bytes, which fail to decode and end in the error
        // below.
        NSData data = object.data() ? *object.data() : NSData();
        // Decoding and the disk write stay off the main thread.
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                       [operation, cache, transform, completion, data = std::move(data)] {
                         auto image = WebImageCache::decodeImage(data);
                         std::optional<NSError> error;
                         if (image) {
                           cache->setImage(image, data, operation->url());
                           if (transform) image = transform(image, operation->url());
                         } else {
                           error = NSError(NSURLErrorDomain, NSURLErrorCannotDecodeContentData,
                                           {{NSURLErrorFailingURLStringErrorKey, operation->url()}});
                         }
                         dispatch_async(dispatch_get_main_queue(), [operation, completion, image, error] {
                           complete(operation, completion, image, WebImageFromType::Remote, error);
                         });
                       });
      },
      [operation, completion](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError& error) {
        complete(operation, completion, nullptr, WebImageFromType::None, error);
      });
  // Set before start, so that a cancel can find the transfer from its first moment. The link is
  // weak, while the transfer's blocks hold the operation, so the two form no cycle.
  operation->transfer_ = transfer;
  transfer->start();
}
