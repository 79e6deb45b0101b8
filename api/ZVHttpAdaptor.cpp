#include "api/ZVHttpAdaptor.h"

#include <algorithm>

#include "api/ZVLoginState.h"
#include "common/ZVLog.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSString.h"
#include "platform/network/AFURLRequestSerialization.h"
#include "platform/network/NSOutputStream.h"
#include "platform/uikit/UIImage.h"

namespace {

constexpr NSTimeInterval kPostTimeout = 30.0;
// Longer replies are logged cut, with their size.
constexpr size_t kMaxLoggedReply = 16 * 1024;

bool isUTF8(const NSData& data) {
  size_t i = 0;
  const size_t n = data.size();
  while (i < n) {
    const uint8_t c = data[i];
    size_t extra = 0;
    uint32_t min = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000;
    } else {
      return false;
    }
    uint32_t code = c & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) {
      if (i + k >= n || (data[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (data[i + k] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::string actionOf(const std::string& URLString) {
  static const std::string kPath = "newapp/index.php/Home/";
  const auto at = URLString.find(kPath);
  if (at == std::string::npos) return {};
  std::string action = URLString.substr(at + kPath.size());
  if (auto query = action.find_first_of("?#"); query != std::string::npos) action.erase(query);
  return action;
}

}  // namespace

const std::vector<std::string>& ZVHttpAdaptor::maskedFieldNames() {
  // "key" is the lottery's signed key.
  static const std::vector<std::string> names = {"password", "repassword", "password2", "newpassword",
                                                 "renewpassword", "code", "send_code", "token", "key"};
  return names;
}

ZVHttpAdaptor::ZVHttpAdaptor() : manager_(AFHTTPRequestOperationManager::manager()) {
  manager_->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  manager_->requestSerializer()->setTimeoutInterval(kPostTimeout);
}

nlohmann::json ZVHttpAdaptor::maskedParameters(const nlohmann::json& parameters) {
  if (!parameters.is_object()) return parameters;
  nlohmann::json masked = parameters;
  for (const auto& name : maskedFieldNames()) {
    if (auto it = masked.find(name); it != masked.end()) *it = "******";
  }
  return masked;
}

std::string ZVHttpAdaptor::replyText(const std::string& URLString, const NSData& data) {
  if (actionOf(URLString) == kUnloggedReplyAction) return "(not logged)";
  if (!isUTF8(data)) return "(not UTF-8 text, " + std::to_string(data.size()) + " bytes)";
  if (data.size() > kMaxLoggedReply) {
    size_t cut = kMaxLoggedReply;
    while (cut > 0 && (data[cut] & 0xC0) == 0x80) --cut;  // whole characters only
    return std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut)) + "... (" +
           std::to_string(data.size()) + " bytes)";
  }
  return stringFromData(data);
}

std::string ZVHttpAdaptor::logText(const std::string& URLString, const nlohmann::json& parameters,
                                   const std::string& result, bool multipart) {
  const std::string fields = maskedParameters(parameters).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return NSString::stringWithFormat(multipart ? "url: %@\n para:%@\n result:%@\n" : "url: %@\npara:%@\nresult:%@\n",
                                    URLString, fields, result);
}

void ZVHttpAdaptor::ZVPOST(const std::string& URLString, const nlohmann::json& parameters, Success success,
                           Failure failure) {
  post(URLString, parameters, true, std::move(success), std::move(failure));
}

void ZVHttpAdaptor::ZVPOSTWithoutLogin(const std::string& URLString, const nlohmann::json& parameters,
                                       Success success, Failure failure) {
  post(URLString, parameters, false, std::move(success), std::move(failure));
}

void ZVHttpAdaptor::post(const std::string& URLString, const nlohmann::json& parameters, bool gated,
                         Success success, Failure failure) {
  auto self = shared_from_this();
  manager_->POST(
      URLString, parameters,
      [self, URLString, parameters, gated, success](const std::shared_ptr<AFHTTPRequestOperation>&,
                                                   const AFResponseObject& responseObject) {
        const NSData data = responseObject.data() ? *responseObject.data() : NSData();
        ZVLog("%@", logText(URLString, parameters, replyText(URLString, data)));
        // A reply that is not a JSON object has no envelope: an empty model, code 0.
        // So has one nested too deep to take in safely (the reader refuses it).
        std::shared_ptr<ZVBaseModel> model = zv::ModelMapper::objectWithKeyValues<ZVBaseModel>(data);
        if (!model) model = std::make_shared<ZVBaseModel>();
        if (gated && !self->checkErrorCode(model)) return;
        if (success) success(data, model);
      },
      [URLString, parameters, failure](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError& error) {
        ZVLog("%@", logText(URLString, parameters, error.description()));
        if (failure) failure(error);
      });
}

void ZVHttpAdaptor::ZVPOST(const std::string& URLString, const nlohmann::json& parameters,
                           const std::vector<std::shared_ptr<UIImage>>& images, DataSuccess success,
                           Failure failure) {
  std::vector<NSData> jpegs;
  for (const auto& image : images) jpegs.push_back(UIImageJPEGRepresentation(image, 0.5));
  manager_->POST(
      URLString, parameters,
      [jpegs](AFMultipartFormData& formData) {
        for (const auto& jpeg : jpegs) {
          NSDateFormatter formatter;
          formatter.setDateFormat("yyyyMMddHHmmss");
          const std::string fileName = NSString::stringWithFormat("%@.png", formatter.stringFromDate(NSDate::date()));
          formData.appendPartWithFileData(jpeg, "Filedata", fileName, "FILES");
        }
      },
      [URLString, parameters, success](const std::shared_ptr<AFHTTPRequestOperation>&,
                                       const AFResponseObject& responseObject) {
        const NSData data = responseObject.data() ? *responseObject.data() : NSData();
        ZVLog("%@", logText(URLString, parameters, replyText(URLString, data), true));
        if (success) success(data);
      },
      [URLString, parameters, failure](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError& error) {
        ZVLog("%@", logText(URLString, parameters, error.description(), true));
        if (failure) failure(error);
      });
}

void ZVHttpAdaptor::ZVGET(const std::string&, const nlohmann::json&, Success, Failure) {}

bool ZVHttpAdaptor::checkErrorCode(const std::shared_ptr<ZVBaseModel>& model) {
  const int64_t code = model ? model->code : 0;
  switch (code) {
    case 1004:
      ZVShowLoginStateAlert("s_haslogin");
      return false;
    case 1003:
      ZVShowLoginStateAlert("t_not_login");
      return false;
    case 1001:
    case 1002:
      return false;
    default:
      return true;
  }
}

std::shared_ptr<AFHTTPRequestOperation> ZVHttpAdaptor::downloadFileWithOption(
    const nlohmann::json& option, const std::string& withInferface, const std::string& savedPath,
    DownloadSuccess downloadSuccess, DownloadFailure downloadFailure, Progress progress) {
  NSError error;
  auto request = AFHTTPRequestSerializer::serializer()->requestWithMethod("GET", withInferface, option, &error);
  if (!request) {
    // Not an http(s) address: the operation fails with the usual error when it starts.
    request.emplace();
    request->URL = withInferface;
  }
  auto operation = AFHTTPRequestOperation::initWithRequest(*request);
  operation->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  operation->setOutputStream(NSOutputStream::outputStreamToFileAtPath(savedPath, false));
  operation->setDownloadProgressBlock([progress](uint64_t, int64_t totalBytesRead, int64_t totalBytesExpectedToRead) {
    // An unknown size (-1) gives a negative fraction, which callers read as "unknown".
    const float expected = totalBytesExpectedToRead > 0 ? static_cast<float>(totalBytesExpectedToRead) : -1.0f;
    const float fraction = static_cast<float>(totalBytesRead) / expected;
    ZVLog("download：%f", fraction);
    if (progress) progress(fraction);
  });
  operation->setCompletionBlockWithSuccess(
      [downloadSuccess](const std::shared_ptr<AFHTTPRequestOperation>& op, const AFResponseObject& responseObject) {
        if (downloadSuccess) downloadSuccess(op, responseObject);
      },
      [downloadFailure](const std::shared_ptr<AFHTTPRequestOperation>& op, const NSError& e) {
        if (downloadFailure) downloadFailure(op, e);
      });
  operation->start();
  return operation;
}
