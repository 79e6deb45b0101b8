// The requests that speak about the connected vehicle.
#include <string>

#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "common/ZVLog.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIDevice.h"
#include "ui/ZVProgressHUD.h"
#include "vehicle/link/ZVRegisterMirror.h"
#include "vehicle/link/ZVRobotAdaptor.h"

namespace {

std::string storedText(const char* key) {
  // stringForKey answers "" for a missing key, as the request wants.
  return NSUserDefaults::standardUserDefaults()->stringForKey(key);
}

// A text of the reply as it came: a text stays, a number becomes its digits.
std::optional<std::string> textOf(const nlohmann::json& value) {
  // The string case comes first because dump() would keep the JSON quotes around a text.
  if (value.is_string()) return value.get<std::string>();
  // The number 42 becomes "42". Fractions, booleans, null, arrays and objects fall through to
  // nullopt, which the callers take as nothing to store.
  if (value.is_number_integer() || value.is_number_unsigned()) return value.dump();
  return std::nullopt;
}

// Gives the adaptor a block that can be called even when the caller passed none. It neither shows
// the error nor touches the spinner.
ZVHttpRequest::Failure forwardFailure(const ZVHttpRequest::Failure& failure) {
  return [failure](const NSError& error) {
    if (failure) failure(error);
  };
}

// Stores the texts of an error-code or warning-code reply.
void storeCodeTexts(const nlohmann::json& reply, const char* itemKey, std::string (*keyOf)(const std::string&),
                    const std::string& timestampKey) {
  // Each usable item of the data array becomes one user default: with itemKey "errorcode", the
  // item {"errorcode": 12, "description": "x"} stores "x" under keyOf("12"). A reply that is not
  // an object stores nothing, since find() then answers end().
  auto defaults = NSUserDefaults::standardUserDefaults();
  if (auto data = reply.find("data"); data != reply.end() && data->is_array()) {
    for (const auto& item : *data) {
      if (!item.is_object()) continue;
      auto code = item.find(itemKey);
      auto description = item.find("description");
      // A damaged item is skipped on its own, so the remaining items are still stored.
      if (code == item.end() || description == item.end() || !description->is_string()) continue;
      auto codeText = textOf(*code);
      if (!codeText) continue;
      defaults->setObject(description->get<std::string>(), keyOf(*codeText));
    }
  }
  // The uptime is stored apart from the items, as text whether it came as a text or as a number.
  if (auto uptime = reply.find("uptime"); uptime != reply.end()) {
    if (auto text = textOf(*uptime)) defaults->setObject(*text, timestampKey);
  }
}

// A medal in the mileage reply ("medal": {"medal": 2, "medal_remind": text})
// becomes a local notification.
void medalNotification(const nlohmann::json& reply) {
  if (!reply.is_object()) return;
  auto medal = reply.find("medal");
  // The inner value() call below throws on anything but an object, so the type is tested first.
  if (medal == reply.end() || !medal->is_object()) return;
  // A missing or unreadable level ends here like any level other than 2: no notification is
  // raised.
  auto level = zv::model_detail::asInteger(medal->value("medal", nlohmann::json()));
  if (!level || *level != 2) return;
  std::string remind;
  // Without a text the notification still goes out, with an empty body.
  if (auto text = medal->find("medal_remind"); text != medal->end() && text->is_string()) remind = text->get<std::string>();
  ZVHelper::sharedManager()->localNotificationWithDic({{"key", "medalRemind"}}, remind);
}

}  // namespace

// Codes 1, 2 and 3 all let the reply through to the caller's block; a missing model does not.
bool ZVHttpRequest::checkUpdateMileCode(const std::shared_ptr<ZVBaseModel>& model) {
  return model && model->code >= 1 && model->code <= 3;
}

bool ZVHttpRequest::checkServerKeyCode(const std::shared_ptr<ZVBaseModel>& model) { return model && model->code == 1; }

// Takes the bare code, so the caller has to turn a missing model into a refused value; it passes
// 0.
bool ZVHttpRequest::checkDashboardCode(int64_t code) { return code == 1; }

// More than a test: a refusal puts the server's text on the HUD, or an empty one without a model.
// Call it once for a reply, and do not dismiss the HUD after a false answer.
bool ZVHttpRequest::checkFirmwareErrorCode(const std::shared_ptr<ZVBaseModel>& model) {
  if (model && model->code == 1) return true;
  ZVProgressHUD::showErrorWithStatus(model ? model->desc : std::string());
  return false;
}

