/*
 * Sends the rider circle's requests to the server and turns replies into HUD messages,
 * notifications or caller blocks. Status, essence and stick calls read the reply's text code here,
 * while the thin wrappers hand the work to POSTForReply. Publishing has two stages: uploadData
 * sends the photos on a background queue and stores their entries, then pubilshDynamicsWithBlock
 * posts the text with those entries as one string. The stages share the upload members, so they
 * must run in that order.
 */
#include "api/DataRequestManger.h"

#include "api/ZVHttpManager.h"
#include "api/ZVHttpRequest.h"
#include "common/ZVHelper.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/kits/ModelMapper.h"
#include "platform/network/NSURLError.h"
#include "ui/ZVProgressHUD.h"

namespace {

// Only a text code counts: a number 1, a missing code or a reply that is no object all give an
// empty result, which matches no case. A match on "01" therefore also proves that the reply is an
// object.
std::string codeOf(const nlohmann::json& reply) {
  auto code = reply.find("code");
  return code != reply.end() && code->is_string() ? code->get<std::string>() : std::string();
}

// A value as "%@" shows it: a text as it stands, a number by its digits.
std::string shown(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "(null)";
  return value.dump();
}


}  // namespace

DataRequestManger::~DataRequestManger() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// The block receives its flags as digit text, not as numbers. The failure block runs only when the
// request itself fails, not for a code the server sends back.
void DataRequestManger::checkTheDynamicStatusWithDictionary(
    const nlohmann::json& dictionary,
    std::function<void(const std::string& essence, const std::string& stick, const std::string& forbid)> returnBlock,
    std::function<void()> failure) {
  ZVHttpManager::HTTPRequest(
      ZVHttpRequest::URLForPath("Circle/n_status"), "POST", dictionary,
      [returnBlock](const nlohmann::json& reply) {
        ZVProgressHUD::dismiss();
        const std::string code = codeOf(reply);
        if (code == "01") {
          const nlohmann::json data = reply.value("data", nlohmann::json::object());
          auto flag = [&](const char* key) {
            // A missing key, a value that asInteger can't read or data that is no object all count
            // as 0, so the caller gets "0" and not a gap.
            const int64_t value =
                data.is_object() ? zv::model_detail::asInteger(data.value(key, nlohmann::json())).value_or(0) : 0;
            return NSString::stringWithFormat("%zi", value);
          };
          if (returnBlock) returnBlock(flag("jinghua"), flag("zhiding"), flag("off_talk"));
        } else if (code == "04") {
          // Here the first argument carries the code itself, not a flag. Callers must test it for
          // "04" before reading it as the essence state.
          if (returnBlock) returnBlock("04", "", "");
        }
      },
      [failure](const NSError&) {
        if (failure) failure();
      });
}

// Sets or removes the essence mark, depending on andType: "1" picks the messages for setting, "2"
// those for removing. The returnData block runs only for code "05", when the post has gone, so the
// caller can drop it from its list.
void DataRequestManger::installEssenceWithDictionary(const nlohmann::json& dictionary, const std::string& andType,
                                                     std::function<void()> returnData) {
  // Works on a copy, so the caller's dictionary stays unchanged. Anything but an object is
  // replaced by an empty one, because a text key on an array or a plain value would throw.
  nlohmann::json fields = dictionary.is_object() ? dictionary : nlohmann::json::object();
  fields["type"] = andType;
  ZVHttpManager::HTTPRequest(
      ZVHttpRequest::URLForPath("Circle/jinghua"), "POST", fields,
      [andType, returnData](const nlohmann::json& reply) {
        const char* done = nullptr;
        const char* refused = nullptr;
        if (andType == "1") {
          done = "z_fans_essence_success";
          refused = "z_fans_essence_fail";
        } else if (andType == "2") {
          done = "z_fans_noessence_success";
          refused = "z_fans_noessence_fail";
        } else {
          // With another type the request has still been sent; its reply is dropped because there
          // is no message to go with it.
          return;
        }
        const std::string code = codeOf(reply);
        if (code == "01") {
          ZVProgressHUD::showSuccessWithStatus(NSLocalizedString(done));
          // Posted only after the server has accepted the change, so listeners can refresh from
          // the new state.
          NSNotificationCenter::defaultCenter()->postNotificationName("essence");
        } else if (code == "02") {
          ZVProgressHUD::showErrorWithStatus(NSLocalizedString(refused));
        } else if (code == "05") {
          ZVProgressHUD::showWarningWithStatus(NSLocalizedString("z_fans_dynamic_delete"));
          if (returnData) returnData();
        }
      },
      [](const NSError&) { ZVProgressHUD::showErrorWithStatus(NSLocalizedString("l_zfans_stick_fail")); });
}

