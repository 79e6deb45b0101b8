#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"
#include "api/ZVHttpAdaptor.h"
#include "community/ZVMessageUnreadModel.h"
#include "platform/foundation/NSError.h"

// Built from the firmware check's reply by the firmware screens; see
// checkFirmwareWithType.
class ZVFirmwareCheckModel;

// The request object of the server API. A caller makes one, calls a request
// method with a success and a failure block, and may drop the object at once:
// the pending reply blocks hold what they need (the adaptor and the caller's
// blocks). Copies share the adaptor. Reply blocks run on the main queue; an
// empty block is never called.
//
// Each request posts form fields to kServerPath + "Controller/action" below
// the API base address through the gated POST of the adaptor, tests the
// reply's code and hands the caller what the endpoint gives. A reply whose
// code the test refuses calls neither block.
//
// The server areas are declared here and defined in files named after them
// (ZVHttpRequest+Robot.cpp for the vehicle).
class ZVHttpRequest {
 public:
  using Failure = std::function<void(const NSError& error)>;
  using Success = std::function<void()>;
  using JSONSuccess = std::function<void(const nlohmann::json& object)>;

  static constexpr const char* kServerPath = "newapp/index.php/Home/";

  ZVHttpRequest();
  static std::shared_ptr<ZVHttpRequest> init() { return std::make_shared<ZVHttpRequest>(); }

  const std::shared_ptr<ZVHttpAdaptor>& adaptor() const { return adaptor_; }
  void setAdaptor(std::shared_ptr<ZVHttpAdaptor> adaptor) { adaptor_ = std::move(adaptor); }

  // The API base address + kServerPath + the endpoint path, joined as they stand.
  static std::string URLForPath(const std::string& path);
  // The phone's first preferred language ("language" of most requests).
  static std::string language();

  // The common network-failure handler: dismisses the HUD and shows a system
  // alert with the rider's text for the error and the single button "Sure".
  static void showError(const NSError& error);
  // The fields of the mileage upload, the firmware check and the app-version
  // report as they are posted: unchanged (the server takes them as they are).
  static nlohmann::json finalParas(const nlohmann::json& paras) { return paras; }
  // Stops the requests of this object's adaptor still running; their failure
  // blocks get NSURLErrorCancelled.
  void cancel();

  // ---- the request object's own endpoints ---------------------------------

  // "News/unread": the unread counts of the community, when checkUnreadCode
  // accepts the reply.
  void loadUnreadWithSuccess(std::function<void(const std::shared_ptr<ZVMessageUnreadModel>&)> success,
                             Failure failure);
  // Code 1.
  static bool checkUnreadCode(const std::shared_ptr<ZVBaseModel>& model);

  // ---- Robot: the connected vehicle (ZVHttpRequest+Robot.cpp) --------------

  // "ConnectMedal/areaconnect": the vehicle's total mileage (km text). The
  // success block gets the parsed reply when checkUpdateMileCode accepts it.
  void updateMileage(const std::string& mileage, JSONSuccess success, Failure failure);
  // Reads the total mileage from the vehicle and uploads it when the vehicle
  // is known (name and 14-character serial); a medal in the reply becomes a
  // local notification.
  void checkTotalMileage();
  // "Errorcode/error", "Errorcode/warning": the server's texts of the
  // vehicle's error and warning codes, kept in the user defaults with the
  // reply's time stamp, which goes back as "time" next time.
  void errorCodeWithType(uint64_t type, Success success, Failure failure);
  void warningCodeWithType(uint64_t type, Success success, Failure failure);
  // "Dashboardhelp/dashboardhelp": the dashboard tip and the remaining-range tip.
  void dashboardHelpWithType(uint64_t type, Success success, Failure failure);
  // "App/app": the server key that signs the lottery's draws. A transport
  // failure shows the network-error alert and then calls the failure block.
  void getServerKeySuccess(JSONSuccess success, Failure failure);
  // "VersionCheck/check": the firmware catalogue for the board versions in the
  // mirror. The success block gets Model::initWithDic(reply) (a static
  // returning std::shared_ptr<Model>); the firmware screens' model is the
  // default, so this layer needs none of them.
  template <class Model = ZVFirmwareCheckModel>
  void checkFirmwareWithType(uint64_t type, bool rebackToOfficial, bool download,
                             std::type_identity_t<std::function<void(const std::shared_ptr<Model>&)>> success,
                             Failure failure);
  // "Firmware/record": reports a finished update; the success block gets null
  // for every reply that reaches it.
  void firmwareUploadWithNewVersion(const std::string& newVersion, const std::string& oldVersion,
                                    JSONSuccess success, Failure failure);
  // Does nothing.
  void updateFirmwareWithType(uint64_t type, Success success, Failure failure);

  // Code tests of the vehicle endpoints.
  static bool checkUpdateMileCode(const std::shared_ptr<ZVBaseModel>& model);  // 1, 2, 3
  static bool checkServerKeyCode(const std::shared_ptr<ZVBaseModel>& model);   // 1
  static bool checkDashboardCode(int64_t code);                                 // 1
  // 1; otherwise shows the reply's desc in the error HUD.
  static bool checkFirmwareErrorCode(const std::shared_ptr<ZVBaseModel>& model);

  // The fields of the firmware check: serial, line, one version per board of
  // the line (low 12 bits of the mirror word, 65535 when they are 0), and the
  // two choices.
  static nlohmann::json firmwareCheckFields(uint64_t type, bool rebackToOfficial, bool download);

 private:
  void postFirmwareCheck(uint64_t type, bool rebackToOfficial, bool download,
                         std::function<void(const nlohmann::json& reply)> accepted, Failure failure);
  // The error-code and warning-code texts: asked with the time stamp of the
  // texts held, stored by code from a reply of code 1.
  void requestCodeTexts(const std::string& action, const char* itemKey, std::string (*keyOf)(const std::string&),
                        const std::string& timestamp, const std::string& timestampKey, uint64_t type,
                        Success success, Failure failure);

  std::shared_ptr<ZVHttpAdaptor> adaptor_;
};

template <class Model>
void ZVHttpRequest::checkFirmwareWithType(
    uint64_t type, bool rebackToOfficial, bool download,
    std::type_identity_t<std::function<void(const std::shared_ptr<Model>&)>> success, Failure failure) {
  std::function<void(const nlohmann::json&)> accepted;
  if (success) accepted = [success](const nlohmann::json& reply) { success(Model::initWithDic(reply)); };
  postFirmwareCheck(type, rebackToOfficial, download, std::move(accepted), std::move(failure));
}
