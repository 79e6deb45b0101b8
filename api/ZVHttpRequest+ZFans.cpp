// The community: messages addressed to the rider, posts, language
// partitions, comment deletes, talk bans, searches and feed pages.
#include "api/ZVHttpRequest.h"
#include "api/ZVRequestReplies.h"
#include "common/ZVLog.h"
#include "community/ZVForbitTotleModel.h"
#include "community/ZVLanguageModel.h"
#include "community/ZVSearchModel.h"
#include "community/ZVZfansMessageModel.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "ui/ZVProgressHUD.h"

using zv::api::forwardFailure;
using zv::api::mappedReply;
using zv::api::showingError;

// Sends the community requests and passes their replies on. Each method puts its fields together,
// posts them through adaptor_ and gives it one handler for an answer and one for a failed request.
// Most answers go through mappedReply, which is given the model type the caller expects; the
// others are handled by lambdas that look at the code or pass the raw reply along. Where an id,
// search text or page is required but absent, the method returns before posting and neither
// callback runs. No lambda here captures this, so values it needs later are copied in.
void ZVHttpRequest::requestUnreadMessageDataWithReadType(int readType, int dataType, const Text& page,
                                                         ModelSuccess<ZVZfansMessageModel> success, Failure failure) {
  adaptor_->ZVPOST(URLForPath("News/remindpage"),
                   {{"type", readType}, {"data_type", dataType}, {"page", page.value_or("")}},
                   mappedReply<ZVZfansMessageModel>(std::move(success)), showingError(std::move(failure)));
}

// An absent id does not stop this request, unlike the comment delete below: it goes out with an
// empty id field.
void ZVHttpRequest::clearUnreadMessageByDataType(int dataType, const Text& messageId, EnvelopeSuccess success,
                                                 Failure failure) {
  adaptor_->ZVPOST(URLForPath("News/type_del_news"), {{"type", dataType}, {"id", messageId.value_or("")}},
                   mappedReply<ZVBaseModel>(std::move(success)), showingError(std::move(failure)));
}

// The failure callback is left unnamed and is not called. A request that fails here is dropped
// without a message, so a caller must not wait for word of it.
void ZVHttpRequest::MessageMarkReadWithDataType(int dataType, const std::string& messageID, EnvelopeSuccess success,
                                                Failure) {
  adaptor_->ZVPOST(URLForPath("News/type_view_news"), {{"type", dataType}, {"id", messageID}},
                   mappedReply<ZVBaseModel>(std::move(success)), [](const NSError&) {});
}

// Success is called for code 1 with the post and for code 4 with a null post. Any other code
// reaches neither callback.
void ZVHttpRequest::MessageRequestDetailVCWithPID(
    const Text& pid, std::function<void(const nlohmann::json& post, const std::shared_ptr<ZVBaseModel>& model)> success,
    Failure failure) {
  if (!pid) return;
  adaptor_->ZVPOST(URLForPath("Circle/view_one"), {{"p_id", *pid}},
                   [success](const NSData&, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
                     if (model->code == 1) {
                       // The post is also null when the reply has no data field, so only
                       // model->code tells that case from a deleted post.
                       if (success) success(reply.value("data", nlohmann::json()), model);
                     } else if (model->code == 4) {
                       // The post is gone: the server says so, and the opener learns it from the null post.
                       ZVProgressHUD::showErrorWithStatus(NSString::stringWithFormat("%@", model->desc));
                       if (success) success(nullptr, model);
                     }
                   },
                   forwardFailure(std::move(failure), false));
}

void ZVHttpRequest::ZfansChooseLanguageListSuccessBlock(ModelSuccess<ZVLanguageModel> success, Failure) {
  // Built outside the lambda because success is moved away here; the lambda then keeps its own
  // copy of the finished handler.
  auto mapped = mappedReply<ZVLanguageModel>(std::move(success));
  adaptor_->ZVPOST(URLForPath("Circle/partition"), {{"language", language()}},
                   [mapped](const NSData& data, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
                     // A reply with another code is dropped quietly: the caller hears nothing and
                     // no list is mapped from it.
                     if (model->code == 1) mapped(data, model, reply);
                   },
                   showingError());
}

void ZVHttpRequest::ZfansCommentDeleteWithCommentCid(const Text& cid, EnvelopeSuccess success, Failure failure) {
  if (!cid) return;
  adaptor_->ZVPOST(URLForPath("Circle/del_pl"), {{"cid", *cid}, {"language", language()}},
                   mappedReply<ZVBaseModel>(std::move(success)), showingError(std::move(failure)));
}

