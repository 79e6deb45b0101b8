#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSDate.h"

enum NSSearchPathDirectory { NSDocumentDirectory, NSCachesDirectory, NSLibraryDirectory };
enum NSSearchPathDomainMask { NSUserDomainMask = 1 };

// The app's folders live under one data folder: $ZV_DATA_DIR when set (tests
// give each case its own), else $XDG_DATA_HOME/zelvane, else
// ~/.local/share/zelvane. Documents, Library and Library/Caches sit below it
// and exist once asked for.
std::string NSHomeDirectory();
std::string NSTemporaryDirectory();
std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domain, bool expandTilde);

struct NSFileAttributes {
  uint64_t fileSize = 0;
  NSDate modificationDate{0};
  bool isDirectory = false;
};

class NSFileManager {
 public:
  static NSFileManager* defaultManager();

  bool fileExistsAtPath(const std::string& path, bool* isDirectory = nullptr) const;
  bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories) const;
  bool createFileAtPath(const std::string& path, const NSData& contents) const;
  std::optional<NSData> contentsAtPath(const std::string& path) const;
  bool removeItemAtPath(const std::string& path) const;
  bool moveItemAtPath(const std::string& from, const std::string& to) const;
  bool copyItemAtPath(const std::string& from, const std::string& to) const;
  std::vector<std::string> contentsOfDirectoryAtPath(const std::string& path) const;
  std::optional<NSFileAttributes> attributesOfItemAtPath(const std::string& path) const;
};

// Joins path components with one slash, as stringByAppendingPathComponent does.
std::string stringByAppendingPathComponent(const std::string& path, const std::string& component);
std::string lastPathComponent(const std::string& path);
std::string pathExtension(const std::string& path);
std::string stringByDeletingLastPathComponent(const std::string& path);