void ZVHttpRequest::updateMileage(const std::string& mileage, JSONSuccess success, Failure failure) {
  // The serial number and the type are read at the moment of the call, while the place comes from
  // the user defaults and may be older than the mileage. A place that was not stored goes out as
  // empty texts.
  nlohmann::json fields = {
      {"wnumber", ZVRobotAdaptor::robotSerialNumber()},
      {"is_small", static_cast<uint64_t>(gRobotType.load())},
      {"mileage", mileage},
      {"nationality", storedText("countryCode")},
      {"phcity", storedText("locality")},
      {"longitude", storedText("longitude")},
      {"latitude", storedText("latitude")},
  };
  adaptor_->ZVPOST(
      URLForPath("ConnectMedal/areaconnect"), finalParas(fields),
      [success](const NSData&, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
        // Another code ends the request without calling either block.
        if (!checkUpdateMileCode(model) || !success) return;
        success(reply);
      },
      forwardFailure(failure));
}

// Runs in three steps: the vehicle is asked for its total mileage, the answer moves to the main
// queue, and updateMileage posts it with medalNotification as the success block. A failure at any
// step is not reported to the caller.
void ZVHttpRequest::checkTotalMileage() {
  ZVHttpRequest self = *this;  // shares the adaptor; the caller may drop its object meanwhile
  ZVRobotAdaptor::getTotalMileageSuccess(
      [self] {
        // The vehicle's name belongs to the main thread: look at it there.
        dispatch_async(dispatch_get_main_queue(), [self]() mutable {
          if (gRobotName.empty()) {
            ZVLog("没有读取到设备的名称....");
            return;
          }
          // Only a serial number of exactly 14 characters is sent; an empty or partly read one
          // stops here.
          if (ZVRobotAdaptor::robotSerialNumber().size() != 14) return;
          // The distance is sent as text with one decimal, so 1234.56 becomes "1234.6".
          const std::string mileage = NSString::stringWithFormat("%.1f", ZVRobotAdaptor::total_Distance());
          self.updateMileage(mileage, medalNotification, [](const NSError&) {});
        });
      },
      [] {});
}

// The shared path of the error and warning texts; the two callers differ in address, item key, key
// function and timestamp. itemKey is captured as a bare pointer and read when the reply arrives,
// so it must point to text that lives that long, such as the literals passed below.
void ZVHttpRequest::requestCodeTexts(const std::string& action, const char* itemKey,
                                     std::string (*keyOf)(const std::string&), const std::string& timestamp,
                                     const std::string& timestampKey, uint64_t type, Success success,
                                     Failure failure) {
  nlohmann::json fields = {{"wnumber", ZVRobotAdaptor::robotSerialNumber()},
                           {"language", language()},
                           {"is_small", type},
                           {"time", timestamp}};
  adaptor_->ZVPOST(
      URLForPath(action), fields,
      [success, itemKey, keyOf, timestampKey](const NSData&, const std::shared_ptr<ZVBaseModel>& model,
                                              const nlohmann::json& reply) {
        // Any other code leaves the stored texts and the timestamp as they were, and neither block
        // hears of it.
        if (!model || model->code != 1) return;
        storeCodeTexts(reply, itemKey, keyOf, timestampKey);
        if (success) success();
      },
      forwardFailure(failure));
}

// keyOf is a plain function pointer, so the handler needs no vehicle object when it stores the
// texts later.
void ZVHttpRequest::errorCodeWithType(uint64_t type, Success success, Failure failure) {
  requestCodeTexts("Errorcode/error", "errorcode", &ZVRobotAdaptor::errorCode, ZVRobotAdaptor::errorCodeTimestamp(),
                   ZVRobotAdaptor::errorCodeTimestampKey(), type, std::move(success), std::move(failure));
}

void ZVHttpRequest::warningCodeWithType(uint64_t type, Success success, Failure failure) {
  requestCodeTexts("Errorcode/warning", "warningcode", &ZVRobotAdaptor::warningCode,
                   ZVRobotAdaptor::warningCodeTimestamp(), ZVRobotAdaptor::warningCodeTimestampKey(), type,
                   std::move(success), std::move(failure));
}

void ZVHttpRequest::dashboardHelpWithType(uint64_t type, Success success, Failure failure) {
  nlohmann::json fields = {{"status", -1},
                           {"language", language()},
                           {"is_small", type},
                           {"time", ZVRobotAdaptor::dashboardHelpTimestamp()}};
  adaptor_->ZVPOST(
      URLForPath("Dashboardhelp/dashboardhelp"), fields,
      [success](const NSData&, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
        // A missing model counts as code 0 and is refused.
        if (!checkDashboardCode(model ? model->code : 0)) return;
        auto defaults = NSUserDefaults::standardUserDefaults();
        // The tips are told apart only by position: the first goes under dashboardTipKey, the
        // second under remainMileageTipKey. Further entries are ignored.
        if (auto tips = reply.find("data"); tips != reply.end() && tips->is_array() && tips->size() >= 2) {
          // Both tips or neither: a half-written pair would pair a new tip with an old one.
          auto first = textOf((*tips)[0]);
          auto second = textOf((*tips)[1]);
          if (first && second) {
            defaults->setObject(*first, ZVRobotAdaptor::dashboardTipKey());
            defaults->setObject(*second, ZVRobotAdaptor::remainMileageTipKey());
          }
        }
        if (auto uptime = reply.find("uptime"); uptime != reply.end()) {
          if (auto text = textOf(*uptime)) defaults->setObject(*text, ZVRobotAdaptor::dashboardHelpTimestampKey());
        }
        if (success) success();
      },
      forwardFailure(failure));
}

