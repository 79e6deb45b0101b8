// The banner of the maker's public account on WeChat.
#include "api/ZVHttpRequest.h"
#include "api/ZVRequestReplies.h"
#include "community/ZVPublicNumberTotalModel.h"

// Fetches the public account's banner as a ZVPublicNumberTotalModel through mappedReply, and posts
// a read mark to Generalize/read without fields. Both requests drop their errors: the Failure
// argument is unnamed and not called.
void ZVHttpRequest::publicNumberReuqestDataSuccess(ModelSuccess<ZVPublicNumberTotalModel> success, Failure) {
  adaptor_->ZVPOST(URLForPath("Generalize/index"), {{"language", language()}, {"platform", "iOS"}},
                   zv::api::mappedReply<ZVPublicNumberTotalModel>(std::move(success)), [](const NSError&) {});
}

void ZVHttpRequest::publicNumberMarkData() {
  adaptor_->ZVPOST(URLForPath("Generalize/read"), nullptr,
                   [](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json&) {},
                   [](const NSError&) {});
}
