#include "platform/network/detail/NetworkEngine.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <filesystem>
#include <unordered_map>

#include "platform/foundation/ResetHooks.h"
#include "platform/foundation/detail/QtApplication.h"
#include "platform/network/NSURLError.h"

namespace zv::detail {

namespace {

NSError urlError(int64_t code, const std::string& description, const std::string& url) {
  return NSError(NSURLErrorDomain, code,
                 {{NSLocalizedDescriptionKey, description}, {NSURLErrorFailingURLStringErrorKey, url}});
}

int64_t urlErrorCode(QNetworkReply::NetworkError error, bool sawCertificateErrors) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError: return NSURLErrorCannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError: return NSURLErrorNetworkConnectionLost;
    case QNetworkReply::HostNotFoundError: return NSURLErrorCannotFindHost;
    case QNetworkReply::TimeoutError: return NSURLErrorTimedOut;
    case QNetworkReply::OperationCanceledError: return NSURLErrorCancelled;
    case QNetworkReply::SslHandshakeFailedError:
      return sawCertificateErrors ? NSURLErrorServerCertificateUntrusted : NSURLErrorSecureConnectionFailed;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return NSURLErrorNotConnectedToInternet;
    case QNetworkReply::ProtocolUnknownError: return NSURLErrorUnsupportedURL;
    default: return NSURLErrorUnknown;
  }
}

// Errors Qt raises for an HTTP status the server did send: those are answers,
// left to the response serializer, not transport failures.
bool isStatusError(QNetworkReply::NetworkError error) {
  return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
         (error >= QNetworkReply::ProtocolInvalidOperationError && error <= QNetworkReply::UnknownServerError) ||
         error == QNetworkReply::ProtocolInvalidOperationError;
}