void ZVHttpRequest::getServerKeySuccess(JSONSuccess success, Failure failure) {
  adaptor_->ZVPOST(
      URLForPath("App/app"), nullptr,
      [success, failure](const NSData&, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
        if (!checkServerKeyCode(model)) {
          // Refused: whoever waits for the key must not wait forever.
          ZVProgressHUD::showErrorWithStatus(model->desc);
          if (failure) {
            failure(NSError(ZVHttpRequestErrorDomain, ZVHttpRequestErrorRefused, {{NSLocalizedDescriptionKey, model->desc}}));
          }
          return;
        }
        // The caller gets only the data member, or a JSON null when the reply has none.
        if (success) success(reply.value("data", nlohmann::json()));
      },
      [failure](const NSError& error) {
        // Without a failure block the error is not shown either.
        if (!failure) return;
        showError(error);
        // The lottery waits for an answer: it hears of the failure too.
        failure(error);
      });
}

// Builds the fields from the register mirror as it stands now, so the vehicle's registers must
// have been read before this is called.
nlohmann::json ZVHttpRequest::firmwareCheckFields(uint64_t type, bool rebackToOfficial, bool download) {
  auto version = [](int reg) -> uint64_t {
    // Only the low 12 bits count as the version: 0x1135 is sent as 0x0135, which is 309. A
    // register whose low 12 bits are zero, such as 0 or 0x1000, is sent as 0xFFFF.
    const uint16_t low = ZVCmdMap.u16(reg) & 0x0FFF;
    return low == 0 ? 0xFFFF : low;
  };
  nlohmann::json fields = {{"wnumber", ZVRobotAdaptor::robotSerialNumber()},
                           {"is_small", type},
                           {"ctrl", version(0x1A)},
                           {"ble", version(0x68)},
                           {"ahrs", version(0x67)},
                           {"driv", version(0x66)},
                           {"dash", version(0x68)}};
  // The battery fields depend on the type: 2 and 4 send bms alone, 3 sends bms and bms1, and other
  // types send neither.
  if (type == 2 || type == 4) {
    fields["bms"] = version(0x67);
  } else if (type == 3) {
    fields["bms"] = version(0x66);
    fields["bms1"] = version(0x67);
  }
  fields["return_official"] = rebackToOfficial;
  fields["download"] = download;
  return fields;
}

void ZVHttpRequest::postFirmwareCheck(uint64_t type, bool rebackToOfficial, bool download,
                                      std::function<void(const nlohmann::json& reply)> accepted, Failure failure) {
  adaptor_->ZVPOST(
      URLForPath("VersionCheck/check"), finalParas(firmwareCheckFields(type, rebackToOfficial, download)),
      [accepted](const NSData&, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
        // The check has already put the refusal on the HUD. Returning before dismiss() keeps it
        // readable; neither accepted nor failure runs in this case.
        if (!checkFirmwareErrorCode(model)) return;
        ZVProgressHUD::dismiss();
        if (accepted) accepted(reply);
      },
      [failure](const NSError& error) {
        ZVProgressHUD::showErrorWithNetwork(error);
        if (failure) failure(error);
      });
}

void ZVHttpRequest::firmwareUploadWithNewVersion(const std::string& newVersion, const std::string& oldVersion,
                                                 JSONSuccess success, Failure failure) {
  // is_small is a text here, while updateMileage and the firmware check send it as a number: type
  // 3 goes out as "3".
  nlohmann::json fields = {{"wnumber", ZVRobotAdaptor::robotSerialNumber()},
                           {"old_version", oldVersion},
                           {"new_version", newVersion},
                           {"nationality", storedText("countryCode")},
                           {"phcity", storedText("locality")},
                           {"cos", UIDevice::currentDevice()->systemName()},
                           {"eimi", UIDevice::currentDevice()->model()},
                           {"is_small", NSString::stringWithFormat("%zi", gRobotType.load())}};
  adaptor_->ZVPOST(
      URLForPath("Firmware/record"), fields,
      [success](const NSData&, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json&) {
        if (model && model->code == 1) ZVLog("固件上传成功");
        // The code decides only the log line. The block runs for a refused record too, and gets a
        // JSON null instead of the reply.
        if (success) success(nullptr);
      },
      forwardFailure(failure));
}

void ZVHttpRequest::updateFirmwareWithType(uint64_t, Success, Failure) {}
