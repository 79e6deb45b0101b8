// The points mall: goods, addresses, exchange orders and the lottery.
#include "api/ZVBSSDK.h"
#include "api/ZVHttpRequest.h"
#include "api/ZVRequestReplies.h"
#include "common/ZVHelper.h"
#include "common/ZVLog.h"
#include "mall/ZVAreaModel.h"
#include "mall/ZVConfirmModel.h"
#include "mall/ZVDrawHomePageModel.h"
#include "mall/ZVPrizeModel.h"
#include "mall/ZVRecordTotleModel.h"
#include "mall/ZVTotleAddressModel.h"
#include "mall/ZVTotleDetailGoodsModel.h"
#include "mall/ZVTotleGoodsModel.h"
#include "mall/ZVTotlePrizeRecordModel.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "ui/ZVProgressHUD.h"

using zv::api::mappedReply;
using zv::api::showingError;

namespace {

std::string path(const char* action) { return ZVHttpRequest::URLForPath(std::string("Zpointstore/") + action); }

// The list replies carry the rider's addresses: the log gets their size only.
template <class Model>
ZVHttpAdaptor::Success loggedBySize(const char* label, ZVHttpRequest::ModelSuccess<Model> success) {
  // The label is captured as a bare pointer, so it must outlive the request. The string literals
  // passed in this code do.
  auto mapped = mappedReply<Model>(std::move(success));
  return [label, mapped](const NSData& data, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
    ZVLog("%@%zu bytes", label, data.size());
    mapped(data, model, reply);
  };
}

// Tells the failure block (when given) that the server refused: its desc was shown.
void refused(const ZVHttpRequest::Failure& failure, const std::string& desc) {
  // Shows nothing itself: callers put the desc on screen first, then call this so that a waiting
  // screen can stop.
  if (!failure) return;
  failure(NSError(ZVHttpRequestErrorDomain, ZVHttpRequestErrorRefused, {{NSLocalizedDescriptionKey, desc}}));
}

// The balance of a reply, as the draw hands it on: a text as it stands, a
// number as its digits, anything else (none) the empty text.
std::string balanceText(const nlohmann::json& reply) {
  auto balance = reply.find("my_zpoint");
  if (balance == reply.end()) return {};
  return zv::model_detail::asString(*balance).value_or("");
}

}  // namespace

// Takes an unsigned code, so a caller with a signed one has to rule out negative values before the
// cast.
bool ZVHttpRequest::checkErrorCode(uint64_t code) { return code == 1; }

void ZVHttpRequest::integralGoodsListWithPage(const std::string& page, ModelSuccess<ZVTotleGoodsModel> success,
                                              Failure failure) {
  // The page goes out as text, just as the caller gave it. No reply code is tested here.
  adaptor_->ZVPOST(path("index"), {{"page", page}, {"language", language()}},
                   mappedReply<ZVTotleGoodsModel>(std::move(success)), showingError(std::move(failure)));
}

void ZVHttpRequest::integralGoodsDetailedWithproductID(const Text& productID,
                                                       ModelSuccess<ZVTotleDetailGoodsModel> success, Failure failure) {
  // A missing id means no request and no block, the same rule the other calls with a required id
  // follow.
  if (!productID) return;
  // The page field is fixed at "1"; only the product id picks what is returned.
  adaptor_->ZVPOST(path("productdetail"), {{"page", "1"}, {"product_id", *productID}, {"language", language()}},
                   mappedReply<ZVTotleDetailGoodsModel>(std::move(success)), showingError(std::move(failure)));
}

void ZVHttpRequest::integralRecordRequestSuccess(ModelSuccess<ZVRecordTotleModel> success, Failure failure) {
  // The wrapper logs the size and then maps the reply, so the addresses stay out of this log line
  // while the caller still gets the full model.
  adaptor_->ZVPOST(path("order_record"), {{"language", language()}},
                   loggedBySize<ZVRecordTotleModel>("兑换记录:", std::move(success)), showingError(std::move(failure)));
}

