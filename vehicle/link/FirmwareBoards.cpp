/*
 * Lists which boards of each vehicle line take firmware, and produces and checks what identifies
 * an image: its check code and its header line. The channel number ties these together: it indexes
 * the key list, selects a board within a line's row, enters the check code ahead of the image
 * bytes, and stands in the header as its key. The board table and the CRC table are each built on
 * first use and then only read, so the references boardsOfLine returns stay valid.
 */
#include "vehicle/link/FirmwareBoards.h"

#include "vehicle/link/VehicleLines.h"

#include <array>
#include <cstdio>

namespace zv::firmware {

namespace {

// Indexed by Channel, so the order must follow the enum. parseImageHeader reads at most 7
// characters of a key.
constexpr std::array<const char*, kChannelCount> kKeys = {"ctrl", "ble", "ahrs", "driv", "dash", "bms", "bms1"};

// Board ids behind the controller; the controller, battery and third boards
// are those of the line table (docs/vehicle-protocol.md, "Boards").
constexpr uint8_t kDriverBoard = 10;
constexpr uint8_t kAttitudeBoard = 11;

constexpr uint8_t kControllerVersion = 0x1A;
constexpr uint8_t kVersion66 = 0x66, kVersion67 = 0x67, kVersion68 = 0x68;

const std::array<std::vector<Board>, vehicle::kLineCount>& table() {
  static const auto lines = [] {
    auto main = [](int line) { return vehicle::vehicleLine(line).mainBoard; };
    // at() throws for a battery board the line table lacks, so a wrong row fails when the table is
    // built.
    auto battery = [](int line, size_t i) { return vehicle::vehicleLine(line).batteryBoards.at(i); };
    auto third = [](int line) { return vehicle::vehicleLine(line).thirdBoard; };
    return std::array<std::vector<Board>, vehicle::kLineCount>{{
        {{kDriv, kDriverBoard, kVersion66}, {kAhrs, kAttitudeBoard, kVersion67}, {kDash, third(0), kVersion68},
         {kCtrl, main(0), kControllerVersion}},
        {{kDriv, kDriverBoard, kVersion66}, {kAhrs, kAttitudeBoard, kVersion67}, {kDash, third(1), kVersion68},
         {kCtrl, main(1), kControllerVersion}},
        {{kDriv, kDriverBoard, kVersion66}, {kBms, battery(2, 0), kVersion67}, {kDash, third(2), kVersion68},
         {kCtrl, main(2), kControllerVersion}},
        {{kBms, battery(3, 0), kVersion66}, {kBms1, battery(3, 1), kVersion67}, {kDash, third(3), kVersion68},
         {kCtrl, main(3), kControllerVersion}},
        {{kDriv, kDriverBoard, kVersion66}, {kBms, battery(4, 0), kVersion67}, {kBle, third(4), kVersion68},
         {kCtrl, main(4), kControllerVersion}},
    }};
  }();
  return lines;
}

std::array<uint32_t, 256> makeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // For i = 128, seven shifts bring the bit down to 1 and the eighth yields 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

}  // namespace

const char* keyOfChannel(int channel) { return channel >= 0 && channel < kChannelCount ? kKeys[channel] : ""; }

int channelOfKey(std::string_view key) {
  for (int c = 0; c < kChannelCount; ++c) {
    if (key == kKeys[c]) return c;
  }
  return -1;
}

const std::vector<Board>& boardsOfLine(int line) { return table()[line >= 0 && line < vehicle::kLineCount ? line : 0]; }

std::optional<Board> boardOf(int line, int channel) {
  for (const auto& board : boardsOfLine(line)) {
    if (board.channel == channel) return board;
  }
  return std::nullopt;
}

int32_t checkCode(int channel, const uint8_t* bytes, size_t length) {
  static const auto crcTable = makeCrcTable();
  uint32_t crc = 0xFFFFFFFFu;
  auto step = [&](uint8_t b) { crc = crcTable[(crc ^ b) & 0xFF] ^ (crc >> 8); };
  // The channel goes in first, cut to one byte. Channel 0 with no image bytes gives 0xD202EF8D,
  // returned as -771559539.
  step(static_cast<uint8_t>(channel));
  for (size_t i = 0; i < length; ++i) step(bytes[i]);
  return static_cast<int32_t>(crc ^ 0xFFFFFFFFu);
}

int32_t checkCode(int channel, std::string_view bytes) {
  return checkCode(channel, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string imageHeader(int line, int channel, uint16_t version) {
  char text[48];
  std::snprintf(text, sizeof text, "ZVFW %d %s %04X\n", line, keyOfChannel(channel), version);
  return text;
}

std::optional<ImageHeader> parseImageHeader(const uint8_t* bytes, size_t length) {
  size_t end = 0;
  while (end < length && end < 40 && bytes[end] != '\n') ++end;
  // The length test comes first, so bytes[end] is not read past the input. The newline may stand
  // at index 40 at the latest.
  if (end >= length || bytes[end] != '\n') return std::nullopt;
  const std::string line(reinterpret_cast<const char*>(bytes), end);
  int lineNumber = -1;
  char key[8] = {};
  unsigned version = 0;
  int used = 0;
  if (std::sscanf(line.c_str(), "ZVFW %d %7s %4x%n", &lineNumber, key, &version, &used) != 3) return std::nullopt;
  // %n gives the characters consumed, which must be the whole line: "ZVFW 3 bms1 01267" stops
  // after 16 of 17 and is refused.
  if (static_cast<size_t>(used) != line.size() || lineNumber < 0 || lineNumber > 4) return std::nullopt;
  const int channel = channelOfKey(key);
  if (channel < 0) return std::nullopt;
  return ImageHeader{lineNumber, channel, static_cast<uint16_t>(version)};
}

}  // namespace zv::firmware
