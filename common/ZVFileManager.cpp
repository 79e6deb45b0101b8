/*
 * Reads, writes and deletes whole files, with the file access run on one concurrent queue where
 * changes are barrier blocks. The folder-and-name calls first pass their names through
 * isPlainName, often by way of documentsPath, and then work on the resulting path. The synchronous
 * calls wait for their block, which is why it may fill local variables by reference; the
 * asynchronous ones own copies of their data and report on a separate serial queue.
 */
#include "common/ZVFileManager.h"

#include "common/ZVLog.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/ResetHooks.h"

namespace {

// An empty result means that the system listed no such folder.
std::string firstPath(NSSearchPathDirectory directory) {
  const auto paths = NSSearchPathForDirectoriesInDomains(directory, NSUserDomainMask, true);
  return paths.empty() ? std::string() : paths.front();
}

}  // namespace

std::shared_ptr<ZVFileManager> ZVFileManager::shareInstance() { return zv::sharedInstance<ZVFileManager>(); }

// Barriers hold other blocks back only on a concurrent queue of one's own; on a global queue they
// would act as ordinary blocks. The completion queue is serial, so callbacks start one at a time
// in the order they were handed over.
ZVFileManager::ZVFileManager()
    : queue_(dispatch_queue_create("com.zelvane.filemanager", DISPATCH_QUEUE_CONCURRENT)),
      completions_(dispatch_queue_create("com.zelvane.filemanager.completion", DISPATCH_QUEUE_SERIAL)) {}

std::optional<NSData> ZVFileManager::readFile(const std::string& path) {
  std::optional<NSData> data;
  dispatch_sync(queue_, [&] { data = dataWithContentsOfFile(path); });
  return data;
}

void ZVFileManager::readFileAsync(const std::string& path, ReadCompletion complete) {
  // The block does not capture this, and mutable lets it move the callback on instead of copying
  // it.
  dispatch_async(queue_, [path, complete = std::move(complete), completions = completions_]() mutable {
    auto data = dataWithContentsOfFile(path);
    if (!complete) return;
    // Handed on rather than called here, so that it may use the store itself.
    dispatch_async(completions, [complete = std::move(complete), data = std::move(data)] { complete(data); });
  });
}

bool ZVFileManager::writeFile(const std::string& path, const NSData& data) {
  bool written = false;
  dispatch_barrier_sync(queue_, [&] { written = writeToFileAtomically(data, path); });
  return written;
}

void ZVFileManager::writeFileAsync(const std::string& path, const NSData& data, WriteCompletion complete) {
  dispatch_barrier_async(queue_, [path, data, complete = std::move(complete), completions = completions_]() mutable {
    const bool written = writeToFileAtomically(data, path);
    // Without a callback the write has still been made; only its report is dropped.
    if (!complete) return;
    // After the exclusive section: a completion that uses the store must not wait for itself.
    dispatch_async(completions, [complete = std::move(complete), written] { complete(written); });
  });
}

std::string ZVFileManager::DirDoc() const { return firstPath(NSDocumentDirectory); }

std::string ZVFileManager::Dircach() const { return firstPath(NSCachesDirectory); }

std::string ZVFileManager::Dircach(const std::string& component) {
  if (!isPlainName(component)) {
    ZVLog("refused cache name: %@", component);
    return "";
  }
  const auto paths = NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true);
  return paths.empty() ? std::string() : stringByAppendingPathComponent(paths.back(), component);
}

bool ZVFileManager::isPlainName(const std::string& name) {
  // The separator test keeps a name from reaching into another folder, and a NUL would cut the
  // path short in C file calls.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string ZVFileManager::documentsPath(const std::string& folder, const std::string& fileName) const {
  if ((!folder.empty() && !isPlainName(folder)) || !isPlainName(fileName)) {
    ZVLog("refused file name: %@/%@", folder, fileName);
    return "";
  }
  const std::string base = folder.empty() ? DirDoc() : stringByAppendingPathComponent(DirDoc(), folder);
  return stringByAppendingPathComponent(base, fileName);
}

std::optional<std::string> ZVFileManager::ReadFile(const std::string& folder, const std::string& fileName) {
  const std::string path = documentsPath(folder, fileName);
  // A refused name and an unreadable file look the same to the caller: nullopt.
  if (path.empty()) return std::nullopt;
  auto data = readFile(path);
  if (!data) return std::nullopt;
  return stringFromData(*data);
}

bool ZVFileManager::CreateDir(const std::string& folder) {
  if (!isPlainName(folder)) {
    ZVLog("refused folder name: %@", folder);
    return false;
  }
  const std::string path = stringByAppendingPathComponent(DirDoc(), folder);
  bool created = false;
  // A barrier like the writes, so a write queued later starts only after this attempt has ended.
  dispatch_barrier_sync(queue_, [&] { created = NSFileManager::defaultManager()->createDirectoryAtPath(path, true); });
  return created;
}

bool ZVFileManager::CreateFile(const std::string& folder, const std::string& fileName) {
  // Writes zero bytes to the path, so an existing file is replaced by an empty one.
  return writeFile(folder, fileName, NSData());
}

bool ZVFileManager::WriteFile(const std::string& folder, const std::string& fileName, const std::string& txtcontent) {
  return writeFile(folder, fileName, dataFromString(txtcontent));
}

bool ZVFileManager::writeFile(const std::string& folder, const std::string& fileName, const NSData& content) {
  const std::string path = documentsPath(folder, fileName);
  // The empty path marks a refused name and is tested first, so it never reaches the queue.
  return !path.empty() && writeFile(path, content);
}

bool ZVFileManager::DeleteFileName(const std::string& name) {
  if (!isPlainName(name)) {
    ZVLog("refused file name: %@", name);
    return false;
  }
  return remove(stringByAppendingPathComponent(DirDoc(), name));
}

// Takes a full path rather than a name, so the plain-name rule does not apply and the caller
// chooses the location.
bool ZVFileManager::DeleteFilePath(const std::string& path) { return !path.empty() && remove(path); }

bool ZVFileManager::remove(const std::string& path) {
  bool removed = false;
  dispatch_barrier_sync(queue_, [&] { removed = NSFileManager::defaultManager()->removeItemAtPath(path); });
  return removed;
}

void ZVFileManager::FileAttritutes(const std::string& folder, const std::string& fileName) {
  const std::string path = documentsPath(folder, fileName);
  if (path.empty()) return;
  std::optional<NSFileAttributes> attributes;
  // Runs as an ordinary block beside the reads, since it changes nothing.
  dispatch_sync(queue_, [&] { attributes = NSFileManager::defaultManager()->attributesOfItemAtPath(path); });
  if (!attributes) {
    ZVLog("no file at %@", path);
    return;
  }
  ZVLog("%@: %llu bytes, modified %f", path, static_cast<unsigned long long>(attributes->fileSize),
        attributes->modificationDate.timeIntervalSince1970());
}
