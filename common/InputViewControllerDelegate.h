#pragma once

#include <cstdint>
#include <string>

// The kinds of value the one-field input form (ZVInputVC) is opened for. The
// one enum every opener names them by; ZVInputVC inherits it, so
// ZVInputVC::kTypeSoundCode reads as well as ZVInputKind::kTypeSoundCode.
struct ZVInputKind {
  enum Type : uint64_t {
    kTypeBLEName = 0,     // the vehicle's Bluetooth name
    kTypePairCode = 1,    // the six-digit pairing code
    kTypeSoundCode = 2,   // the seven-digit sound code
    kTypeEmail = 3,       // the rider's e-mail address (stored, reported by block)
    kTypeSynMileage = 4,  // no text: a button starts the mileage synchronisation
  };
};

// What the input form hands back; every operation is optional.
class InputViewControllerDelegate {
 public:
  virtual ~InputViewControllerDelegate() = default;
  // The typed pairing code or sound code.
  virtual void reloadSelectedCellValue(const std::string& text) { (void)text; }
  // A new Bluetooth name.
  virtual void reloadSelectedCellBTNameValue(const std::string& text) { (void)text; }
  // Start the mileage synchronisation with the server.
  virtual void ZVSysnMileage() {}
};