// Bans or frees a member's talk according to forbitType, which is put into the fields as text, so
// 1 is sent as "1".
void ZVHttpRequest::ZfansForbitWithFuid(const Text& fuid, int forbitType, EnvelopeSuccess success, Failure failure) {
  if (!fuid) return;
  adaptor_->ZVPOST(URLForPath("Circle/off_talk"),
                   {{"f_uid", *fuid}, {"language", language()}, {"type", NSString::stringWithFormat("%i", forbitType)}},
                   [success](const NSData&, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json&) {
                     // Runs for every answered request, refused ones included, so the caller must
                     // look at model->code before changing its own state. The message follows the
                     // callback, and so comes after anything the callback itself displays.
                     if (success) success(model);
                     if (model->code == 1) {
                       ZVProgressHUD::showSuccessWithStatus(model->desc);
                     } else {
                       ZVProgressHUD::showErrorWithStatus(model->desc);
                     }
                   },
                   [failure](const NSError& error) {
                     ZVLog("%@", error.description());
                     // Shown before the caller's failure runs, so the caller need not display the
                     // error again.
                     showError(error);
                     if (failure) failure(error);
                   });
}

void ZVHttpRequest::ZFansForbitListPage(const std::string& page, ModelSuccess<ZVForbitTotleModel> success,
                                        Failure failure) {
  adaptor_->ZVPOST(URLForPath("Circle/ot_lst"), {{"language", language()}, {"page", page}},
                   mappedReply<ZVForbitTotleModel>(std::move(success)), showingError(std::move(failure)));
}

// Has no page argument and maps to ZVSearchModel; the overload below takes a page and maps to
// ZVForbitTotleModel. The argument list decides which endpoint is asked.
void ZVHttpRequest::ZFansSearchWithSearchText(const Text& searchText, ModelSuccess<ZVSearchModel> success,
                                              Failure failuer) {
  if (!searchText) return;
  adaptor_->ZVPOST(URLForPath("Circle/Zsearch"), {{"condition", *searchText}, {"language", language()}},
                   mappedReply<ZVSearchModel>(std::move(success)), forwardFailure(std::move(failuer), false));
}

void ZVHttpRequest::ZFansSearchWithSearchText(const Text& searchText, const Text& page,
                                              ModelSuccess<ZVForbitTotleModel> success, Failure failure) {
  if (!searchText || !page) return;
  adaptor_->ZVPOST(URLForPath("Circle/common_userlist"),
                   {{"condition", *searchText}, {"language", language()}, {"page", *page}},
                   mappedReply<ZVForbitTotleModel>(std::move(success)), showingError(std::move(failure)));
}

void ZVHttpRequest::ZFansSearchDynamicWithSearchText(
    const Text& searchText, const Text& page,
    std::function<void(const std::shared_ptr<ZVForbitTotleModel>& model, const nlohmann::json& reply)> success,
    Failure failure) {
  // Both values are required, as they are dereferenced for the fields below.
  if (!searchText || !page) return;
  adaptor_->ZVPOST(URLForPath("Circle/common_publish"),
                   {{"condition", *searchText}, {"language", language()}, {"page", *page}},
                   [success](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
                     // Without a callback the reply is not mapped at all.
                     if (!success) return;
                     auto model = zv::ModelMapper::objectWithKeyValues<ZVForbitTotleModel>(reply);
                     // A reply that cannot be mapped becomes an empty model, so the callback never
                     // receives a null one. The code is not tested here; the caller can read it
                     // from the raw reply, its second argument.
                     success(model ? model : std::make_shared<ZVForbitTotleModel>(), reply);
                   },
                   showingError(std::move(failure)));
}

// Hands over the raw reply first and the model second, the reverse of the dynamic search above.
// The failure callback is unnamed and never runs.
void ZVHttpRequest::ZFansDataRequestWithType(
    int64_t type, const Text& page,
    std::function<void(const nlohmann::json& reply, const std::shared_ptr<ZVBaseModel>& model)> success, Failure) {
  // Type 0 counts as no type: nothing is posted, just as when the page is absent.
  if (type == 0 || !page) return;
  // Kept in a variable because it is used twice, for the post and, copied into the lambda, for the
  // log line when the answer arrives.
  const std::string url = URLForPath("Circle/Newslstpage");
  // "uid" goes along as the server has always had it; the session says who asks.
  const nlohmann::json fields = {{"page", *page},
                                 {"uid", NSUserDefaults::standardUserDefaults()->stringForKey("zv_uid")},
                                 {"type", NSString::stringWithFormat("%zi", type)},
                                 {"language", language()}};
  adaptor_->ZVPOST(url, fields,
                   [success, url](const NSData& data, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
                     ZVLog("%@", ZVHttpAdaptor::replyText(url, data, &reply));
                     // Called whatever the code is, so the caller has to judge model->code before
                     // using the feed data.
                     if (success) success(reply, model);
                   },
                   showingError());
}
