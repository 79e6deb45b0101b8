#pragma once

// A small HTTP server on real sockets that answers each connection with a
// script of raw bytes, pauses, resets and closes: a server that lies about
// what it sends. It records every byte it received. Connections are served
// one at a time, in the order they arrive. With TLS (startTLS) it speaks
// through OpenSSL with the loopback certificate, and can end the stream with
// or without TLS's close-notify.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/server/LoopbackCertificate.h"

namespace zv::test {

class MisbehavingServer {
 public:
  struct Step {
    enum Kind { send, waitForGo, reset, close, cut } kind;
    std::string bytes;
  };
  using Script = std::vector<Step>;

  static Step send(std::string bytes) { return {Step::send, std::move(bytes)}; }
  static Step waitForGo() { return {Step::waitForGo, {}}; }
  static Step reset() { return {Step::reset, {}}; }    // RST: the connection is torn down
  static Step close() { return {Step::close, {}}; }    // FIN: an orderly end (after close-notify with TLS)
  static Step cut() { return {Step::cut, {}}; }        // FIN without TLS's close-notify
  // A whole reply: status line, headers as given, "Connection: close", body.
  static std::string reply(const std::string& status, const std::string& headers, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\n" + headers + "Connection: close\r\n\r\n" + body;
  }

  MisbehavingServer() = default;
  ~MisbehavingServer() {
    stop();
    if (tls_) SSL_CTX_free(tls_);
  }

  // Speaks TLS from the next connection on; the certificate the client must trust.
  std::string startTLS() {
    const auto certificate = zv::sim::LoopbackCertificate::make();
    if (!certificate) return {};
    tls_ = SSL_CTX_new(TLS_server_method());
    BIO* keyBio = BIO_new_mem_buf(certificate->keyPem.data(), static_cast<int>(certificate->keyPem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO* certificateBio =
        BIO_new_mem_buf(certificate->certificatePem.data(), static_cast<int>(certificate->certificatePem.size()));
    X509* x509 = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
    SSL_CTX_use_certificate(tls_, x509);
    SSL_CTX_use_PrivateKey(tls_, key);
    X509_free(x509);
    EVP_PKEY_free(key);
    BIO_free(keyBio);
    BIO_free(certificateBio);
    return certificate->certificatePem;
  }

  // Listens on the address (any free port).
  bool start(const std::string& address = "127.0.0.1") {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return false;
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = 0;
    if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) return false;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(listener_, 16) != 0) {
      return false;
    }
    socklen_t length = sizeof where;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &length);
    port_ = ntohs(where.sin_port);
    thread_ = std::thread([this] { serve(); });
    return true;
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    changed_.notify_all();
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
  }

  uint16_t port() const { return port_; }
  std::string base(const std::string& host = "127.0.0.1") const {
    return (tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_) + "/";
  }

  // The script of the next connection; one without a script is closed at once.
  void script(Script steps) {
    std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(steps));
  }
  // Lets the connection past its next waitForGo.
  void go() {
    std::lock_guard lock(mutex_);
    ++goes_;
    changed_.notify_all();
  }
  // Every byte every connection sent us so far.
  std::string received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  int connections() const { return connections_; }
  // Connections whose script has run to its end.
  int served() const { return served_; }

 private:
  void serve() {
    while (true) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 50) < 0) return;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
      }
      if (!(waiting.revents & POLLIN)) continue;
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      ++connections_;
      Script steps;
      {
        std::lock_guard lock(mutex_);
        if (!scripts_.empty()) {
          steps = std::move(scripts_.front());
          scripts_.pop_front();
        }
      }
      SSL* ssl = nullptr;
      if (tls_) {
        ssl = SSL_new(tls_);
        SSL_set_fd(ssl, connection);
        if (SSL_accept(ssl) != 1) {
          SSL_free(ssl);
          ::close(connection);
          ++served_;
          continue;
        }
      }
      readRequest(connection, ssl);
      bool open = true;
      for (const auto& step : steps) {
        if (!open) break;
        switch (step.kind) {
          case Step::send: {
            size_t sent = 0;
            while (sent < step.bytes.size()) {
              const ssize_t n =
                  ssl ? SSL_write(ssl, step.bytes.data() + sent, static_cast<int>(step.bytes.size() - sent))
                      : ::send(connection, step.bytes.data() + sent, step.bytes.size() - sent, MSG_NOSIGNAL);
              if (n <= 0) break;
              sent += static_cast<size_t>(n);
            }
            break;
          }
          case Step::waitForGo: {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return goes_ > 0 || stopping_; });
            if (stopping_) open = false;
            else --goes_;
            break;
          }
          case Step::reset: {
            linger abort{1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            ::close(connection);
            open = false;
            break;
          }
          case Step::close:
          case Step::cut:
            if (ssl && step.kind == Step::close) SSL_shutdown(ssl);
            ::shutdown(connection, SHUT_WR);
            drain(connection);
            ::close(connection);
            open = false;
            break;
        }
      }
      if (open) {
        if (ssl) SSL_shutdown(ssl);
        ::shutdown(connection, SHUT_WR);
        drain(connection);
        ::close(connection);
      }
      if (ssl) SSL_free(ssl);
      ++served_;
    }
  }

  // The head and as much body as its Content-Length says, or what came
  // before the client paused.
  void readRequest(int connection, SSL* ssl) {
    std::string request;
    size_t wanted = std::string::npos;
    char buffer[65536];
    while (wanted == std::string::npos || request.size() < wanted) {
      pollfd readable{connection, POLLIN, 0};
      if ((!ssl || SSL_pending(ssl) == 0) && ::poll(&readable, 1, 2000) <= 0) break;
      const ssize_t n = ssl ? SSL_read(ssl, buffer, sizeof buffer) : ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
      const auto end = request.find("\r\n\r\n");
      if (wanted == std::string::npos && end != std::string::npos) {
        size_t length = 0;
        std::string lower = request.substr(0, end);
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (auto at = lower.find("\ncontent-length:"); at != std::string::npos) length = std::stoul(lower.substr(at + 16));
        wanted = end + 4 + length;
      }
    }
    std::lock_guard lock(mutex_);
    received_ += request;
  }

  // Reads what the client sent and we did not read yet, so that our close is
  // not turned into a reset by unread bytes.
  static void drain(int connection) {
    char buffer[4096];
    for (int i = 0; i < 100; ++i) {
      pollfd readable{connection, POLLIN, 0};
      if (::poll(&readable, 1, 0) <= 0) return;
      if (::recv(connection, buffer, sizeof buffer, 0) <= 0) return;
    }
  }

  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Script> scripts_;
  std::string received_;
  int goes_ = 0;
  bool stopping_ = false;
  std::atomic<int> connections_{0};
  std::atomic<int> served_{0};
  SSL_CTX* tls_ = nullptr;
};

}  // namespace zv::test
