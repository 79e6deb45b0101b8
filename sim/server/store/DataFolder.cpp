/*
 * Prepares the server's data folder on disk and answers a file's path inside it, without touching
 * the file.
 */
#include "sim/server/store/DataFolder.h"

#include <sys/stat.h>

#include <filesystem>

#include "sim/server/store/StoreError.h"

namespace zv::sim::store {

std::string privateDatabasePath(const std::string& folder, const std::string& fileName) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(folder, error);
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    throw StoreError("the server's data folder is not a folder: " + folder);
  }
  // 077 covers the group and other bits: 0755 leaves 055 and is tightened, 0700 leaves 0 and skips
  // chmod.
  if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    throw StoreError("cannot make the server's data folder private: " + folder);
  }
  return (fs::path(folder) / fileName).string();
}

}  // namespace zv::sim::store
