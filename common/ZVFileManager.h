#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSData.h"

// Whole-file reads and writes on one concurrent queue: reads run side by side,
// writes are barrier blocks that wait for the work queued before them and run
// alone, so a read queued after a write sees the new file.
//
// A write goes to a temporary file beside the target that then replaces it:
// a failed write returns false and leaves the old file as it was.
//
// Completion blocks run off the main queue on the store's completion queue,
// after the file work ended: a completion may itself read or write through
// the store. Callers that touch views hop to the main queue themselves.
// Synchronous calls must not be made from a block running on `queue()`.
class ZVFileManager {
 public:
  using ReadCompletion = std::function<void(const std::optional<NSData>& data)>;
  using WriteCompletion = std::function<void(bool succeeded)>;

  static std::shared_ptr<ZVFileManager> shareInstance();
  ZVFileManager();

  // nullopt when no file exists at the path (or it cannot be read).
  std::optional<NSData> readFile(const std::string& path);
  void readFileAsync(const std::string& path, ReadCompletion complete);
  bool writeFile(const std::string& path, const NSData& data);
  void writeFileAsync(const std::string& path, const NSData& data, WriteCompletion complete);

  // The Documents and Caches folders.
  std::string DirDoc() const;
  std::string Dircach() const;
  // The Caches folder with the name appended; "" for a name that is not a
  // plain file name (see isPlainName).
  static std::string Dircach(const std::string& component);

  // Files below Documents: Documents/folder/fileName. The folder may be empty
  // (the file sits in Documents itself); names that are not plain are refused.
  std::optional<std::string> ReadFile(const std::string& folder, const std::string& fileName);
  bool CreateDir(const std::string& folder);
  bool CreateFile(const std::string& folder, const std::string& fileName);
  bool WriteFile(const std::string& folder, const std::string& fileName, const std::string& txtcontent);
  bool writeFile(const std::string& folder, const std::string& fileName, const NSData& content);
  // Deletes Documents/name (a file or a folder).
  bool DeleteFileName(const std::string& name);
  bool DeleteFilePath(const std::string& path);
  // Logs the file's size and modification date.
  void FileAttritutes(const std::string& folder, const std::string& fileName);

  // One component: not empty, not "." or "..", no path separator.
  static bool isPlainName(const std::string& name);

  const dispatch_queue_t& queue() const { return queue_; }

 private:
  // Documents/folder/fileName, or "" when a name is refused.
  std::string documentsPath(const std::string& folder, const std::string& fileName) const;
  bool remove(const std::string& path);

  dispatch_queue_t queue_;
  dispatch_queue_t completions_;
};
