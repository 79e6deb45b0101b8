#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/NSData.h"

namespace zv {

// One whole-file read that cannot hang, explode or throw: only a regular file
// (after following links) is read, a FIFO, a device or a folder is refused at
// once (opened without waiting for a writer), and so is a file longer than
// maxLength.
struct FileRead {
  enum Status { ok, missing, notRegularFile, tooLarge, unreadable };
  Status status = missing;
  NSData data;       // the bytes when ok
  int errorCode = 0;  // errno of an unreadable file

  bool isOK() const { return status == ok; }
  // "missing", "not a regular file", ... for log lines.
  std::string reason(uint64_t maxLength) const;
};
FileRead readFile(const std::string& path, uint64_t maxLength);

// Writes to a new temporary file beside the path (created with the mode, so it
// is never readable by others even for a moment), then renames it over the
// path. A link at the path is replaced, never written through; a folder at the
// path is not replaced (false). Missing folders are made; below the data
// folder a link standing for a folder on the way fails the write (errno
// ELOOP or ENOTDIR) instead of leading it elsewhere.
bool writeFileAtomically(const NSData& data, const std::string& path, unsigned mode);

// A new hidden name in the path's folder (".zv-<random>.tmp"), short enough
// whatever the length of the path's own name.
std::string temporaryPathBeside(const std::string& path);

// Renames a damaged file out of the way under a name no earlier one has
// (<path>.<tag>-<date>-<n>) and answers that name; nullopt when it could not
// be moved (then it must not be replaced either). A link is moved, not its
// target.
std::optional<std::string> moveAside(const std::string& path, const std::string& tag);

}  // namespace zv
