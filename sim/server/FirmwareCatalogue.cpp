/*
 * Answers a vehicle's firmware check by comparing the version words it reports with the releases
 * held per vehicle line and board. The catalogue file is read once, on the first call that needs
 * it, and the setters then change the copy in memory. For a check, reply picks the test or
 * official release for each channel, skips boards that need nothing and, if a download is asked
 * for, makes the image with its check code. One mutex guards the device set and the releases; the
 * public accessors take it and then call load.
 */
#include "sim/server/FirmwareCatalogue.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/kits/CheckCodeKit.h"
#include "sim/server/ApiServer.h"
#include "vehicle/link/FirmwareBoards.h"

namespace zv::sim {

namespace {

constexpr int kDataStyle = 2;
constexpr uint16_t kUnknownVersion = 65535;  // the app could not read the board's word

// Takes plain digits only, so a sign or a blank gives nullopt. The limit of nine digits keeps the
// value below 1,000,000,000, which fits even a 32-bit long.
std::optional<long> number(const std::optional<std::string>& text) {
  if (!text || text->empty() || text->size() > 9) return std::nullopt;
  long value = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

FirmwareCatalogue::FirmwareCatalogue(std::string fixturesDirectory) : directory_(std::move(fixturesDirectory)) {}

std::optional<uint16_t> FirmwareCatalogue::parseVersion(const std::string& text) {
  unsigned major = 0, minor = 0, patch = 0;
  int used = 0;
  // %n stores how many characters were read and is not counted in the result, hence 3. It exposes
  // trailing text: "1.2.3b" reads 5 of 6 characters and is refused below.
  if (std::sscanf(text.c_str(), "%u.%u.%u%n", &major, &minor, &patch, &used) != 3) return std::nullopt;
  if (static_cast<size_t>(used) != text.size() || major > 15 || minor > 15 || patch > 15) return std::nullopt;
  // Each part fills four bits, which is why 15 is the limit, and numeric order equals version
  // order.
  return static_cast<uint16_t>(major << 8 | minor << 4 | patch);
}

// The caller must hold mutex_.
void FirmwareCatalogue::load() {
  if (loaded_) return;
  // Set before reading, so a missing or broken file is not tried again; the catalogue then holds
  // only what the setters put in.
  loaded_ = true;
  std::ifstream in(std::filesystem::path(directory_) / "VersionCheck" / "catalogue.json");
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, bad or empty text gives a discarded value, which is no object and ends
  // the load.
  const auto file = nlohmann::json::parse(text.str(), nullptr, false);
  if (!file.is_object()) return;
  if (auto devices = file.find("test_devices"); devices != file.end() && devices->is_array()) {
    for (const auto& serial : *devices) {
      if (serial.is_string()) testDevices_.insert(serial.get<std::string>());
    }
  }
  auto lines = file.find("lines");
  if (lines == file.end() || !lines->is_object()) return;
  for (const auto& [name, boards] : lines->items()) {
    const auto line = number(name);
    if (!line || *line > 4 || !boards.is_object()) continue;
    for (const auto& [key, entry] : boards.items()) {
      if (firmware::channelOfKey(key) < 0 || !entry.is_object()) continue;
      Release r;
      r.official = parseVersion(entry.value("official", "")).value_or(0);
      r.test = parseVersion(entry.value("test", "")).value_or(0);
      r.imageSize = entry.value("size", size_t{0});
      // An entry needs a readable official version and a size. Zero stands for none, so an
      // official "0.0.0" is dropped too, while a test version of 0 is kept.
      if (r.official && r.imageSize) releases_[{static_cast<int>(*line), key}] = r;
    }
  }
}

void FirmwareCatalogue::setTestDevice(const std::string& serial, bool on) {
  std::lock_guard lock(mutex_);
  // Loading comes first in each setter. Otherwise a later first load would bring back a serial
  // erased here, or overwrite a release set by hand.
  load();
  if (on) {
    testDevices_.insert(serial);
  } else {
    testDevices_.erase(serial);
  }
}

bool FirmwareCatalogue::isTestDevice(const std::string& serial) {
  std::lock_guard lock(mutex_);
  load();
  return testDevices_.count(serial) > 0;
}

std::optional<FirmwareCatalogue::Release> FirmwareCatalogue::release(int line, const std::string& key) {
  std::lock_guard lock(mutex_);
  load();
  auto it = releases_.find({line, key});
  if (it == releases_.end()) return std::nullopt;
  // Handed out as a copy, so the caller can use it after the lock is gone.
  return it->second;
}

void FirmwareCatalogue::setRelease(int line, const std::string& key, Release release) {
  std::lock_guard lock(mutex_);
  load();
  releases_[{line, key}] = release;
}

void FirmwareCatalogue::removeRelease(int line, const std::string& key) {
  std::lock_guard lock(mutex_);
  load();
  releases_.erase({line, key});
}

// Takes no lock itself: isTestDevice and release each lock the mutex, which is not recursive, so
// holding it here would deadlock. A setter running meanwhile can therefore show up partway through
// the channels.
nlohmann::json FirmwareCatalogue::reply(const ReceivedRequest& request) {
  const auto line = number(request.field("is_small"));
  if (!line || *line > 4) return {{"code", "02"}, {"desc", "Unknown vehicle line"}};
  const std::string serial = request.field("wnumber").value_or("");
  const bool backToOfficial = request.field("return_official").value_or("0") == "1";
  const bool download = request.field("download").value_or("0") == "1";
  const bool testDevice = isTestDevice(serial);

  nlohmann::json entries = nlohmann::json::array();
  for (int channel = 0; channel < firmware::kChannelCount; ++channel) {
    const std::string key = firmware::keyOfChannel(channel);
    const auto r = release(static_cast<int>(*line), key);
    const auto current = number(request.field(key));
    // Leaves out boards with no release, and boards whose version is absent, not a number or
    // unknown, since there is nothing to compare.
    if (!r || !current || *current == kUnknownVersion) continue;
    // A test device gets the test release unless it asks for the official one,
    // which it then gets whenever it differs from what the board carries.
    const uint16_t latest = testDevice && !backToOfficial && r->test ? r->test : r->official;
    // Only the low 12 bits hold the version, so a word of 0x1123 compares as 0x123.
    const uint16_t carried = static_cast<uint16_t>(*current & 0xFFF);
    // Normally only a newer release is offered: 0x123 gets 0x124, but 0x130 does not. Going back
    // to the official one also allows the older 0x124 for a board at 0x130.
    if (backToOfficial ? carried == (latest & 0xFFF) : carried >= (latest & 0xFFF)) continue;
    nlohmann::json entry = {{"key", key}, {key + "_version", latest}};
    if (download) {
      const std::string image = imageText(static_cast<int>(*line), channel, latest, r->imageSize);
      entry[key] = image;
      // Worked out over the very text sent, so the image must not change after this.
      entry[key + "_verify"] = firmware::checkCode(channel, image);
    }
    entries.push_back(std::move(entry));
  }
  // A vehicle that needs nothing still gets code "01", with an encoded empty list.
  return {{"code", "01"},
          {"desc", "ok"},
          {"is_test", testDevice ? 1 : 0},
          {"data", CheckCodeKit::encode(entries.dump(), kDataStyle)}};
}

std::string FirmwareCatalogue::imageText(int line, int channel, uint16_t version, size_t size) {
  std::string text = firmware::imageHeader(line, channel, version);
  // Rows of hex words with a marker outside ASCII, so that bytes and
  // characters differ in number, as in the maker's images.
  uint32_t word = static_cast<uint32_t>(firmware::checkCode(channel, text));
  // A row takes six words of 9 bytes and a 10-byte marker in UTF-8, so 64 bytes and the closing
  // zero fit.
  char row[80];
  while (text.size() < size) {
    int n = 0;
    for (int i = 0; i < 6; ++i) {
      // Unsigned arithmetic wraps, so the same line, channel, version and size give the same image
      // on each request.
      word = word * 1664525u + 1013904223u;
      n += std::snprintf(row + n, sizeof row - n, "%08X ", word);
    }
    std::snprintf(row + n, sizeof row - n, "· 固件\n");
    text += row;
  }
  // Cut on a character boundary and fill the rest with ASCII.
  size_t cut = size;
  while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  // If size falls on the second byte of a three-byte character, cut steps back by one and a single
  // dot restores the length. A header longer than size is shortened the same way.
  text.resize(cut);
  text.append(size - cut, '.');
  return text;
}

}  // namespace zv::sim
