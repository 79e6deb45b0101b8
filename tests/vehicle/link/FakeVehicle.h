/*
 * Plays the vehicle's end of the radio link over an in-memory set of registers for each board.
 * Bytes written by the app go through an assembler, and each whole frame is logged, matched to its
 * target board and then answered, applied or dropped. Answers go back as notifications cut to the
 * radio's size limit, and only while a link is held, from connect to disconnect. Tests steer it
 * through the registers and public fields, then read the log and counters.
 */
#pragma once

// A vehicle on the simulated radio that speaks the frame protocol, small
// enough to steer from a test: which boards answer, whether it answers at
// all, and what it received.
#include <array>
#include <bit>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/bluetooth/SimulatedRadio.h"
#include "vehicle/link/VehicleFrames.h"

namespace zv::test {

class FakeVehicle : public zv::SimulatedPeripheral {
 public:
  using Bytes = std::vector<uint8_t>;
  using Registers = std::array<uint16_t, 256>;

  FakeVehicle(std::string identifier, std::string name, int line, int rssi = -60)
      : identifier_(std::move(identifier)), name_(std::move(name)), line_(line), rssi_(rssi) {
    // Creates the controller's registers, all zero, so that board is present from the start.
    board(controller());
  }

  uint8_t controller() const { return static_cast<uint8_t>(line_ + 1); }
  // Asking for an unknown id creates that board with zeroed registers, and from then on it
  // answers. This is how a test adds a battery board; one that should stay absent must not be
  // touched, not even through get32.
  Registers& board(uint8_t id) { return boards_[id]; }
  Registers& main() { return boards_[controller()]; }
  void setText(uint8_t id, int reg, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      // Two characters share a register, the first in the low byte, so "ZV" is stored as 0x565A. A
      // text of odd length leaves the last high byte as it was.
      uint16_t& w = boards_[id][static_cast<size_t>(reg) + i / 2];
      w = i % 2 == 0 ? static_cast<uint16_t>((w & 0xFF00) | static_cast<uint8_t>(text[i]))
                     : static_cast<uint16_t>((w & 0x00FF) | (static_cast<uint8_t>(text[i]) << 8));
    }
  }
  void set32(uint8_t id, int reg, uint32_t value) {
    boards_[id][static_cast<size_t>(reg)] = static_cast<uint16_t>(value & 0xFFFF);
    boards_[id][static_cast<size_t>(reg) + 1] = static_cast<uint16_t>(value >> 16);
  }
  uint32_t get32(uint8_t id, int reg) { return boards_[id][static_cast<size_t>(reg)] | (boards_[id][static_cast<size_t>(reg) + 1] << 16); }

  // A vehicle that answers register 26 and the identity reads.
  void fillIdentity() {
    // With a one-digit line this is 14 characters, filling registers 16 to 22.
    setText(controller(), 16, "ZV" + std::to_string(line_) + "2026A000001");
    main()[26] = 0x0123;
    main()[102] = 0x0101;
    main()[103] = 0x0102;
    main()[104] = 0x0103;
    main()[178] = 0x0000;
    // These six words make a guard word of 0x33444433 while guardMask is zero, the value worked
    // out in GuardWordFromIdentityWords.
    main()[218] = 0x1111;
    main()[219] = 0x2222;
    main()[220] = 0x3333;
    main()[221] = 0x4444;
    main()[222] = 0x5555;
    main()[223] = 0x6666;
  }

  uint32_t guardWord() {
    const uint32_t w0 = get32(controller(), 218), w1 = get32(controller(), 220), w2 = get32(controller(), 222);
    return (w0 ^ std::rotl(w1, 8) ^ std::rotl(w2, 16)) ^ guardMask;
  }

  // SimulatedPeripheral
  std::string identifier() const override { return identifier_; }
  std::string name() const override { return name_; }
  CBAdvertisementData advertisementData() const override {
    CBAdvertisementData ad;
    ad.localName = name_;
    // The third byte tells the line before any connection is made; with advertiseData off, only
    // the name is left to go by.
    if (advertiseData) ad.manufacturerData = Bytes{0x5A, 0x56, static_cast<uint8_t>(line_)};
    return ad;
  }
  int rssi() const override { return rssi_; }
  std::vector<zv::GattServiceInfo> gattServices() const override {
    // One layout has separate characteristics for writing and notifying, while the other uses ffe1
    // for both. The reply method repeats these ids, so a change here must be made there too.
    if (nordic) {
      return {{CBUUID::UUIDWithString("6e400001-b5a3-f393-e0a9-e50e24dcca9e"),
               {{CBUUID::UUIDWithString("6e400002-b5a3-f393-e0a9-e50e24dcca9e"),
                 CBCharacteristicPropertyWrite | CBCharacteristicPropertyWriteWithoutResponse},
                {CBUUID::UUIDWithString("6e400003-b5a3-f393-e0a9-e50e24dcca9e"), CBCharacteristicPropertyNotify}}}};
    }
    return {{CBUUID::UUIDWithString("180a"), {{CBUUID::UUIDWithString("2a29"), CBCharacteristicPropertyRead}}},
            {CBUUID::UUIDWithString("ffe0"),
             {{CBUUID::UUIDWithString("ffe1"), CBCharacteristicPropertyWrite |
                                                   CBCharacteristicPropertyWriteWithoutResponse |
                                                   CBCharacteristicPropertyNotify}}}};
  }
  void peripheralDidConnect(const std::shared_ptr<zv::SimulatedLink>& link) override { link_ = link; }
  void peripheralDidDisconnect() override { link_.reset(); }
  void peripheralDidReceiveWrite(const CBUUID&, const CBUUID&, const Bytes& value) override {
    // The assembler outlives the call, so a frame split over several writes is still put together.
    assembler_.feed(value.data(), value.size(), [this](const zv::frames::FrameView& v) { onFrame(zv::frames::Frame(v)); });
  }

