#pragma once

#include <memory>
#include <string>

// Where a download goes. Only file targets exist here. Without appending, the
// file at the path is replaced, and only once the whole body has arrived: a
// failed or cancelled download leaves an earlier file as it was.
class NSOutputStream {
 public:
  static std::shared_ptr<NSOutputStream> outputStreamToFileAtPath(const std::string& path, bool append) {
    return std::make_shared<NSOutputStream>(path, append);
  }
  NSOutputStream(std::string path, bool append) : path_(std::move(path)), append_(append) {}

  const std::string& path() const { return path_; }
  bool append() const { return append_; }

 private:
  std::string path_;
  bool append_;
};
