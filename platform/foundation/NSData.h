#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Bytes. A value: copy it freely.
using NSData = std::vector<uint8_t>;

inline NSData dataFromString(const std::string& text) { return NSData(text.begin(), text.end()); }
inline std::string stringFromData(const NSData& data) { return std::string(data.begin(), data.end()); }

// Whole-file reads and writes. A write goes to a temporary file beside the
// target that then replaces it, so readers see the old or the new file, never
// half of one.
std::optional<NSData> dataWithContentsOfFile(const std::string& path);
bool writeToFileAtomically(const NSData& data, const std::string& path);
