/*
 * Shared plumbing for server requests: address building, language lookup, the failure alert,
 * cancellation and the unread-count request. That request posts through the adaptor, tests the
 * envelope's code, and only then builds its model from the full JSON reply. The adaptor is the
 * object's only state; the static helpers never touch it.
 */
#include "api/ZVHttpRequest.h"

#include "platform/foundation/NSLocale.h"
#include "platform/network/APIBaseAddress.h"
#include "ui/UIAlertView+quicksetting.h"
#include "ui/ZVProgressHUD.h"
#include "common/ZVHelper.h"

ZVHttpRequest::ZVHttpRequest() : adaptor_(ZVHttpAdaptor::init()) {}

std::string ZVHttpRequest::URLForPath(const std::string& path) { return zv::apiBaseAddress() + kServerPath + path; }

std::string ZVHttpRequest::language() {
  const auto languages = NSLocale::preferredLanguages();
  return languages.empty() ? std::string() : languages.front();
}

void ZVHttpRequest::showError(const NSError& error) {
  ZVProgressHUD::dismiss();
  UIAlertViewQuicksetting::alertViewWithTitle("", 0, ZVHelper::networkError(error), nullptr);
}

void ZVHttpRequest::cancel() {
  // setAdaptor can store null, so the adaptor is tested before its manager is asked for.
  if (adaptor_ && adaptor_->manager()) adaptor_->manager()->operationQueue()->cancelAllOperations();
}

void ZVHttpRequest::loadUnreadWithSuccess(std::function<void(const std::shared_ptr<ZVMessageUnreadModel>&)> success,
                                          Failure failure) {
  adaptor_->ZVPOST(
      URLForPath("News/unread"), nullptr,
      [success](const NSData&, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
        // checkUnreadCode is static, so the block captures no this pointer and may run after the
        // request object is gone.
        if (!checkUnreadCode(model) || !success) return;
        success(ZVMessageUnreadModel::fromJSON(reply));
      },
      [failure](const NSError& error) {
        if (failure) failure(error);
      });
}

bool ZVHttpRequest::checkUnreadCode(const std::shared_ptr<ZVBaseModel>& model) { return model && model->code == 1; }
