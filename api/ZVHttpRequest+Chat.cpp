// Private letters between two members.
#include "api/ZVHttpRequest.h"
#include "api/ZVRequestReplies.h"
#include "community/ZVMessageContactModel.h"
#include "community/ZVMessageDataModel.h"
#include "platform/foundation/NSBundle.h"
#include "platform/network/NSURLError.h"
#include "ui/ZVProgressHUD.h"

namespace {

std::string path(const char* action) { return ZVHttpRequest::URLForPath(std::string("Letter/") + action); }

// Only code 1 reaches the success block.
template <class Model>
ZVHttpAdaptor::Success accepted(ZVHttpRequest::ModelSuccess<Model> success) {
  // The mapping is built once and captured by copy. A reply with any other code stops at the test
  // below without a word: this wrapper has no failure block to tell.
  auto mapped = zv::api::mappedReply<Model>(std::move(success));
  return [mapped](const NSData& data, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
    if (ZVHttpRequest::checkCode(model)) mapped(data, model, reply);
  };
}

// The network alert only for callers that wait for a failure.
ZVHttpRequest::Failure failureFor(ZVHttpRequest::Failure failure) {
  // A callable that does nothing stands in for the missing block, so the adaptor still gets
  // something it can call.
  if (!failure) return [](const NSError&) {};
  return zv::api::showingError(std::move(failure));
}

}  // namespace

// A null model counts as refused, so callers may test the code without a null check of their own.
bool ZVHttpRequest::checkCode(const std::shared_ptr<ZVBaseModel>& model) { return model && model->code == 1; }

void ZVHttpRequest::loadContactsWithPage(int64_t page, ModelSuccess<ZVMessageContactModel> success, Failure failure) {
  adaptor_->ZVPOST(path("pagecontact_lst"), {{"page", page}, {"language", language()}},
                   accepted<ZVMessageContactModel>(std::move(success)), failureFor(std::move(failure)));
}

void ZVHttpRequest::loadMsgWithReceiveUid(const Text& receiveUid, int64_t page, ModelSuccess<ZVMessageDataModel> success,
                                          Failure failure) {
  // Without a receiver no request is sent and neither block runs; a caller must not wait for one.
  // The value is read only after this test.
  if (!receiveUid) return;
  adaptor_->ZVPOST(path("pagelst"), {{"receive_uid", *receiveUid}, {"page", page}, {"language", language()}},
                   accepted<ZVMessageDataModel>(std::move(success)), failureFor(std::move(failure)));
}

void ZVHttpRequest::sendMsgWithReceiveUid(const Text& receiveUid, const Text& content, EnvelopeSuccess success,
                                          Failure failure) {
  if (!receiveUid || !content) return;
  // The shared code test is not used here because it drops refusals silently. The failure block is
  // therefore copied to two places: this lambda calls it for a refusal, and failureFor wraps it
  // for transport errors.
  adaptor_->ZVPOST(path("send_letter"), {{"receive_uid", *receiveUid}, {"content", *content}},
                   [success, failure](const NSData&, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json&) {
                     if (checkCode(model)) {
                       if (success) success(model);
                       return;
                     }
                     // A refused letter must not look sent: the rider and the chat are told.
                     const std::string text = model->desc.empty() ? NSLocalizedString("z_fans_send_fail") : model->desc;
                     ZVProgressHUD::showErrorWithStatus(text);
                     if (failure) {
                       // The server's code travels in the error's details so that the caller can
                       // tell refusals apart. A code 0 with an empty desc gives the localized
                       // "z_fans_send_fail" text and code 0.
                       failure(NSError(NSURLErrorDomain, NSURLErrorBadServerResponse,
                                       {{NSLocalizedDescriptionKey, text}, {"code", model->code}}));
                     }
                   },
                   failureFor(failure));
}

// The id decides before the type does. Type 1 with id "12" is sent as type 2 with id "12"; type 1
// without an id is sent as type 1 alone; type 2 with a missing or empty id sends nothing and calls
// no block.
void ZVHttpRequest::deleteMsgWithType(uint64_t type, const Text& msgId, EnvelopeSuccess success, Failure failure) {
  nlohmann::json fields;
  if (msgId && !msgId->empty()) {
    // An id names one conversation: it always goes, and never with the type
    // that deletes them all.
    fields = {{"type", 2}, {"id", *msgId}};
  } else if (type == 2) {
    return;  // one conversation, but which: nothing is deleted
  } else {
    fields = {{"type", type}};
  }
  adaptor_->ZVPOST(path("del_letter_lst"), fields, accepted<ZVBaseModel>(std::move(success)),
                   failureFor(std::move(failure)));
}

void ZVHttpRequest::markReadMsgWithReceiveUid(const Text& receiveUid, const Text& lastMsgId, EnvelopeSuccess success,
                                              Failure failure) {
  // Only a missing value stops the call; an empty text passes this test and is sent.
  if (!receiveUid || !lastMsgId) return;
  adaptor_->ZVPOST(path("view_letter"), {{"receive_uid", *receiveUid}, {"letter_id", *lastMsgId}},
                   accepted<ZVBaseModel>(std::move(success)), failureFor(std::move(failure)));
}
