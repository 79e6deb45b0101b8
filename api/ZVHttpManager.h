#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSData.h"
#include "platform/foundation/NSError.h"

class AFHTTPRequestOperationManager;

// The older request layer. The caller builds the whole address and names the
// method ("POST" or "GET"); the success block gets the reply's parsed
// envelope (a JSON object) and tests its "code" itself. The layer decides
// only the login-state codes (texts "1001" to "1004"). Blocks run on the
// main queue; at most one of them runs per request.
//
// POST replies go through the login-state handler: "1004" and "1003" raise
// the login-state alert at most once per run (g_loginAlertShown, shared with
// ZVHttpAdaptor), "1001" and "1002" are dropped. GET replies go through the
// short handler: "1004" raises the alert every time, every other envelope
// reaches the success block. A reply that is not a JSON object reaches the
// failure block (NSURLErrorCannotDecodeContentData), except that nothing
// reaches a caller for a login-state code.
class ZVHttpManager {
 public:
  using Success = std::function<void(const nlohmann::json& responseObject)>;
  using Failure = std::function<void(const NSError& error)>;

  // heldBack (when given) runs instead of both blocks when the layer answers
  // the reply itself (a login-state code), so that a caller waiting for its
  // request (a refreshing header, a spinner) can stop waiting.
  static void HTTPRequest(const std::string& URLString, const std::string& response, const nlohmann::json& params,
                          Success success, Failure failure, std::function<void()> heldBack = {});

  // A POST whose outcome reaches one block: the reply and no error, or null
  // and the transport error.
  using ReplyBlock = std::function<void(const nlohmann::json& reply, const std::optional<NSError>& error)>;
  static void POSTForReply(const std::string& URLString, const nlohmann::json& params, ReplyBlock block,
                           std::function<void()> heldBack = {});

  // Reads the address's contents off the main thread and hands the parsed
  // JSON to the block on the main queue (null when the text is not JSON). An
  // address that cannot be read, or whose contents are not UTF-8 text, never
  // calls the block.
  void ZV_URLResponse(const std::string& URLString, std::function<void(const nlohmann::json& object)> completion);

  // True when the network can be reached; otherwise the "no_network" alert
  // (one button "Sure", doing nothing) and false.
  static bool ischeckNetWork();

  // Cancels the requests the layer has running: their failure blocks get
  // NSURLErrorCancelled.
  static void cancleRequest();

  // The two reply handlers, with their failure handlers.
  static void loginStateReply(const NSData& data, const Success& success, const Failure& failure,
                              const std::function<void()>& heldBack = {});
  static void loginStateFailure(const NSError& error, const Failure& failure);
  static void shortReply(const NSData& data, const Success& success, const Failure& failure,
                         const std::function<void()>& heldBack = {});
  static void shortFailure(const NSError& error, const Failure& failure);

  // The layer's HTTP client: raw replies, 30 s without bytes moving.
  static std::shared_ptr<AFHTTPRequestOperationManager> manager();
  static constexpr double kTimeout = 30.0;
};