void ZVHttpRequest::integralAddressListRequestSuccess(ModelSuccess<ZVTotleAddressModel> success, Failure failure) {
  adaptor_->ZVPOST(path("lst_address"), {{"language", language()}},
                   loggedBySize<ZVTotleAddressModel>("地址列表:", std::move(success)), showingError(std::move(failure)));
}

void ZVHttpRequest::getAreaInforWithProvinceID(
    const Text& provinceID, std::function<void(const std::vector<std::shared_ptr<ZVAreaModel>>&)> success,
    Failure failure) {
  // A missing province does not stop this call, unlike the missing ids elsewhere: it is sent as an
  // empty text.
  adaptor_->ZVPOST(path("address"), {{"province_id", provinceID.value_or("")}, {"language", language()}},
                   [success](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
                     if (!success) return;
                     auto data = reply.find("data");
                     // A reply without "data" still calls the success block, with an empty list,
                     // so a waiting caller gets its answer.
                     success(data == reply.end()
                                 ? std::vector<std::shared_ptr<ZVAreaModel>>{}
                                 : zv::ModelMapper::objectArrayWithKeyValuesArray<ZVAreaModel>(*data));
                   },
                   showingError(std::move(failure)));
}

void ZVHttpRequest::modifyAddressWithProvince(const Text& province, const Text& city, const Text& address,
                                              const Text& name, const Text& tel, const Text& address_id,
                                              const Text& status, EnvelopeSuccess success, Failure failure) {
  // All seven values must be present, or nothing is sent and no block runs. Empty texts count as
  // present, so a caller with no value for a field such as address_id has to pass "" rather than
  // leave it out.
  if (!province || !city || !address || !name || !tel || !address_id || !status) return;
  const nlohmann::json fields = {{"province", *province}, {"city", *city},     {"address", *address},
                                 {"name", *name},         {"tel", *tel},       {"address_id", *address_id},
                                 {"status", *status},     {"language", language()}};
  // The failure block is called directly instead of through showingError, so telling the user
  // about a failed save is left to the caller. The lambda tests the block first because calling an
  // empty std::function throws.
  adaptor_->ZVPOST(path("add_address"), fields, mappedReply<ZVBaseModel>(std::move(success)),
                   [failure](const NSError& error) {
                     if (failure) failure(error);
                   });
}

void ZVHttpRequest::deleteAddressWithAddressId(const Text& addressId, EnvelopeSuccess success, Failure failureBlock) {
  if (!addressId) return;
  adaptor_->ZVPOST(path("del_address"), {{"address_id", *addressId}, {"language", language()}},
                   mappedReply<ZVBaseModel>(std::move(success)), showingError(std::move(failureBlock)));
}

void ZVHttpRequest::setDefaultAddressWithAddressId(const Text& addressId, EnvelopeSuccess success,
                                                   Failure failureBlock) {
  if (!addressId) return;
  // Sends only the id of the address; the caller's own list is not touched here and has to be
  // updated from the success block.
  adaptor_->ZVPOST(path("set_defaddress"), {{"address_id", *addressId}, {"language", language()}},
                   mappedReply<ZVBaseModel>(std::move(success)), showingError(std::move(failureBlock)));
}

void ZVHttpRequest::checkInventoryWithpPoductID(const std::string& productID, EnvelopeSuccess success,
                                                Failure failure) {
  adaptor_->ZVPOST(path("check_inventory"), {{"product_id", productID}, {"language", language()}},
                   [success](const NSData&, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json&) {
                     // Negative codes are turned away before the cast, which would make -1 into
                     // 18446744073709551615. Any code but 1 ends here with no message and no
                     // block, so the success block means the check passed.
                     if (model->code < 0 || !checkErrorCode(static_cast<uint64_t>(model->code))) return;
                     if (success) success(model);
                   },
                   showingError(std::move(failure)));
}

