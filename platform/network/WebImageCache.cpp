/*
 * Keeps pictures in two layers: decoded images in a list ordered by use, with a map from key to
 * list node, and their original bytes as files named by a hash of the key. A lookup tries memory,
 * then reads and decodes the file and puts the result into memory. mutex_ guards the memory layer
 * and the limits, diskMutex_ the writes, removals and byte count. Where both are needed,
 * diskMutex_ is taken first, so code holding mutex_ must not start a disk write or removal. The
 * sweep itself works on copied values and touches no members.
 */
#include "platform/network/WebImageCache.h"

#include <QCryptographicHash>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/foundation/FileSafety.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/network/detail/BoundedImageDecoder.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"

namespace {

std::mutex gSharedMutex;
std::shared_ptr<WebImageCache> gShared;

// Bytes of decoded pixels: the picture's and each frame's that is not the
// picture's own bitmap (an animation's first frame usually is).
size_t costOf(const std::shared_ptr<UIImage>& image) {
  if (!image) return 0;
  auto bytes = [](const UIImage& picture) {
    return static_cast<size_t>(picture.pixelWidth()) * static_cast<size_t>(picture.pixelHeight()) * 4;
  };
  // A 100 by 50 picture costs 100 * 50 * 4 = 20000 bytes; with three frames of that size, the
  // first sharing its bitmap, the sum is 60000.
  size_t cost = bytes(*image);
  for (const auto& frame : image->images()) {
    if (frame && frame->CGImage() != image->CGImage()) cost += bytes(*frame);
  }
  return cost;
}

// A file's age counts on the process's one clock, so it is stamped with it.
void stampWritten(const std::string& path) {
  using namespace std::chrono;
  std::error_code error;
  std::filesystem::last_write_time(path, file_clock::from_sys(sys_time<nanoseconds>(nanoseconds(Clock::nowNanos()))),
                                   error);
}

struct DiskEntry {
  std::string path;
  uint64_t size = 0;
  NSTimeInterval written = 0;
};

std::vector<DiskEntry> diskEntries(const std::string& folder) {
  auto* files = NSFileManager::defaultManager();
  std::vector<DiskEntry> out;
  for (const auto& name : files->contentsOfDirectoryAtPath(folder)) {
    const std::string path = stringByAppendingPathComponent(folder, name);
    const auto attributes = files->attributesOfItemAtPath(path);
    if (!attributes || attributes->isDirectory) continue;
    out.push_back({path, attributes->fileSize, attributes->modificationDate.timeIntervalSince1970()});
  }
  return out;
}

// Expired files first, then the oldest while over the size; answers the
// bytes left.
uint64_t sweep(const std::string& folder, NSTimeInterval maxAge, uint64_t maxSize, NSTimeInterval now) {
  auto* files = NSFileManager::defaultManager();
  std::vector<DiskEntry> kept;
  uint64_t total = 0;
  for (auto& entry : diskEntries(folder)) {
    // With a maxAge of 0 or more, a file exactly that old stays, and so does one dated ahead of
    // the clock, whose age is negative.
    if (now - entry.written > maxAge) {
      files->removeItemAtPath(entry.path);
      continue;
    }
    total += entry.size;
    kept.push_back(std::move(entry));
  }
  if (maxSize == 0 || total <= maxSize) return total;
  std::sort(kept.begin(), kept.end(), [](const DiskEntry& a, const DiskEntry& b) { return a.written < b.written; });
  // With maxSize 100 and files of 40, 35 and 30 bytes, oldest first, the total is 105 and the
  // target 50: the first two go and 30 is answered.
  const uint64_t target = maxSize / 2;
  for (const auto& entry : kept) {
    if (total <= target) break;
    // A file that cannot be removed still counts, so a newer one goes in its place.
    if (files->removeItemAtPath(entry.path)) total -= entry.size;
  }
  return total;
}

}  // namespace

std::shared_ptr<WebImageCache> WebImageCache::sharedCache() {
  static std::once_flag hooked;
  std::call_once(hooked, [] {
    zv::ResetHooks::add([] {
      std::lock_guard lock(gSharedMutex);
      gShared.reset();
    });
  });
  std::lock_guard lock(gSharedMutex);
  if (!gShared) {
    const auto caches = NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true);
    gShared = std::make_shared<WebImageCache>(
        stringByAppendingPathComponent(caches.empty() ? NSTemporaryDirectory() : caches.front(), "com.zelvane.webimage"));
  }
  return gShared;
}

