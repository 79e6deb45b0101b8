#pragma once

#include <string>

namespace zv {

// A build setting (kit keys, the request-signing salt): the environment
// variable of that name first, then the user default of the same name, else
// the empty text. Values are secrets: never log them.
std::string buildSetting(const std::string& name);

// The names the app reads.
inline constexpr const char* kSettingRequestSalt = "ZV_REQUEST_SALT";
inline constexpr const char* kSettingPushAppKey = "ZV_PUSH_APP_KEY";
inline constexpr const char* kSettingPushChannel = "ZV_PUSH_CHANNEL";
inline constexpr const char* kSettingBaiduMapKey = "ZV_BAIDU_MAP_KEY";
inline constexpr const char* kSettingShareAppKey = "ZV_SHARE_APP_KEY";
inline constexpr const char* kSettingWechatAppId = "ZV_WECHAT_APP_ID";
inline constexpr const char* kSettingWechatAppSecret = "ZV_WECHAT_APP_SECRET";
// The WeChat payment's app id: two letters and 16 hexadecimal digits.
inline constexpr const char* kSettingWechatPayAppId = "ZV_WECHAT_PAY_APP_ID";
inline constexpr const char* kSettingQQAppId = "ZV_QQ_APP_ID";
inline constexpr const char* kSettingQQAppKey = "ZV_QQ_APP_KEY";
inline constexpr const char* kSettingWeiboAppKey = "ZV_WEIBO_APP_KEY";
inline constexpr const char* kSettingWeiboAppSecret = "ZV_WEIBO_APP_SECRET";
inline constexpr const char* kSettingFacebookAppId = "ZV_FACEBOOK_APP_ID";
// The outside logins' further keys: Weibo's second pair (every build but the
// store build), its redirect address, Facebook's secret, the partner
// account's app id and redirect address, and the store build's bundle id.
inline constexpr const char* kSettingWeiboOtherAppKey = "ZV_WEIBO_OTHER_APP_KEY";
inline constexpr const char* kSettingWeiboOtherAppSecret = "ZV_WEIBO_OTHER_APP_SECRET";
inline constexpr const char* kSettingWeiboRedirectURL = "ZV_WEIBO_REDIRECT_URL";
inline constexpr const char* kSettingFacebookAppSecret = "ZV_FACEBOOK_APP_SECRET";
inline constexpr const char* kSettingVarnetAppId = "ZV_VARNET_APP_ID";
inline constexpr const char* kSettingVarnetRedirectURL = "ZV_VARNET_REDIRECT_URL";
inline constexpr const char* kSettingStoreBundleId = "ZV_STORE_BUNDLE_ID";
inline constexpr const char* kSettingAnalyticsAppKey = "ZV_ANALYTICS_APP_KEY";

}  // namespace zv