void ZVHttpRequest::confirmOrderWithAddressID(const Text& addressID, const Text& product_id,
                                              ModelSuccess<ZVConfirmModel> success, Failure failure) {
  if (!addressID || !product_id) return;
  // The mapping takes over the success block here, outside the lambda, so the lambda needs to
  // capture only the finished mapping.
  auto mapped = mappedReply<ZVConfirmModel>(std::move(success));
  adaptor_->ZVPOST(path("confirm_order"),
                   {{"address_id", *addressID}, {"product_id", *product_id}, {"language", language()}},
                   [mapped](const NSData& data, const std::shared_ptr<ZVBaseModel>& model, const nlohmann::json& reply) {
                     // The code is tested before the mapping, so a refusal never reaches the
                     // success block as an order. The user sees the server's desc, and the failure
                     // block is not called.
                     if (model->code != 1) {
                       ZVProgressHUD::showErrorWithStatus(model->desc);
                       return;
                     }
                     mapped(data, model, reply);
                   },
                   showingError(std::move(failure)));
}

// The order's four fields are packed into one text, and only that text and the language are sent.
// Every way out after the id test tells the user or the caller something: packing failed,
// transport failed, refused or accepted.
void ZVHttpRequest::submitConfirmOrderWithAddressId(const Text& addressId, const Text& product_id,
                                                    const std::string& record_id, const std::string& note,
                                                    EnvelopeSuccess success, Failure failureBlock) {
  if (!addressId || !product_id) return;
  const nlohmann::json order = {
      {"address_id", *addressId}, {"product_id", *product_id}, {"record_id", record_id}, {"note", note}};
  // An empty result is the sign that packing failed, so it has to be tested before the request is
  // built.
  const std::string content = ZVBSSDK::checkCode(order);
  if (content.empty()) {
    // Without it the server would get an order of nothing but a language.
    ZVLog("the order's content could not be made; nothing sent");
    ZVProgressHUD::showErrorWithStatus(NSLocalizedString("s_order_fail"));
    if (failureBlock) {
      // The failure block is queued rather than called at once, so it runs after this function has
      // returned, as it would for a failed request. Its error code differs from the one for a
      // refusal, which lets the caller tell "never sent" from "turned down".
      dispatch_async(dispatch_get_main_queue(), [failureBlock] {
        failureBlock(NSError(ZVHttpRequestErrorDomain, ZVHttpRequestErrorContentNotProtected,
                             {{NSLocalizedDescriptionKey, "The order's content could not be made."}}));
      });
    }
    return;
  }
  adaptor_->ZVPOST(path("order"), {{"content", content}, {"language", language()}},
                   [success, failureBlock](const NSData&, const std::shared_ptr<ZVBaseModel>& model,
                                           const nlohmann::json& reply) {
                     // This test comes before the balance is stored, so a refused order leaves the
                     // saved balance as it was.
                     if (model->code != 1) {
                       ZVProgressHUD::showErrorWithStatus(model->desc);
                       refused(failureBlock, model->desc);
                       return;
                     }
                     // The balance is the rider's whether or not a screen waits for it.
                     if (auto balance = reply.find("my_zpoint"); balance != reply.end() && balance->is_string()) {
                       // Only a text is stored: "350" replaces the saved value, while a number 350
                       // or a missing field leaves it alone. It is written before the success
                       // block runs, so a screen that reads the saved balance there finds the new
                       // one.
                       NSUserDefaults::standardUserDefaults()->setObject(balance->get<std::string>(), kOwnedZpointKey);
                     }
                     if (success) success(model);
                   },
                   showingError(failureBlock));
}