std::shared_ptr<UIImage> WebImageCache::decodeImage(const NSData& data) {
  return zv::detail::BoundedImageDecoder::decode(data);
}

// Both observers capture the bare this, so the destructor has to remove them before the cache is
// gone.
WebImageCache::WebImageCache(std::string path)
    : path_(std::move(path)), ioQueue_(dispatch_queue_create("com.zelvane.webimage.io")) {
  auto* center = NSNotificationCenter::defaultCenter();
  center->addObserver(this, UIApplicationDidEnterBackgroundNotification, [this](const NSNotification&) { cleanDisk(); });
  // The process ends right after: a sweep left on the queue would never run,
  // and the desktop app ends without ever going to the background.
  center->addObserver(this, UIApplicationWillTerminateNotification, [this](const NSNotification&) {
    const auto [maxAge, maxSize] = limits();
    dispatch_sync(ioQueue_, [path = path_, maxAge, maxSize] { sweep(path, maxAge, maxSize, Clock::now()); });
  });
}

// Copies both values out so that a sweep, which may take long, runs without holding mutex_.
std::pair<NSTimeInterval, uint64_t> WebImageCache::limits() const {
  std::lock_guard lock(mutex_);
  return {maxAge_, maxSize_};
}

WebImageCache::~WebImageCache() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// The hash turns an address of any length, slashes included, into 40 hex digits that are valid as
// a file name. A change here would leave the files already stored unreachable under their keys.
std::string WebImageCache::filePath(const std::string& key) const {
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray(key.data(), static_cast<qsizetype>(key.size())), QCryptographicHash::Sha1);
  return stringByAppendingPathComponent(path_, digest.toHex().toStdString());
}

std::shared_ptr<UIImage> WebImageCache::imageForKey(const std::string& key, Type type) {
  if (type & memory) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it != index_.end()) {
      // splice moves the node without copying it, so the iterator kept in index_ stays valid.
      lru_.splice(lru_.begin(), lru_, it->second);
      return it->second->image;
    }
  }
  if (!(type & disk)) return nullptr;
  const std::string path = filePath(key);
  // Reading and decoding run without the lock, so other threads can use the memory layer
  // meanwhile.
  auto data = NSFileManager::defaultManager()->contentsAtPath(path);
  if (!data) return nullptr;
  auto image = decodeImage(*data);
  if (!image) {
    removeImageForKey(key, disk);  // read again, it would fail again
    return nullptr;
  }
  std::lock_guard lock(mutex_);
  // This happens for a disk-only lookup too. If another thread has stored the key meanwhile, its
  // entry is replaced.
  insertInMemory(key, image);
  return image;
}

// Neither counts as a use nor decodes the file: a true answer for disk does not promise that
// imageForKey will return a picture.
bool WebImageCache::containsImageForKey(const std::string& key, Type type) {
  if (type & memory) {
    std::lock_guard lock(mutex_);
    if (index_.count(key)) return true;
  }
  return (type & disk) && NSFileManager::defaultManager()->fileExistsAtPath(filePath(key));
}

// A null image skips memory and empty data skips the disk, each on its own. The lock on memory
// ends before the disk write, so lookups there need not wait for it.
void WebImageCache::setImage(const std::shared_ptr<UIImage>& image, const NSData& data, const std::string& key,
                             Type type) {
  if ((type & memory) && image) {
    std::lock_guard lock(mutex_);
    insertInMemory(key, image);
  }
  if ((type & disk) && !data.empty()) writeToDisk(data, key);
}

// A whole file or none: written aside, then renamed over the old one. The
// bytes on disk are counted as they are written: past the size, the oldest
// go at once (down to half of it), not at the next sweep.
void WebImageCache::writeToDisk(const NSData& data, const std::string& key) {
  std::lock_guard lock(diskMutex_);
  std::error_code error;
  std::filesystem::create_directories(path_, error);
  const std::string target = filePath(key);
  const std::string temporary = zv::temporaryPathBeside(target);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) {
      out.close();
      std::filesystem::remove(temporary, error);
      return;
    }
  }
  // Only after the stream has closed: its last flush would change the time again.
  stampWritten(temporary);
  if (!diskBytes_) diskBytes_ = diskSize();
  std::error_code missing;
  const uint64_t replaced = std::filesystem::file_size(target, missing);
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return;
  }
  *diskBytes_ += data.size();
  // Replacing 80 bytes with 100 in a count of 500 gives 520. The min keeps the unsigned count from
  // wrapping below zero when it is lower than the old file's size.
  if (!missing) *diskBytes_ -= std::min(replaced, *diskBytes_);
  const auto [maxAge, maxSize] = limits();
  if (maxSize > 0 && *diskBytes_ > maxSize) diskBytes_ = sweep(path_, maxAge, maxSize, Clock::now());
}

