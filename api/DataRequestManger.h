#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.h"

class UIImage;

// The community requests of the post screens, through the older layer
// (ZVHttpManager, "POST"): a post's status, essence and stick (moderation),
// praises, comments and deleting a post, a user's page, deleting a message,
// and sending a post with its photos.
// Unlike the request object's endpoints these react to the codes themselves
// with HUD messages. Reply and failure blocks run on the main queue.
class DataRequestManger : public std::enable_shared_from_this<DataRequestManger> {
 public:
  // Exactly one of the two: (the reply's envelope, nullopt) when the request
  // got an answer, (null, the error) when it did not.
  using ReplyBlock = std::function<void(const nlohmann::json& reply, const std::optional<NSError>& error)>;

  static std::shared_ptr<DataRequestManger> init() { return std::make_shared<DataRequestManger>(); }
  ~DataRequestManger();

  // The photos of the post being sent as the server described them ("img",
  // "thumb_img", "height", "width"), in photo order.
  nlohmann::json uploadImgUrlArray = nlohmann::json::array();
  std::vector<std::shared_ptr<UIImage>> uploadPothoArray;
  std::string uploadContent;

  // "Circle/n_status": code "01" gives the essence, stick and talk-ban flags
  // as texts ("0" when absent), "04" (the post is gone) gives "04", "", "".
  void checkTheDynamicStatusWithDictionary(
      const nlohmann::json& dictionary,
      std::function<void(const std::string& essence, const std::string& stick, const std::string& forbid)> returnBlock,
      std::function<void()> failure);
  // "Circle/jinghua" with "type" set: "1" makes the post essence, "2" takes
  // that away. "01" tells the success and posts "essence"; "02" the refusal;
  // "05" (the post was deleted) warns and calls the block.
  void installEssenceWithDictionary(const nlohmann::json& dictionary, const std::string& andType,
                                    std::function<void()> returnData);
  // "Circle/top": "01" tells the success, anything else the refusal. The
  // block is never called.
  void stickWithDictionary(const nlohmann::json& dictionary, std::function<void()> returnData);
  // "Getinfo/userinfo_page".
  void requestUserInforWithNSDictionary(const nlohmann::json& dictionary, ReplyBlock BackUserData);
  // "News/type_del_news" with the dictionary's fields.
  void clearMessageWithDictionary(const nlohmann::json& dictionary, ReplyBlock ReturnData);

  // The post screens' own actions; each block gets the reply or the
  // transport error, and heldBack runs instead when the reply was a
  // login-state code the request layer answered itself.
  // "Circle/dianzan" ("p_id"): a praise of the session's user; "03" once praised.
  void praiseDynamicWithDictionary(const nlohmann::json& dictionary, ReplyBlock block,
                                   std::function<void()> heldBack = {});
  // "Circle/pinglun" ("p_id", "p_uid", "c_uid", "r_uid", "content", "type",
  // "uid"): a comment, or with "r_uid" a reply to that member; "01" answers
  // the post as it is now, in a one-element "data" list.
  void commentDynamicWithDictionary(const nlohmann::json& dictionary, ReplyBlock block,
                                    std::function<void()> heldBack = {});
  // "Circle/del_publish" ("p_id"): the author or a moderator deletes the post.
  void deleteDynamicWithDictionary(const nlohmann::json& dictionary, ReplyBlock block,
                                   std::function<void()> heldBack = {});

  // Sends a post: first the photos ("Circle/upload_new", one entry per photo
  // back), then the post with the image list text. Runs on a global queue;
  // the finished block runs on the main queue. When photos do not go up (no
  // reply, a refused code, an entry missing) the post is not sent without
  // them: the user is told ("z_fans_send_fail") and the block gets the error.
  void uploadData(const std::vector<std::shared_ptr<UIImage>>& photos, const std::string& content,
                  ReplyBlock andFinishedBlock);
  // "Circle/publish": "content" the stored text, "img" the image list text.
  void pubilshDynamicsWithBlock(ReplyBlock block);

  // The image list text: per entry "img|thumb_img|height|width", entries
  // joined by "@"; no entries give the empty text.
  static std::string imageListText(const nlohmann::json& entries);
  // The upload reply's entries for n photos ("Filedata0" ...), or nullopt
  // when the reply is not code "01" or lacks one of them.
  static std::optional<nlohmann::json> uploadedEntries(const nlohmann::json& reply, size_t photoCount);
};
