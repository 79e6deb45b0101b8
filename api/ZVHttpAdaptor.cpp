/*
 * Sends the app's POST requests and file downloads through the operation manager and hands the
 * answers to the caller's blocks. A POST's reply arrives as raw bytes, is read once by readReply,
 * logged with its secrets masked, and only then passed on. A reply that is not a JSON object ends
 * in the failure block, just like a transport error. Gated requests also pass the login-state
 * check, which can end a request without calling either block. Downloads skip all of this: they
 * write straight to a file and report progress.
 */
#include "api/ZVHttpAdaptor.h"

#include "api/ZVLoginState.h"
#include "common/ZVLog.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSString.h"
#include "platform/network/AFURLRequestSerialization.h"
#include "platform/network/NSOutputStream.h"
#include "platform/uikit/UIImage.h"
#include "ui/ZVProgressHUD.h"

namespace {

// A POST fails after 30 s without bytes moving, or 60 s in all.
constexpr NSTimeInterval kPostTimeout = 30.0;
constexpr NSTimeInterval kPostTotalTimeout = 60.0;

// The login-state gate. It needs no adaptor, so the reply blocks hold none: a
// block that held its adaptor would keep it, its manager and the queue that
// keeps the operation alive in a ring that only a reply breaks.
bool passesLoginGate(const std::shared_ptr<ZVBaseModel>& model) {
  // A missing model reads as code 0, which passes the gate.
  const int64_t code = model ? model->code : 0;
  // A held-back reply ends its request too: a spinner it put up goes.
  if (code >= 1001 && code <= 1004) ZVProgressHUD::dismiss();
  // 1003 and 1004 tell the user through an alert; 1001 and 1002 are held back with no message. In
  // all four cases the caller's blocks stay uncalled, so cleanup placed in them does not run.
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

}  // namespace

ZVHttpAdaptor::ZVHttpAdaptor() : manager_(AFHTTPRequestOperationManager::manager()) {
  // Replies are taken as plain bytes because readReply does the parsing itself, and the log and
  // the success block need the data as received.
  manager_->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  manager_->requestSerializer()->setTimeoutInterval(kPostTimeout);
  manager_->requestSerializer()->setTimeoutIntervalForResource(kPostTotalTimeout);
}

void ZVHttpAdaptor::ZVPOST(const std::string& URLString, const nlohmann::json& parameters, Success success,
                           Failure failure) {
  post(URLString, parameters, true, std::move(success), std::move(failure));
}

// Same path as ZVPOST, but codes 1001 to 1004 reach the success block like any other code, and the
// caller has to deal with them.
void ZVHttpAdaptor::ZVPOSTWithoutLogin(const std::string& URLString, const nlohmann::json& parameters,
                                       Success success, Failure failure) {
  post(URLString, parameters, false, std::move(success), std::move(failure));
}

// The reply blocks capture copies of the address, parameters and callbacks, not the adaptor, so a
// reply can still be handled after the adaptor is gone.
void ZVHttpAdaptor::post(const std::string& URLString, const nlohmann::json& parameters, bool gated,
                         Success success, Failure failure) {
  manager_->POST(
      URLString, parameters,
      [URLString, parameters, gated, success, failure](const std::shared_ptr<AFHTTPRequestOperation>&,
                                                            const AFResponseObject& responseObject) {
        const NSData data = responseObject.data() ? *responseObject.data() : NSData();
        NSError error;
        auto reply = readReply(data, &error);
        // Logged before any decision is made, so unreadable and held-back replies leave a line
        // too.
        ZVLog("%@", logText(URLString, parameters, replyText(URLString, data, reply ? &reply->object : nullptr)));
        if (!reply) {
          if (failure) failure(error);
          return;
        }
        // From here a held-back reply calls neither success nor failure.
        if (gated && !passesLoginGate(reply->model)) return;
        if (success) success(data, reply->model, reply->object);
      },
      [URLString, parameters, failure](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError& error) {
        ZVLog("%@", logText(URLString, parameters, error.description()));
        if (failure) failure(error);
      });
}

// The upload form of ZVPOST. It has no login gate, so login-state codes arrive in the success
// block, which gets the data and the parsed object but no model. The images are encoded at quality
// 0.5 before the request is made, and the form block holds only the resulting bytes.
void ZVHttpAdaptor::ZVPOST(const std::string& URLString, const nlohmann::json& parameters,
                           const std::vector<std::shared_ptr<UIImage>>& images, DataSuccess success,
                           Failure failure) {
  std::vector<NSData> jpegs;
  for (const auto& image : images) jpegs.push_back(UIImageJPEGRepresentation(image, 0.5));
  manager_->POST(
      URLString, parameters,
      [jpegs](AFMultipartFormData& formData) {
        // Each image becomes a part with the same field name, "Filedata", in the order of the
        // list. The feedback upload numbers its parts instead, so the two forms are not
        // interchangeable.
        for (const auto& jpeg : jpegs) {
          NSDateFormatter formatter;
          formatter.setDateFormat("yyyyMMddHHmmss");
          const std::string fileName = NSString::stringWithFormat("%@.png", formatter.stringFromDate(NSDate::date()));
          formData.appendPartWithFileData(jpeg, "Filedata", fileName, "FILES");
        }
      },
      [URLString, parameters, success, failure](const std::shared_ptr<AFHTTPRequestOperation>&,
                                                const AFResponseObject& responseObject) {
        const NSData data = responseObject.data() ? *responseObject.data() : NSData();
        NSError error;
        auto reply = readReply(data, &error);
        ZVLog("%@", logText(URLString, parameters, replyText(URLString, data, reply ? &reply->object : nullptr), true));
        if (!reply) {
          if (failure) failure(error);
          return;
        }
        if (success) success(data, reply->object);
      },
      [URLString, parameters, failure](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError& error) {
        ZVLog("%@", logText(URLString, parameters, error.description(), true));
        if (failure) failure(error);
      });
}

void ZVHttpAdaptor::ZVGET(const std::string&, const nlohmann::json&, Success, Failure) {}

// More than a test: a login-state code also takes down the spinner and may show the alert, so
// calling it twice for one reply repeats those effects. False means the reply was dealt with here.
bool ZVHttpAdaptor::checkErrorCode(const std::shared_ptr<ZVBaseModel>& model) { return passesLoginGate(model); }

// Returns an operation that is already started. Its outcome reaches the caller through the two
// completion blocks, and an address that cannot be used is reported there too, so the returned
// pointer is not null in that case.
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
  // Not appending means that an earlier file at this path is overwritten, not continued.
  operation->setOutputStream(NSOutputStream::outputStreamToFileAtPath(savedPath, false));
  operation->setDownloadProgressBlock([progress](uint64_t, int64_t totalBytesRead, int64_t totalBytesExpectedToRead) {
    // An unknown size (-1) gives a negative fraction, which callers read as "unknown".
    const float expected = totalBytesExpectedToRead > 0 ? static_cast<float>(totalBytesExpectedToRead) : -1.0f;
    // With a known size, 50 of 200 bytes give 0.25. With an unknown one, 500 bytes give -500, so
    // callers should test the sign and not compare with -1. A size of 0 takes the same branch,
    // which avoids a division by zero.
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
  // Started last, once the output stream and the blocks are in place, so no data or result can
  // arrive before there is somewhere for it to go.
  operation->start();
  return operation;
}
