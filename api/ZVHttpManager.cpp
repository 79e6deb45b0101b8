/*
 * Sends POST and GET requests through one shared HTTP client and sorts each reply before a caller
 * sees it. A call from another thread is queued onto the main queue first; then a GET's reply goes
 * to the short handler and any other method's to the login-state handler, where it ends as
 * success, failure or held back. The shared client is made on first use and dropped by a reset
 * hook. Reading a plain address uses a client obtained separately, with its own status range.
 */
#include "api/ZVHttpManager.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "api/ZVLoginState.h"
#include "common/NSString+ZVEncodingUTF8.h"
#include "common/ZVLog.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSJSONSerialization.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "platform/network/AFNetworkReachabilityManager.h"
#include "platform/network/NSURLError.h"
#include "ui/ZVShowAlert.h"

namespace {

// Guards gManager for both the first-use creation and the reset hook. It is held only while the
// pointer is read or replaced, not while a request runs.
std::mutex gManagerMutex;
std::shared_ptr<AFHTTPRequestOperationManager> gManager;

NSError notAnEnvelope() {
  return NSError(NSURLErrorDomain, NSURLErrorCannotDecodeContentData,
                 {{NSLocalizedDescriptionKey, "The reply is not a JSON object"}});
}

// The reply's "code" when it is a text (a number is no login-state code).
std::string codeText(const nlohmann::json& reply) {
  // {"code":"1004"} gives "1004", while {"code":1004} or no code gives the empty text, which
  // matches no login-state code and so lets the reply through.
  auto code = reply.find("code");
  return code != reply.end() && code->is_string() ? code->get<std::string>() : std::string();
}

}  // namespace

std::shared_ptr<AFHTTPRequestOperationManager> ZVHttpManager::manager() {
  // The hook is added once however often the client is asked for. After a reset the next call
  // builds a new client, while a caller that still holds the old pointer keeps that one alive.
  static std::once_flag hooked;
  std::call_once(hooked, [] {
    zv::ResetHooks::add([] {
      std::lock_guard lock(gManagerMutex);
      gManager.reset();
    });
  });
  std::lock_guard lock(gManagerMutex);
  if (!gManager) {
    // The client is set up under the lock, so no caller can get one that lacks the raw reader or
    // the time-out.
    gManager = AFHTTPRequestOperationManager::manager();
    gManager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
    gManager->requestSerializer()->setTimeoutInterval(kTimeout);
  }
  return gManager;
}

void ZVHttpManager::HTTPRequest(const std::string& URLString, const std::string& response,
                                const nlohmann::json& params, Success success, Failure failure,
                                std::function<void()> heldBack) {
  // Callers on other threads (the post's publishing) start it from the main
  // queue, where the HTTP client keeps its time-outs.
  if (!NSThread::isMainThread()) {
    // Everything is captured by copy, because the caller's references may be gone when the block
    // runs. The second call finds itself on the main thread and goes on to send.
    dispatch_async(dispatch_get_main_queue(), [URLString, response, params, success, failure, heldBack] {
      HTTPRequest(URLString, response, params, success, failure, heldBack);
    });
    return;
  }
  std::string method = response;
  // The unsigned char parameter matters: toupper is undefined for negative char values. "get"
  // becomes "GET"; any other text, even an empty one, is sent as a POST.
  std::transform(method.begin(), method.end(), method.begin(), [](unsigned char c) { return std::toupper(c); });
  auto client = manager();
  if (method == "GET") {
    client->GET(
        URLString, params,
        [success, failure, heldBack](const std::shared_ptr<AFHTTPRequestOperation>&, const AFResponseObject& object) {
          // A reply without data is read as empty bytes, which hold no JSON object and so end in
          // the failure block.
          shortReply(object.data() ? *object.data() : NSData(), success, failure, heldBack);
        },
        [failure](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError& error) {
          shortFailure(error, failure);
        });
    return;
  }
  client->POST(
      URLString, params,
      [success, failure, heldBack](const std::shared_ptr<AFHTTPRequestOperation>&, const AFResponseObject& object) {
        loginStateReply(object.data() ? *object.data() : NSData(), success, failure, heldBack);
      },
      [failure](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError& error) {
        loginStateFailure(error, failure);
      });
}

