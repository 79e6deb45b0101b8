// The vehicle endpoints end to end against the stand-in server.
#include <gtest/gtest.h>

#include "api/ZVBSSDK.h"
#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/hud/ProgressHUDOverlay.h"
#include "platform/network/NSURLError.h"
#include "platform/uikit/controls/UIAlertView.h"
#include "tests/api/ApiTestSupport.h"
#include "ui/ZVProgressHUD.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

using nlohmann::json;
using zv::sim::ScriptedReply;
using zv::test::hudState;
using zv::test::HUDState;
using zv::test::visibleAlertMessages;
using zv::test::waitFor;

// What the firmware screens build from the catalogue reply, as far as this
// layer needs: built by a static initWithDic.
class CatalogueModel {
 public:
  // checkFirmwareWithType is given this class as its template argument and hands back what is
  // built here. The whole dictionary is kept so that a test can read the reply's fields from it.
  static std::shared_ptr<CatalogueModel> initWithDic(const json& dic) {
    auto model = std::make_shared<CatalogueModel>();
    model->dic = dic;
    return model;
  }
  json dic;
};

namespace {

constexpr const char* kSerial = "ZV2A0000000001";

// Gives each test a vehicle of type 2 with a known serial number. Both values live in globals,
// gRobotType and the register mirror ZVCmdMap, from which the requests fill their fields. Tests
// may change them, because this set-up writes them again before the next one.
class RobotEndpoints : public zv::test::RequestTest {
 protected:
  void SetUp() override {
    // The base set-up goes first, so the values written below are the ones that stand when the
    // test body starts.
    RequestTest::SetUp();
    // Calls without a type argument send this value as is_small, for example updateMileage. Calls
    // with a type argument send that argument instead.
    gRobotType = 2;
    const std::string serial = kSerial;
    ZVCmdMap.storeBytes(16, reinterpret_cast<const uint8_t*>(serial.data()), serial.size());
  }

  static NSUserDefaults* defaults() { return NSUserDefaults::standardUserDefaults(); }
  static std::string stored(const std::string& key) { return defaults()->stringForKey(key); }