void WebImageCache::removeImageForKey(const std::string& key, Type type) {
  if (type & memory) {
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(key); it != index_.end()) {
      totalCost_ -= it->second->cost;
      lru_.erase(it->second);
      index_.erase(it);
    }
  }
  if (type & disk) {
    std::lock_guard lock(diskMutex_);
    std::error_code error;
    std::filesystem::remove(filePath(key), error);
    diskBytes_.reset();  // counted again at the next write
  }
}

void WebImageCache::removeAllImages(Type type) {
  if (type & memory) {
    std::lock_guard lock(mutex_);
    lru_.clear();
    index_.clear();
    totalCost_ = 0;
  }
  if (type & disk) {
    std::lock_guard lock(diskMutex_);
    std::error_code error;
    // The folder goes as well; writeToDisk creates it again.
    std::filesystem::remove_all(path_, error);
    diskBytes_.reset();
  }
}

size_t WebImageCache::memoryCostLimit() const {
  std::lock_guard lock(mutex_);
  return costLimit_;
}

void WebImageCache::setMemoryCostLimit(size_t bytes) {
  std::lock_guard lock(mutex_);
  costLimit_ = bytes;
  trim();
}

size_t WebImageCache::memoryCountLimit() const {
  std::lock_guard lock(mutex_);
  return countLimit_;
}

void WebImageCache::setMemoryCountLimit(size_t count) {
  std::lock_guard lock(mutex_);
  countLimit_ = count;
  trim();
}

NSTimeInterval WebImageCache::maxCacheAge() const {
  std::lock_guard lock(mutex_);
  return maxAge_;
}

void WebImageCache::setMaxCacheAge(NSTimeInterval seconds) {
  std::lock_guard lock(mutex_);
  maxAge_ = seconds;
}

uint64_t WebImageCache::maxCacheSize() const {
  std::lock_guard lock(mutex_);
  return maxSize_;
}

// Unlike the memory limits, this removes nothing now; it applies from the next write or sweep.
void WebImageCache::setMaxCacheSize(uint64_t bytes) {
  std::lock_guard lock(mutex_);
  maxSize_ = bytes;
}

// Walks the folder at each call and takes no lock: writeToDisk calls it while holding diskMutex_,
// which cannot be taken twice.
uint64_t WebImageCache::diskSize() const {
  uint64_t total = 0;
  for (const auto& entry : diskEntries(path_)) total += entry.size;
  return total;
}

void WebImageCache::cleanDisk(std::function<void()> completion) {
  const auto [maxAge, maxSize] = limits();
  // Only values go along: the sweep needs no cache alive.
  dispatch_async(ioQueue_, [path = path_, maxAge, maxSize, completion = std::move(completion)] {
    sweep(path, maxAge, maxSize, Clock::now());
    if (completion) dispatch_async(dispatch_get_main_queue(), completion);
  });
}

size_t WebImageCache::memoryTotalCost() const {
  std::lock_guard lock(mutex_);
  return totalCost_;
}

size_t WebImageCache::memoryTotalCount() const {
  std::lock_guard lock(mutex_);
  return lru_.size();
}

void WebImageCache::insertInMemory(const std::string& key, const std::shared_ptr<UIImage>& image) {
  // The old entry goes even when the new picture turns out too large to keep, so memory does not
  // go on answering an outdated picture.
  if (auto it = index_.find(key); it != index_.end()) {
    totalCost_ -= it->second->cost;
    lru_.erase(it->second);
    index_.erase(it);
  }
  const size_t cost = costOf(image);
  if (cost > costLimit_) return;  // it alone would push every other picture out
  lru_.push_front(Entry{key, image, cost});
  index_[key] = lru_.begin();
  totalCost_ += cost;
  // With a limit of 100, pictures of 60 (older) and 30 held and one of 50 added, the total is 140;
  // the 60 goes and 80 remains.
  trim();
}

void WebImageCache::trim() {
  while (!lru_.empty() && (totalCost_ > costLimit_ || lru_.size() > countLimit_)) {
    totalCost_ -= lru_.back().cost;
    // Before pop_back, since the key is read from the node.
    index_.erase(lru_.back().key);
    lru_.pop_back();
  }
}