std::string lowerCase(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

struct NetworkEngine::Impl {
  struct Running {
    QNetworkReply* reply = nullptr;
    TransferCallbacks callbacks;
    std::string URL;
    std::vector<uint8_t> body;
    std::unique_ptr<QFile> file;
    std::string outputPath;
    std::string partPath;
    int64_t received = 0;
    bool sawCertificateErrors = false;
    bool writeFailed = false;
  };

  QThread thread;
  QObject* context = nullptr;  // lives on the thread
  QNetworkAccessManager* manager = nullptr;
  std::unordered_map<uint64_t, std::unique_ptr<Running>> running;
  std::atomic<uint64_t> nextId{1};

  void run(const std::function<void()>& work, Qt::ConnectionType type = Qt::QueuedConnection) {
    QMetaObject::invokeMethod(context, work, type);
  }

  void begin(uint64_t id, Transfer transfer, TransferCallbacks callbacks) {
    auto entry = std::make_unique<Running>();
    entry->callbacks = std::move(callbacks);
    entry->URL = transfer.URL;
    QUrl url(QString::fromStdString(transfer.URL), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()) {
      auto finished = std::move(entry->callbacks.finished);
      if (finished) finished({}, {}, urlError(NSURLErrorBadURL, "unsupported URL", transfer.URL));
      return;
    }
    if (!transfer.outputPath.empty()) {
      entry->outputPath = transfer.outputPath;
      entry->partPath = transfer.appendToOutput ? transfer.outputPath
                                                : transfer.outputPath + ".part" + std::to_string(id);
      entry->file = std::make_unique<QFile>(QString::fromStdString(entry->partPath));
      const auto mode = transfer.appendToOutput ? (QIODevice::WriteOnly | QIODevice::Append)
                                                : (QIODevice::WriteOnly | QIODevice::Truncate);
      if (!entry->file->open(mode)) {
        auto finished = std::move(entry->callbacks.finished);
        if (finished) finished({}, {}, urlError(NSURLErrorCannotCreateFile, "cannot create the file", transfer.URL));
        return;
      }
    }
    QNetworkRequest request(url);
    for (const auto& [name, value] : transfer.headers) {
      request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    const QByteArray body(reinterpret_cast<const char*>(transfer.body.data()), static_cast<qsizetype>(transfer.body.size()));
    const QByteArray method = QByteArray::fromStdString(transfer.method);
    QNetworkReply* reply = nullptr;
    if (method == "GET" && body.isEmpty()) {
      reply = manager->get(request);
    } else if (method == "HEAD") {
      reply = manager->head(request);
    } else {
      reply = manager->sendCustomRequest(request, method, body);
    }
    entry->reply = reply;
    Running* raw = entry.get();
    running[id] = std::move(entry);
    QObject::connect(reply, &QNetworkReply::readyRead, context, [this, id] { readMore(id); });
    QObject::connect(reply, &QNetworkReply::uploadProgress, context, [raw](qint64 sent, qint64) {
      if (sent > 0 && raw->callbacks.activity) raw->callbacks.activity();
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, context, [raw](const QList<QSslError>&) {
      raw->sawCertificateErrors = true;  // never ignored
    });
    QObject::connect(reply, &QNetworkReply::finished, context, [this, id] { finish(id); });
  }

  void readMore(uint64_t id) {
    auto it = running.find(id);
    if (it == running.end()) return;
    Running& entry = *it->second;
    if (!entry.reply->isOpen()) return;
    const QByteArray chunk = entry.reply->readAll();
    if (chunk.isEmpty()) return;
    if (entry.file) {
      if (entry.writeFailed) return;
      if (entry.file->write(chunk) != chunk.size()) {
        entry.writeFailed = true;
        QMetaObject::invokeMethod(entry.reply, &QNetworkReply::abort, Qt::QueuedConnection);
        return;
      }
    } else {
      entry.body.insert(entry.body.end(), chunk.begin(), chunk.end());
    }
    entry.received += chunk.size();
    if (entry.callbacks.activity) entry.callbacks.activity();
    const QVariant length = entry.reply->header(QNetworkRequest::ContentLengthHeader);
    const int64_t expected = length.isValid() ? length.toLongLong() : -1;
    if (entry.callbacks.progress) entry.callbacks.progress(static_cast<uint64_t>(chunk.size()), entry.received, expected);
  }

  void finish(uint64_t id) {
    auto it = running.find(id);
    if (it == running.end()) return;
    readMore(id);
    std::unique_ptr<Running> entry = std::move(it->second);
    running.erase(it);
    QNetworkReply* reply = entry->reply;
    reply->deleteLater();

    NSHTTPURLResponse response;
    response.URL = reply->url().toString().toStdString();
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
      response.allHeaderFields[name.toStdString()] = value.toStdString();
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    response.expectedContentLength = length.isValid() ? length.toLongLong() : -1;
    const std::string contentType = response.valueForHTTPHeaderField("Content-Type");
    const auto semicolon = contentType.find(';');
    response.MIMEType = lowerCase(contentType.substr(0, semicolon));
    while (!response.MIMEType.empty() && response.MIMEType.back() == ' ') response.MIMEType.pop_back();
    if (semicolon != std::string::npos) {
      const auto charset = lowerCase(contentType).find("charset=", semicolon);
      if (charset != std::string::npos) response.textEncodingName = lowerCase(contentType.substr(charset + 8));
    }

    std::optional<NSError> error;
    const auto qtError = reply->error();
    if (entry->writeFailed) {
      error = urlError(NSURLErrorCannotWriteToFile, "cannot write to the file", entry->URL);
    } else if (qtError != QNetworkReply::NoError && !(response.statusCode > 0 && isStatusError(qtError))) {
      error = urlError(urlErrorCode(qtError, entry->sawCertificateErrors), reply->errorString().toStdString(), entry->URL);
    }

    if (entry->file) {
      entry->file->close();
      const bool append = entry->partPath == entry->outputPath;
      if (!append) {
        std::error_code ignored;
        if (!error && response.statusCode >= 200 && response.statusCode < 300) {
          std::filesystem::rename(entry->partPath, entry->outputPath, ignored);
          if (ignored) error = urlError(NSURLErrorCannotWriteToFile, "cannot replace the file", entry->URL);
        }
        std::filesystem::remove(entry->partPath, ignored);
      }
    }
    auto finished = std::move(entry->callbacks.finished);
    std::vector<uint8_t> body = std::move(entry->body);
    entry.reset();  // releases what the progress block held
    if (finished) finished(std::move(response), std::move(body), std::move(error));
  }

  void abortAll() {
    for (auto& [id, entry] : running) {
      entry->callbacks = {};
      QObject::disconnect(entry->reply, nullptr, context, nullptr);
      entry->reply->abort();
      entry->reply->deleteLater();
      if (entry->file) {
        entry->file->close();
        if (entry->partPath != entry->outputPath) {
          std::error_code ignored;
          std::filesystem::remove(entry->partPath, ignored);
        }
      }
    }
    running.clear();
    manager->setCookieJar(new QNetworkCookieJar);  // the manager owns and deletes the old jar
    manager->clearAccessCache();
    manager->clearConnectionCache();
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
  impl_->run([impl = impl_.get()] { impl->manager = new QNetworkAccessManager(impl->context); },
             Qt::BlockingQueuedConnection);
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
    auto it = impl->running.find(transferId);
    if (it != impl->running.end()) it->second->reply->abort();
  });
}

void NetworkEngine::reset() {
  impl_->run([impl = impl_.get()] { impl->abortAll(); }, Qt::BlockingQueuedConnection);
}

}  // namespace zv::detail
