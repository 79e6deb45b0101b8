#pragma once

#include "api/ZVReplyCodeTable.h"

// The reply-code tables of the account requests; the checks of ZVHttpRequest
// answer with them, and the requests ask them whether a refusal was silent.
namespace ZVAccountCodeTables {
const ZVReplyCodeTable& login();
const ZVReplyCodeTable& thirdLogin();
const ZVReplyCodeTable& registration();
const ZVReplyCodeTable& phoneSendCode();
const ZVReplyCodeTable& phoneLogin();
const ZVReplyCodeTable& forgetPassWordSendCode();
const ZVReplyCodeTable& findPwdCode();
const ZVReplyCodeTable& findPassWord();
const ZVReplyCodeTable& attestationCode();
const ZVReplyCodeTable& deauthentication();
const ZVReplyCodeTable& userAttestation();
const ZVReplyCodeTable& blackBox();
const ZVReplyCodeTable& upgradeApp();
const ZVReplyCodeTable& userInfo();
const ZVReplyCodeTable& forceUpdate();
// The avatar upload's reply: 4 accepted, 1, 2, 3 and 5 refused with a message.
const ZVReplyCodeTable& avatarUpload();
}  // namespace ZVAccountCodeTables
