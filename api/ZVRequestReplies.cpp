#include "api/ZVRequestReplies.h"

#include "platform/network/NSURLError.h"
#include "ui/ZVProgressHUD.h"

namespace zv::api {

std::optional<int64_t> envelopeCode(const nlohmann::json& reply) {
  if (!reply.is_object()) return std::nullopt;
  auto code = reply.find("code");
  if (code == reply.end()) return std::nullopt;
  if (code->is_number_integer()) return code->get<int64_t>();
  if (!code->is_string()) return std::nullopt;
  const std::string text = code->get<std::string>();
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoll(text);
}

bool isEnvelope(const nlohmann::json& reply) { return envelopeCode(reply).has_value(); }

ZVHttpRequest::Failure forwardFailure(ZVHttpRequest::Failure failure, bool spinner) {
  return [failure, spinner](const NSError& error) {
    if (spinner) ZVProgressHUD::dismiss();
    if (failure) failure(error);
  };
}

ZVHttpRequest::Failure showingError(ZVHttpRequest::Failure then) {
  return [then](const NSError& error) {
    ZVHttpRequest::showError(error);
    if (then) then(error);
  };
}

void showUnusableReply() {
  ZVProgressHUD::showErrorWithNetwork(NSError(NSURLErrorDomain, NSURLErrorCannotDecodeContentData));
}

ZVHttpAdaptor::Success checkedReply(const ZVReplyCodeTable& table, bool spinner, Accepted accepted) {
  return [&table, spinner, accepted](const NSData& data, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
    const int64_t code = model ? model->code : 0;
    if (spinner && table.refusesSilently(code)) {
      // The reply ends the request: nothing is left turning, also for a code
      // the table does not list.
      if (isEnvelope(reply)) {
        ZVProgressHUD::dismiss();
      } else {
        showUnusableReply();
      }
      return;
    }
    if (!table.check(code)) return;
    if (accepted) accepted(data, model, reply);
  };
}

}  // namespace zv::api