void ZVHttpRequest::drawHomePagesuccess(ModelSuccess<ZVDrawHomePageModel> success, Failure failureBlock) {
  adaptor_->ZVPOST(path("lucky_index"), {{"language", language()}},
                   [success](const NSData&, const std::shared_ptr<ZVBaseModel>&, const nlohmann::json& reply) {
                     // The page is mapped from the whole reply, not from "data", and its own code
                     // and desc are used below instead of the envelope model's.
                     auto page = zv::ModelMapper::objectWithKeyValues<ZVDrawHomePageModel>(reply);
                     // An empty page replaces a failed mapping, so the reads below never meet a
                     // null pointer.
                     if (!page) page = std::make_shared<ZVDrawHomePageModel>();
                     // The page's code is converted from text: "4" gives 4, and a text that does
                     // not start with a number gives 0, which is refused below.
                     const int64_t code = NSString::integerValue(page->code);
                     // Codes 1 and 4 both hand the page to the caller, which has to look at the
                     // code itself to tell them apart. Any other code shows the desc and calls
                     // neither block.
                     if (code != 1 && code != 4) {
                       ZVProgressHUD::showErrorWithStatus(page->desc);
                       return;
                     }
                     if (success) success(page);
                   },
                   showingError(std::move(failureBlock)));
}

void ZVHttpRequest::lotteryActivityWithKey(const std::string& key, ModelSuccess<ZVPrizeModel> success,
                                           Failure failureBlock) {
  // Kept in a variable because the reply's log line needs the same address: replyText takes it
  // along with the bytes.
  const std::string url = path("lucky_draw");
  // The key signs the device id too: the server needs it to check the signature.
  adaptor_->ZVPOST(url, {{"key", key}, {"mac", ZVHelper::sharedManager()->uuid()}, {"language", language()}},
                   [success, failureBlock, url](const NSData& data, const std::shared_ptr<ZVBaseModel>& model,
                                                const nlohmann::json& reply) {
                     // The parsed reply is passed along so that the log gets its masked JSON
                     // instead of the raw text. Logging comes before the code test, so refused
                     // draws are logged too.
                     ZVLog("----%@", ZVHttpAdaptor::replyText(url, data, &reply));
                     const int64_t code = model->code;
                     // Codes 1, 2, 4 and 5 count as answers and reach the success block inside the
                     // prize; a 0 or a 3, for example, is shown as an error and goes to the
                     // failure block.
                     if (code != 1 && code != 2 && code != 4 && code != 5) {
                       ZVProgressHUD::showErrorWithStatus(model->desc);
                       refused(failureBlock, model->desc);
                       return;
                     }
                     if (!success) return;
                     std::shared_ptr<ZVPrizeModel> prize;
                     if (auto data = reply.find("data"); data != reply.end()) {
                       prize = zv::ModelMapper::objectWithKeyValues<ZVPrizeModel>(*data);
                     }
                     // "data" may be missing or fail to map, and the caller still gets a prize
                     // object to read the code, desc and balance from.
                     if (!prize) prize = std::make_shared<ZVPrizeModel>();
                     // A refusal carries its reason in the envelope, not in "data".
                     if (prize->desc.empty()) prize->desc = model->desc;
                     // The envelope's code overwrites whatever the mapping of "data" left there. A
                     // reply {"code":5,"desc":"none left","my_zpoint":80} without "data" becomes a
                     // prize with code 5, desc "none left" and balance "80".
                     prize->code = code;
                     // The balance stands beside "data" in the reply, so the mapping above cannot
                     // pick it up. Unlike the order, the draw does not save it; the caller gets it
                     // only through the prize.
                     prize->my_zpoint = balanceText(reply);
                     success(prize);
                   },
                   showingError(failureBlock));
}

void ZVHttpRequest::prizeRecordsuccess(ModelSuccess<ZVTotlePrizeRecordModel> success, Failure failureBlock) {
  // Fetches the list of past draws in a single request without a page field. The reply's code is
  // not tested here.
  adaptor_->ZVPOST(path("lucky_draw_record"), {{"language", language()}},
                   mappedReply<ZVTotlePrizeRecordModel>(std::move(success)), showingError(std::move(failureBlock)));
}

void ZVHttpRequest::drawPrizesuccess(ModelSuccess<ZVTotlePrizeRecordModel> success, Failure failureBlock) {
  // Makes no draw: it asks for the same record list, so a change to prizeRecordsuccess changes
  // this call as well. Both blocks are moved on and must not be used here afterwards.
  prizeRecordsuccess(std::move(success), std::move(failureBlock));
}
