#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSData.h"

class UIImage;

// The image loader's cache: decoded pictures in memory, the bytes as they
// arrived on disk (one file per address, under the Caches folder). The
// memory part counts decoded bytes and keeps the least recently used
// pictures out beyond its limits (a picture over the cost limit alone is not
// kept); the disk part is kept within its size as it is written, and swept
// off the main thread whenever the app goes to the background or ends. A
// file on disk that no longer decodes is removed. Every call may come from
// any thread.
class WebImageCache {
 public:
  enum Type { memory = 1, disk = 2, all = 3 };

  // <Caches>/com.zelvane.webimage
  static std::shared_ptr<WebImageCache> sharedCache();
  explicit WebImageCache(std::string path);
  ~WebImageCache();
  WebImageCache(const WebImageCache&) = delete;
  WebImageCache& operator=(const WebImageCache&) = delete;

  const std::string& path() const { return path_; }

  // Memory first, then disk (a picture read from disk goes into memory).
  std::shared_ptr<UIImage> imageForKey(const std::string& key, Type type = all);
  bool containsImageForKey(const std::string& key, Type type = all);
  // The picture into memory and its bytes (when any) onto disk.
  void setImage(const std::shared_ptr<UIImage>& image, const NSData& data, const std::string& key, Type type = all);
  void removeImageForKey(const std::string& key, Type type = all);
  void removeAllImages(Type type = all);

  // Memory limits: pixel bytes and number of pictures.
  size_t memoryCostLimit() const;
  void setMemoryCostLimit(size_t bytes);
  size_t memoryCountLimit() const;
  void setMemoryCountLimit(size_t count);
  size_t memoryTotalCost() const;
  size_t memoryTotalCount() const;

  // Disk limits: files written longer ago than the age go; then, while the
  // rest is over the size (0: no limit), the oldest go until it is down to
  // half of it, so the next few pictures do not set off another sweep.
  NSTimeInterval maxCacheAge() const;
  void setMaxCacheAge(NSTimeInterval seconds);
  uint64_t maxCacheSize() const;
  void setMaxCacheSize(uint64_t bytes);
  // Bytes of the pictures on disk.
  uint64_t diskSize() const;
  // Sweeps the disk on the cache's own queue; the completion runs on the main
  // queue afterwards. Going to the background sweeps this way; the app's end
  // waits for its sweep.
  void cleanDisk(std::function<void()> completion = nullptr);

  // The picture in the bytes: every frame of an animated GIF, else the
  // platform's decoder, within bounds (detail/BoundedImageDecoder.h: a frame
  // too large fails, an animation too long keeps its first frame); null for
  // bytes that are no picture.
  static std::shared_ptr<UIImage> decodeImage(const NSData& data);

  static constexpr size_t kDefaultMemoryCostLimit = 64 * 1024 * 1024;
  static constexpr size_t kDefaultMemoryCountLimit = 200;
  static constexpr NSTimeInterval kDefaultMaxCacheAge = 7 * 24 * 60 * 60;
  static constexpr uint64_t kDefaultMaxCacheSize = 100ull * 1024 * 1024;

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<UIImage> image;
    size_t cost = 0;
  };
  std::string filePath(const std::string& key) const;
  std::pair<NSTimeInterval, uint64_t> limits() const;  // the disk's: age, size
  void insertInMemory(const std::string& key, const std::shared_ptr<UIImage>& image);  // locked
  void writeToDisk(const NSData& data, const std::string& key);
  void trim();                                                                         // locked

  const std::string path_;
  mutable std::mutex mutex_;
  std::list<Entry> lru_;  // most recent first
  std::map<std::string, std::list<Entry>::iterator> index_;
  size_t totalCost_ = 0;
  size_t costLimit_ = kDefaultMemoryCostLimit;
  size_t countLimit_ = kDefaultMemoryCountLimit;
  NSTimeInterval maxAge_ = kDefaultMaxCacheAge;
  uint64_t maxSize_ = kDefaultMaxCacheSize;
  const dispatch_queue_t ioQueue_;
  std::mutex diskMutex_;                 // one disk write at a time
  std::optional<uint64_t> diskBytes_;    // the files' bytes as last counted (diskMutex_)
};
