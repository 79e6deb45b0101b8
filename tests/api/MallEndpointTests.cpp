// The points mall's requests end to end against the stand-in server: the
// fields each sends, what each hands over per reply code, the HUD, the order's
// protected content and the balance, the lottery, and a whole exchange.
#include <gtest/gtest.h>

#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "common/ZVBuildSettings.h"
#include "common/NSString+Hashing.h"
#include "mall/ZVAreaModel.h"
#include "mall/ZVConfirmModel.h"
#include "mall/ZVDrawHomePageModel.h"
#include "mall/ZVPrizeModel.h"
#include "mall/ZVRecordTotleModel.h"
#include "mall/ZVTotleAddressModel.h"
#include "mall/ZVTotleDetailGoodsModel.h"
#include "mall/ZVTotleGoodsModel.h"
#include "mall/ZVTotlePrizeRecordModel.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/CheckCodeKit.h"
#include "tests/api/ApiTestSupport.h"
#include "ui/ZVProgressHUD.h"

using nlohmann::json;
using zv::sim::ScriptedReply;
using zv::test::hudState;
using zv::test::HUDState;
using zv::test::visibleAlertMessages;
using Kind = ProgressHUDOverlay::Kind;
using Fields = std::map<std::string, std::string>;

namespace {

// Fixture for the mall tests. A typical step calls a method of the request object, lets finish()
// wait for the reply, and then compares the sent fields, the model, the HUD or the stored balance.
class Mall : public zv::test::RequestTest {
 protected:
  static NSUserDefaults* defaults() { return NSUserDefaults::standardUserDefaults(); }

  size_t requestsOf(const std::string& action) {
    size_t n = 0;
    for (const auto& r : server.receivedRequests()) n += r.action == action;
    return n;
  }
  // A reply envelope as the server would send it, with further keys.
  static ScriptedReply envelope(json reply) { return ScriptedReply::rawBody(reply.dump(), "application/json"); }

  // A fresh server key and its signature as the app makes it, for the
  // member and a device.
  std::pair<std::string, std::string> signedServerKey(const std::string& uid, const std::string& device) {
    // Stays empty if no key arrives. Each call asks the server for a new key, which matters
    // because a signature is good for one draw.
    std::string key;
    request.getServerKeySuccess([&](const json& value) { key = value.get<std::string>(); }, nullptr);
    finish();
    // The first value is the key as received; the second is the MD5 of member, device, key and the
    // build's salt, joined by "&" in this order. The draws send the second one.
    return {key, NSStringHashing::md5("&uid=" + uid + "&mac=" + device + "&" + key + "&" +
                                      zv::buildSetting(zv::kSettingRequestSalt))};
  }

