#include "community/ZVLittleCommenItem.h"

#include "community/ZVPostLook.h"
#include "community/ZVPostRecord.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"


std::string ZVLittleCommenItem::cellLabelStrWithNSDictionary(const nlohmann::json& record) {
  const std::string name = ZVPostRecord::text(record, "c_username");
  const std::string replied = ZVPostRecord::text(record, "r_username");
  std::string line = name;
  if (!replied.empty()) line += " " + NSLocalizedString("lReply") + " " + replied;
  return line + ": " + ZVPostRecord::text(record, "content");
}

std::shared_ptr<ZVLittleCommenItem> ZVLittleCommenItem::initDataLittleCommentDictroy(const nlohmann::json& record) {
  auto item = std::make_shared<ZVLittleCommenItem>();
  item->c_username = ZVPostRecord::text(record, "c_username");
  item->content = ZVPostRecord::text(record, "content");
  item->r_username = ZVPostRecord::text(record, "r_username");
  item->type = ZVPostRecord::text(record, "type");
  item->str = cellLabelStrWithNSDictionary(record);

  const NSAttributes plain{{NSFontAttributeName, UIFont::systemFontOfSize(13)},
                           {NSForegroundColorAttributeName, UIColor::colorWithWhite(0.2, 1)}};
  const NSAttributes named{{NSFontAttributeName, UIFont::systemFontOfSize(13)},
                           {NSForegroundColorAttributeName, ZVPostLook::linkColour()}};
  auto line = std::make_shared<NSMutableAttributedString>(item->c_username, named);
  if (!item->r_username.empty()) {
    line->appendAttributedString(NSAttributedString(" " + NSLocalizedString("lReply") + " ", plain));
    line->appendAttributedString(NSAttributedString(item->r_username, named));
  }
  line->appendAttributedString(NSAttributedString(": " + item->content, plain));
  item->totleName = line;
  return item;
}
