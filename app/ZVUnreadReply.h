#pragma once

#include <memory>

#include "community/ZVMessageUnreadModel.h"

// The top-level screens' side of the unread-count reply, apart from the
// screens themselves so that the rule can be driven on its own.
class ZVUnreadReplyReceiver {
 public:
  virtual ~ZVUnreadReplyReceiver() = default;
  virtual void newVersionAction() {}
  virtual void ZVShowIconNum(const std::shared_ptr<ZVMessageUnreadModel>& model) { (void)model; }
  // Unread praises or comments: the screen's and the user centre's red marks.
  virtual void markCommunityUnread() = 0;
  // The object "red" is posted with.
  virtual const void* unreadSender() const = 0;
};

// The unread mark of a screen above the base screens (the user centre), which
// the base screens set without naming its class.
class ZVUnreadMark {
 public:
  virtual ~ZVUnreadMark() = default;
  virtual bool isMesShow() const = 0;
  virtual void setIsMesShow(bool show) = 0;
};

// Nothing happens unless the counts add up to more than 0; then the screen
// hears of it, praises and comments post "red", and letters post
// "ZVConstNotificationName_MsgCount" with "unreadMsgCount".
void ZVHandleUnreadReply(ZVUnreadReplyReceiver& screen, const std::shared_ptr<ZVMessageUnreadModel>& model);
