/*
 * Runs a small HTTP/1.1 server on the loopback addresses, optionally over TLS, that answers an
 * app's API calls and records them for tests. Sockets live on a thread of the server's own: bytes
 * gather in a connection's buffer, takeRequest() cuts a whole request from it, and the reply comes
 * from the first source that has one: a scripted reply, a registered endpoint working on the
 * database, or a fixture file. Public methods reach the socket state by blocking calls onto that
 * thread, while recorded requests and database state are shared under two separate mutexes.
 * start() opens the listeners, stop() closes them with their connections, and the destructor also
 * ends the thread.
 */
#include "sim/server/ApiServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/detail/QtApplication.h"
#include "platform/kits/CheckCodeKit.h"
#include "sim/server/EndpointRegistry.h"
#include "sim/server/Pictures.h"
#include "sim/server/FirmwareCatalogue.h"
#include "sim/server/LoopbackCertificate.h"
#include "sim/server/store/DataFolder.h"
#include "sim/server/store/StoreError.h"
#include "sim/server/store/Transaction.h"

#ifndef ZV_SIM_FIXTURES_SOURCE_DIR
// A build may define this path; defaultFixturesDirectory() falls back on it when the environment
// variable is unset or empty.
#define ZV_SIM_FIXTURES_SOURCE_DIR ""
#endif