void DataRequestManger::stickWithDictionary(const nlohmann::json& dictionary, std::function<void()>) {
  ZVHttpManager::HTTPRequest(
      ZVHttpRequest::URLForPath("Circle/top"), "POST", dictionary,
      [](const nlohmann::json& reply) {
        // Everything but "01" counts as a refusal, including a reply without a code, so the rider
        // gets a message either way.
        if (codeOf(reply) == "01") ZVProgressHUD::showSuccessWithStatus(NSLocalizedString("l_zfans_stick_success"));
        else ZVProgressHUD::showErrorWithStatus(NSLocalizedString("l_zfans_stick_fail"));
      },
      [](const NSError&) { ZVProgressHUD::showErrorWithStatus(NSLocalizedString("l_zfans_stick_fail")); });
}

// Like the four wrappers below, it reads no reply code and shows no HUD here; judging the reply is
// left to the block.
void DataRequestManger::requestUserInforWithNSDictionary(const nlohmann::json& dictionary, ReplyBlock BackUserData) {
  ZVHttpManager::POSTForReply(ZVHttpRequest::URLForPath("Getinfo/userinfo_page"), dictionary, std::move(BackUserData));
}

void DataRequestManger::clearMessageWithDictionary(const nlohmann::json& dictionary, ReplyBlock ReturnData) {
  ZVHttpManager::POSTForReply(ZVHttpRequest::URLForPath("News/type_del_news"), dictionary, std::move(ReturnData));
}

void DataRequestManger::praiseDynamicWithDictionary(const nlohmann::json& dictionary, ReplyBlock block,
                                                    std::function<void()> heldBack) {
  ZVHttpManager::POSTForReply(ZVHttpRequest::URLForPath("Circle/dianzan"), dictionary, std::move(block),
                              std::move(heldBack));
}

void DataRequestManger::commentDynamicWithDictionary(const nlohmann::json& dictionary, ReplyBlock block,
                                                     std::function<void()> heldBack) {
  ZVHttpManager::POSTForReply(ZVHttpRequest::URLForPath("Circle/pinglun"), dictionary, std::move(block),
                              std::move(heldBack));
}

void DataRequestManger::deleteDynamicWithDictionary(const nlohmann::json& dictionary, ReplyBlock block,
                                                    std::function<void()> heldBack) {
  ZVHttpManager::POSTForReply(ZVHttpRequest::URLForPath("Circle/del_publish"), dictionary, std::move(block),
                              std::move(heldBack));
}

std::string DataRequestManger::imageListText(const nlohmann::json& entries) {
  std::string text;
  if (!entries.is_array()) return text;
  for (size_t i = 0; i < entries.size(); ++i) {
    const nlohmann::json& entry = entries[i];
    auto field = [&](const char* key) {
      // An absent field or an entry that is no object becomes "(null)", so every entry keeps its
      // four places.
      return shown(entry.is_object() ? entry.value(key, nlohmann::json()) : nlohmann::json());
    };
    // In the first format "%@" is the width and the last "@" is the separator. The final entry
    // uses the format without it, so the text never ends in "@".
    text += NSString::stringWithFormat(i + 1 < entries.size() ? "%@|%@|%@|%@@" : "%@|%@|%@|%@", field("img"),
                                       field("thumb_img"), field("height"), field("width"));
  }
  return text;
}

