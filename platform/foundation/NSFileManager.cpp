/*
 * Finds and creates the app's folders, reads and writes whole files, and carries out file
 * operations and path arithmetic. Folder lookups go through dataFolder() and ensured(), so asking
 * for a folder also creates it. Reads and writes end in the zv file helpers, whichever entry point
 * is used. The manager methods pass an error_code to the filesystem library, so failures come back
 * as false, nullopt or an empty list. The path functions at the end work on text alone and never
 * touch the disk.
 */
#include "platform/foundation/NSFileManager.h"

#include "platform/foundation/FileSafety.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The environment is read on each call, so a change takes effect at the next lookup. A variable
// that is set but empty counts as unset, and /tmp stands in for a missing HOME.
std::string dataFolder() {
  if (const char* folder = std::getenv("ZV_DATA_DIR"); folder && *folder) return folder;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/zelvane";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/zelvane";
}

// A failure to create the folder is not reported; the caller meets it when using the path.
std::string ensured(const std::string& path) {
  std::error_code ignored;
  fs::create_directories(path, ignored);
  return path;
}

}  // namespace

std::string NSHomeDirectory() { return ensured(dataFolder()); }

// Ends in a slash, unlike the other folders, so a file name can be appended directly.
std::string NSTemporaryDirectory() { return ensured(dataFolder() + "/tmp") + "/"; }

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask, bool) {
  switch (directory) {
    case NSDocumentDirectory:
      return {ensured(dataFolder() + "/Documents")};
    case NSCachesDirectory:
      return {ensured(dataFolder() + "/Library/Caches")};
    case NSLibraryDirectory:
      return {ensured(dataFolder() + "/Library")};
  }
  return {};
}

std::optional<NSData> dataWithContentsOfFile(const std::string& path, uint64_t maxLength) {
  auto read = zv::readFile(path, maxLength);
  if (read.isOK()) return std::move(read.data);
  // A missing file is an ordinary answer and is not logged.
  if (read.status != zv::FileRead::missing) {
    std::fprintf(stderr, "dataWithContentsOfFile: %s is %s; not read\n", path.c_str(), read.reason(maxLength).c_str());
  }
  return std::nullopt;
}

bool writeToFileAtomically(const NSData& data, const std::string& path) {
  return zv::writeFileAtomically(data, path, 0666);  // less the umask, as the platform creates files
}

NSFileManager* NSFileManager::defaultManager() {
  // Built on first use and shared by all callers, who must not delete it.
  static NSFileManager manager;
  return &manager;
}

bool NSFileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const {
  std::error_code error;
  const auto status = fs::status(path, error);
  const bool exists = !error && fs::exists(status);
  // Written even when nothing exists, so the caller's flag never keeps an old value. Links are
  // followed: a dangling one does not exist.
  if (isDirectory) *isDirectory = exists && fs::is_directory(status);
  return exists;
}

bool NSFileManager::createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories) const {
  std::error_code error;
  if (withIntermediateDirectories) {
    fs::create_directories(path, error);
    // create_directories() returns false for a folder that is already there, so success is judged
    // by the folder's presence. Without intermediate directories, an existing folder gives false.
    return !error && fs::is_directory(path, error);
  }
  return fs::create_directory(path, error) && !error;
}

bool NSFileManager::createFileAtPath(const std::string& path, const NSData& contents) const {
  return writeToFileAtomically(contents, path);
}

std::optional<NSData> NSFileManager::contentsAtPath(const std::string& path) const {
  return dataWithContentsOfFile(path);
}

bool NSFileManager::removeItemAtPath(const std::string& path) const {
  std::error_code error;
  // Removing nothing counts as failure. On error the count is the largest unsigned value, which is
  // above 0, so the error must be checked too.
  return fs::remove_all(path, error) > 0 && !error;
}

bool NSFileManager::moveItemAtPath(const std::string& from, const std::string& to) const {
  std::error_code error;
  if (fs::exists(to, error)) return false;  // the platform refuses to overwrite
  // Rename would replace an existing file, hence the check before it. It cannot cross file
  // systems; such a move returns false.
  fs::rename(from, to, error);
  return !error;
}

bool NSFileManager::copyItemAtPath(const std::string& from, const std::string& to) const {
  std::error_code error;
  if (fs::exists(to, error)) return false;
  fs::copy(from, to, fs::copy_options::recursive, error);
  return !error;
}

std::vector<std::string> NSFileManager::contentsOfDirectoryAtPath(const std::string& path) const {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be opened gives an empty list; an error midway ends the loop with the
  // names found so far.
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  // The iterator's order is unspecified. Sorting is by byte, so capitals come before small
  // letters.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<NSFileAttributes> NSFileManager::attributesOfItemAtPath(const std::string& path) const {
  std::error_code error;
  const auto status = fs::status(path, error);
  if (error || !fs::exists(status)) return std::nullopt;
  NSFileAttributes attributes;
  attributes.isDirectory = fs::is_directory(status);
  if (!attributes.isDirectory) attributes.fileSize = fs::file_size(path, error);
  const auto written = fs::last_write_time(path, error);
  if (!error) {
    // The file clock may count from another epoch, so the time is converted to the system clock,
    // which counts from 1970 as NSDate does.
    const auto system = std::chrono::file_clock::to_sys(written);
    attributes.modificationDate =
        NSDate(std::chrono::duration<double>(system.time_since_epoch()).count());
  }
  return attributes;
}

std::string stringByAppendingPathComponent(const std::string& path, const std::string& component) {
  if (path.empty()) return component;
  std::string joined = path;
  while (joined.size() > 1 && joined.back() == '/') joined.pop_back();
  size_t start = 0;
  while (start < component.size() && component[start] == '/') ++start;
  // The root already ends in its slash: "/" and "b" give "/b", while "/a/" and "/b" give "/a/b".
  if (joined != "/") joined += '/';
  return joined + component.substr(start);
}

std::string lastPathComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  // "/a/b/" gives "b"; the root stays "/".
  return slash == std::string::npos || trimmed == "/" ? trimmed : trimmed.substr(slash + 1);
}

std::string pathExtension(const std::string& path) {
  const std::string name = lastPathComponent(path);
  const auto dot = name.rfind('.');
  // A leading dot marks a hidden file, not an extension: ".profile" gives "", "a.tar.gz" gives
  // "gz".
  return dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
}

std::string stringByDeletingLastPathComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  if (slash == std::string::npos) return "";
  // The parent of "/a" is the root, which a plain cut at the slash would turn into an empty
  // string.
  if (slash == 0) return "/";
  return trimmed.substr(0, slash);
}
