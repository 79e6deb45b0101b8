#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/ZVBaseModel.h"
#include "platform/foundation/NSData.h"
#include "platform/foundation/NSError.h"
#include "platform/network/AFHTTPRequestOperationManager.h"

class UIImage;

// The transport under ZVHttpRequest. Every POST logs one line (secret fields
// masked) and answers with exactly one block: a reply that is a JSON object
// reaches the success block, read once: its raw bytes, the object itself and,
// for the form POSTs, its envelope mapped into a ZVBaseModel (never null).
// Anything else (no reply, an error status, a body that is cut, empty, not
// JSON or not an object) reaches the failure block. The one exception: a
// login-state code that the gate holds back calls neither. Every block runs on the main
// queue. A started operation keeps itself alive until its blocks have run, so a
// caller may drop the adaptor (and its request object) right after the call.
class ZVHttpAdaptor : public std::enable_shared_from_this<ZVHttpAdaptor> {
 public:
  // reply: the parsed reply, always a JSON object; endpoints read it instead
  // of parsing the bytes again.
  using Success = std::function<void(const NSData& data, const std::shared_ptr<ZVBaseModel>& model,
                                     const nlohmann::json& reply)>;
  using DataSuccess = std::function<void(const NSData& data, const nlohmann::json& reply)>;
  using Failure = std::function<void(const NSError& error)>;
  using DownloadSuccess =
      std::function<void(const std::shared_ptr<AFHTTPRequestOperation>& operation, const AFResponseObject& responseObject)>;
  using DownloadFailure =
      std::function<void(const std::shared_ptr<AFHTTPRequestOperation>& operation, const NSError& error)>;
  using Progress = std::function<void(float fraction)>;

  // Whether a field's value never reaches a log line: its name, in any case,
  // has a word that ends in "password", "passwd", "pwd", "code", "token",
  // "key" or "secret", trailing digits aside ("Password", "newpwd", "send_code",
  // "access_token", "accessToken", "appKey", "password2").
  static bool isSecretFieldName(const std::string& name);
  // The reply of this action carries a signing key: its text is not logged.
  static constexpr const char* kUnloggedReplyAction = "App/app";
  // Whether the action ("Controller/action") carries the rider's delivery
  // addresses (the mall's address list and save, order preview and exchange
  // records): its reply is logged by size and its field values masked.
  static bool isPersonalDataAction(const std::string& action);

  static std::shared_ptr<ZVHttpAdaptor> init() { return std::make_shared<ZVHttpAdaptor>(); }
  // The manager hands replies over as raw bytes of any content type; a POST
  // times out after 30 s without bytes moving, or after 60 s in all.
  ZVHttpAdaptor();

  const std::shared_ptr<AFHTTPRequestOperationManager>& manager() const { return manager_; }
  void setManager(std::shared_ptr<AFHTTPRequestOperationManager> manager) { manager_ = std::move(manager); }
  // Common parameters of the adaptor: kept, never merged into the fields.
  const nlohmann::json& paras() const { return paras_; }
  void setParas(nlohmann::json paras) { paras_ = std::move(paras); }

  // The gated form POST: the success block runs only when checkErrorCode lets
  // the reply's model through; a held-back reply calls neither block.
  void ZVPOST(const std::string& URLString, const nlohmann::json& parameters, Success success, Failure failure);
  // The same POST without the gate: the success block runs for every reply.
  void ZVPOSTWithoutLogin(const std::string& URLString, const nlohmann::json& parameters, Success success,
                          Failure failure);
  // A multipart POST of the fields and one part per image: JPEG at quality
  // 0.5, part name "Filedata", file name "yyyyMMddHHmmss.png" of the local
  // time, MIME type "FILES". No model, no gate.
  void ZVPOST(const std::string& URLString, const nlohmann::json& parameters,
              const std::vector<std::shared_ptr<UIImage>>& images, DataSuccess success, Failure failure);
  // Does nothing: no request, no block.
  void ZVGET(const std::string& URLString, const nlohmann::json& parameters, Success success, Failure failure);

  // The reply-code gate. Login-state codes are held back: 1004 (logged in
  // elsewhere) and 1003 (not logged in) raise the login-state alert once per
  // run, 1001 and 1002 are dropped silently. Everything else passes, codes 0
  // to 10 among them; the endpoints test their own codes.
  bool checkErrorCode(const std::shared_ptr<ZVBaseModel>& model);

  // GET of the URL with the query fields, streamed into the file at the path.
  // The earlier file is replaced only when the whole body has arrived. The
  // progress block gets bytes so far / expected total (negative when the
  // reply does not say its size).
  std::shared_ptr<AFHTTPRequestOperation> downloadFileWithOption(const nlohmann::json& option,
                                                                 const std::string& withInferface,
                                                                 const std::string& savedPath,
                                                                 DownloadSuccess downloadSuccess,
                                                                 DownloadFailure downloadFailure, Progress progress);

  // Reads a reply body: the parsed JSON object and its envelope, or nullopt
  // (with the error the failure block gets) when the body is not a JSON
  // object or nests deeper than the platform's reader takes.
  struct Reply {
    nlohmann::json object;
    std::shared_ptr<ZVBaseModel> model;
  };
  static std::optional<Reply> readReply(const NSData& data, NSError* error = nullptr);
  // The error of a reply that is no JSON object (a captive portal's page, a
  // cut or empty body, an array, a bare text): no answer of the API.
  static NSError notAnObjectError();

  // The fields with the values of secret fields replaced by asterisks, at
  // any depth of objects and arrays.
  static nlohmann::json maskedParameters(const nlohmann::json& parameters);
  // A parsed reply for the log: masked the same way, except the envelope's
  // own "code" (the result, no secret).
  static nlohmann::json maskedReply(const nlohmann::json& reply);
  // The log text of one exchange: "url: %@\npara:%@\nresult:%@\n" with the
  // masked fields as compact JSON; the result of the signing-key action is
  // left out, and a reply that is not UTF-8 text is logged without its text.
  static std::string logText(const std::string& URLString, const nlohmann::json& parameters,
                             const std::string& result, bool multipart = false);
  // The reply as logged: the masked JSON of a reply that parsed (pass it),
  // else its text.
  static std::string replyText(const std::string& URLString, const NSData& data,
                               const nlohmann::json* parsed = nullptr);

 private:
  void post(const std::string& URLString, const nlohmann::json& parameters, bool gated, Success success,
            Failure failure);

  std::shared_ptr<AFHTTPRequestOperationManager> manager_;
  nlohmann::json paras_ = nlohmann::json::object();
};
