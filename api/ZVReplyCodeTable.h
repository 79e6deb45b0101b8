#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// One endpoint's reply codes: whether each is accepted and what the HUD says
// for it. Codes not listed take the row of "other".
enum class ZVReplyMessage { none, error, success };

struct ZVReplyCodeRow {
  int64_t code = 0;
  bool accepted = false;
  ZVReplyMessage message = ZVReplyMessage::none;
  const char* key = "";  // a key of the string tables
};

class ZVReplyCodeTable {
 public:
  ZVReplyCodeTable(std::initializer_list<ZVReplyCodeRow> rows, ZVReplyCodeRow other);

  const ZVReplyCodeRow& row(int64_t code) const;
  // Shows the row's message in the HUD and answers whether the code is accepted.
  bool check(int64_t code) const;
  // True when the code is refused without a message (a spinner would stay up).
  bool refusesSilently(int64_t code) const;

 private:
  std::vector<ZVReplyCodeRow> rows_;
  ZVReplyCodeRow other_;
};
