#pragma once

// What the app, the simulated vehicles and the stand-in server agree on about
// firmware: which boards of a line take an image over the link, through which
// board id and channel, the programming protocol's numbers, the check code of
// an image and the header the boards read their version from
// (docs/vehicle-protocol.md, "Firmware programming").

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::firmware {

// Programming channels, one per board key, numbered as the bits of the
// firmware model's mask.
enum Channel : int {
  kCtrl = 0,  // main controller
  kBle,       // Bluetooth module
  kAhrs,      // attitude sensor board
  kDriv,      // motor driver board
  kDash,      // dashboard
  kBms,       // (first) battery board
  kBms1,      // second battery board (Tessar)
  kChannelCount,
};

// "ctrl", "ble", "ahrs", "driv", "dash", "bms", "bms1"; "" out of range.
const char* keyOfChannel(int channel);
// The channel of a board key, -1 for an unknown one.
int channelOfKey(std::string_view key);

// A board that takes firmware over the link.
struct Board {
  int channel;
  uint8_t boardId;          // target of its programming frames
  uint8_t versionRegister;  // the main controller's register holding its version word
};

// The boards of a line (0 to 4; others read as 0) in programming order: the
// boards behind the controller first, the controller last.
const std::vector<Board>& boardsOfLine(int line);
std::optional<Board> boardOf(int line, int channel);

// Commands and sizes of the programming protocol.
inline constexpr uint8_t kOpen = 7;     // index = channel; data = length u32, check code u32, block size u16
inline constexpr uint8_t kBlock = 8;    // index = frame number in the block; data = block number u16, bytes
inline constexpr uint8_t kVerify = 9;   // index = channel; data = check code u32
inline constexpr uint8_t kRestart = 10; // no data
inline constexpr size_t kBlockSize = 2048;       // bytes a board takes before it answers
inline constexpr size_t kFrameImageBytes = 248;  // image bytes per frame: 2 + 248 data bytes, 260 on the wire
inline constexpr size_t kMaxImageBytes = 512 * 1024;

// Result bytes of the boards' answers.
enum Result : uint8_t {
  kResultOK = 0,
  kResultWrongBoard = 1,     // open: the channel is not this board's
  kResultBadLength = 2,      // open: no bytes, or more than the board holds
  kResultBadRequest = 3,     // a frame too short, a block size the board cannot take, bytes past the block
  kResultOutOfOrder = 4,     // a block or frame that does not follow
  kResultNotOpen = 5,        // a block or check without an open
  kResultIncomplete = 6,     // check: bytes missing
  kResultCodeMismatch = 7,   // check: the check code differs
  kResultNotForBoard = 8,    // check: the image names another line or board
};

// CRC-32 (the IEEE polynomial, reflected, as zip uses it) over the channel as
// one byte followed by the image bytes, read as a signed 32-bit number: the
// catalogue's "<key>_verify". Binding the channel in keeps an image of one
// board from passing as another's.
int32_t checkCode(int channel, const uint8_t* bytes, size_t length);
int32_t checkCode(int channel, std::string_view bytes);

// Every image starts with one header line, "ZVFW <line> <key> <version>\n":
// the line number, the board key and the version word in four hex digits
// ("ZVFW 3 bms1 0126\n"); the rest is the board's own.
std::string imageHeader(int line, int channel, uint16_t version);
struct ImageHeader {
  int line;
  int channel;
  uint16_t version;
};
std::optional<ImageHeader> parseImageHeader(const uint8_t* bytes, size_t length);

}  // namespace zv::firmware
