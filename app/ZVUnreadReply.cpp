#include "app/ZVUnreadReply.h"

#include "platform/foundation/NSNotificationCenter.h"

void ZVHandleUnreadReply(ZVUnreadReplyReceiver& screen, const std::shared_ptr<ZVMessageUnreadModel>& model) {
  if (!model || !model->data) return;  // a reply without counts says nothing new
  const auto& data = *model->data;
  if (data.sum() <= 0) return;
  screen.newVersionAction();
  screen.ZVShowIconNum(model);
  if (data.zfansSums() > 0) {
    screen.markCommunityUnread();
    NSNotificationCenter::defaultCenter()->postNotificationName("red", screen.unreadSender());
  }
  if (data.letter_count > 0) {
    NSNotificationCenter::defaultCenter()->postNotificationName(
        "ZVConstNotificationName_MsgCount", nullptr, nlohmann::json{{"unreadMsgCount", data.letter_count}});
  }
}
