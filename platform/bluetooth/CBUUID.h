#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A Bluetooth UUID: 16-bit ("FFE0"), 32-bit or 128-bit. A value: copy and
// compare freely. A 128-bit UUID on the Bluetooth base UUID collapses to its
// short form, so "FFE0" and "0000FFE0-0000-1000-8000-00805F9B34FB" are equal.
class CBUUID {
 public:
  CBUUID() = default;

  // Accepts 4 or 8 hex digits, or the 8-4-4-4-12 form, in either case. Text
  // that is none of these gives an empty UUID (no bytes), never an exception.
  static CBUUID UUIDWithString(const std::string& text);
  // 2, 4 or 16 bytes, most significant first; any other length gives an empty UUID.
  static CBUUID UUIDWithData(const std::vector<uint8_t>& data);

  // Upper-case hex: "FFE0", or "6E400001-B5A3-F393-E0A9-E50E24DCCA9E".
  std::string UUIDString() const;
  const std::vector<uint8_t>& data() const { return bytes_; }
  bool isEmpty() const { return bytes_.empty(); }

  bool operator==(const CBUUID& other) const { return bytes_ == other.bytes_; }
  bool operator<(const CBUUID& other) const { return bytes_ < other.bytes_; }

 private:
  explicit CBUUID(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::vector<uint8_t> bytes_;
};
