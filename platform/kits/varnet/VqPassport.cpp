/*
 * Signs a user in through the outside account service, keeps the access token it yields, and sends
 * API requests that carry that token. A login ends in one shared handler, whether its outcome
 * comes from a scripted answer, a missing app id or the service; a granted outcome stores the
 * token that requestWithURL later reads. Delegates are locked just before they are told something,
 * so one that has gone is skipped.
 */
#include "platform/kits/varnet/VqPassport.h"

#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSJSONSerialization.h"
#include "platform/foundation/ResetHooks.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "platform/network/NSURLError.h"

namespace {

struct Simulated {
  std::mutex mutex;
  std::optional<zv::VqPassportSimulator::LoginAnswer> answer;
};

// Made on first use and never freed, so the reset hook can hold its raw pointer for the life of
// the process. After a reset login() takes its ordinary path again.
Simulated& simulated() {
  static Simulated* s = [] {
    auto* made = new Simulated;
    zv::ResetHooks::add([made] {
      std::lock_guard lock(made->mutex);
      made->answer.reset();
    });
    return made;
  }();
  return *s;
}

NSError passportError(int64_t code, const std::string& text) {
  return NSError(VqPassport::kErrorDomain, code, {{NSLocalizedDescriptionKey, text}});
}

}  // namespace

VqPassport::VqPassport(std::string appId, std::string redirectURI, std::weak_ptr<VPSessionDelegate> delegate)
    : appId_(std::move(appId)), redirectURI_(std::move(redirectURI)), delegate_(std::move(delegate)) {}

void VqPassport::login() {
  // The passport must already be owned by a shared_ptr, or shared_from_this throws. The handler
  // holds it weakly, so a login in flight doesn't keep it alive; if it has gone by then, nothing
  // is stored or reported.
  std::weak_ptr<VqPassport> weak = shared_from_this();
  auto finish = [weak](zv::OutsideAuthorization result, const std::string& token, const NSError& error) {
    auto me = weak.lock();
    if (!me) return;
    auto delegate = me->delegate_.lock();
    switch (result) {
      case zv::OutsideAuthorization::granted:
        // Stored before the delegate is told, so passportDidLogin can already make requests with
        // the new token.
        me->accessToken_ = token;
        if (delegate) delegate->passportDidLogin(me.get());
        break;
      case zv::OutsideAuthorization::cancelled:
        if (delegate) delegate->passportDidCancel(me.get());
        break;
      case zv::OutsideAuthorization::failed:
        if (delegate) delegate->passportFailedWithError(me.get(), error);
        break;
    }
  };
  std::optional<zv::VqPassportSimulator::LoginAnswer> answer;
  {
    // Copied under the lock and used after its release. The answer stays set, so later logins get
    // it too until it is replaced or reset.
    std::lock_guard lock(simulated().mutex);
    answer = simulated().answer;
  }
  if (answer) {
    dispatch_async(dispatch_get_main_queue(), [finish, answer] { finish(answer->result, answer->token, answer->error); });
    return;
  }
  // Tested after the scripted answer, which therefore works even with an empty app id.
  if (appId_.empty()) {
    dispatch_async(dispatch_get_main_queue(), [finish] {
      finish(zv::OutsideAuthorization::failed, "", passportError(1, "no app id"));
    });
    return;
  }
  zv::OutsideAccountService::authorize(
      "varnet", "Varnet", appId_,
      [finish](zv::OutsideAuthorization result, const zv::OutsideAccount& account, const NSError& error) {
        finish(result, account.token, error);
      });
}

void VqPassport::logout() {
  // The token goes at once, so a request made right after logout() already counts as not signed
  // in, though the delegate hears of the logout later.
  accessToken_.clear();
  std::weak_ptr<VqPassport> weak = shared_from_this();
  dispatch_async(dispatch_get_main_queue(), [weak] {
    auto me = weak.lock();
    if (!me) return;
    if (auto delegate = me->delegate_.lock()) delegate->passportDidLogout(me.get());
  });
}

