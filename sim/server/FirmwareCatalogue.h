#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace zv::sim {

struct ReceivedRequest;

// The server's firmware catalogue behind "VersionCheck/check": per vehicle
// line and board the official release and, for test devices, a test release;
// images made on request with their check codes. Read from
// <fixtures>/VersionCheck/catalogue.json (see the fixtures' README); tests
// change it through the setters. Any thread.
class FirmwareCatalogue {
 public:
  struct Release {
    uint16_t official = 0;  // version words
    uint16_t test = 0;      // 0: test devices get the official release too
    size_t imageSize = 0;   // bytes of the image's UTF-8 text
  };

  explicit FirmwareCatalogue(std::string fixturesDirectory);

  // The reply envelope for a check request: code "01", "is_test", and "data"
  // the check-coded JSON text of the entries the vehicle needs.
  nlohmann::json reply(const ReceivedRequest& request);

  void setTestDevice(const std::string& serial, bool on);
  bool isTestDevice(const std::string& serial);
  std::optional<Release> release(int line, const std::string& key);
  void setRelease(int line, const std::string& key, Release release);
  void removeRelease(int line, const std::string& key);

  // The image of a board as the server hands it out: the header line, then
  // text (some of it outside ASCII) up to exactly `size` UTF-8 bytes.
  static std::string imageText(int line, int channel, uint16_t version, size_t size);
  // "1.2.3" -> 0x0123; nullopt for anything else.
  static std::optional<uint16_t> parseVersion(const std::string& text);

 private:
  void load();

  const std::string directory_;
  std::mutex mutex_;
  bool loaded_ = false;
  std::set<std::string> testDevices_;
  std::map<std::pair<int, std::string>, Release> releases_;
};

}  // namespace zv::sim