  int successes = 0;
  int failures = 0;
  // The block holds a pointer to the fixture, so a test has to call finish() before it ends. The
  // counts add up over all requests of a test until the test sets them back.
  ZVHttpRequest::Success countSuccess() {
    return [this] { ++successes; };
  }
  ZVHttpRequest::Failure countFailure() {
    return [this](const NSError&) { ++failures; };
  }
};

// Error and warning texts differ only in path, item key and storage keys.
struct TextKind {
  const char* action;
  // A pointer to the member function lets one test body run both endpoints.
  void (ZVHttpRequest::*call)(uint64_t, ZVHttpRequest::Success, ZVHttpRequest::Failure);
  // Turns a code such as "1" into the user defaults key under which its text is stored.
  std::string (*keyOf)(const std::string&);
  std::string (*timestampKey)();
  const char* itemKey;
};
const TextKind kTextKinds[] = {
    {"Errorcode/error", &ZVHttpRequest::errorCodeWithType, &ZVRobotAdaptor::errorCode,
     &ZVRobotAdaptor::errorCodeTimestampKey, "errorcode"},
    {"Errorcode/warning", &ZVHttpRequest::warningCodeWithType, &ZVRobotAdaptor::warningCode,
     &ZVRobotAdaptor::warningCodeTimestampKey, "warningcode"},
};

TEST_F(RobotEndpoints, CodeTextsAreStoredAndTheirTimeStampGoesBack) {
  for (const auto& kind : kTextKinds) {
    SCOPED_TRACE(kind.action);
    successes = 0;
    (request.*kind.call)(2, countSuccess(), countFailure());
    finish();
    EXPECT_EQ(successes, 1);
    // The time is empty in the second round too, although the first round has stored a time stamp
    // by then. Each kind therefore has to keep its stamp under a key of its own.
    EXPECT_EQ(lastFields(kind.action),
              (std::map<std::string, std::string>{{"wnumber", kSerial}, {"language", "en-GB"}, {"is_small", "2"},
                                                  {"time", ""}}));
    EXPECT_EQ(stored(kind.timestampKey()), "1767225600");
    EXPECT_FALSE(stored(kind.keyOf("1")).empty());
    EXPECT_FALSE(stored(kind.keyOf("3")).empty()) << "a code sent as a number";

    // The stored time stamp goes back; later items of one code win; an item
    // without a text description is skipped.
    server.scriptNextReply(
        kind.action, ScriptedReply::rawBody(json{{"code", "01"},
                                                 {"uptime", "1767300000"},
                                                 {"data", json::array({json{{kind.itemKey, "7"}, {"description", "old"}},
                                                                       json{{kind.itemKey, "7"}, {"description", "new"}},
                                                                       json{{kind.itemKey, "8"}, {"description", 5}},
                                                                       "not an item"})}}
                                                 .dump(),
                                             "application/json"));
    (request.*kind.call)(3, countSuccess(), countFailure());
    finish();
    // Items that cannot be used do not make the reply a failure; the success block still runs.
    EXPECT_EQ(successes, 2);
    // The request went out before its own reply was read, so it carries the stamp of the first
    // reply, 1767225600. The new one, 1767300000, is stored afterwards.
    EXPECT_EQ(lastFields(kind.action)["time"], "1767225600");
    EXPECT_EQ(lastFields(kind.action)["is_small"], "3");
    EXPECT_EQ(stored(kind.keyOf("7")), "new");
    // Code 8 came with the number 5 as its description. Nothing is stored for it, not even the
    // number as text.
    EXPECT_TRUE(defaults()->objectForKey(kind.keyOf("8")).is_null());
    EXPECT_EQ(stored(kind.timestampKey()), "1767300000");
    EXPECT_FALSE(stored(kind.keyOf("1")).empty()) << "entries are only added or overwritten";
  }
}

TEST_F(RobotEndpoints, CodeTextRepliesThatAreRefusedOrOddStoreWhatTheyMay) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    int successes;
    int failures;
    const char* uptime;  // stored afterwards ("" none)
  };
  // The order matters, because the cases share one stored time stamp. Code 2, broken JSON and a
  // lost connection leave it alone, so it stays empty until "empty data" stores 11. The next case
  // stores 12, the object without an uptime leaves 12, the number 13 is stored as the text "13",
  // and the dropped connection keeps that. Code 2 calls neither block.
  const std::vector<Case> cases = {
      {"code 2", ScriptedReply::rawBody(R"({"code":"02","uptime":"9","data":[]})", "application/json"), 0, 0, ""},
      {"not JSON", ScriptedReply::rawBody("oops"), 0, 1, ""},
      {"cut JSON", ScriptedReply::rawBody(R"({"code":"01","uptime":"10","da)", "application/json"), 0, 1, ""},
      {"empty data", ScriptedReply::rawBody(R"({"code":"01","uptime":"11","data":[]})", "application/json"), 1, 0,
       "11"},
      {"data a text", ScriptedReply::rawBody(R"({"code":"01","uptime":"12","data":"x"})", "application/json"), 1, 0,
       "12"},
      {"data an object", ScriptedReply::rawBody(R"({"code":"01","data":{"errorcode":"1"}})", "application/json"), 1,
       0, "12"},
      {"uptime a number", ScriptedReply::rawBody(R"({"code":"01","uptime":13})", "application/json"), 1, 0, "13"},
      {"dropped", ScriptedReply::dropConnection(), 0, 1, "13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The counts start again for each case, while the user defaults are left as the case before
    // wrote them.
    successes = failures = 0;
    server.scriptNextReply("Errorcode/error", c.reply);
    request.errorCodeWithType(2, countSuccess(), countFailure());
    finish();
    EXPECT_EQ(successes, c.successes);
    EXPECT_EQ(failures, c.failures);
    EXPECT_EQ(stored(ZVRobotAdaptor::errorCodeTimestampKey()), c.uptime);
  }
  // Every request here had a scripted reply, and none of them held a usable item in a list. The
  // object with errorcode 1 in the place of the list must not have been taken for one.
  EXPECT_TRUE(defaults()->objectForKey(ZVRobotAdaptor::errorCode("1")).is_null());
}

TEST_F(RobotEndpoints, DashboardHelpStoresBothTipsAndItsTimeStamp) {
  // Type 4 differs from the fixture's gRobotType of 2, so the is_small of "4" below shows that the
  // argument is used.
  request.dashboardHelpWithType(4, countSuccess(), countFailure());
  finish();
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(lastFields("Dashboardhelp/dashboardhelp"),
            (std::map<std::string, std::string>{{"status", "-1"}, {"language", "en-GB"}, {"is_small", "4"}, {"time", ""}}));
  // Just the beginning of each tip is compared. An absent tip becomes an empty text through
  // value_or and fails the comparison instead of throwing.
  EXPECT_EQ(ZVRobotAdaptor::dashboardTip().value_or("").substr(0, 9), "The gauge");
  EXPECT_EQ(ZVRobotAdaptor::remainMileageTip().value_or("").substr(0, 15), "Remaining range");
  EXPECT_EQ(ZVRobotAdaptor::dashboardHelpTimestamp(), "1767225600");

  // One entry: only the time stamp. Code 2: nothing, no block.
  server.scriptNextReply("Dashboardhelp/dashboardhelp",
                         ScriptedReply::rawBody(R"({"code":"01","uptime":"20","data":["only one"]})", "application/json"));
  request.dashboardHelpWithType(4, countSuccess(), countFailure());
  finish();
  EXPECT_EQ(lastFields("Dashboardhelp/dashboardhelp")["time"], "1767225600");
  // The success block runs although the list was too short to replace the tips. The first tip is
  // still the one from the earlier reply, while the time stamp has moved to 20.
  EXPECT_EQ(successes, 2);
  EXPECT_EQ(ZVRobotAdaptor::dashboardTip().value_or("").substr(0, 9), "The gauge");
  EXPECT_EQ(ZVRobotAdaptor::dashboardHelpTimestamp(), "20");

  // Two entries would be enough to replace both tips, so the code alone decides here: neither the
  // success count nor the stamp of 20 may change.
  server.scriptNextReply("Dashboardhelp/dashboardhelp",
                         ScriptedReply::rawBody(R"({"code":"02","uptime":"21","data":["a","b"]})", "application/json"));
  request.dashboardHelpWithType(4, countSuccess(), countFailure());
  finish();
  EXPECT_EQ(successes, 2);
  EXPECT_EQ(ZVRobotAdaptor::dashboardHelpTimestamp(), "20");
}

TEST_F(RobotEndpoints, IsSmallIsANumberEverywhereButTheFirmwareRecord) {
  // The form fields read back from the server are texts, so a number and its text look alike
  // there. The JSON in the log keeps the difference, which is why the test reads stderr.
  testing::internal::CaptureStderr();
  request.errorCodeWithType(2, nullptr, nullptr);
  finish();
  request.firmwareUploadWithNewVersion("1.2.4", "1.2.3", nullptr, nullptr);
  finish();
  const std::string log = testing::internal::GetCapturedStderr();
  // The quotation marks tell the two forms apart. The comma after the 2 makes sure that the number
  // ends there, so 20 would not match.
  EXPECT_NE(log.find("\"is_small\":2,"), std::string::npos) << log;
  EXPECT_NE(log.find("\"is_small\":\"2\""), std::string::npos) << log;
}

TEST_F(RobotEndpoints, MileageUploadSendsLocationTextsAndAcceptsCodesOneToThree) {
  json reply;
  int calls = 0;
  auto success = [&](const json& r) {
    ++calls;
    reply = r;
  };
  // Nothing is stored about the place yet. The four location fields are still sent, as empty
  // texts, and are not left out.
  request.updateMileage("123.4", success, nullptr);
  finish();
  EXPECT_EQ(lastFields("ConnectMedal/areaconnect"),
            (std::map<std::string, std::string>{{"wnumber", kSerial},
                                                {"is_small", "2"},
                                                {"mileage", "123.4"},
                                                {"nationality", ""},
                                                {"phcity", ""},
                                                {"longitude", ""},
                                                {"latitude", ""}}));
  EXPECT_EQ(reply["medal"]["medal"], "1");

  defaults()->setObject("CH", "countryCode");
  defaults()->setObject("Zürich", "locality");
  defaults()->setObject("8.54", "longitude");
  defaults()->setObject("47.37", "latitude");
  // The first request counted one call, and codes 2 and 3 add one each, which makes the 3 expected
  // below. Code 4 adds none.
  for (const char* code : {"02", "03", "04"}) {
    server.scriptNextReply("ConnectMedal/areaconnect", ScriptedReply::withCode(code));
    request.updateMileage("1.0", success, nullptr);
    finish();
  }
  EXPECT_EQ(calls, 3) << "code 4 is refused";
  // These are the fields of the last request, the one answered with code 4. The location is read
  // from the user defaults after it was set above, and the umlaut has to survive the form
  // encoding.
  const auto fields = lastFields("ConnectMedal/areaconnect");
  EXPECT_EQ(fields.at("phcity"), "Zürich");
  EXPECT_EQ(fields.at("latitude"), "47.37");
}

TEST_F(RobotEndpoints, FirmwareCheckSendsTheBoardVersionsOfTheLine) {
  // A version is the low 12 bits of its register. 0x1123 gives 0x123, sent as ctrl 291, and 0x0456
  // gives 1110. Where those bits are 0, as in 0x2000, the field is sent as 65535.
  ZVCmdMap.set(0x1A, 0x1123);  // low 12 bits: 0x123
  ZVCmdMap.set(0x66, 0x0456);
  ZVCmdMap.set(0x67, 0x2000);  // low 12 bits 0: unknown
  ZVCmdMap.set(0x68, 0x0000);
  const std::map<std::string, std::string> common = {{"wnumber", kSerial}, {"ctrl", "291"},  {"ble", "65535"},
                                                     {"ahrs", "65535"},    {"driv", "1110"}, {"dash", "65535"}};
  struct Case {
    uint64_t type;
    // The battery fields that this type sends on top of the common ones. Types 0 and 1 send none,
    // types 2 and 4 send bms, and type 3 sends bms and bms1. For type 3 bms is 1110, the value of
    // register 0x66, which also appears as driv.
    std::map<std::string, std::string> battery;
  };
  const Case cases[] = {{0, {}},
                        {1, {}},
                        {2, {{"bms", "65535"}}},
                        {3, {{"bms", "1110"}, {"bms1", "65535"}}},
                        {4, {{"bms", "65535"}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The model class has to be named, as it cannot be deduced from a null success block. The
    // second argument is true for type 3 alone, so return_official is seen as both "0" and "1";
    // the third goes out as download.
    request.checkFirmwareWithType<CatalogueModel>(c.type, c.type == 3, true, nullptr, nullptr);
    finish();
    auto expected = common;
    expected.insert(c.battery.begin(), c.battery.end());
    expected["is_small"] = std::to_string(c.type);
    expected["return_official"] = c.type == 3 ? "1" : "0";
    expected["download"] = "1";
    EXPECT_EQ(lastFields("VersionCheck/check"), expected);
  }
}

TEST_F(RobotEndpoints, FirmwareCheckHandsTheCatalogueOrShowsWhyNot) {
  int dismissals = 0;
  // The block writes to a local of this test, so the observer has to be removed before the test
  // returns. Otherwise a later notification would write to a variable that no longer exists.
  NSNotificationCenter::defaultCenter()->addObserver(this, ZVProgressHUD::kDismissNotification,
                                                     [&](const NSNotification&) { ++dismissals; });
  std::shared_ptr<CatalogueModel> model;
  ZVCmdMap.set(0x1A, 0x0101);  // an old controller: the catalogue offers its firmware
  // A HUD is put up first, as a screen would do while it waits. The reply with a catalogue has to
  // take it down, exactly once.
  ZVProgressHUD::show();
  request.checkFirmwareWithType<CatalogueModel>(
      2, false, false, [&](const std::shared_ptr<CatalogueModel>& m) { model = m; }, countFailure());
  finish();
  ASSERT_TRUE(model);
  EXPECT_EQ(dismissals, 1);
  // The model receives the data field still encoded, as a text. deCheckCode turns that text into
  // the list of offered firmware.
  const json catalogue = ZVBSSDK::deCheckCode(model->dic["data"].get<std::string>());
  ASSERT_TRUE(catalogue.is_array());
  EXPECT_EQ(catalogue[0]["key"], "ctrl");

  // Cleared so that the model of the first request cannot pass for an answer to the refused one.
  model.reset();
  server.scriptNextReply("VersionCheck/check", ScriptedReply::withCode("03", "This vehicle is up to date"));
  request.checkFirmwareWithType<CatalogueModel>(
      2, false, false, [&](const std::shared_ptr<CatalogueModel>& m) { model = m; }, countFailure());
  finish();
  EXPECT_FALSE(model);
  EXPECT_EQ(ProgressHUDOverlay::kind(), ProgressHUDOverlay::Kind::error);
  EXPECT_EQ(ProgressHUDOverlay::status(), "This vehicle is up to date");

  server.scriptNextReply("VersionCheck/check", ScriptedReply::dropConnection());
  request.checkFirmwareWithType<CatalogueModel>(2, false, false, nullptr, countFailure());
  finish();
  // This one failure belongs to the dropped connection. The refusal with code 3 before it showed
  // its message in the HUD but did not call the failure block.
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(ProgressHUDOverlay::kind(), ProgressHUDOverlay::Kind::error);
  EXPECT_EQ(ProgressHUDOverlay::status(), ZVHelper::networkError(NSError(NSURLErrorDomain, NSURLErrorNetworkConnectionLost)));

  // Without a failure block the network HUD still shows.
  ZVProgressHUD::dismiss();
  // The HUD was dismissed just before, so an error seen below has to come from this request and
  // not from the last.
  server.scriptNextReply("VersionCheck/check", ScriptedReply::dropConnection());
  request.checkFirmwareWithType<CatalogueModel>(2, false, false, nullptr, nullptr);
  finish();
  EXPECT_EQ(ProgressHUDOverlay::kind(), ProgressHUDOverlay::Kind::error);
  NSNotificationCenter::defaultCenter()->removeObserver(this);
}

TEST_F(RobotEndpoints, FirmwareRecordSendsItsFieldsAndAlwaysHandsNull) {
  gRobotType = 3;
  defaults()->setObject("CH", "countryCode");
  int calls = 0;
  // Starts as something other than null, so that a null handed over can be told from no call at
  // all. In the second round the value is still null from the first, and there the count of 2 is
  // what proves the call.
  json got = "unset";
  for (const char* code : {"01", "05"}) {
    server.scriptNextReply("Firmware/record", ScriptedReply::withCode(code));
    request.firmwareUploadWithNewVersion(
        "1.2.4", "1.2.3",
        [&](const json& value) {
          ++calls;
          got = value;
        },
        nullptr);
    finish();
    EXPECT_TRUE(got.is_null()) << code;
  }
  EXPECT_EQ(calls, 2);
  // The new version is the first argument and the old one the second, so "1.2.4" has to arrive as
  // new_version. No locality was stored, hence the empty phcity.
  EXPECT_EQ(lastFields("Firmware/record"),
            (std::map<std::string, std::string>{{"wnumber", kSerial},
                                                {"old_version", "1.2.3"},
                                                {"new_version", "1.2.4"},
                                                {"nationality", "CH"},
                                                {"phcity", ""},
                                                {"cos", "iOS"},
                                                {"eimi", "iPhone"},
                                                {"is_small", "3"}}));
  request.updateFirmwareWithType(3, countSuccess(), countFailure());
  EXPECT_EQ(server.requestCount(), 2u) << "updateFirmwareWithType sends nothing";
}

TEST_F(RobotEndpoints, ServerKeyReachesTheCallerAndAFailureIsNeverSilent) {
  ASSERT_TRUE(signIn());
  json key;
  request.getServerKeySuccess([&](const json& value) { key = value; }, countFailure());
  finish();
  ASSERT_TRUE(key.is_string());
  EXPECT_EQ(key.get<std::string>().size(), 32u);
  EXPECT_TRUE(server.lastRequest("App/app")->form.empty());

  // Set back to null so that the key from the first reply is gone and "other-key" would be noticed
  // if the refused reply handed it on.
  key = nullptr;
  server.scriptNextReply("App/app", ScriptedReply::withCode("02", "Try later", "other-key"));
  request.getServerKeySuccess([&](const json& value) { key = value; }, countFailure());
  finish();
  EXPECT_TRUE(key.is_null()) << "code 2 is refused";
  EXPECT_EQ(failures, 1) << "the caller hears of the refusal";
  // A refusal shows the server's own message in the HUD and no alert. The lost connection below
  // does it the other way and puts up the network alert.
  EXPECT_EQ(hudState(), (HUDState{ProgressHUDOverlay::Kind::error, "Try later"}));
  EXPECT_TRUE(visibleAlertMessages().empty());

  server.scriptNextReply("App/app", ScriptedReply::dropConnection());
  request.getServerKeySuccess([&](const json& value) { key = value; }, countFailure());
  finish();
  EXPECT_EQ(failures, 2) << "the caller hears of it";
  EXPECT_EQ(visibleAlertMessages(),
            std::vector<std::string>{ZVHelper::networkError(NSError(NSURLErrorDomain, NSURLErrorNetworkConnectionLost))});

  // Without a failure block: no alert, nothing.
  UIAlertView::visibleAlerts()[0]->dismissWithClickedButtonIndex(0, false);
  // The old alert is dismissed and the clock moved on, so an alert found at the end could only
  // come from the request that follows.
  Clock::advance(1.0);
  server.scriptNextReply("App/app", ScriptedReply::dropConnection());
  request.getServerKeySuccess([&](const json& value) { key = value; }, nullptr);
  finish();
  EXPECT_TRUE(visibleAlertMessages().empty());
}

}  // namespace

// Whatever comes back that is no reply of the API, each endpoint answers its
// caller with the failure block, once.
TEST_F(RobotEndpoints, RepliesThatAreNoEnvelopeReachTheFailureBlockOnce) {
  // The endpoints take success blocks of different types. Each entry wraps its call so that the
  // loop below sees one form: a request and two counters, for successes and failures.
  struct Endpoint {
    const char* action;
    std::function<void(ZVHttpRequest&, int&, int&)> call;
  };
  const std::vector<Endpoint> endpoints = {
      {"ConnectMedal/areaconnect",
       [](ZVHttpRequest& r, int& s, int& f) {
         r.updateMileage("12.5", [&s](const json&) { ++s; }, [&f](const NSError&) { ++f; });
       }},
      {"Errorcode/error",
       [](ZVHttpRequest& r, int& s, int& f) { r.errorCodeWithType(2, [&s] { ++s; }, [&f](const NSError&) { ++f; }); }},
      {"Errorcode/warning",
       [](ZVHttpRequest& r, int& s, int& f) { r.warningCodeWithType(2, [&s] { ++s; }, [&f](const NSError&) { ++f; }); }},
      {"Dashboardhelp/dashboardhelp",
       [](ZVHttpRequest& r, int& s, int& f) {
         r.dashboardHelpWithType(2, [&s] { ++s; }, [&f](const NSError&) { ++f; });
       }},
      {"App/app",
       [](ZVHttpRequest& r, int& s, int& f) {
         r.getServerKeySuccess([&s](const json&) { ++s; }, [&f](const NSError&) { ++f; });
       }},
      {"VersionCheck/check",
       [](ZVHttpRequest& r, int& s, int& f) {
         r.checkFirmwareWithType<CatalogueModel>(
             2, false, false, [&s](const std::shared_ptr<CatalogueModel>&) { ++s; }, [&f](const NSError&) { ++f; });
       }},
      {"Firmware/record",
       [](ZVHttpRequest& r, int& s, int& f) {
         r.firmwareUploadWithNewVersion("1.2.3", "1.2.2", [&s](const json&) { ++s; }, [&f](const NSError&) { ++f; });
       }},
      {"News/unread",
       [](ZVHttpRequest& r, int& s, int& f) {
         r.loadUnreadWithSuccess([&s](const std::shared_ptr<ZVMessageUnreadModel>&) { ++s; },
                                 [&f](const NSError&) { ++f; });
       }},
  };
  // Each reply fails in its own way. The last has a body that would pass as code 1, so there the
  // HTTP status alone has to make it a failure.
  const std::vector<std::pair<const char*, ScriptedReply>> replies = {
      {"HTML 200", ScriptedReply::rawBody("<html><body>Sign in to the Wi-Fi</body></html>")},
      {"cut JSON", ScriptedReply::rawBody(R"({"code":"01","data":{"a":)", "application/json")},
      {"empty body", ScriptedReply::rawBody("", "application/json")},
      {"JSON that is no object", ScriptedReply::rawBody(R"(["01"])", "application/json")},
      {"500", ScriptedReply::rawBody(R"({"code":"01"})", "application/json", 500)},
  };
  // Eight endpoints with five replies each make 40 requests. Firmware/record is held to the same
  // rule, although it calls its success block for a refusing code such as 5.
  for (const auto& endpoint : endpoints) {
    for (const auto& [name, reply] : replies) {
      SCOPED_TRACE(std::string(endpoint.action) + ": " + name);
      server.scriptNextReply(endpoint.action, reply);
      int s = 0, f = 0;
      // Each round uses its own request object, and finish(r) waits for that one. The blocks hold
      // references to s and f, so the wait has to end before the two go out of scope.
      ZVHttpRequest r;
      endpoint.call(r, s, f);
      finish(r);
      // Gives a second, late call of a block the time to show up, since exactly one failure is
      // allowed.
      Clock::advance(1);
      EXPECT_EQ(s, 0);
      EXPECT_EQ(f, 1);
    }
  }
}