std::shared_ptr<VqRequest> VqPassport::requestWithURL(const std::string& path, const nlohmann::json& params,
                                                      const std::string& httpMethod,
                                                      std::weak_ptr<VPRequestDelegate> delegate) {
  auto request = std::make_shared<VqRequest>();
  request->url_ = zv::OutsideAccountService::serviceAddress("varnet") + path;
  request->method_ = httpMethod;
  request->delegate_ = std::move(delegate);
  // The caller still gets an object with its URL and method, but it is never started: the
  // passport's delegate hears the error and the request's own delegate hears nothing.
  if (accessToken_.empty()) {
    std::weak_ptr<VqPassport> weak = shared_from_this();
    dispatch_async(dispatch_get_main_queue(), [weak] {
      auto me = weak.lock();
      if (!me) return;
      if (auto d = me->delegate_.lock()) d->passportAccessTokenInvalidOrExpired(me.get(), passportError(2, "not signed in"));
    });
    return request;
  }
  request->start(params, accessToken_);
  return request;
}

// The callbacks in start() read this flag once, as an answer arrives, and then drop the answer
// without a report. The HTTP operation itself is not stopped.
void VqRequest::cancel() { cancelled_ = true; }

void VqRequest::start(const nlohmann::json& params, const std::string& token) {
  auto self = shared_from_this();
  // Called synchronously, before requestWithURL has returned the request to its caller.
  if (auto d = delegate_.lock()) d->requestLoading(this);
  // A URL without an "http" start, such as a bare path left by an empty service address, fails as
  // an unknown host without any network call.
  if (url_.rfind("http", 0) != 0) {
    dispatch_async(dispatch_get_main_queue(), [self] {
      if (auto d = self->delegate_.lock(); d && !self->cancelled_) {
        d->requestDidFailWithError(self.get(), NSError(NSURLErrorDomain, NSURLErrorCannotFindHost));
      }
    });
    return;
  }
  // Parameters that are not an object give way to an empty one, since indexing an array or a
  // string by key would throw. A caller's own "access_token" is overwritten.
  nlohmann::json fields = params.is_object() ? params : nlohmann::json::object();
  fields["access_token"] = token;
  auto manager = AFHTTPRequestOperationManager::manager();
  manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  auto done = [self](const std::shared_ptr<AFHTTPRequestOperation>& operation, const AFResponseObject& object) {
    auto d = self->delegate_.lock();
    if (!d || self->cancelled_) return;
    const int status = operation && operation->response() ? static_cast<int>(operation->response()->statusCode) : 0;
    d->requestDidReceiveResponse(self.get(), status);
    const NSData data = object.data() ? NSData(object.data()->begin(), object.data()->end()) : NSData();
    d->requestDidLoadRawResponse(self.get(), data);
    const nlohmann::json result = NSJSONSerialization::JSONObjectWithData(data);
    // The failure comes after the status and the raw bytes have been delivered, and takes the
    // place of requestDidLoad.
    if (result.is_null()) {
      d->requestDidFailWithError(self.get(), NSError(NSURLErrorDomain, NSURLErrorCannotParseResponse));
      return;
    }
    d->requestDidLoad(self.get(), result);
  };
  auto failed = [self](const std::shared_ptr<AFHTTPRequestOperation>&, const NSError& error) {
    if (auto d = self->delegate_.lock(); d && !self->cancelled_) d->requestDidFailWithError(self.get(), error);
  };
  // Matched exactly: any other string, "get" included, is sent as a POST.
  if (method_ == "GET") {
    manager->GET(url_, fields, done, failed);
  } else {
    manager->POST(url_, fields, done, failed);
  }
}

void zv::VqPassportSimulator::setLoginAnswer(LoginAnswer answer) {
  std::lock_guard lock(simulated().mutex);
  simulated().answer = std::move(answer);
}
