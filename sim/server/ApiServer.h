#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "sim/server/ServerState.h"

namespace zv::sim {

class FirmwareCatalogue;

// One part of a multipart body as the server received it.
struct ReceivedPart {
  std::string name;
  std::optional<std::string> fileName;
  std::optional<std::string> mimeType;
  std::vector<uint8_t> data;
  size_t size() const { return data.size(); }
};

// One request as the server received it.
struct ReceivedRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string path;    // percent-decoded, without the query
  std::string action;  // "Controller/action" below "newapp/index.php/Home/", else empty
  std::map<std::string, std::string> headers;            // names in lower case
  std::vector<std::pair<std::string, std::string>> query;  // decoded
  std::vector<std::pair<std::string, std::string>> form;   // form-encoded body, or the plain parts of a multipart body
  std::vector<ReceivedPart> parts;                         // every part of a multipart body, in order
  std::vector<uint8_t> body;
  // The record keeps at most Options::recordedBodyLength of the body, each
  // part and each form field: set when one was cut.
  bool truncated = false;

  std::string header(const std::string& name) const;
  // The first form field (else query field) of the name.
  std::optional<std::string> field(const std::string& name) const;
  std::map<std::string, std::string> fields() const;
  std::vector<const ReceivedPart*> fileParts() const;
};

// What the server does with the next request of an action, instead of the
// fixture.
struct ScriptedReply {
  enum class Kind { envelope, body, drop, hold, halves };
  Kind kind = Kind::envelope;
  // envelope: {"code": code, "desc": desc, "data": data (when not null)}
  std::string code = "01";
  std::string desc;
  nlohmann::json data;
  // body: sent as it stands
  std::string body;
  std::string contentType = "application/json; charset=utf-8";
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // e.g. Set-Cookie
  bool unknownLength = false;  // no Content-Length: the body ends when the connection closes
  int delayMilliseconds = 0;   // real time before answering

  static ScriptedReply withCode(std::string code, std::string desc = "", nlohmann::json data = nullptr);
  static ScriptedReply rawBody(std::string body, std::string contentType = "text/html; charset=utf-8", int status = 200);
  static ScriptedReply dropConnection();  // sends part of a reply, then closes the connection
  static ScriptedReply hold();            // never answers; the connection closes when the server stops
  // Nothing at first; the head and the first half of the body on the first
  // sendNextHalves(), the rest on the second.
  static ScriptedReply halves(std::string body, std::string contentType = "application/octet-stream");
};

// The stand-in API server on loopback, on a thread of its own. It answers
// "newapp/index.php/Home/<Controller>/<action>" with the endpoint registered
// for the action (sim/server/endpoints: accounts, sessions, codes sent by
// text message, uploads, moderation), else from the fixture file
// <fixtures>/<Controller>/<action>.json; GET "files/<name>" from
// <fixtures>/files/<name> and "uploads/<name>" with what riders uploaded. It
// keeps a bounded record of the requests it received. Connections stay open
// between requests (HTTP/1.1 keep-alive) until idle too long.
//
// Sessions: a login's reply sets the session cookie (good for 30 days);
// endpoints that act for a user take the user from the session and answer
// "1003" without one and "1004" once the user logged in elsewhere.
//
// State (accounts, sessions, what riders create) lives in an SQLite database:
// <dataDirectory>/server.sqlite, kept between runs, or a fresh one in memory.
// A new database starts from <fixtures>/_seed.json. Each request that reaches
// an endpoint runs in one transaction, committed before the reply is sent.
//
// A fixture is the reply envelope; a "_checkcode": style entry has the server
// check-code the JSON text of "data" (the codec of the check-code kit), and
// "_variants": [{"if_field": name, "equals": text, "reply": {...}}, ...,
// {"reply": {...}}] picks the first reply whose field the request carries
// (with that value, when "equals" is given).
class ApiServer {
 public:
  struct Options {
    std::string fixturesDirectory;  // empty: ZV_SIM_FIXTURES_DIR, else the source tree's fixtures
    uint16_t port = 0;              // 0: any free port
    // Serve HTTPS with a freshly made self-signed certificate (for showing
    // that clients refuse it, or, handed to a client, for TLS on loopback);
    // baseAddress() then starts with "https://".
    bool selfSignedTLS = false;
    // The server's own data folder (made 0700) holding its database; empty:
    // a fresh database in memory, gone with the server.
    std::string dataDirectory;
    // Seconds on the Clock a connection may wait between requests, and that
    // a request may take from its first byte to its last; then it is closed.
    NSTimeInterval idleTimeout = 30;
    NSTimeInterval requestTimeout = 30;
    // Connections open at once; at the bound the one idle the longest is
    // closed to make room, and with every one busy a newcomer is refused.
    size_t maxConnections = 256;
    // The record of requests tests read: the last so many, each body and
    // part cut at a length, and at most so many bytes of bodies in all.
    size_t recordedRequests = 512;
    size_t recordedBodyLength = 4 * 1024 * 1024;
    size_t recordedBytes = 64 * 1024 * 1024;
  };

  ApiServer();
  explicit ApiServer(Options options);
  ~ApiServer();
  ApiServer(const ApiServer&) = delete;
  ApiServer& operator=(const ApiServer&) = delete;

  // Listens on 127.0.0.1 (and ::1 where it can); false when the port is
  // taken or the database could not be opened (startFailure() says why).
  bool start();
  std::string startFailure() const;
  void stop();

  uint16_t port() const;
  // "http://127.0.0.1:<port>/" ("https://" with selfSignedTLS)
  std::string baseAddress() const;
  const std::string& fixturesDirectory() const;

  // Queues a reply for the next request of the action ("Controller/action") or
  // of the path ("/files/x.bin").
  void scriptNextReply(const std::string& actionOrPath, ScriptedReply reply);

  // Sends the next part of every reply made with ScriptedReply::halves.
  void sendNextHalves();

  // The firmware catalogue that answers "VersionCheck/check".
  FirmwareCatalogue& firmwareCatalogue();

  // The last requests received (within the Options' record bounds), oldest
  // first; requestCount() counts every one.
  std::vector<ReceivedRequest> receivedRequests() const;
  size_t requestCount() const;
  // Client connections open now.
  size_t openConnections() const;
  // The PEM certificate a selfSignedTLS server shows (empty otherwise).
  std::string certificatePem() const;
  // The last request of the action (any action when empty).
  std::optional<ReceivedRequest> lastRequest(const std::string& action = "") const;
  void clearReceivedRequests();

  // The fixture's reply envelope for an action as the server would send it, or null.
  nlohmann::json fixtureReply(const std::string& action, const ReceivedRequest& request) const;
  // The action's fixture file as it stands ("_codes" and settings included), or null.
  // A path endpoint ("/outside/wechat/account") reads that of its first two parts.
  nlohmann::json fixtureFile(const std::string& action) const;
  // The envelope an endpoint answers with for the code: the code and the
  // fixture's text for it ("_codes"), for scripting any reply code.
  ScriptedReply replyForCode(const std::string& action, const std::string& code) const;
  // Actions answered by a registered endpoint.
  std::vector<std::string> endpointActions() const;

  // The text messages the server sent, oldest first, and the code of the
  // last one to a number (what the rider reads on the phone).
  std::vector<TextMessage> textMessages() const;
  std::optional<std::string> lastTextCode(const std::string& tel) const;
  // Runs the work on the server's state under its lock, in one transaction
  // (committed when the work returns, rolled back when it throws).
  void withState(const std::function<void(ServerState& state)>& work);

  static std::string defaultFixturesDirectory();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zv::sim