namespace zv::sim {

namespace {

// Checked while the blank line ending the head has not arrived, so a client cannot grow the buffer
// without end by never finishing its head.
constexpr size_t kMaxHeadSize = 64 * 1024;
// A larger Content-Length is refused before the body is waited for. The sum of both limits also
// bounds what may pile up while an earlier request is being answered.
constexpr size_t kMaxBodySize = 64 * 1024 * 1024;
// What follows this prefix in a path becomes the action:
// "/newapp/index.php/Home/VersionCheck/check" gives "VersionCheck/check".
constexpr const char* kActionPrefix = "/newapp/index.php/Home/";

std::string lowerCase(std::string text) {
  // std::tolower takes an int in the range of unsigned char, so a byte above 127 must be cast
  // first or the call is undefined where char is signed.
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Strips spaces and tabs only; callers that split lines remove the trailing '\r' themselves. Text
// of nothing but blanks gives an empty string.
std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The -1 for a character that is no hex digit lets percentDecode() tell a broken escape from a
// zero.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '%' without two hex digits after it is copied as it stands, so "100%" comes out unchanged.
// "%41" gives 4 * 16 + 1 = 65, which is 'A'. Queries and forms pass plusIsSpace; a path does not,
// as '+' is an ordinary character there.
std::string percentDecode(const std::string& text, bool plusIsSpace) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

// Splits before decoding, so an encoded "%26" or "%3D" stays part of a name or value. "a=1&&b"
// gives ("a", "1") and ("b", ""): empty pieces are skipped, and a name without '=' gets an empty
// value. Order and duplicates are kept.
std::vector<std::pair<std::string, std::string>> parsePairs(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    if (!piece.empty()) {
      const auto equals = piece.find('=');
      if (equals == std::string::npos) out.emplace_back(percentDecode(piece, true), "");
      else out.emplace_back(percentDecode(piece.substr(0, equals), true), percentDecode(piece.substr(equals + 1), true));
    }
    // When no '&' is left, end is text.size(), so start passes the size and the loop ends.
    start = end + 1;
  }
  return out;
}

// The value of a parameter in a header such as Content-Disposition or Content-Type.
std::optional<std::string> headerParameter(const std::string& header, const std::string& name) {
  size_t at = 0;
  // Names are matched in the lower-cased copy, but values are cut from the original: a multipart
  // boundary or a file name must keep its case. Both strings have the same length, so positions
  // agree.
  const std::string lower = lowerCase(header);
  while ((at = lower.find(name + "=", at)) != std::string::npos) {
    // Looking for "name=" also hits the tail of "filename=". Only a match at the start or after a
    // separator counts.
    const bool boundaryBefore = at == 0 || lower[at - 1] == ';' || lower[at - 1] == ' ' || lower[at - 1] == '\t';
    if (!boundaryBefore) {
      at += name.size();
      continue;
    }
    size_t value = at + name.size() + 1;
    if (value < header.size() && header[value] == '"') {
      const auto close = header.find('"', value + 1);
      // A quoted value whose closing quote is missing runs to the end of the header.
      if (close == std::string::npos) return header.substr(value + 1);
      return header.substr(value + 1, close - value - 1);
    }
    auto end = header.find(';', value);
    return trim(header.substr(value, end == std::string::npos ? std::string::npos : end - value));
  }
  return std::nullopt;
}

// Fills request.parts, and request.form for parts without a file name. It stops at the closing
// delimiter or at the first malformed part; the parts read until then stay in the request.
void parseMultipart(ReceivedRequest& request, const std::string& boundary) {
  const std::string body(request.body.begin(), request.body.end());
  const std::string delimiter = "--" + boundary;
  size_t at = body.find(delimiter);
  while (at != std::string::npos) {
    at += delimiter.size();
    // Two dashes right after a delimiter mark the end of the whole body; a line break means that
    // another part follows.
    if (body.compare(at, 2, "--") == 0) break;
    if (body.compare(at, 2, "\r\n") != 0) break;
    at += 2;
    const auto headEnd = body.find("\r\n\r\n", at);
    if (headEnd == std::string::npos) break;
    // The line break before a delimiter belongs to the delimiter, not to the data, so the search
    // includes it and the part's bytes end in front of it.
    const auto next = body.find("\r\n" + delimiter, headEnd + 4);
    if (next == std::string::npos) break;
    ReceivedPart part;
    std::istringstream head(body.substr(at, headEnd - at));
    std::string line;
    while (std::getline(head, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string name = lowerCase(trim(line.substr(0, colon)));
      const std::string value = trim(line.substr(colon + 1));
      if (name == "content-disposition") {
        part.name = headerParameter(value, "name").value_or("");
        part.fileName = headerParameter(value, "filename");
      } else if (name == "content-type") {
        part.mimeType = value;
      }
    }
    part.data.assign(body.begin() + static_cast<std::ptrdiff_t>(headEnd + 4),
                     body.begin() + static_cast<std::ptrdiff_t>(next));
    // Parts without a file name are plain form fields, so field() finds them just like url-encoded
    // ones.
    if (!part.fileName) request.form.emplace_back(part.name, std::string(part.data.begin(), part.data.end()));
    request.parts.push_back(std::move(part));
    // Skips the line break only, leaving the position on the delimiter, which the top of the loop
    // then steps over.
    at = next + 2;
  }
}

// Returns nullopt for a missing path, a folder or a file that will not open. An empty file gives
// an empty string instead, so callers can tell the two apart.
std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A request path names a fixture only when every piece is a plain name.
bool isPlainName(const std::string& piece) {
  // The dot is an allowed character below, so "." and ".." have to be refused by themselves;
  // otherwise a piece could name the folder itself or its parent. A slash, even one decoded from
  // "%2F", fails the character test.
  if (piece.empty() || piece == "." || piece == "..") return false;
  return std::all_of(piece.begin(), piece.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
  });
}

// Endings are compared with their case, so "A.PNG" is served as application/octet-stream.
std::string contentTypeOf(const std::string& name) {
  auto endsWith = [&](const char* suffix) {
    const std::string tail = suffix;
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (endsWith(".png")) return "image/png";
  if (endsWith(".jpg") || endsWith(".jpeg")) return "image/jpeg";
  if (endsWith(".gif")) return "image/gif";
  if (endsWith(".svg")) return "image/svg+xml";
  if (endsWith(".html")) return "text/html; charset=utf-8";
  return "application/octet-stream";
}

std::string reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

// takeRequest() stores header names in lower case, so lowering the name here makes the lookup
// ignore case. An absent header and an empty one both give "".
std::string ReceivedRequest::header(const std::string& name) const {
  auto it = headers.find(lowerCase(name));
  return it == headers.end() ? std::string() : it->second;
}

// The form is searched before the query, so a posted value hides one of the same name in the
// address. Among duplicates in one list the first is returned.
std::optional<std::string> ReceivedRequest::field(const std::string& name) const {
  for (const auto& [key, value] : form) {
    if (key == name) return value;
  }
  for (const auto& [key, value] : query) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::map<std::string, std::string> ReceivedRequest::fields() const {
  std::map<std::string, std::string> out;
  // emplace() leaves an existing key alone while the assignment below overwrites it. With the
  // query "a=1&a=2" the map holds "1"; a form field "a=3" then replaces it.
  for (const auto& [key, value] : query) out.emplace(key, value);
  for (const auto& [key, value] : form) out[key] = value;
  return out;
}

// The pointers lead into this request's own parts, so they are valid only while the request lives
// and its parts are not changed.
std::vector<const ReceivedPart*> ReceivedRequest::fileParts() const {
  std::vector<const ReceivedPart*> out;
  for (const auto& part : parts) {
    if (part.fileName) out.push_back(&part);
  }
  return out;
}

// Leaves the kind at its default; send() builds the JSON envelope from code, desc and data, and
// leaves out "data" when it is null.
ScriptedReply ScriptedReply::withCode(std::string code, std::string desc, nlohmann::json data) {
  ScriptedReply reply;
  reply.code = std::move(code);
  reply.desc = std::move(desc);
  reply.data = std::move(data);
  return reply;
}

ScriptedReply ScriptedReply::rawBody(std::string body, std::string contentType, int status) {
  ScriptedReply reply;
  reply.kind = Kind::body;
  reply.body = std::move(body);
  reply.contentType = std::move(contentType);
  reply.status = status;
  return reply;
}

// send() writes the start of a reply for this kind and then aborts the connection.
ScriptedReply ScriptedReply::dropConnection() {
  ScriptedReply reply;
  reply.kind = Kind::drop;
  return reply;
}

// Leaves the request without an answer: send() returns at once and the connection stays marked as
// answering, so neither time-out ends it.
ScriptedReply ScriptedReply::hold() {
  ScriptedReply reply;
  reply.kind = Kind::hold;
  return reply;
}

// Like a raw body with status 200, but send() puts the reply aside in two parts, and each call of
// sendNextHalves() lets one part out.
ScriptedReply ScriptedReply::halves(std::string body, std::string contentType) {
  ScriptedReply reply = rawBody(std::move(body), std::move(contentType), 200);
  reply.kind = Kind::halves;
  return reply;
}

// Holds everything behind the public class. Connections, listeners and held halves belong to the
// server thread and need no lock; mutex guards the recorded and scripted lists, stateMutex the
// database state. Work from another thread enters through run().
struct ApiServer::Impl {
  // One client connection (server thread only). It may carry one request
  // after another; while a request is being answered no time-out applies.
  struct Connection {
    // A QPointer turns null once Qt deletes the socket, so code that holds a Connection has to
    // test it before use.
    QPointer<QTcpSocket> socket;
    // Bytes received but not yet consumed. It may hold part of a request, or further requests sent
    // before the current one was answered.
    std::string buffer;
    // Set when a request is taken or refused, and cleared by send() only after a full reply on a
    // connection that is kept. While set, new bytes are only buffered and the time-outs rest.
    bool answering = false;
    bool continued = false;                // "100 Continue" sent for this request
    NSTimeInterval lastActivity = 0;       // on the Clock
    NSTimeInterval requestStarted = -1;    // the first byte of a request not yet whole
  };
  // Replies waiting to be sent part by part by sendNextHalves (server thread only).
  std::vector<std::pair<QPointer<QTcpSocket>, std::vector<std::string>>> heldHalves;
  // Owns the connections: socket handlers, timers and checks keep weak pointers, so erasing an
  // entry is what ends a Connection once the running call returns.
  std::map<QTcpSocket*, std::shared_ptr<Connection>> connections;

  // Lets a time-out check that fires on the Clock reach the server's thread
  // only while the server lives.
  struct Guard {
    // Held while a check is posted to the server's thread, so the destructor cannot clear impl and
    // go on to delete the context in the middle of that.
    std::mutex mutex;
    Impl* impl = nullptr;
  };
  std::shared_ptr<Guard> guard = std::make_shared<Guard>();

  Options options;
  std::optional<LoopbackCertificate> certificate;
  QThread thread;
  // Parent of listeners and accepted sockets, and the receiver of queued calls. Work invoked on it
  // runs on the server thread, one piece after another.
  QObject* context = nullptr;  // on the thread
  std::vector<QTcpServer*> listeners;
  uint16_t port = 0;

  std::unique_ptr<FirmwareCatalogue> catalogue;

  // Guards received, receivedBytes, receivedCount and scripted, which the server thread and the
  // threads of callers both use.
  mutable std::mutex mutex;
  // The last requests, bodies capped (see record()), and how many came in all.
  std::deque<ReceivedRequest> received;
  // Sum of recordedBytes() over received; it has to change together with the list, or the trimming
  // in record() works from a wrong total.
  size_t receivedBytes = 0;
  size_t receivedCount = 0;
  // Replies queued per action or path, used up from the front, one for each matching request.
  std::map<std::string, std::deque<ScriptedReply>> scripted;

  EndpointRegistry registry;  // filled once, read only afterwards
  // Held for the whole of an endpoint's handler and of withState()'s work. It is not recursive, so
  // code running under it must not call a method that locks it again, such as textMessages().
  mutable std::mutex stateMutex;
  std::unique_ptr<ServerState> state;  // null when the database could not be opened
  std::string startFailure;

  ApiServer* owner = nullptr;

  // Blocks until the work is done, so the work may write to the caller's locals by reference.
  // Calling it on the server thread would deadlock, as that thread would wait for itself.
  void run(const std::function<void()>& work) {
    QMetaObject::invokeMethod(context, work, Qt::BlockingQueuedConnection);
  }

  QTcpServer* makeListener() {
    if (!options.selfSignedTLS) return new QTcpServer(context);
    auto* server = new QSslServer(context);
    if (certificate) {
      QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
      configuration.setPrivateKey(QSslKey(QByteArray::fromStdString(certificate->keyPem), QSsl::Ec));
      configuration.setLocalCertificate(QSslCertificate(QByteArray::fromStdString(certificate->certificatePem)));
      // The server asks clients for no certificate of their own.
      configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
      server->setSslConfiguration(configuration);
    }
    return server;
  }

  // Listens on IPv4 first, and that decides success. IPv6 is an extra: if it cannot be bound, the
  // server runs without it.
  bool listen() {
    auto* v4 = makeListener();
    if (!v4->listen(QHostAddress::LocalHost, options.port)) {
      delete v4;
      return false;
    }
    // With options.port at 0 the system picks a free port, so the real number is read back here
    // and the IPv6 listener is bound to the same one.
    port = v4->serverPort();
    listeners.push_back(v4);
    auto* v6 = makeListener();
    if (v6->listen(QHostAddress::LocalHostIPv6, port)) listeners.push_back(v6);
    else delete v6;
    for (auto* listener : listeners) {
      // A TLS connection joins the queue only once its handshake is done,
      // after newConnection was signalled for it.
      auto takePending = [this, listener] {
        while (QTcpSocket* socket = listener->nextPendingConnection()) accept(socket);
      };
      QObject::connect(listener, &QTcpServer::newConnection, context, takePending);
      QObject::connect(listener, &QTcpServer::pendingConnectionAvailable, context, takePending);
    }
    return true;
  }

  // Listeners go first so that no connection is accepted while the existing ones are aborted.
  // Sockets are found as children of the context, where accept() put them.
  void close() {
    for (auto* listener : listeners) {
      listener->close();
      delete listener;
    }
    listeners.clear();
    for (QObject* child : context->children()) {
      if (auto* socket = qobject_cast<QTcpSocket*>(child)) {
        socket->abort();
        socket->deleteLater();
      }
    }
    connections.clear();
    heldHalves.clear();
  }

  void accept(QTcpSocket* socket) {
    // At the bound, the connection idle the longest makes room; one being
    // answered never does. With none to spare the newcomer is refused.
    if (connections.size() >= options.maxConnections && !evictIdlest()) {
      socket->abort();
      socket->deleteLater();
      return;
    }
    // A socket starts as the listener's child and would be deleted with it. Under the context it
    // outlives the listener, and close() can find it.
    socket->setParent(context);
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    connection->lastActivity = Clock::now();
    connections[socket] = connection;
    // The handlers capture a weak pointer, so a signal's connection does not keep a Connection
    // alive after it has left the map.
    std::weak_ptr<Connection> weak = connection;
    QObject::connect(socket, &QTcpSocket::readyRead, context, [this, weak] {
      if (auto c = weak.lock()) readMore(c);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, context, [this, socket] {
      connections.erase(socket);
      socket->deleteLater();
    });
    // The first check comes at the nearer of the two limits; afterwards check() arms the next one
    // itself.
    scheduleCheck(weak, std::min(options.idleTimeout, options.requestTimeout));
    // What the client sent during a TLS handshake is read already.
    if (socket->bytesAvailable() > 0) readMore(connection);
  }

  // Returns false when each connection is being answered, which makes accept() refuse the
  // newcomer. The local shared_ptr keeps the chosen Connection alive while drop() erases it from
  // the map.
  bool evictIdlest() {
    std::shared_ptr<Connection> idlest;
    for (const auto& [socket, connection] : connections) {
      if (connection->answering) continue;
      if (!idlest || connection->lastActivity < idlest->lastActivity) idlest = connection;
    }
    if (!idlest) return false;
    drop(*idlest);
    return true;
  }

  // Ends a connection at once, without sending what is still queued. Callers must hold a
  // shared_ptr to it: the map entry goes here, and the reference would dangle if that were the
  // last owner.
  void drop(Connection& connection) {
    QTcpSocket* socket = connection.socket;
    if (!socket) return;
    connections.erase(socket);
    // abort() emits disconnected, so the handlers are cut off first; the clean-up they would do is
    // done here.
    QObject::disconnect(socket, nullptr, context, nullptr);
    socket->abort();
    socket->deleteLater();
    wakeMainRunLoop();
  }

  // A test waiting with runUntil() for what the server did looks again.
  static void wakeMainRunLoop() { dispatch_async(dispatch_get_main_queue(), [] {}); }

  // Time-outs run on the Clock: the check wakes on a global queue and hops to
  // the server's thread.
  void scheduleCheck(std::weak_ptr<Connection> weak, NSTimeInterval after) {
    std::weak_ptr<Guard> alive = guard;
    // The floor of one millisecond keeps a check whose limit is nearly reached from waking over
    // and over without a pause.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, toNanos(std::max(after, 0.001))),
                   dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [alive, weak] {
                     auto held = alive.lock();
                     if (!held) return;
                     std::lock_guard lock(held->mutex);
                     if (!held->impl) return;
                     Impl* impl = held->impl;
                     QMetaObject::invokeMethod(impl->context, [impl, weak] { impl->check(weak); }, Qt::QueuedConnection);
                   });
  }

  // An idle connection goes after idleTimeout; a request that is not whole
  // requestTimeout after its first byte (however it trickles) goes too.
  void check(const std::weak_ptr<Connection>& weak) {
    auto connection = weak.lock();
    if (!connection || !connection->socket || !connections.count(connection->socket)) return;
    if (connection->socket->bytesAvailable() > 0) readMore(connection);  // arrived, not yet read
    // Reading may have dropped the connection, for instance when too much was buffered, so it is
    // looked up again before its times are used.
    if (!connection->socket || !connections.count(connection->socket)) return;
    const NSTimeInterval now = Clock::now();
    NSTimeInterval next = options.idleTimeout;
    if (!connection->answering) {
      // The nearer deadline wins. With 30 s idle and 20 s request limits, last activity at 100, a
      // request begun at 95 and now 110, the idle rule leaves 20 s and the request rule 5 s, so
      // the next check comes in 5 s.
      NSTimeInterval left = connection->lastActivity + options.idleTimeout - now;
      if (connection->requestStarted >= 0) {
        left = std::min(left, connection->requestStarted + options.requestTimeout - now);
      }
      // Returning without arming a new check ends the chain for this connection.
      if (left <= 0) return drop(*connection);
      next = left;
    }
    scheduleCheck(weak, next);
  }

  // Refuses a request that cannot be understood. The connection is closed after the reply, since
  // the bytes left in the buffer no longer show where a next request would begin.
  void fail(Connection& connection, int status) {
    connection.answering = true;
    nlohmann::json envelope = {{"code", "00"}, {"desc", "bad request"}};
    ScriptedReply reply = ScriptedReply::rawBody(envelope.dump(), "application/json; charset=utf-8", status);
    send(connection, reply, false);
  }

  void readMore(const std::shared_ptr<Connection>& connection) {
    if (!connection->socket) return;
    const QByteArray chunk = connection->socket->readAll();
    if (chunk.isEmpty()) return;
    connection->lastActivity = Clock::now();
    // Set at the first byte only. Later pieces move lastActivity but not this, so a slow trickle
    // cannot put off the request time-out.
    if (!connection->answering && connection->requestStarted < 0) connection->requestStarted = connection->lastActivity;
    connection->buffer.append(chunk.constData(), static_cast<size_t>(chunk.size()));
    // A client that sends on while its request is answered waits; one that
    // sends more than a whole request meanwhile is cut off.
    if (connection->answering) {
      if (connection->buffer.size() > kMaxHeadSize + kMaxBodySize) drop(*connection);
      return;
    }
    takeRequest(connection);
  }

  // Answers the request at the start of the buffer once it is whole.
  void takeRequest(const std::shared_ptr<Connection>& connection) {
    const auto headEnd = connection->buffer.find("\r\n\r\n");
    // Without the blank line the head is incomplete: wait for more, unless 64 KiB have gathered
    // already.
    if (headEnd == std::string::npos) {
      if (connection->buffer.size() > kMaxHeadSize) fail(*connection, 400);
      return;
    }
    ReceivedRequest request;
    std::istringstream head(connection->buffer.substr(0, headEnd));
    std::string line;
    std::getline(head, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream requestLine(line);
    std::string version;
    requestLine >> request.method >> request.target >> version;
    // Only targets that begin with '/' are taken; a full address in the request line gets a 400.
    if (request.method.empty() || request.target.empty() || request.target[0] != '/') {
      fail(*connection, 400);
      return;
    }
    while (std::getline(head, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string name = lowerCase(trim(line.substr(0, colon)));
      const std::string value = trim(line.substr(colon + 1));
      auto [it, inserted] = request.headers.emplace(name, value);
      // Repeated headers are joined into one value, cookies with "; " so that cookie() can split
      // them again, others with ", ".
      if (!inserted) it->second += (name == "cookie" ? "; " : ", ") + value;
    }
    if (!request.header("transfer-encoding").empty()) {  // only bodies of a stated length are taken
      fail(*connection, 400);
      return;
    }
    size_t length = 0;
    const std::string lengthText = request.header("content-length");
    if (!lengthText.empty()) {
      char* end = nullptr;
      const unsigned long long value = std::strtoull(lengthText.c_str(), &end, 10);
      // Text left after the digits is an error, so two Content-Length headers joined to "5, 5" are
      // refused. A number too big for the type comes back as its maximum, which is above the limit
      // as well.
      if (!end || *end != '\0' || value > kMaxBodySize) {
        fail(*connection, 400);
        return;
      }
      length = static_cast<size_t>(value);
    }
    // A head ending at position 100 with a length of 50 needs 100 + 4 + 50 = 154 bytes. Until they
    // are in, nothing is consumed, and the next read parses the head afresh.
    if (connection->buffer.size() < headEnd + 4 + length) {  // wait for the rest of the body
      // As the head is parsed again with each piece of the body, the flag on the connection keeps
      // the interim reply from being sent twice.
      if (!connection->continued && lowerCase(request.header("expect")) == "100-continue") {
        connection->continued = true;
        connection->socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        connection->socket->flush();
        wakeMainRunLoop();
      }
      return;
    }
    request.body.assign(connection->buffer.begin() + static_cast<std::ptrdiff_t>(headEnd + 4),
                        connection->buffer.begin() + static_cast<std::ptrdiff_t>(headEnd + 4 + length));
    // Takes away exactly this request; bytes of a following one stay, and answer() picks them up
    // after the reply.
    connection->buffer.erase(0, headEnd + 4 + length);
    connection->answering = true;
    connection->continued = false;
    connection->requestStarted = -1;
    const std::string wanted = lowerCase(request.header("connection"));
    // HTTP/1.1 keeps a connection unless told to close it; for other versions the client has to
    // ask for keep-alive.
    const bool keepAlive = version == "HTTP/1.1" ? wanted.find("close") == std::string::npos
                                                 : wanted.find("keep-alive") != std::string::npos;

    const auto question = request.target.find('?');
    // The target is split at '?' before decoding, so an encoded "%3F" remains part of the path.
    request.path = percentDecode(request.target.substr(0, question), false);
    if (question != std::string::npos) request.query = parsePairs(request.target.substr(question + 1));
    if (request.path.rfind(kActionPrefix, 0) == 0) request.action = request.path.substr(std::string(kActionPrefix).size());
    const std::string contentType = lowerCase(request.header("content-type"));
    if (contentType.rfind("application/x-www-form-urlencoded", 0) == 0) {
      request.form = parsePairs(std::string(request.body.begin(), request.body.end()));
    } else if (contentType.rfind("multipart/form-data", 0) == 0) {
      // The boundary is read from the header as sent, not from the lower-cased copy, because it
      // has to match the body byte for byte.
      if (auto boundary = headerParameter(request.header("content-type"), "boundary")) parseMultipart(request, *boundary);
    }

    std::optional<ScriptedReply> reply;
    {
      // Recording and taking a scripted reply happen under one lock, before any reply goes out, so
      // a client that has its answer can already find its request in the record.
      std::lock_guard lock(mutex);
      record(request);
      // A reply scripted for the action goes before one for the full path. A scripted reply also
      // keeps the endpoint from running, so the database stays as it was.
      for (const std::string& key : {request.action, request.path}) {
        auto it = scripted.find(key);
        if (!key.empty() && it != scripted.end() && !it->second.empty()) {
          reply = std::move(it->second.front());
          it->second.pop_front();
          break;
        }
      }
    }
    wakeMainRunLoop();
    if (!reply) reply = fromEndpoints(request);
    if (!reply) reply = fromFixtures(request);
    answer(connection, *reply, keepAlive);
  }

  // Keeps a copy for the tests within the Options' bounds (the last
  // requests, bodies and parts cut, bytes in all), so a long run's memory
  // stays flat.
  void record(const ReceivedRequest& request) {
    ReceivedRequest copy = request;
    // Generic because it cuts byte vectors and strings alike. It works on the copy; the request
    // being answered keeps its full data.
    auto cut = [&](auto& bytes) {
      if (bytes.size() <= options.recordedBodyLength) return;
      bytes.resize(options.recordedBodyLength);
      bytes.shrink_to_fit();
      copy.truncated = true;
    };
    cut(copy.body);
    for (auto& part : copy.parts) cut(part.data);
    for (auto& field : copy.form) cut(field.second);
    // Counts every request, including those trimmed below, so requestCount() can exceed the length
    // of the list.
    ++receivedCount;
    receivedBytes += recordedBytes(copy);
    received.push_back(std::move(copy));
    // Drops the oldest first. A single request larger than recordedBytes is dropped too, which
    // leaves the list empty.
    while (!received.empty() && (received.size() > options.recordedRequests || receivedBytes > options.recordedBytes)) {
      receivedBytes -= recordedBytes(received.front());
      received.pop_front();
    }
  }

  // A form field sent as multipart counts in the body, in its part and in the form, since the copy
  // holds it three times.
  static size_t recordedBytes(const ReceivedRequest& request) {
    size_t bytes = request.body.size();
    for (const auto& part : request.parts) bytes += part.data.size();
    for (const auto& field : request.form) bytes += field.second.size();
    return bytes;
  }

  // Returns the first cookie of that name, compared with its case. Only the first '=' splits, so a
  // value may contain more of them.
  static std::string cookie(const ReceivedRequest& request, const std::string& name) {
    std::istringstream pairs(request.header("cookie"));
    std::string pair;
    while (std::getline(pairs, pair, ';')) {
      pair = trim(pair);
      const auto equals = pair.find('=');
      if (equals != std::string::npos && pair.substr(0, equals) == name) return pair.substr(equals + 1);
    }
    return {};
  }

  // Returns nullopt when no endpoint is registered for the key, or when the endpoint leaves the
  // answer to the fixture; takeRequest() then goes on to fromFixtures(). The state lock is
  // released on return, and fromFixtures() relies on that when it locks the state for uploads.
  std::optional<ScriptedReply> fromEndpoints(const ReceivedRequest& request) {
    // An action of the API, else a path of its own (the outside services).
    const std::string key = request.action.empty() ? request.path : request.action;
    const EndpointRegistry::Entry* entry = key.empty() ? nullptr : registry.find(key);
    if (!entry) return std::nullopt;
    const nlohmann::json fixture = owner->fixtureFile(key);
    std::lock_guard lock(stateMutex);
    EndpointReply reply;
    try {
      if (!state) throw store::StoreError("no database");
      // Committed before the reply goes out: an answered change survives a kill.
      store::Transaction transaction(state->database());
      reply = handle(*entry, request, fixture);
      transaction.commit();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "zelvane-sim-server: %s failed: %s\n", key.c_str(), error.what());
      nlohmann::json envelope = {{"code", "00"}, {"desc", "server error"}};
      return ScriptedReply::rawBody(envelope.dump(), "application/json; charset=utf-8", 500);
    }
    if (reply.fromFixture) return std::nullopt;

    // The extra fields go in first, so code, desc and data win over extras of the same name.
    // Without a desc of its own, the reply takes the text its fixture lists for the code.
    nlohmann::json envelope = reply.extra.is_object() ? reply.extra : nlohmann::json::object();
    envelope["code"] = reply.code;
    envelope["desc"] = reply.desc ? *reply.desc : codeText(fixture, reply.code);
    if (!reply.data.is_null()) envelope["data"] = reply.data;
    ScriptedReply out = ScriptedReply::rawBody(envelope.dump(), "application/json; charset=utf-8", 200);
    out.headers = reply.headers;
    return out;
  }

  // The endpoint's reply, or the session's refusal (state locked, in a transaction).
  EndpointReply handle(const EndpointRegistry::Entry& entry, const ReceivedRequest& request,
                       const nlohmann::json& fixture) {
    // The context is filled before the user is known; its user pointer, set below, leads to a
    // local and is good only until this method returns.
    EndpointContext context{request, *state, nullptr, cookie(request, kSessionCookie), owner->baseAddress(), fixture};
    std::string uid;
    const auto session = state->sessions.state(context.sessionToken, &uid);
    std::optional<Account> user;
    // The account is looked up even for endpoints open to all, so their handlers can see who is
    // logged in. A valid session whose account is not found counts as not logged in.
    if (session == SessionTable::State::valid) user = state->accounts.byUid(uid);
    if (user) context.user = &*user;
    // Tested before the general refusal, which would otherwise answer 1003 for a replaced session
    // too.
    if (entry.access == EndpointAccess::session && session == SessionTable::State::superseded) {
      EndpointReply reply = EndpointReply::withCode("1004");
      reply.desc = "Logged in on another device";
      return reply;
    }
    if (entry.access == EndpointAccess::session && !context.user) {
      EndpointReply reply = EndpointReply::withCode("1003");
      reply.desc = "Not logged in";
      return reply;
    }
    return entry.handler(context);
  }

  // Looks the code up in the fixture's "_codes" object; a missing fixture, list or text gives "".
  static std::string codeText(const nlohmann::json& fixture, const std::string& code) {
    if (!fixture.is_object()) return {};
    auto codes = fixture.find("_codes");
    if (codes == fixture.end() || !codes->is_object()) return {};
    auto text = codes->find(code);
    return text != codes->end() && text->is_string() ? text->get<std::string>() : std::string();
  }

  ScriptedReply fromFixtures(const ReceivedRequest& request) const {
    // An action is answered from its fixture or not at all: without one it falls to the 404 below,
    // and the file paths are not tried.
    if (!request.action.empty()) {
      nlohmann::json envelope = owner->fixtureReply(request.action, request);
      if (!envelope.is_null()) return ScriptedReply::rawBody(envelope.dump(), "application/json; charset=utf-8", 200);
    } else if (request.method == "GET" && request.path.rfind("/files/", 0) == 0) {
      const std::string name = request.path.substr(7);
      if (isPlainName(name)) {
        if (auto bytes = readFile(std::filesystem::path(options.fixturesDirectory) / "files" / name)) {
          return ScriptedReply::rawBody(*bytes, contentTypeOf(name), 200);
        }
      }
    } else if (request.method == "GET" && request.path.rfind("/samples/", 0) == 0) {
      if (auto bytes = pictures::sample(request.path.substr(9))) {
        return ScriptedReply::rawBody(std::string(bytes->begin(), bytes->end()), "image/jpeg", 200);
      }
    } else if (request.method == "GET" && request.path.rfind("/html5/jifen/", 0) == 0) {
      // The mall's rules pages.
      const std::string name = request.path.substr(13);
      if (isPlainName(name)) {
        if (auto bytes = readFile(std::filesystem::path(options.fixturesDirectory) / "html5" / "jifen" / name)) {
          return ScriptedReply::rawBody(*bytes, contentTypeOf(name), 200);
        }
      }
    } else if (request.method == "GET" && request.path.rfind("/uploads/", 0) == 0) {
      std::lock_guard lock(stateMutex);
      std::optional<std::vector<uint8_t>> bytes;
      try {
        if (state) bytes = state->uploads.find(request.path.substr(9));
      } catch (const store::StoreError& error) {
        std::fprintf(stderr, "zelvane-sim-server: reading an upload failed: %s\n", error.what());
      }
      if (bytes) return ScriptedReply::rawBody(std::string(bytes->begin(), bytes->end()), contentTypeOf(request.path), 200);
    }
    nlohmann::json envelope = {{"code", "00"}, {"desc", "no such action"}};
    return ScriptedReply::rawBody(envelope.dump(), "application/json; charset=utf-8", 404);
  }

  void answer(const std::shared_ptr<Connection>& connection, ScriptedReply reply, bool keepAlive) {
    if (reply.delayMilliseconds > 0) {
      const int delay = reply.delayMilliseconds;
      // Cleared before the timer starts, so the second call goes on to send instead of waiting
      // again. If the connection is gone by then, the weak pointer is empty and the reply is
      // dropped.
      reply.delayMilliseconds = 0;
      std::weak_ptr<Connection> weak = connection;
      QTimer::singleShot(delay, context, [this, weak, reply, keepAlive] {
        if (auto c = weak.lock()) answer(c, reply, keepAlive);
      });
      return;
    }
    if (!connection->socket) return;
    send(*connection, reply, keepAlive);
    // The next request of a kept connection may already be waiting.
    if (!connection->answering && connection->socket && !connection->buffer.empty()) {
      connection->requestStarted = Clock::now();
      takeRequest(connection);
    }
  }

  // Writes the reply and decides what becomes of the connection. Only the last lines, for a kept
  // connection, make it ready for another request; held, halved and closing replies leave it
  // marked as answering.
  void send(Connection& connection, const ScriptedReply& reply, bool keepAlive) {
    QTcpSocket* socket = connection.socket;
    if (!socket) return;
    switch (reply.kind) {
      case ScriptedReply::Kind::hold: return;
      case ScriptedReply::Kind::drop: {
        // Half a reply, then the connection goes: a client cannot take it for
        // an idle connection closed before the request and send it again.
        const std::string partial = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"code\":";
        socket->write(partial.data(), static_cast<qint64>(partial.size()));
        // Pushes the bytes towards the client now, because drop() aborts the socket and would
        // throw away what is still queued.
        socket->flush();
        drop(connection);
        return;
      }
      default: break;
    }
    std::string body = reply.body;
    if (reply.kind == ScriptedReply::Kind::envelope) {
      nlohmann::json envelope = {{"code", reply.code}, {"desc", reply.desc}};
      if (!reply.data.is_null()) envelope["data"] = reply.data;
      body = envelope.dump();
    }
    // A body without a length ends with the connection; halves end it too.
    keepAlive = keepAlive && !reply.unknownLength && reply.kind != ScriptedReply::Kind::halves;
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    if (!reply.unknownLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (reply.kind == ScriptedReply::Kind::halves) {
      // A body of 5 bytes is split into 2 and 3. The head goes with the first half and states the
      // full length, so the client knows that more is to come.
      const size_t half = body.size() / 2;
      heldHalves.push_back({QPointer<QTcpSocket>(socket), {head + body.substr(0, half), body.substr(half)}});
      return;
    }
    socket->write(head.data(), static_cast<qint64>(head.size()));
    socket->write(body.data(), static_cast<qint64>(body.size()));
    if (!keepAlive) {
      // Closes only after the queued bytes are written; the disconnected handler then removes the
      // connection.
      socket->disconnectFromHost();
      return;
    }
    connection.answering = false;
    connection.lastActivity = Clock::now();
  }

  // Sends one part of each held reply per call: the first call gives head and first half, the
  // second the rest and then closes. Finished and vanished ones are removed after the loop, since
  // erasing inside it would upset the iteration.
  void sendNextHalves() {
    for (auto& [socket, parts] : heldHalves) {
      if (!socket || parts.empty()) continue;
      socket->write(parts.front().data(), static_cast<qint64>(parts.front().size()));
      socket->flush();
      parts.erase(parts.begin());
      if (parts.empty()) socket->disconnectFromHost();
    }
    std::erase_if(heldHalves, [](const auto& held) { return !held.first || held.second.empty(); });
  }
};

ApiServer::ApiServer() : ApiServer(Options{}) {}

ApiServer::ApiServer(Options options) : impl_(std::make_unique<Impl>()) {
  if (options.fixturesDirectory.empty()) options.fixturesDirectory = defaultFixturesDirectory();
  impl_->options = std::move(options);
  impl_->owner = this;
  // Lets the time-out checks reach this Impl until the destructor clears the pointer again.
  impl_->guard->impl = impl_.get();
  if (impl_->options.selfSignedTLS) impl_->certificate = LoopbackCertificate::make();
  impl_->catalogue = std::make_unique<FirmwareCatalogue>(impl_->options.fixturesDirectory);
  registerAllEndpoints(impl_->registry);
  const std::string seedPath = (std::filesystem::path(impl_->options.fixturesDirectory) / "_seed.json").string();
  // A missing or malformed seed file gives an empty object, not an error.
  auto seed = [seedPath] {
    const auto text = readFile(seedPath);
    const nlohmann::json parsed = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    return parsed.is_object() ? parsed : nlohmann::json::object();
  };
  try {
    const std::string& folder = impl_->options.dataDirectory;
    impl_->state = std::make_unique<ServerState>(
        folder.empty() ? store::Database::kInMemory : store::privateDatabasePath(folder, ServerState::kDatabaseFileName),
        seed);
  } catch (const store::StoreError& error) {
    impl_->startFailure = error.what();
  }
  zv::detail::ensureQtApplication();
  impl_->thread.setObjectName("zv.sim.server");
  impl_->thread.start();
  impl_->context = new QObject;
  // Must come before any run(): the context was created on the caller's thread, and a blocking
  // call to an object of the calling thread would deadlock.
  impl_->context->moveToThread(&impl_->thread);
}

// The order matters: clear the guard so that no new check is posted, close the sockets, delete the
// context on its own thread, and only then end the thread, since both earlier steps need its event
// loop.
ApiServer::~ApiServer() {
  {
    std::lock_guard lock(impl_->guard->mutex);
    impl_->guard->impl = nullptr;
  }
  stop();
  QObject* context = impl_->context;
  QMetaObject::invokeMethod(context, [context] { delete context; }, Qt::BlockingQueuedConnection);
  impl_->thread.quit();
  impl_->thread.wait();
}

std::string ApiServer::defaultFixturesDirectory() {
  const char* value = std::getenv("ZV_SIM_FIXTURES_DIR");
  if (value && *value) return value;
  return ZV_SIM_FIXTURES_SOURCE_DIR;
}

// Calling it again while listening changes nothing and returns true.
bool ApiServer::start() {
  if (!impl_->state) return false;
  bool ok = false;
  impl_->run([&] { ok = impl_->listeners.empty() ? impl_->listen() : true; });
  return ok;
}

// The stored database error comes first. The listening text is built from the port asked for and
// does not itself show that start() failed.
std::string ApiServer::startFailure() const {
  if (!impl_->startFailure.empty()) return impl_->startFailure;
  return impl_->state ? "cannot listen on 127.0.0.1:" + std::to_string(impl_->options.port) : "no database";
}

// Returns once listeners and connections are closed. State, scripted replies and recorded requests
// stay, and start() may follow; with port 0 it may then get another port.
void ApiServer::stop() {
  impl_->run([&] { impl_->close(); });
}

uint16_t ApiServer::port() const { return impl_->port; }

// Holds the real port only after start() has succeeded, because listen() is what fills it in.
std::string ApiServer::baseAddress() const {
  return (impl_->options.selfSignedTLS ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(impl_->port) + "/";
}

const std::string& ApiServer::fixturesDirectory() const { return impl_->options.fixturesDirectory; }

FirmwareCatalogue& ApiServer::firmwareCatalogue() { return *impl_->catalogue; }

void ApiServer::sendNextHalves() {
  impl_->run([&] { impl_->sendNextHalves(); });
}

// The key is an action without the prefix, or a full path. Several replies for one key are used in
// the order they were added.
void ApiServer::scriptNextReply(const std::string& actionOrPath, ScriptedReply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->scripted[actionOrPath].push_back(std::move(reply));
}

std::vector<ReceivedRequest> ApiServer::receivedRequests() const {
  std::lock_guard lock(impl_->mutex);
  return {impl_->received.begin(), impl_->received.end()};
}

size_t ApiServer::requestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->receivedCount;
}

// Counted on the server thread, so work queued there before this call is done first.
size_t ApiServer::openConnections() const {
  size_t open = 0;
  impl_->run([&] { open = impl_->connections.size(); });
  return open;
}

std::string ApiServer::certificatePem() const {
  return impl_->certificate ? impl_->certificate->certificatePem : std::string();
}

// Searches from the newest back; an empty action matches the latest request of any kind. Requests
// trimmed by record() are no longer found.
std::optional<ReceivedRequest> ApiServer::lastRequest(const std::string& action) const {
  std::lock_guard lock(impl_->mutex);
  for (auto it = impl_->received.rbegin(); it != impl_->received.rend(); ++it) {
    if (action.empty() || it->action == action || it->path == action) return *it;
  }
  return std::nullopt;
}

// Resets the count as well as the list, while scripted replies stay queued.
void ApiServer::clearReceivedRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->received.clear();
  impl_->receivedBytes = 0;
  impl_->receivedCount = 0;
}

nlohmann::json ApiServer::fixtureFile(const std::string& action) const {
  // A path of its own ("/outside/wechat/account") reads the fixture of its
  // first two parts ("outside/wechat").
  if (!action.empty() && action[0] == '/') {
    // For "/outside/wechat/account" the second slash after the first is at 15, so 14 characters
    // from position 1 give "outside/wechat". For "/outside" the inner search fails and the sum
    // wraps to 0; the name then comes out as "outside", which has no slash and gives null below.
    const auto second = action.find('/', action.find('/', 1) + 1);
    return fixtureFile(action.substr(1, second == std::string::npos ? std::string::npos : second - 1));
  }
  const auto slash = action.find('/');
  if (slash == std::string::npos) return nullptr;
  const std::string controller = action.substr(0, slash);
  const std::string name = action.substr(slash + 1);
  // Both pieces come from the request, so they are checked before they become part of a file path.
  // An action with a second slash fails here too.
  if (!isPlainName(controller) || !isPlainName(name)) return nullptr;
  auto text = readFile(std::filesystem::path(impl_->options.fixturesDirectory) / controller / (name + ".json"));
  if (!text) return nullptr;
  // Parsing without exceptions: malformed text gives a value that is no object, and so null, just
  // like a missing file.
  nlohmann::json fixture = nlohmann::json::parse(*text, nullptr, false);
  return fixture.is_object() ? fixture : nlohmann::json();
}

ScriptedReply ApiServer::replyForCode(const std::string& action, const std::string& code) const {
  return ScriptedReply::withCode(code, Impl::codeText(fixtureFile(action), code));
}

std::vector<std::string> ApiServer::endpointActions() const { return impl_->registry.actions(); }

std::vector<TextMessage> ApiServer::textMessages() const {
  std::lock_guard lock(impl_->stateMutex);
  return impl_->state ? impl_->state->textMessages() : std::vector<TextMessage>();
}

std::optional<std::string> ApiServer::lastTextCode(const std::string& tel) const {
  // textMessages() takes the state lock itself; holding it here as well would deadlock.
  const auto messages = textMessages();
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (it->tel == tel) return it->code;
  }
  return std::nullopt;
}

// Runs the work under the state lock and in one transaction, so no endpoint sees it half done. If
// the work throws, the commit is not reached; without a database the work is not called.
void ApiServer::withState(const std::function<void(ServerState& state)>& work) {
  std::lock_guard lock(impl_->stateMutex);
  if (!impl_->state) return;
  store::Transaction transaction(impl_->state->database());
  work(*impl_->state);
  transaction.commit();
}

nlohmann::json ApiServer::fixtureReply(const std::string& action, const ReceivedRequest& request) const {
  // Firmware checks are answered by the catalogue and not from a fixture file of that name.
  if (action == "VersionCheck/check") return impl_->catalogue->reply(request);
  const nlohmann::json fixture = fixtureFile(action);
  if (!fixture.is_object()) return nullptr;

  nlohmann::json reply = fixture;
  if (auto variants = fixture.find("_variants"); variants != fixture.end() && variants->is_array()) {
    // With variants, the fixture's own top level is no longer the reply: if none matches, the
    // result is null and fromFixtures() answers 404.
    reply = nullptr;
    for (const auto& variant : *variants) {
      if (!variant.is_object() || !variant.contains("reply")) continue;
      auto condition = variant.find("if_field");
      // A variant without "if_field" matches any request, so it serves as the default and belongs
      // last; the first match ends the search.
      bool matches = condition == variant.end();
      if (!matches && condition->is_string()) {
        auto value = request.field(condition->get<std::string>());
        auto equals = variant.find("equals");
        // Without "equals" it is enough that the field was sent, even if empty. With it, the value
        // must be a string and the same.
        matches = value && (equals == variant.end() || (equals->is_string() && *value == equals->get<std::string>()));
      }
      if (matches) {
        reply = variant["reply"];
        break;
      }
    }
    if (!reply.is_object()) return nullptr;
  }
  if (auto style = reply.find("_checkcode"); style != reply.end()) {
    // Read before the erase below, which invalidates the iterator. A value that is no integer
    // selects style 2.
    const int dataStyle = style->is_number_integer() ? style->get<int>() : 2;
    reply.erase("_checkcode");
    // The data is turned into JSON text and then encoded, so the client gets a string here. A
    // reply without data has "null" encoded.
    reply["data"] = CheckCodeKit::encode(reply.value("data", nlohmann::json()).dump(), dataStyle);
  }
  // Keys starting with "_" are the server's own (reply texts, settings).
  for (auto it = reply.begin(); it != reply.end();) {
    // erase() returns the next position, so the iterator moves on by itself only when nothing was
    // removed. Only top-level keys are looked at.
    if (!it.key().empty() && it.key()[0] == '_') it = reply.erase(it);
    else ++it;
  }
  return reply;
}

}  // namespace zv::sim
