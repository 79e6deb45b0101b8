#include "platform/network/detail/NetworkEngine.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <filesystem>
#include <unordered_map>

#include "platform/foundation/ResetHooks.h"
#include "platform/foundation/detail/QtApplication.h"
#include "platform/network/NSHTTPCookieStorage.h"
#include "platform/network/NSURLError.h"
#include "platform/network/detail/HTTPReplyParser.h"

namespace zv::detail {

namespace {

constexpr int kMaxRedirects = 5;

NSError urlError(int64_t code, const std::string& description, const std::string& url) {
  return NSError(NSURLErrorDomain, code,
                 {{NSLocalizedDescriptionKey, description}, {NSURLErrorFailingURLStringErrorKey, url}});
}

int64_t socketErrorCode(QAbstractSocket::SocketError error, bool sawCertificateErrors) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return NSURLErrorCannotConnectToHost;
    case QAbstractSocket::RemoteHostClosedError: return NSURLErrorNetworkConnectionLost;
    case QAbstractSocket::HostNotFoundError: return NSURLErrorCannotFindHost;
    case QAbstractSocket::SocketTimeoutError: return NSURLErrorTimedOut;
    case QAbstractSocket::SslHandshakeFailedError:
      return sawCertificateErrors ? NSURLErrorServerCertificateUntrusted : NSURLErrorSecureConnectionFailed;
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError: return NSURLErrorNotConnectedToInternet;
    default: return NSURLErrorUnknown;
  }
}

int64_t replyErrorCode(HTTPReplyParser::Failure failure) {
  switch (failure) {
    case HTTPReplyParser::Failure::cutBody: return NSURLErrorNetworkConnectionLost;
    case HTTPReplyParser::Failure::badEncoding: return NSURLErrorCannotDecodeContentData;
    case HTTPReplyParser::Failure::tooLarge: return NSURLErrorDataLengthExceedsMaximum;
    case HTTPReplyParser::Failure::stopped: return NSURLErrorCannotWriteToFile;
    default: return NSURLErrorCannotParseResponse;
  }
}