void ZVHttpManager::POSTForReply(const std::string& URLString, const nlohmann::json& params, ReplyBlock block,
                                 std::function<void()> heldBack) {
  // A held-back reply calls neither lambda, so a caller that must stop waiting in that case has to
  // pass heldBack.
  HTTPRequest(
      URLString, "POST", params,
      [block](const nlohmann::json& reply) {
        if (block) block(reply, std::nullopt);
      },
      [block](const NSError& error) {
        if (block) block(nullptr, error);
      },
      std::move(heldBack));
}

void ZVHttpManager::loginStateReply(const NSData& data, const Success& success, const Failure& failure,
                                    const std::function<void()>& heldBack) {
  const nlohmann::json reply = NSJSONSerialization::JSONObjectWithData(data);
  if (!reply.is_object()) return loginStateFailure(notAnEnvelope(), failure);
  const std::string code = codeText(reply);
  if (code == "1001" || code == "1002" || code == "1003" || code == "1004") {
    // The alert is raised before heldBack runs; for "1001" and "1002" heldBack is the only sign
    // the caller gets.
    if (code == "1004") ZVShowLoginStateAlert("s_haslogin");
    if (code == "1003") ZVShowLoginStateAlert("t_not_login");
    if (heldBack) heldBack();
    return;
  }
  if (success) success(reply);
}

void ZVHttpManager::loginStateFailure(const NSError& error, const Failure& failure) {
  // Without a failure block the error is not logged either.
  if (!failure) return;
  ZVLog("---++++%@", error.description());
  failure(error);
}

void ZVHttpManager::shortReply(const NSData& data, const Success& success, const Failure& failure,
                               const std::function<void()>& heldBack) {
  const nlohmann::json reply = NSJSONSerialization::JSONObjectWithData(data);
  if (!reply.is_object()) return shortFailure(notAnEnvelope(), failure);
  if (codeText(reply) == "1004") {
    ZVShowLoginStateAlertAlways("s_haslogin");
    if (heldBack) heldBack();
    return;
  }
  if (success) success(reply);
}

void ZVHttpManager::shortFailure(const NSError& error, const Failure& failure) {
  if (failure) failure(error);
}

void ZVHttpManager::ZV_URLResponse(const std::string& URLString,
                                   std::function<void(const nlohmann::json& object)> completion) {
  // Whatever the status, the body is what the address reads as.
  auto client = AFHTTPRequestOperationManager::manager();
  auto reader = AFHTTPResponseSerializer::serializer();
  // A 404 whose body is JSON is therefore handed on like a 200.
  reader->setAcceptableStatusCodes(100, 599);
  client->setResponseSerializer(reader);
  client->GET(
      URLString, nullptr,
      [completion](const std::shared_ptr<AFHTTPRequestOperation>&, const AFResponseObject& object) {
        const NSData bytes = object.data() ? *object.data() : NSData();
        // An empty body counts as unreadable and ends here without a call. UTF-8 text that is not
        // JSON goes on and arrives as null.
        if (bytes.empty() || !NSStringZVEncodingUTF8::stringWithData(bytes)) return;
        if (completion) completion(NSJSONSerialization::JSONObjectWithData(bytes));
      },
      [](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError&) {});
}

bool ZVHttpManager::ischeckNetWork() {
  auto reachability = AFNetworkReachabilityManager::sharedManager();
  // Monitoring reads the status at once; until then it is unknown.
  reachability->startMonitoring();
  if (reachability->isReachable()) return true;
  ZVShowAlert("", NSLocalizedString("no_network"), NSLocalizedString("Sure"), "", [] {}, [] {});
  return false;
}

// Reaches only operations already on the shared client's queue: a request still waiting for its
// hop to the main queue starts afterwards as usual.
void ZVHttpManager::cancleRequest() { manager()->operationQueue()->cancelAllOperations(); }
