/*
 * Reads whole files under a size cap, replaces files in one step and moves damaged ones aside.
 * Reading opens the file first and checks the open descriptor, so the file judged is the file
 * read. Writing opens the target's folder, fills a randomly named temporary file in it and renames
 * that over the target, working through the folder's descriptor from then on. Failures come back
 * as a status, false or nullopt, and a failed write leaves its cause in errno.
 */
#include "platform/foundation/FileSafety.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"

namespace zv {

namespace {

// One generator per thread, so no lock is needed. The numbers only make a clash of names unlikely;
// O_EXCL and RENAME_NOREPLACE below catch a name in use.
uint64_t randomNumber() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  return random();
}

// A write may take only part of the bytes or be interrupted by a signal, so the loop goes on from
// where the last call stopped. With size 0 it answers true without writing.
bool writeAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

std::string FileRead::reason(uint64_t maxLength) const {
  switch (status) {
    case ok: return "read";
    case missing: return "missing";
    case notRegularFile: return "not a regular file";
    case tooLarge: return "longer than " + std::to_string(maxLength) + " bytes";
    case unreadable: return std::string("unreadable (") + std::strerror(errorCode) + ")";
  }
  return "";
}

FileRead readFile(const std::string& path, uint64_t maxLength) {
  FileRead result;
  // Non-blocking, so that opening a FIFO never waits for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    result.errorCode = errno;
    result.status = errno == ENOENT ? FileRead::missing : FileRead::unreadable;
    if (errno == ENXIO) result.status = FileRead::notRegularFile;  // a socket or a FIFO nobody writes
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.errorCode = errno;
    result.status = FileRead::unreadable;
  } else if (!S_ISREG(info.st_mode)) {
    result.status = FileRead::notRegularFile;
  } else if (static_cast<uint64_t>(info.st_size) > maxLength) {
    result.status = FileRead::tooLarge;
  } else {
    result.data.resize(static_cast<size_t>(info.st_size));
    size_t have = 0;
    // The file may change while it is read: never more than the cap, and what
    // is there when it ends.
    while (true) {
      // A full buffer does not prove the end of the file. With a larger cap, a 100-byte file fills
      // its 100 bytes, the buffer grows to 4096, the next read answers 0 and the data is cut back
      // to 100. At the cap itself one probe byte tells a file that ends there from a longer one.
      if (have == result.data.size()) {
        if (have >= maxLength) {
          uint8_t probe;
          const ssize_t more = ::read(fd, &probe, 1);
          if (more > 0) result.status = FileRead::tooLarge;
          if (more < 0) result.errorCode = errno;
          break;
        }
        result.data.resize(std::min<uint64_t>(maxLength, std::max<uint64_t>(have * 2, 4096)));
      }
      const ssize_t got = ::read(fd, result.data.data() + have, result.data.size() - have);
      if (got < 0) {
        if (errno == EINTR) continue;
        result.errorCode = errno;
        break;
      }
      if (got == 0) break;
      have += static_cast<size_t>(got);
    }
    // A read error discards the bytes gathered so far, so data never holds half a read that
    // failed.
    if (result.status != FileRead::tooLarge) {
      result.status = result.errorCode ? FileRead::unreadable : FileRead::ok;
    }
    result.data.resize(result.isOK() ? have : 0);
    result.data.shrink_to_fit();
  }
  ::close(fd);
  return result;
}

std::string temporaryPathBeside(const std::string& path) {
  char name[32];
  std::snprintf(name, sizeof name, ".zv-%016llx.tmp", static_cast<unsigned long long>(randomNumber()));
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::string(name) : (parent / name).string();
}

namespace {

// The folder that will hold the path, opened, with missing folders made.
// Below the data folder no folder on the way may be a link, so that no write
// leaves it (a link standing for a folder in Documents fails the write).
int openFolderOf(const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  const fs::path parent = target.has_parent_path() ? target.parent_path().lexically_normal() : fs::path(".");
  const fs::path root = fs::path(NSHomeDirectory()).lexically_normal();
  // With a root of /data/app, a parent of /data/app/Documents gives Documents and is walked below;
  // /data/other gives ../other and is not; the root itself gives a single dot, which the walk
  // skips.
  const fs::path inside = parent.lexically_relative(root);
  const bool belowRoot = parent.is_absolute() && !inside.empty() && *inside.begin() != "..";
  if (!belowRoot) {
    std::error_code ignored;
    fs::create_directories(parent, ignored);
    return ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const auto& component : inside) {
    if (folder < 0) break;
    if (component == "." || component.empty()) continue;
    // O_NOFOLLOW looks at the last component of a path only, so the folders are opened one by one,
    // each relative to the one before.
    int next = ::openat(folder, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && ::mkdirat(folder, component.c_str(), 0755) == 0) {
      next = ::openat(folder, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    // Closing the folder may change errno, and the caller needs the reason this step failed.
    const int error = errno;
    ::close(folder);
    folder = next;
    errno = error;
  }
  return folder;
}

}  // namespace

bool writeFileAtomically(const NSData& data, const std::string& path, unsigned mode) {
  const std::filesystem::path target(path);
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") {
    errno = EISDIR;
    return false;
  }
  const int folder = openFolderOf(target);
  if (folder < 0) return false;
  // A short name of its own, so that a target name of up to 255 bytes still works.
  const std::string temporary = std::filesystem::path(temporaryPathBeside(name)).filename().string();
  const int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    const int error = errno;
    ::close(folder);
    errno = error;
    return false;
  }
  const bool written = writeAll(fd, data.data(), data.size());
  // Some file systems report a failed write only at close, so its result counts too before the
  // rename.
  const bool closed = ::close(fd) == 0;
  // Removes the temporary file, keeping errno for the caller's log line.
  auto fail = [&](int error) {
    ::unlinkat(folder, temporary.c_str(), 0);
    ::close(folder);
    errno = error;
    return false;
  };
  if (!written || !closed) return fail(errno);
  struct stat existing {};
  // The entry itself is examined, so a link to a folder does not count as a folder and is
  // replaced.
  if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existing.st_mode)) {
    return fail(EISDIR);
  }
  // Both names are in one folder, and the rename takes effect in one step: whoever opens the path
  // finds the old file or the complete new one.
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) return fail(errno);
  ::close(folder);
  return true;
}

std::optional<std::string> moveAside(const std::string& path, const std::string& tag) {
  const auto now = static_cast<std::time_t>(Clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &parts);
  for (int attempt = 0; attempt < 16; ++attempt) {
    // Copies made in the same second share the stamp, so the random number tells them apart.
    const std::string aside = path + "." + tag + "-" + stamp + "-" + std::to_string(randomNumber() % 1000000);
    // Never over an earlier copy.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    // Plain rename replaces an existing file, so the name is looked up first; lstat also finds a
    // link whose target is gone.
    if (errno == EINVAL) {  // a file system without the flag
      struct stat taken {};
      if (::lstat(aside.c_str(), &taken) == 0) continue;
      if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
    }
    // Only a taken name is worth another try with a new number; another error, such as a missing
    // source, ends the attempt.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace zv
