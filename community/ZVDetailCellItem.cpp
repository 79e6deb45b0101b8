/*
 * Turns a comment record into the values a row shows, copying its text fields and composing the
 * visible line twice. The styled version is for display and the plain one for measuring, so both
 * must hold the same characters, or the row's height will not fit its text.
 */
#include "community/ZVDetailCellItem.h"

#include "community/ZVPostLook.h"
#include "community/ZVPostRecord.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"

std::shared_ptr<ZVDetailCellItem> ZVDetailCellItem::initWithDictionary(const nlohmann::json& record) {
  auto item = std::make_shared<ZVDetailCellItem>();
  item->cid = ZVPostRecord::text(record, "cid");
  item->c_uid = ZVPostRecord::text(record, "c_uid");
  item->c_username = ZVPostRecord::text(record, "c_username");
  item->content = ZVPostRecord::text(record, "content");
  // The commenter is whom a tap on the row's avatar or name opens.
  item->uid = item->c_uid;
  item->mid = ZVPostRecord::text(record, "mid");
  item->p_id = ZVPostRecord::text(record, "p_id");
  item->p_uid = ZVPostRecord::text(record, "p_uid");
  item->r_uid = ZVPostRecord::text(record, "r_uid");
  item->r_username = ZVPostRecord::text(record, "r_username");
  item->type = ZVPostRecord::text(record, "type");
  item->time = ZVPostRecord::text(record, "time");
  item->shortTimer = ZVPostLook::timeText(record);
  // The size of 15 is also the one ZVDetaillTableViewCell measures with; changing it in one place
  // alone makes the row heights wrong.
  const NSAttributes plain{{NSFontAttributeName, UIFont::systemFontOfSize(15)},
                           {NSForegroundColorAttributeName, UIColor::colorWithWhite(0.15, 1)}};
  item->str = std::make_shared<NSMutableAttributedString>("", plain);
  item->plain.clear();
  // A name to reply to is what makes this a reply; the type field is not consulted. With
  // r_username "Ann" and content "Hi", the line is the localized "lReply" text followed by " Ann:
  // Hi".
  if (!item->r_username.empty()) {
    const std::string head = NSLocalizedString("lReply") + " " + item->r_username + ": ";
    item->str->appendAttributedString(
        NSAttributedString(head, {{NSFontAttributeName, UIFont::systemFontOfSize(15)},
                                  {NSForegroundColorAttributeName,
                                   ZVPostLook::linkColour()}}));
    item->plain = head;
  }
  item->str->appendAttributedString(NSAttributedString(item->content, plain));
  // Appends, so that a reply's head set above is kept.
  item->plain += item->content;
  return item;
}