  // Saves an address through the app and answers its id.
  std::string saveAddress(const std::string& street, const std::string& status = "0") {
    // Begins as "none", so a save whose block did not run fails the check differently from one the
    // server refused.
    std::string code = "none";
    request.modifyAddressWithProvince("Zhejiang", "Hangzhou", street, "Sam Rider", "13800000001", "", status,
                                      [&](const auto& model) { code = std::to_string(model->code); }, nullptr);
    finish();
    EXPECT_EQ(code, "1");
    std::string id;
    server.withState([&](zv::sim::ServerState& state) {
      // Looks among the addresses of member 10001, so the helper works for that account alone. The
      // street identifies the address: tests that save several give each its own street, and an
      // unknown street yields an empty id.
      for (const auto& address : state.addresses.of("10001")) {
        if (address.address == street) id = address.address_id;
      }
    });
    return id;
  }
};

// Every request's form, exactly, and the model it hands over.
TEST_F(Mall, EachRequestSendsItsFieldsAndHandsOverItsModel) {
  ASSERT_TRUE(signIn());
  // Several rows need a real address: the list shows it, and the default and the order preview
  // refer to its id.
  const std::string addressId = saveAddress("12 Lake Road");
  ASSERT_FALSE(addressId.empty());
  // One request per row. The call gets a text to fill in; its block runs later, during finish(),
  // so that text has to outlive the call.
  struct Case {
    const char* action;
    std::function<void(ZVHttpRequest&, std::string& got)> call;
    Fields fields;
    const char* got;  // what the success block saw
  };
  const std::vector<Case> cases = {
      {"Zpointstore/index",
       [](ZVHttpRequest& r, std::string& got) {
         // The second page holds one product, as the mall has seven goods at six a page. The text
         // reads code, points, number of products: "1 1280 1".
         r.integralGoodsListWithPage("2", [&got](const auto& m) {
           got = std::to_string(m->code) + " " + m->point_count + " " + std::to_string(m->productdata.size());
         }, nullptr);
       },
       {{"page", "2"}, {"language", "en-GB"}},
       "1 1280 1"},
      {"Zpointstore/productdetail",
       [](ZVHttpRequest& r, std::string& got) {
         // The method takes no page, yet the request carries "page" with the value "1".
         r.integralGoodsDetailedWithproductID("2", [&got](const auto& m) {
           got = m->my_zpoint + " " + m->productdata.value("title", "");
         }, nullptr);
       },
       {{"page", "1"}, {"product_id", "2"}, {"language", "en-GB"}},
       "1280 Helmet light"},
      {"Zpointstore/order_record",
       [](ZVHttpRequest& r, std::string& got) {
         r.integralRecordRequestSuccess([&got](const auto& m) { got = std::to_string(m->exchange_record.size()); },
                                        nullptr);
       },
       {{"language", "en-GB"}},
       "0"},
      {"Zpointstore/lst_address",
       [](ZVHttpRequest& r, std::string& got) {
         r.integralAddressListRequestSuccess(
             [&got](const auto& m) { got = std::to_string(m->code) + " " + m->data[0].value("address", ""); }, nullptr);
       },
       {{"language", "en-GB"}},
       "1 12 Lake Road"},
      {"Zpointstore/address",
       [](ZVHttpRequest& r, std::string& got) {
         // Without a province the field is sent empty rather than left out, and the reply lists
         // the provinces themselves.
         r.getAreaInforWithProvinceID(std::nullopt, [&got](const auto& list) {
           // The text starts as "(no block)" and names are appended to it, so the marker has to go
           // first.
           got.clear();
           for (const auto& area : list) got += area->name + "/" + area->province_id + " ";
         }, nullptr);
       },
       {{"province_id", ""}, {"language", "en-GB"}},
       "Guangdong/44 Zhejiang/33 Beijing/11 "},
      {"Zpointstore/address",
       [](ZVHttpRequest& r, std::string& got) {
         // With a province id the same action answers that province's cities.
         r.getAreaInforWithProvinceID("33", [&got](const auto& list) {
           got.clear();
           for (const auto& area : list) got += area->name + " ";
         }, nullptr);
       },
       {{"province_id", "33"}, {"language", "en-GB"}},
       "Hangzhou Ningbo "},
      {"Zpointstore/set_defaddress",
       [&](ZVHttpRequest& r, std::string& got) {
         // The id is known only once the address has been saved, so this row captures it instead
         // of writing it out.
         r.setDefaultAddressWithAddressId(addressId, [&got](const auto& m) { got = std::to_string(m->code); }, nullptr);
       },
       {{"address_id", addressId}, {"language", "en-GB"}},
       "1"},
      {"Zpointstore/check_inventory",
       [](ZVHttpRequest& r, std::string& got) {
         r.checkInventoryWithpPoductID("1", [&got](const auto& m) { got = std::to_string(m->code); }, nullptr);
       },
       {{"product_id", "1"}, {"language", "en-GB"}},
       "1"},
      {"Zpointstore/confirm_order",
       [&](ZVHttpRequest& r, std::string& got) {
         r.confirmOrderWithAddressID(addressId, "4", [&got](const auto& m) {
           got = m->address.value("address", "") + " " + m->product.value("title", "");
         }, nullptr);
       },
       {{"address_id", addressId}, {"product_id", "4"}, {"language", "en-GB"}},
       "12 Lake Road Sticker set"},
      {"Zpointstore/lucky_index",
       [](ZVHttpRequest& r, std::string& got) {
         // This model keeps its code as text, so "01" arrives unchanged, whereas the models above
         // turn it into the number 1.
         r.drawHomePagesuccess([&got](const auto& m) { got = m->code + " " + m->my_zpoint + " " + m->need_point; },
                               nullptr);
       },
       {{"language", "en-GB"}},
       "01 1280 50"},
      {"Zpointstore/lucky_draw_record",
       [](ZVHttpRequest& r, std::string& got) {
         r.prizeRecordsuccess([&got](const auto& m) { got = std::to_string(m->data.size()); }, nullptr);
       },
       {{"language", "en-GB"}},
       "0"},
      {"Zpointstore/lucky_draw_record",
       [](ZVHttpRequest& r, std::string& got) {
         // Asks the same action as the row before through another method, whose model is judged by
         // its code rather than its list.
         r.drawPrizesuccess([&got](const auto& m) { got = std::to_string(m->code); }, nullptr);
       },
       {{"language", "en-GB"}},
       "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    std::string got = "(no block)";
    c.call(request, got);
    finish();
    // The whole form is compared, so an additional field fails the test just as a missing one
    // does.
    EXPECT_EQ(lastFields(c.action), c.fields);
    EXPECT_EQ(got, c.got);
  }
}

// A request without its needed identifier sends nothing and calls nothing.
TEST_F(Mall, GuardedRequestsSendNothingWithoutTheirIdentifiers) {
  ASSERT_TRUE(signIn());
  // Counted after signing in, which makes requests of its own; from here on the number must not
  // change.
  const size_t before = server.requestCount();
  int calls = 0;
  // Takes any model type, so one lambda serves as the success block of all the methods below.
  auto any = [&calls](const auto&) { ++calls; };
  auto failed = [&calls](const NSError&) { ++calls; };
  request.integralGoodsDetailedWithproductID(std::nullopt, any, failed);
  request.deleteAddressWithAddressId(std::nullopt, any, failed);
  request.setDefaultAddressWithAddressId(std::nullopt, any, failed);
  // The two identifiers are left out in turn, since either one missing must be enough to stop the
  // request.
  request.confirmOrderWithAddressID("1", std::nullopt, any, failed);
  request.confirmOrderWithAddressID(std::nullopt, "1", any, failed);
  request.submitConfirmOrderWithAddressId("1", std::nullopt, "", "", any, failed);
  request.submitConfirmOrderWithAddressId(std::nullopt, "1", "", "", any, failed);
  const ZVHttpRequest::Text seven[] = {"P", "C", "A", "N", "13800000001", "", "0"};
  // Leaves out one of the seven texts per round. The sixth is empty even when it is given: an
  // empty text counts as present, and only an absent one stops the request.
  for (int missing = 0; missing < 7; ++missing) {
    ZVHttpRequest::Text v[7];
    for (int i = 0; i < 7; ++i) v[i] = i == missing ? std::nullopt : seven[i];
    request.modifyAddressWithProvince(v[0], v[1], v[2], v[3], v[4], v[5], v[6], any, failed);
  }
  finish();
  EXPECT_EQ(server.requestCount(), before);
  EXPECT_EQ(calls, 0);
  // The caller gets no sign at all, neither a block nor a text in the HUD, so checking the input
  // is up to the caller.
  EXPECT_EQ(hudState(), HUDState{});
}

// The order travels only as "content", the check-coded JSON of its four
// fields; code 1 stores a text balance, with or without a success block.
TEST_F(Mall, AnOrderSendsOnlyItsProtectedContentAndStoresATextBalance) {
  // Sends the same order with different scripted replies and follows the stored balance from row
  // to row.
  ASSERT_TRUE(signIn());
  // A starting value that occurs in none of the replies, so the first stored balance can be told
  // from what was there before.
  defaults()->setObject("999", ZVHttpRequest::kOwnedZpointKey);
  struct Case {
    const char* name;
    json reply;
    bool withBlock;
    const char* stored;  // "ownedZpoint" afterwards
    bool called;
    HUDState hud;
  };
  // The rows build on each other. The first stores "120"; the number 90 and the missing balance
  // leave it alone; "77" replaces it although no success block is given; the refused order leaves
  // "77" despite the "5" in its reply. Changing the order of the rows changes the expected values.
  const std::vector<Case> cases = {
      {"text balance", {{"code", "01"}, {"desc", "ok"}, {"my_zpoint", "120"}}, true, "120", true, {}},
      {"number balance", {{"code", "01"}, {"desc", "ok"}, {"my_zpoint", 90}}, true, "120", true, {}},
      {"no balance", {{"code", "01"}, {"desc", "ok"}}, true, "120", true, {}},
      {"no success block", {{"code", "01"}, {"desc", "ok"}, {"my_zpoint", "77"}}, false, "77", false, {}},
      {"refused", {{"code", "02"}, {"desc", "Not enough points"}, {"my_zpoint", "5"}}, true, "77", false,
       {Kind::error, "Not enough points"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZVProgressHUD::dismiss();
    server.scriptNextReply("Zpointstore/order", envelope(c.reply));
    bool called = false;
    ZVHttpRequest::EnvelopeSuccess success;
    // Without this assignment the block stays empty, which is how the "no success block" row calls
    // the method.
    if (c.withBlock) success = [&called](const auto& model) { called = model->code == 1; };
    request.submitConfirmOrderWithAddressId("7", "4", "", "gate code 12", success, nullptr);
    finish();
    const Fields fields = lastFields("Zpointstore/order");
    // Exactly two fields, so none of the order's own values, such as the address id or the note,
    // may also travel in the open.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields.at("language"), "en-GB");
    EXPECT_EQ(CheckCodeKit::dataStyleOf(fields.at("content")), 2);
    // Both sides are parsed JSON objects, so the order in which the keys were written plays no
    // part.
    EXPECT_EQ(json::parse(CheckCodeKit::decode(fields.at("content"))),
              (json{{"address_id", "7"}, {"product_id", "4"}, {"record_id", ""}, {"note", "gate code 12"}}));
    EXPECT_EQ(defaults()->stringForKey(ZVHttpRequest::kOwnedZpointKey), c.stored);
    EXPECT_EQ(called, c.called);
    EXPECT_EQ(hudState(), c.hud);
  }
}

// Makes the encoding step fail and checks that the order is not sent in some other form: no
// request leaves, the failure block gets an error from the app's own domain, and the HUD shows the
// order's failure text.
TEST_F(Mall, AnOrderWhoseContentCannotBeMadeIsNotSentAndTheCallerIsTold) {
  ASSERT_TRUE(signIn());
  zv::CheckCodeKitSimulator::setEncodeFails(true);
  const size_t before = server.requestCount();
  std::optional<NSError> error;
  bool succeeded = false;
  request.submitConfirmOrderWithAddressId("7", "4", "", "", [&](const auto&) { succeeded = true; },
                                          [&](const NSError& e) { error = e; });
  EXPECT_FALSE(error) << "the failure block runs from the main queue, not inside the call";
  // There is no request whose end could be awaited, so the wait is for the error itself.
  ASSERT_TRUE(zv::test::waitFor([&] { return error.has_value(); }));
  EXPECT_EQ(error->domain(), ZVHttpRequestErrorDomain);
  EXPECT_EQ(error->code(), ZVHttpRequestErrorContentNotProtected);
  EXPECT_FALSE(succeeded);
  EXPECT_EQ(server.requestCount(), before);
  EXPECT_EQ(hudState(), (HUDState{Kind::error, NSLocalizedString("s_order_fail")}));
}

// The draw's codes 1, 2, 4 and 5 hand over the outcome; any other shows the
// server's text. The lottery home page takes 1 and 4.
TEST_F(Mall, DrawAndLotteryHomePageCodes) {
  ASSERT_TRUE(signIn());
  // The prize is the same for all codes, so whether it is handed over depends on the code and not
  // on the data.
  const json prize = {{"desc", "Gloves"}, {"product_id", "1"}, {"pointer_id", "5"}, {"record_id", "9"}, {"pointerimg", "p.png"}};
  struct Case {
    const char* code;
    json balance;
    bool called;
    const char* balanceSeen;
  };
  // The balance may be text or a number here: "230" and 180 both arrive as text. For code 5 it is
  // null, which stands for a reply without the key, and the model then holds an empty text. This
  // differs from the order above, where a number is not stored.
  const std::vector<Case> draws = {{"01", "230", true, "230"}, {"02", 180, true, "180"}, {"04", "40", true, "40"},
                                   {"05", nullptr, true, ""},  {"03", "1", false, ""}};
  for (const auto& c : draws) {
    SCOPED_TRACE(c.code);
    ZVProgressHUD::dismiss();
    json reply = {{"code", c.code}, {"desc", std::string("draw ") + c.code}, {"data", prize}};
    if (!c.balance.is_null()) reply["my_zpoint"] = c.balance;
    server.scriptNextReply("Zpointstore/lucky_draw", envelope(reply));
    std::shared_ptr<ZVPrizeModel> got;
    // The reply is scripted, so any text will do as the key.
    request.lotteryActivityWithKey(std::string(32, 'a'), [&](const auto& m) { got = m; }, nullptr);
    finish();
    // Ends the test if the block ran for the wrong code; for code 3 the model has to stay null.
    ASSERT_EQ(got != nullptr, c.called);
    if (got) {
      EXPECT_EQ(got->code, std::atoi(c.code));
      EXPECT_EQ(got->my_zpoint, c.balanceSeen);
      EXPECT_EQ(got->record_id, "9");
      EXPECT_EQ(got->pointer_id, "5");
      EXPECT_EQ(hudState(), HUDState{});
    } else {
      // The text comes from the reply's "desc", which names its code and so shows that it belongs
      // to this round.
      EXPECT_EQ(hudState(), (HUDState{Kind::error, "draw 03"}));
    }
  }
  // Here "01" and "04" hand over the page and leave the HUD empty, while "03" shows the server's
  // text.
  for (const char* code : {"01", "04", "03"}) {
    SCOPED_TRACE(code);
    ZVProgressHUD::dismiss();
    server.scriptNextReply("Zpointstore/lucky_index",
                           envelope({{"code", code}, {"desc", std::string("home ") + code}, {"rules", "r"}}));
    std::shared_ptr<ZVDrawHomePageModel> got;
    request.drawHomePagesuccess([&](const auto& m) { got = m; }, nullptr);
    finish();
    EXPECT_EQ(got != nullptr, std::string(code) != "03");
    const HUDState expected = std::string(code) == "03" ? HUDState{Kind::error, "home 03"} : HUDState{};
    EXPECT_EQ(hudState(), expected);
  }
}

// The server's draws: a prize, none, and the refusals, with the balance.
TEST_F(Mall, TheServersLotteryChecksTheSignedKeyChargesAndLimitsDraws) {
  ASSERT_TRUE(signIn("sample_moderator", "moderate-it-1"));  // 300 points, 50 a draw
  // Binds the helper to this member's id. The signature includes it, so one made for the other
  // account would not fit this session.
  auto signedKey = [&](const std::string& device) { return signedServerKey("10003", device); };
  std::vector<std::pair<int64_t, std::string>> outcomes;
  // Outcomes are added by the success block alone, so a refused draw leaves no entry.
  auto draw = [&](const std::string& signature) {
    request.lotteryActivityWithKey(signature, [&](const auto& m) { outcomes.emplace_back(m->code, m->my_zpoint); },
                                   nullptr);
    finish();
  };
  const std::string device = ZVHelper::sharedManager()->uuid();
  // Four draws, each with a newly signed key, because a key cannot be used twice.
  for (int i = 0; i < 4; ++i) draw(signedKey(device).second);
  // From 300 points: a prize leaves 250, no prize 200, another prize 150. The fourth draw meets
  // the daily limit, code 5, and brings no balance.
  const std::vector<std::pair<int64_t, std::string>> expected = {{1, "250"}, {2, "200"}, {1, "150"}, {5, ""}};
  EXPECT_EQ(outcomes, expected) << "three draws a day";
  std::shared_ptr<ZVTotlePrizeRecordModel> wins;
  request.prizeRecordsuccess([&](const auto& m) { wins = m; }, nullptr);
  finish();
  ASSERT_TRUE(wins);
  // Only the draws with code 1 are on record as prizes, which makes two of the four.
  EXPECT_EQ(wins->data.size(), 2u);

  // Refused without a draw: nothing signed, a key signed for another
  // device, and a key used once already.
  outcomes.clear();
  ZVProgressHUD::dismiss();
  // Today's draws are used up already. If the server looked at the limit before the signature,
  // this would add an outcome with code 5, and the last comparison would fail.
  draw("not signed");
  EXPECT_EQ(hudState(), (HUDState{Kind::error, "Draw not signed"}));
  draw(signedKey("another-device").second);
  // 86400 seconds are one day. Without the step the limit would stop the next draw, and nothing
  // could be learnt about using a key twice.
  Clock::advance(86400);  // a new day: draws are allowed again
  const auto used = signedKey(device);
  draw(used.second);
  draw(used.second);
  // The first use of the key costs 50 points, 150 to 100, and gives no prize; the second use adds
  // nothing.
  EXPECT_EQ(outcomes, (std::vector<std::pair<int64_t, std::string>>{{2, "100"}}));
}

// The lottery's signed key and the rider's addresses and exchanges never
// reach the log as text: the key is masked, the lists logged by size.
TEST_F(Mall, TheKeyAddressesAndExchangesAreNotLogged) {
  ASSERT_TRUE(signIn());
  // Made before the capture starts, so the log examined below begins with the address being saved.
  const std::string key = signedServerKey("10001", ZVHelper::sharedManager()->uuid()).second;
  testing::internal::CaptureStderr();
  const std::string address = saveAddress("221 Secret Street");
  // The blocks are null on purpose in most of these calls: what counts is the log written while
  // the replies are handled.
  request.integralAddressListRequestSuccess(nullptr, nullptr);
  finish();
  // An empty address id asks for the default address, so this reply contains the street too.
  request.confirmOrderWithAddressID("", "4", nullptr, nullptr);
  finish();
  request.submitConfirmOrderWithAddressId(address, "4", "", "", nullptr, nullptr);
  finish();
  request.integralRecordRequestSuccess(nullptr, nullptr);
  finish();
  std::shared_ptr<ZVPrizeModel> prize;
  request.lotteryActivityWithKey(key, [&](const auto& m) { prize = m; }, nullptr);
  finish();
  // The test needs a real prize: the order that follows takes it, which puts the delivery address
  // into the prize record read next.
  ASSERT_TRUE(prize && prize->code == 1);
  // A received prize's record carries its delivery address.
  request.submitConfirmOrderWithAddressId(address, prize->product_id, prize->record_id, "", nullptr, nullptr);
  finish();
  std::shared_ptr<ZVTotlePrizeRecordModel> wins;
  request.prizeRecordsuccess([&](const auto& m) { wins = m; }, nullptr);
  finish();
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(wins && !wins->data.empty());
  // Proves that the street really was in a reply the app handled; otherwise its absence from the
  // log would say nothing.
  EXPECT_EQ(wins->data[0]["address"].value("address", ""), "221 Secret Street");
  EXPECT_NE(log.find("Zpointstore/lucky_draw"), std::string::npos) << "the exchanges are logged";
  EXPECT_NE(log.find("Zpointstore/lucky_draw_record"), std::string::npos);
  // These two headings show that the lists did reach the log, in a form without their contents.
  EXPECT_NE(log.find("地址列表:"), std::string::npos);
  EXPECT_NE(log.find("兑换记录:"), std::string::npos);
  // Looks for the signature, the street and the phone number that the address helper sends. Part
  // of the street's name is enough, so a shortened address would be noticed as well.
  for (const std::string& secret : {key, std::string("Secret Street"), std::string("13800000001")}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
}

// Transport failures: the network alert, then the failure block; a failed
// address save shows no alert (the editor tells the rider).
TEST_F(Mall, TransportFailuresShowTheNetworkAlert) {
  ASSERT_TRUE(signIn());
  // Each row names the action whose connection is dropped and the call that uses it, then says
  // whether the network alert appears and whether the failure block runs. The success blocks are
  // null because no reply comes.
  expectOnDroppedConnection({
      {"Zpointstore/index", [](ZVHttpRequest& r, auto f) { r.integralGoodsListWithPage("1", nullptr, f); }, true, true},
      {"Zpointstore/productdetail", [](ZVHttpRequest& r, auto f) { r.integralGoodsDetailedWithproductID("1", nullptr, f); },
       true, true},
      {"Zpointstore/order", [](ZVHttpRequest& r, auto f) { r.submitConfirmOrderWithAddressId("1", "1", "", "", nullptr, f); },
       true, true},
      {"Zpointstore/lucky_draw", [](ZVHttpRequest& r, auto f) { r.lotteryActivityWithKey("k", nullptr, f); }, true, true},
      // The address editor tells the rider itself: no alert, only the block.
      {"Zpointstore/add_address",
       [](ZVHttpRequest& r, auto f) { r.modifyAddressWithProvince("P", "C", "A", "N", "1", "", "0", nullptr, f); }, false,
       true},
  });
}

// Save an address, order goods with it and see the points fall; a prize won
// in the lottery is taken without points.
TEST_F(Mall, AnExchangeRoundTrip) {
  // One account's points and addresses are followed from start to end, so every step depends on
  // those before it.
  ASSERT_TRUE(signIn());
  std::shared_ptr<ZVTotleAddressModel> list;
  request.integralAddressListRequestSuccess([&](const auto& m) { list = m; }, nullptr);
  finish();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->code, 2) << "no address yet";

  const std::string home = saveAddress("12 Lake Road");
  // Status "1" makes this later address the default, which is why it heads the list although it
  // was saved second.
  const std::string work = saveAddress("3 Mill Lane", "1");
  request.integralAddressListRequestSuccess([&](const auto& m) { list = m; }, nullptr);
  finish();
  ASSERT_EQ(list->data.size(), 2u);
  EXPECT_EQ(list->data[0].value("address", ""), "3 Mill Lane") << "the default first";
  EXPECT_EQ(list->data[0].value("status", ""), "1");

  std::shared_ptr<ZVConfirmModel> preview;
  // An empty address id is sent and lets the server choose the default. An absent id would be
  // stopped before sending.
  request.confirmOrderWithAddressID("", "2", [&](const auto& m) { preview = m; }, nullptr);
  finish();
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->address.value("address_id", ""), work);

  bool ordered = false;
  // Orders with the address that is not the default, so the record further down shows whether the
  // chosen one was used.
  request.submitConfirmOrderWithAddressId(home, "2", "", "leave at the door", [&](const auto&) { ordered = true; }, nullptr);
  finish();
  EXPECT_TRUE(ordered);
  EXPECT_EQ(defaults()->stringForKey(ZVHttpRequest::kOwnedZpointKey), "480") << "1280 - 800";

  std::shared_ptr<ZVTotleGoodsModel> goods;
  request.integralGoodsListWithPage("1", [&](const auto& m) { goods = m; }, nullptr);
  finish();
  ASSERT_TRUE(goods);
  // The server's own count of points agrees with the balance the app stored from the order's
  // reply.
  EXPECT_EQ(goods->point_count, "480");
  EXPECT_EQ(goods->code, 1) << "seven goods, six a page";
  EXPECT_EQ(goods->productdata[1].value("inventory", ""), "4");

  std::shared_ptr<ZVRecordTotleModel> records;
  request.integralRecordRequestSuccess([&](const auto& m) { records = m; }, nullptr);
  finish();
  ASSERT_TRUE(records && records->exchange_record.size() == 1u);
  EXPECT_EQ(records->exchange_record[0].value("note", ""), "leave at the door");
  EXPECT_EQ(records->exchange_record[0]["address"].value("address", ""), "12 Lake Road");

  // A prize: won for 50 points, taken for none, and only once.
  std::shared_ptr<ZVPrizeModel> prize;
  // The draw costs 50 of the remaining 480 points, which leaves 430.
  request.lotteryActivityWithKey(signedServerKey("10001", ZVHelper::sharedManager()->uuid()).second,
                                 [&](const auto& m) { prize = m; }, nullptr);
  finish();
  ASSERT_TRUE(prize);
  ASSERT_EQ(prize->code, 1);
  EXPECT_EQ(prize->my_zpoint, "430");
  // The same order is sent twice. The first takes the prize without charging for it, so 430 stays;
  // the second is refused and does not touch the stored balance.
  for (const char* expected : {"430", "430"}) {
    ZVProgressHUD::dismiss();
    request.submitConfirmOrderWithAddressId(home, prize->product_id, prize->record_id, "", nullptr, nullptr);
    finish();
    EXPECT_EQ(defaults()->stringForKey(ZVHttpRequest::kOwnedZpointKey), expected);
  }
  // The HUD was cleared at the start of each round, so this text belongs to the second attempt.
  EXPECT_EQ(hudState(), (HUDState{Kind::error, "Prize not found or taken"}));

  // Deleting the default makes the other one the default.
  int64_t code = 0;
  request.deleteAddressWithAddressId(work, [&](const auto& m) { code = m->code; }, nullptr);
  finish();
  EXPECT_EQ(code, 1);
  request.integralAddressListRequestSuccess([&](const auto& m) { list = m; }, nullptr);
  finish();
  ASSERT_EQ(list->data.size(), 1u);
  // The remaining address was saved with status "0", so the server must have changed it when the
  // default was deleted.
  EXPECT_EQ(list->data[0].value("status", ""), "1");
}

}  // namespace