std::string lowerCase(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool isLoopback(const QString& host) {
  if (host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
  const int defaultPort = a.scheme() == "https" ? 443 : 80;
  return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(defaultPort) == b.port(defaultPort);
}

bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

struct NetworkEngine::Impl {
  struct Running {
    Transfer transfer;
    TransferCallbacks callbacks;
    QUrl url;
    QAbstractSocket* socket = nullptr;
    std::unique_ptr<HTTPReplyParser> parser;
    std::vector<uint8_t> body;
    std::unique_ptr<QFile> file;
    std::string partPath;
    int redirects = 0;
    bool sawCertificateErrors = false;
  };

  QThread thread;
  QObject* context = nullptr;  // lives on the thread
  std::unordered_map<uint64_t, std::unique_ptr<Running>> running;
  std::atomic<uint64_t> nextId{1};

  void run(const std::function<void()>& work, Qt::ConnectionType type = Qt::QueuedConnection) {
    QMetaObject::invokeMethod(context, work, type);
  }

  void begin(uint64_t id, Transfer transfer, TransferCallbacks callbacks) {
    auto entry = std::make_unique<Running>();
    entry->callbacks = std::move(callbacks);
    entry->url = QUrl(QString::fromStdString(transfer.URL), QUrl::StrictMode);
    entry->transfer = std::move(transfer);
    const QUrl& url = entry->url;
    const std::string& address = entry->transfer.URL;
    auto refuse = [&](int64_t code, const std::string& why) {
      auto finished = std::move(entry->callbacks.finished);
      if (finished) finished({}, {}, urlError(code, why, address));
    };
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()) {
      return refuse(NSURLErrorBadURL, "unsupported URL");
    }
    // Nothing but the stand-in server on this machine is spoken to in clear:
    // a password must never cross a network unencrypted.
    if (url.scheme() == "http" && !isLoopback(url.host())) {
      return refuse(NSURLErrorAppTransportSecurityRequiresSecureConnection,
                    "plain HTTP is refused for anything but this machine; use HTTPS");
    }
    if (hasLineBreak(entry->transfer.method)) return refuse(NSURLErrorBadURL, "a bad method");
    for (const auto& [name, value] : entry->transfer.headers) {
      if (hasLineBreak(name) || hasLineBreak(value)) return refuse(NSURLErrorBadURL, "a header holds a line break");
    }
    if (!entry->transfer.outputPath.empty()) {
      const bool append = entry->transfer.appendToOutput;
      entry->partPath = append ? entry->transfer.outputPath : entry->transfer.outputPath + ".part" + std::to_string(id);
      entry->file = std::make_unique<QFile>(QString::fromStdString(entry->partPath));
      const auto mode = append ? (QIODevice::WriteOnly | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate);
      if (!entry->file->open(mode)) return refuse(NSURLErrorCannotCreateFile, "cannot create the file");
    }
    Running* raw = entry.get();
    running[id] = std::move(entry);
    connect(id, *raw);
  }

  void connect(uint64_t id, Running& entry) {
    entry.parser = std::make_unique<HTTPReplyParser>(entry.transfer.method == "HEAD", entry.transfer.maxBodyLength);
    const bool secure = entry.url.scheme() == "https";
    QAbstractSocket* socket = nullptr;
    if (secure) {
      auto* ssl = new QSslSocket(context);
      ssl->setPeerVerifyName(entry.url.host());  // the name checked against the certificate
      QObject::connect(ssl, &QSslSocket::sslErrors, context, [this, id](const QList<QSslError>&) {
        if (auto* e = find(id)) e->sawCertificateErrors = true;  // never ignored
      });
      QObject::connect(ssl, &QSslSocket::encrypted, context, [this, id] { sendRequest(id); });
      socket = ssl;
    } else {
      socket = new QTcpSocket(context);
      QObject::connect(socket, &QAbstractSocket::connected, context, [this, id] { sendRequest(id); });
    }
    socket->setProxy(QNetworkProxy::NoProxy);
    entry.socket = socket;
    QObject::connect(socket, &QIODevice::readyRead, context, [this, id] { readMore(id); });
    QObject::connect(socket, &QIODevice::bytesWritten, context, [this, id](qint64) {
      if (auto* e = find(id); e && e->callbacks.activity) e->callbacks.activity();
    });
    QObject::connect(socket, &QAbstractSocket::disconnected, context, [this, id] { connectionEnded(id); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, context,
                     [this, id](QAbstractSocket::SocketError error) { socketFailed(id, error); });
    const int port = entry.url.port(secure ? 443 : 80);
    if (secure) {
      static_cast<QSslSocket*>(socket)->connectToHostEncrypted(entry.url.host(), static_cast<quint16>(port));
    } else {
      socket->connectToHost(entry.url.host(), static_cast<quint16>(port));
    }
  }

  Running* find(uint64_t id) {
    auto it = running.find(id);
    return it == running.end() ? nullptr : it->second.get();
  }

  void sendRequest(uint64_t id) {
    Running* entry = find(id);
    if (!entry) return;
    const Transfer& t = entry->transfer;
    QByteArray target = entry->url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty()) target = "/";
    QString host = entry->url.host(QUrl::FullyEncoded);
    if (host.contains(':')) host = "[" + host + "]";
    const int defaultPort = entry->url.scheme() == "https" ? 443 : 80;
    if (entry->url.port(defaultPort) != defaultPort) host += ":" + QString::number(entry->url.port());

    std::string head = t.method + " " + target.toStdString() + " HTTP/1.1\r\nHost: " + host.toStdString() + "\r\n";
    bool hasUserAgent = false;
    std::string cookieHeader;
    for (const auto& [name, value] : t.headers) {
      const std::string key = lowerCase(name);
      if (key == "host" || key == "content-length" || key == "connection" || key == "accept-encoding" ||
          key == "transfer-encoding") {
        continue;  // ours to say
      }
      if (key == "cookie") {
        cookieHeader = value;
        continue;
      }
      hasUserAgent |= key == "user-agent";
      head += name + ": " + value + "\r\n";
    }
    const std::string stored =
        NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookieHeaderForURL(entry->url.toString(QUrl::FullyEncoded).toStdString());
    if (!stored.empty()) cookieHeader += (cookieHeader.empty() ? "" : "; ") + stored;
    if (!cookieHeader.empty()) head += "Cookie: " + cookieHeader + "\r\n";
    if (!hasUserAgent) head += "User-Agent: Zelvane\r\n";
    if (!t.body.empty() || t.method == "POST" || t.method == "PUT" || t.method == "PATCH") {
      head += "Content-Length: " + std::to_string(t.body.size()) + "\r\n";
    }
    head += "Accept-Encoding: gzip, deflate\r\nConnection: close\r\n\r\n";
    entry->socket->write(head.data(), static_cast<qint64>(head.size()));
    if (!t.body.empty()) entry->socket->write(reinterpret_cast<const char*>(t.body.data()), static_cast<qint64>(t.body.size()));
  }

  HTTPReplyParser::Sink sinkFor(Running& entry) {
    return [&entry](const uint8_t* bytes, size_t size) {
      if (entry.file) return entry.file->write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(size)) ==
                             static_cast<qint64>(size);
      entry.body.insert(entry.body.end(), bytes, bytes + size);
      return true;
    };
  }

  void readMore(uint64_t id) {
    Running* entry = find(id);
    if (!entry || !entry->socket) return;
    const QByteArray chunk = entry->socket->readAll();
    if (chunk.isEmpty()) return;
    if (entry->callbacks.activity) entry->callbacks.activity();
    HTTPReplyParser& parser = *entry->parser;
    const bool hadHead = parser.headComplete();
    const uint64_t before = parser.decodedLength();
    parser.feed(reinterpret_cast<const uint8_t*>(chunk.constData()), static_cast<size_t>(chunk.size()), sinkFor(*entry));
    if (!hadHead && parser.headComplete()) takeCookies(*entry);
    const uint64_t after = parser.decodedLength();
    if (after > before && entry->callbacks.progress && !isRedirect(*entry)) {
      const int64_t expected = parser.decodes() ? -1 : parser.contentLength();
      entry->callbacks.progress(after - before, static_cast<int64_t>(after), expected);
    }
    if (parser.failed() || parser.complete()) settle(id);
  }

  void takeCookies(Running& entry) {
    std::vector<std::string> received;
    for (const auto& [name, value] : entry.parser->headers()) {
      if (lowerCase(name) == "set-cookie") received.push_back(value);
    }
    if (!received.empty()) {
      NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookiesFromResponse(
          received, entry.url.toString(QUrl::FullyEncoded).toStdString());
    }
  }

  bool isRedirect(const Running& entry) const {
    const int status = entry.parser->statusCode();
    return entry.parser->headComplete() && (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
           !entry.parser->header("Location").empty();
  }

  // The connection closed (or was reset) by the server.
  void connectionEnded(uint64_t id) {
    Running* entry = find(id);
    if (!entry) return;
    readMore(id);
    entry = find(id);
    if (!entry) return;
    entry->parser->finish(sinkFor(*entry));
    settle(id);
  }

  void socketFailed(uint64_t id, QAbstractSocket::SocketError error) {
    Running* entry = find(id);
    if (!entry) return;
    if (error == QAbstractSocket::RemoteHostClosedError) return connectionEnded(id);
    const std::string description = entry->socket->errorString().toStdString();
    end(id, urlError(socketErrorCode(error, entry->sawCertificateErrors), description, entry->transfer.URL));
  }

  // The reply is whole or has failed: follow a redirect it allows, else end.
  void settle(uint64_t id) {
    Running* entry = find(id);
    if (!entry) return;
    HTTPReplyParser& parser = *entry->parser;
    if (parser.failed()) {
      return end(id, urlError(replyErrorCode(parser.failure()), "bad reply: " + parser.failureReason(), entry->transfer.URL));
    }
    if (!parser.complete()) return;  // it waits for the server to close
    if (isRedirect(*entry)) {
      const QUrl target = entry->url.resolved(QUrl(QString::fromStdString(parser.header("Location"))));
      const int status = parser.statusCode();
      const bool keepsMethod = status == 307 || status == 308 || entry->transfer.method == "GET" ||
                               entry->transfer.method == "HEAD";
      if (target.isValid() && sameOrigin(entry->url, target) && keepsMethod && entry->redirects < kMaxRedirects) {
        ++entry->redirects;
        dropSocket(*entry);
        entry->url = target;
        entry->body.clear();
        if (entry->file && entry->partPath != entry->transfer.outputPath) entry->file->resize(0);
        return connect(id, *entry);
      }
    }
    end(id, std::nullopt);
  }

  void dropSocket(Running& entry) {
    if (!entry.socket) return;
    QObject::disconnect(entry.socket, nullptr, context, nullptr);
    entry.socket->abort();
    entry.socket->deleteLater();
    entry.socket = nullptr;
  }

  void end(uint64_t id, std::optional<NSError> error) {
    auto it = running.find(id);
    if (it == running.end()) return;
    std::unique_ptr<Running> entry = std::move(it->second);
    running.erase(it);
    dropSocket(*entry);

    NSHTTPURLResponse response;
    const HTTPReplyParser& parser = *entry->parser;
    response.URL = entry->url.toString().toStdString();
    if (parser.headComplete()) {
      response.statusCode = parser.statusCode();
      for (const auto& [name, value] : parser.headers()) {
        auto& field = response.allHeaderFields[name];
        field = field.empty() ? value : field + ", " + value;
      }
      response.expectedContentLength = parser.decodes() ? -1 : parser.contentLength();
      const std::string contentType = parser.header("Content-Type");
      const auto semicolon = contentType.find(';');
      response.MIMEType = lowerCase(contentType.substr(0, semicolon));
      while (!response.MIMEType.empty() && response.MIMEType.back() == ' ') response.MIMEType.pop_back();
      if (semicolon != std::string::npos) {
        const auto charset = lowerCase(contentType).find("charset=", semicolon);
        if (charset != std::string::npos) response.textEncodingName = lowerCase(contentType.substr(charset + 8));
      }
    }

    if (entry->file) {
      if (!entry->file->flush() && !error) error = urlError(NSURLErrorCannotWriteToFile, "cannot write to the file", entry->transfer.URL);
      entry->file->close();
      if (entry->partPath != entry->transfer.outputPath) {
        std::error_code ignored;
        // Only a whole body with a 2xx status replaces the earlier file.
        if (!error && response.statusCode >= 200 && response.statusCode < 300) {
          std::filesystem::rename(entry->partPath, entry->transfer.outputPath, ignored);
          if (ignored) error = urlError(NSURLErrorCannotWriteToFile, "cannot replace the file", entry->transfer.URL);
        }
        std::filesystem::remove(entry->partPath, ignored);
      }
    }
    auto finished = std::move(entry->callbacks.finished);
    std::vector<uint8_t> body = error ? std::vector<uint8_t>() : std::move(entry->body);
    entry.reset();  // releases what the progress block held
    if (finished) finished(std::move(response), std::move(body), std::move(error));
  }

  void abortAll() {
    for (auto& [id, entry] : running) {
      entry->callbacks = {};
      dropSocket(*entry);
      if (entry->file) {
        entry->file->close();
        if (entry->partPath != entry->transfer.outputPath) {
          std::error_code ignored;
          std::filesystem::remove(entry->partPath, ignored);
        }
      }
    }
    running.clear();
  }
};

NetworkEngine& NetworkEngine::shared() {
  static NetworkEngine* engine = new NetworkEngine;  // its thread runs until the process ends
  return *engine;
}

NetworkEngine::NetworkEngine() : impl_(std::make_unique<Impl>()) {
  ensureQtApplication();
  impl_->thread.setObjectName("zv.network");
  impl_->thread.start();
  impl_->context = new QObject;
  impl_->context->moveToThread(&impl_->thread);
  ResetHooks::add([this] { reset(); });
}

uint64_t NetworkEngine::start(Transfer transfer, TransferCallbacks callbacks) {
  const uint64_t id = impl_->nextId++;
  impl_->run([impl = impl_.get(), id, transfer = std::move(transfer), callbacks = std::move(callbacks)]() mutable {
    impl->begin(id, std::move(transfer), std::move(callbacks));
  });
  return id;
}

void NetworkEngine::cancel(uint64_t transferId) {
  impl_->run([impl = impl_.get(), transferId] {
    if (auto* entry = impl->find(transferId)) {
      impl->end(transferId, urlError(NSURLErrorCancelled, "cancelled", entry->transfer.URL));
    }
  });
}

void NetworkEngine::reset() {
  impl_->run([impl = impl_.get()] { impl->abortAll(); }, Qt::BlockingQueuedConnection);
}

}  // namespace zv::detail
