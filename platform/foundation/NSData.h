#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Bytes. A value: copy it freely.
using NSData = std::vector<uint8_t>;

inline NSData dataFromString(const std::string& text) { return NSData(text.begin(), text.end()); }
inline std::string stringFromData(const NSData& data) { return std::string(data.begin(), data.end()); }

// Whole-file reads and writes. A read takes a regular file of at most
// maxLength bytes and answers nullopt for anything else (a folder, a FIFO, a
// device, a longer file), with a log line saying why; it never waits, throws
// or reads without end. A write goes to a temporary file beside the target
// that then replaces it, so readers see the old or the new file, never half
// of one.
inline constexpr uint64_t kMaxFileReadLength = 64ull * 1024 * 1024;
std::optional<NSData> dataWithContentsOfFile(const std::string& path, uint64_t maxLength = kMaxFileReadLength);
bool writeToFileAtomically(const NSData& data, const std::string& path);