// All or nothing: for two photos the reply must hold both "Filedata0" and "Filedata1" as objects,
// otherwise the result is nullopt. Walking by index keeps the entries in the order of the photos,
// whatever order the reply has them in.
std::optional<nlohmann::json> DataRequestManger::uploadedEntries(const nlohmann::json& reply, size_t photoCount) {
  if (!reply.is_object() || codeOf(reply) != "01") return std::nullopt;
  const nlohmann::json data = reply.value("data", nlohmann::json());
  nlohmann::json entries = nlohmann::json::array();
  for (size_t i = 0; i < photoCount; ++i) {
    const std::string key = NSString::stringWithFormat("Filedata%d", static_cast<int>(i));
    // The order of the tests matters: contains guards the index, since reading an absent key of a
    // const object with [] is undefined.
    if (!data.is_object() || !data.contains(key) || !data[key].is_object()) return std::nullopt;
    entries.push_back(data[key]);
  }
  return entries;
}

void DataRequestManger::uploadData(const std::vector<std::shared_ptr<UIImage>>& photos, const std::string& content,
                                   ReplyBlock andFinishedBlock) {
  uploadPothoArray = photos;
  uploadContent = content;
  // Keeps the manager alive until the background work ends, even if the caller lets go of it. It
  // must already be owned by a shared_ptr.
  auto self = shared_from_this();
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [self, andFinishedBlock] {
    const size_t count = self->uploadPothoArray.size();
    const nlohmann::json fields = {{"uid", NSUserDefaults::standardUserDefaults()->stringForKey("zv_uid")},
                                   {"mac", ZVHelper::sharedManager()->uuid()}};
    // The reply comes back as the return value, so the thread waits for the whole upload; that is
    // why this runs on a global queue.
    const nlohmann::json reply = ZVHelper::sharedManager()->PostImagesToServer(
        ZVHttpRequest::URLForPath("Circle/upload_new"), fields, self->uploadPothoArray);
    // Cleared first so that the images of an earlier post can't end up in this one.
    self->uploadImgUrlArray = nlohmann::json::array();
    auto entries = uploadedEntries(reply, count);
    // A text-only post goes on even when the upload reply is unusable: with count 0 there is
    // nothing to lose, and the image list stays empty. With photos, a single missing entry stops
    // the post.
    if (!entries && count > 0) {
      // Published without its photos the post would not be what the rider wrote.
      std::string desc = reply.is_object() && reply.value("desc", nlohmann::json()).is_string()
                             ? reply["desc"].get<std::string>()
                             : std::string("The photos could not be uploaded");
      const NSError error(NSURLErrorDomain, NSURLErrorBadServerResponse, {{NSLocalizedDescriptionKey, desc}});
      // The HUD and the caller's block go back to the main queue, since this code runs on a
      // background thread. The block gets a null reply with the error, the same shape as a failed
      // publish.
      dispatch_async(dispatch_get_main_queue(), [andFinishedBlock, error] {
        ZVProgressHUD::showErrorWithStatus(NSLocalizedString("z_fans_send_fail"));
        if (andFinishedBlock) andFinishedBlock(nullptr, error);
      });
      return;
    }
    if (entries) self->uploadImgUrlArray = std::move(*entries);
    self->pubilshDynamicsWithBlock(andFinishedBlock);
  });
}

// The second stage, run on the upload's background queue. It reads uploadContent and
// uploadImgUrlArray, so both must be set before the call.
void DataRequestManger::pubilshDynamicsWithBlock(ReplyBlock block) {
  const nlohmann::json fields = {{"uid", NSUserDefaults::standardUserDefaults()->stringForKey("zv_uid")},
                                 {"mac", ZVHelper::sharedManager()->uuid()},
                                 {"content", uploadContent},
                                 {"img", imageListText(uploadImgUrlArray)},
                                 {"language", ZVHttpRequest::language()}};
  ZVHttpManager::HTTPRequest(
      ZVHttpRequest::URLForPath("Circle/publish"), "POST", fields,
      [block](const nlohmann::json& reply) {
        // Any reply that arrives counts as delivered here, whatever its code, so the block has to
        // check the code itself.
        if (block) block(reply, std::nullopt);
      },
      [block](const NSError& error) {
        ZVProgressHUD::showErrorWithStatus(NSLocalizedString("z_fans_send_fail"));
        if (block) block(nullptr, error);
      });
}
