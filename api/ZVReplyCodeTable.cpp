#include "api/ZVReplyCodeTable.h"

#include "platform/foundation/NSBundle.h"
#include "ui/ZVProgressHUD.h"

ZVReplyCodeTable::ZVReplyCodeTable(std::initializer_list<ZVReplyCodeRow> rows, ZVReplyCodeRow other)
    : rows_(rows), other_(other) {}

const ZVReplyCodeRow& ZVReplyCodeTable::row(int64_t code) const {
  for (const auto& row : rows_) {
    if (row.code == code) return row;
  }
  return other_;
}

bool ZVReplyCodeTable::check(int64_t code) const {
  const ZVReplyCodeRow& found = row(code);
  switch (found.message) {
    case ZVReplyMessage::error: ZVProgressHUD::showErrorWithStatus(NSLocalizedString(found.key)); break;
    case ZVReplyMessage::success: ZVProgressHUD::showSuccessWithStatus(NSLocalizedString(found.key)); break;
    case ZVReplyMessage::none: break;
  }
  return found.accepted;
}

bool ZVReplyCodeTable::refusesSilently(int64_t code) const {
  const ZVReplyCodeRow& found = row(code);
  return !found.accepted && found.message == ZVReplyMessage::none;
}