  void dropLink() {
    if (link_) link_->disconnect();
  }

  int readsOf(int reg) const {
    auto it = reads.find(reg);
    return it == reads.end() ? 0 : it->second;
  }

  bool silent = false;
  bool nordic = false;
  bool advertiseData = true;
  uint8_t iapResult = 0;
  uint32_t guardMask = 0;  // non-zero: expects another guard word than the app derives
  std::vector<zv::frames::Frame> received;
  std::map<int, int> reads;  // read requests by first register
  int mileageWrites = 0;
  int mileageRefused = 0;

 private:
  void onFrame(const zv::frames::Frame& f) {
    // Logging and counting come before the silent check, so a test can see what was asked of a
    // vehicle that never answers.
    received.push_back(f);
    if (f.command == 1) ++reads[f.index];
    if (silent) return;
    // Looks the board up without creating it, so a request to an absent board gets no answer and
    // does not bring it into being.
    auto it = boards_.find(f.target);
    if (it == boards_.end()) return;
    Registers& regs = it->second;
    switch (f.command) {
      case 1: {
        if (f.data.empty()) return;
        // The first data byte is the number of bytes wanted, cut at the end of the registers: from
        // index 250 at most 6 * 2 = 12 bytes are sent.
        const size_t want = std::min<size_t>(f.data[0], (256 - f.index) * 2);
        Bytes out;
        for (size_t i = 0; i < want; ++i) {
          const uint16_t w = regs[f.index + i / 2];
          out.push_back(i % 2 == 0 ? static_cast<uint8_t>(w & 0xFF) : static_cast<uint8_t>(w >> 8));
        }
        reply(f.target, 1, f.index, out);
        break;
      }
      case 3:
        // Stores whole words, low byte first. A trailing odd byte and anything past register 255
        // are dropped, and no reply is sent.
        for (size_t i = 0; i + 1 < f.data.size() && f.index + i / 2 < 256; i += 2) {
          regs[f.index + i / 2] = static_cast<uint16_t>(f.data[i] | (f.data[i + 1] << 8));
        }
        break;
      case 92: {
        // The payload is the guard word and then the metres, four bytes each with the low byte
        // first. Another length changes neither counter.
        if (f.data.size() != 8) return;
        const uint32_t guard = f.data[0] | (f.data[1] << 8) | (f.data[2] << 16) | (uint32_t(f.data[3]) << 24);
        const uint32_t metres = f.data[4] | (f.data[5] << 8) | (f.data[6] << 16) | (uint32_t(f.data[7]) << 24);
        if (guard != guardWord()) {
          ++mileageRefused;
          return;
        }
        ++mileageWrites;
        // The facade reads the total from 183 in one getter and from 41 in another, so both pairs
        // are updated to keep them in step.
        set32(f.target, 183, metres);
        set32(f.target, 41, metres);
        break;
      }
      case 7:
      case 8:
      case 9:
      case 10:
        // These four commands share one answer, with the result in the index field and no data.
        reply(f.target, f.command, iapResult, {});
        break;
      default:
        break;
    }
  }

  void reply(uint8_t source, uint8_t command, uint8_t index, const Bytes& data) {
    if (!link_) return;
    const Bytes wire = zv::frames::encode(source, zv::frames::kAppBoardId, command, index, data.data(), data.size());
    const size_t mtu = zv::SimulatedRadio::shared().notificationMTU();
    const CBUUID service = CBUUID::UUIDWithString(nordic ? "6e400001-b5a3-f393-e0a9-e50e24dcca9e" : "ffe0");
    const CBUUID notifyChar =
        CBUUID::UUIDWithString(nordic ? "6e400003-b5a3-f393-e0a9-e50e24dcca9e" : "ffe1");
    // A frame longer than the limit goes out in pieces: 45 bytes at a limit of 20 leave as 20, 20
    // and 5, and the receiver has to join them.
    for (size_t i = 0; i < wire.size(); i += mtu) {
      link_->notify(service, notifyChar,
                    Bytes(wire.begin() + static_cast<std::ptrdiff_t>(i),
                          wire.begin() + static_cast<std::ptrdiff_t>(std::min(wire.size(), i + mtu))));
    }
  }

  std::string identifier_;
  std::string name_;
  int line_;
  int rssi_;
  std::map<uint8_t, Registers> boards_;
  std::shared_ptr<zv::SimulatedLink> link_;
  zv::frames::FrameAssembler assembler_;
};

}  // namespace zv::test
