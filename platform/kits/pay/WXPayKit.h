#pragma once

#include <optional>
#include <string>

#include "platform/kits/wechat/WXApi.h"

// The payment kit: before WeChat can take a payment, the merchant's payment
// service makes a prepaid order for it (its ids and signature); the app then
// hands that order to WeChat with WXApi::sendReq.
//
// The stand-in has no payment service: it answers as configured
// (zv::WXPayKitSimulator). Unconfigured, as on the desktop, it has no order
// and says so; WeChat itself is missing there too (WXApi), which the app
// reports first.
class WXPayKit {
 public:
  struct Prepay {
    std::optional<PayReq> order;  // set: the order to hand to WeChat
    std::string message;          // without an order: why (may be empty)
  };
  // The prepaid order of the next payment.
  static Prepay prepayOrder();
};

namespace zv {

struct WXPayKitSimulator {
  // The next orders are this one.
  static void setOrder(PayReq order);
  // The service refuses every order with this text.
  static void setRefusal(std::string message);
  // How many orders were asked for.
  static int orderRequests();
};

}  // namespace zv
