/*
 * Checks the firmware a catalogue offers for given board versions, mostly by direct calls and in
 * the last test over HTTP. The fixture turns board words into a request, keeps the whole envelope
 * in `last` and returns the decoded entries, which `offers` flattens to short texts for
 * comparison. A test can so judge both the entries and envelope fields such as `is_test` after one
 * `ask`, provided it reads `last` before asking again.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/foundation/NSRunLoop.h"
#include "platform/kits/CheckCodeKit.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "sim/server/ApiServer.h"
#include "sim/server/FirmwareCatalogue.h"
#include "vehicle/link/FirmwareBoards.h"

using nlohmann::json;
using zv::sim::ApiServer;
using zv::sim::FirmwareCatalogue;
using zv::sim::ReceivedRequest;

namespace {

// The board words of a vehicle as the check request sends them.
using Fields = std::map<std::string, std::string>;

class Catalogue : public testing::Test {
 protected:
  // A code other than "01" comes back as JSON null. Data that decodes to broken JSON gives a
  // discarded value instead of throwing, so callers assert is_array() before walking the entries.
  json ask(int line, Fields fields, const std::string& serial = "ZV0A0000000001") {
    ReceivedRequest request;
    request.form = {{"wnumber", serial}, {"is_small", std::to_string(line)}};
    for (const auto& field : fields) request.form.push_back(field);
    const json envelope = catalogue.reply(request);
    last = envelope;
    if (envelope.value("code", "") != "01") return nullptr;
    return json::parse(CheckCodeKit::decode(envelope["data"].get<std::string>()), nullptr, false);
  }
  // "key version" of each entry, in order.
  static std::vector<std::string> offers(const json& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) {
      const std::string key = e["key"];
      char text[16];
      std::snprintf(text, sizeof text, "%04X", e[key + "_version"].get<int>());
      out.push_back(key + " " + text);
    }
    return out;
  }

  // GoogleTest builds a new fixture for each test, so releases and test devices set in one don't
  // reach the next.
  FirmwareCatalogue catalogue{ApiServer::defaultFixturesDirectory()};
  json last;
};

// Words the simulated vehicles carry: controller 0x0113 + 0x10 per line,
// 0x66 = 0x0112, 0x67 = 0x0105, 0x68 = 0x0101.
Fields simulatedWords(int line) {
  Fields f = {{"ctrl", std::to_string(0x0113 + 0x10 * line)}, {"driv", "274"}, {"ahrs", "261"}, {"dash", "257"}, {"ble", "257"}};
  if (line == 2 || line == 4) f["bms"] = "261";
  if (line == 3) f["bms"] = "274", f["bms1"] = "261";
  return f;
}

}  // namespace

TEST_F(Catalogue, EachLineIsOfferedTheNewerFirmwareOfItsOwnBoards) {
  const std::vector<std::string> expected[] = {
      {"ctrl 0114", "ahrs 0106"},
      {"ctrl 0124", "dash 0102"},
      {"ctrl 0134", "driv 0113"},
      {"ctrl 0144", "bms 0113", "bms1 0106"},
      {"ctrl 0154", "ble 0102", "bms 0106"},
  };
  for (int line = 0; line < 5; ++line) {
    SCOPED_TRACE(line);
    const json entries = ask(line, simulatedWords(line));
    ASSERT_TRUE(entries.is_array());
    EXPECT_EQ(offers(entries), expected[line]);
    EXPECT_EQ(last["is_test"], 0);
    for (const auto& e : entries) EXPECT_FALSE(e.contains(e["key"].get<std::string>())) << "no image without download";
  }
}

TEST_F(Catalogue, VersionsDecideWhatIsOffered) {
  catalogue.setTestDevice("ZV0A0000000007", true);
  struct Case {
    const char* what;
    Fields fields;
    std::string serial;
    std::vector<std::string> offers;
  };
  // 276 is 0x0114, the official ctrl release, and 277 is 0x0115, the test one. A test device going
  // back to official is offered 0114 while carrying 0115, so a return may lower the version; its
  // ahrs 262 = 0x0106 already matches and is left out.
  const Case cases[] = {
      {"up to date", {{"ctrl", "276"}, {"ahrs", "262"}}, "ZV0A0000000001", {}},
      {"newer than the release", {{"ctrl", "277"}}, "ZV0A0000000001", {}},
      {"not read", {{"ctrl", "65535"}, {"ahrs", "65535"}}, "ZV0A0000000001", {}},
      {"bits 12 to 15 ignored", {{"ctrl", std::to_string(0x1114)}}, "ZV0A0000000001", {}},
      {"test device", {{"ctrl", "275"}, {"ahrs", "261"}}, "ZV0A0000000007", {"ctrl 0115", "ahrs 0106"}},
      {"test device on the test release", {{"ctrl", "277"}}, "ZV0A0000000007", {}},
      {"test device back to official", {{"ctrl", "277"}, {"ahrs", "262"}, {"return_official", "1"}},
       "ZV0A0000000007", {"ctrl 0114"}},
      {"official device back to official", {{"ctrl", "276"}, {"return_official", "1"}}, "ZV0A0000000001", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const json entries = ask(0, c.fields, c.serial);
    ASSERT_TRUE(entries.is_array());
    EXPECT_EQ(offers(entries), c.offers);
    EXPECT_EQ(last["is_test"], c.serial == "ZV0A0000000007" ? 1 : 0);
  }
  // Lines run from 0 to 4, so the values just outside both ends are refused.
  EXPECT_EQ(ask(5, {}), nullptr);
  EXPECT_EQ(last["code"], "02");
  EXPECT_EQ(ask(-1, {}), nullptr);
}

TEST_F(Catalogue, DownloadedImagesCarryTheirHeaderSizeAndCheckCode) {
  catalogue.setRelease(3, "bms1", {0x0107, 0, 65536});
  const json entries = ask(3, {{"bms1", "261"}, {"download", "1"}});
  ASSERT_EQ(entries.size(), 1u);
  const std::string image = entries[0]["bms1"];
  EXPECT_EQ(image.size(), 65536u);
  const auto header = zv::firmware::parseImageHeader(reinterpret_cast<const uint8_t*>(image.data()), image.size());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->line, 3);
  EXPECT_EQ(header->channel, zv::firmware::kBms1);
  EXPECT_EQ(header->version, 0x0107);
  EXPECT_EQ(entries[0]["bms1_verify"].get<int32_t>(), zv::firmware::checkCode(zv::firmware::kBms1, image));
  // Each of these two characters takes three bytes in UTF-8, so the size has to be met in bytes,
  // not characters.
  EXPECT_NE(image.find("固件"), std::string::npos) << "characters and bytes differ in number";
  EXPECT_EQ(FirmwareCatalogue::imageText(3, zv::firmware::kBms1, 0x0107, 65536), image) << "the same every time";
  for (size_t size : {1000u, 1001u, 1002u, 1003u}) {
    EXPECT_EQ(FirmwareCatalogue::imageText(0, 0, 0x0101, size).size(), size);
  }
}

TEST(CatalogueVersions, TextsReadAsVersionWords) {
  // Each part fills four bits, so 1.2.3 packs to 0x0123 and 15 is the highest part; 16 would need
  // a fifth bit.
  EXPECT_EQ(FirmwareCatalogue::parseVersion("1.2.3"), 0x0123);
  EXPECT_EQ(FirmwareCatalogue::parseVersion("15.15.15"), 0x0FFF);
  for (const char* bad : {"", "1.2", "1.2.3.4", "16.0.0", "a.b.c", "1.2.3 "}) {
    EXPECT_FALSE(FirmwareCatalogue::parseVersion(bad)) << bad;
  }
}

TEST(CatalogueNotes, EveryLineHasItsNotesPageServedAsHtml) {
  ApiServer server;
  ASSERT_TRUE(server.start());
  auto manager = AFHTTPRequestOperationManager::manager();
  manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  for (const char* line : {"Keld", "Uvar", "Bexa", "Tessar", "Pivlo"}) {
    SCOPED_TRACE(line);
    // The callbacks fill these locals while runUntil turns the main run loop. A failed request
    // also sets done, which ends the wait early and leaves type empty, so the type check reports
    // it.
    bool done = false;
    std::string type, body;
    manager->GET(
        server.baseAddress() + "files/firmware_" + line + ".html", nullptr,
        [&](const auto& op, const AFResponseObject& object) {
          done = true;
          type = op->response()->MIMEType;
          body.assign(object.data()->begin(), object.data()->end());
        },
        [&](const auto&, const NSError&) { done = true; });
    ASSERT_TRUE(NSRunLoop::mainRunLoop()->runUntil([&] { return done; }, 20.0));
    EXPECT_EQ(type, "text/html");
    EXPECT_NE(body.find(std::string("<h1>") + line), std::string::npos);
  }
}
