/*
 * Runs HTTP transfers with libcurl on one thread of its own. Public calls from other threads post
 * work to a queue, and the loop runs that work, drives libcurl and settles transfers that are
 * done. A transfer goes through begin, send, the header and body callbacks, settle and end; a
 * followed redirect goes from settle back to send. Callbacks given by the caller run on the
 * network thread, so they hold up other transfers while they work. The transfer table and the
 * libcurl handles belong to that thread and have no lock.
 */
#include "platform/network/detail/NetworkEngine.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QThread>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <unordered_map>

#include "platform/foundation/ResetHooks.h"
#include "platform/network/NSHTTPCookieStorage.h"
#include "platform/network/NSURLError.h"
#include "platform/network/detail/ContentDecoder.h"

namespace zv::detail {

namespace {

constexpr int kMaxRedirects = 5;

NSError urlError(int64_t code, const std::string& description, const std::string& url) {
  return NSError(NSURLErrorDomain, code,
                 {{NSLocalizedDescriptionKey, description}, {NSURLErrorFailingURLStringErrorKey, url}});
}

std::string lowerCase(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The explicit length 3 matters: without it the string would stop at the NUL and the search would
// miss that character.
bool hasLineBreak(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// The parts of an address that decide where it goes.
struct Origin {
  std::string scheme;
  std::string host;  // lower case, without brackets
  long port = 0;

  bool operator==(const Origin&) const = default;
};

// libcurl allocates the text, so it is copied and freed here. A part the address lacks comes back
// as an empty string.
std::string part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text) return {};
  std::string out = text;
  curl_free(text);
  return out;
}

// Gives nothing for an address that does not parse, has no host or is neither http nor https.
// begin relies on this to refuse other schemes.
std::optional<Origin> originOf(const std::string& address) {
  CURLU* url = curl_url();
  std::optional<Origin> origin;
  if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK) {
    Origin o;
    o.scheme = lowerCase(part(url, CURLUPART_SCHEME));
    o.host = lowerCase(part(url, CURLUPART_HOST));
    // "[::1]" becomes "::1", the form inet_pton reads in isLoopback.
    if (o.host.size() > 1 && o.host.front() == '[') o.host = o.host.substr(1, o.host.size() - 2);
    // The default port is filled in, so an https address without a port equals the same one with
    // :443 when settle compares origins.
    const std::string port = part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    o.port = port.empty() ? 0 : std::strtol(port.c_str(), nullptr, 10);
    if ((o.scheme == "http" || o.scheme == "https") && !o.host.empty()) origin = o;
  }
  curl_url_cleanup(url);
  return origin;
}

// The address a Location header points to, resolved against the current one.
std::string resolve(const std::string& base, const std::string& location) {
  CURLU* url = curl_url();
  std::string out;
  if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK) {
    out = part(url, CURLUPART_URL);
  }
  curl_url_cleanup(url);
  return out;
}

bool isLoopback(const std::string& host) {
  if (host == "localhost") return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool isRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

struct NetworkEngine::Impl {
  // The state of one transfer across its redirects. libcurl holds raw pointers to it, so it lives
  // on the heap behind a unique_ptr and must outlast its easy handle.
  struct Running {
    uint64_t id = 0;
    Transfer transfer;
    TransferCallbacks callbacks;
    Impl* engine = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string URL;  // where it goes now (after redirects)
    int redirects = 0;
    int fd = -1;
    // libcurl writes its message here while the handle lives; errorFor prefers it to the general
    // text for the code.
    char errorText[CURL_ERROR_SIZE] = {};

    // The reply as it arrives; a redirect or an interim reply starts it anew.
    long status = 0;
    int version = 1;  // the reply's major HTTP version
    bool headComplete = false;
    std::vector<std::pair<std::string, std::string>> replyHeaders;
    int64_t expected = -1;
    bool decodes = false;
    std::unique_ptr<ContentDecoder> decoder;
    std::vector<uint8_t> body;
    uint64_t decoded = 0;
    bool longerThanPromised = false;
    bool endsWithConnection = false;  // no length and no chunks: the stream's end ends the body
    bool sawCloseNotify = false;      // TLS said goodbye before the stream ended
    std::optional<NSError> failure;  // found by a callback; ends the transfer
    size_t sent = 0;  // bytes of the request body handed to libcurl

    std::string header(const std::string& name) const {
      const std::string wanted = lowerCase(name);
      for (const auto& [key, value] : replyHeaders) {
        if (lowerCase(key) == wanted) return value;
      }
      return {};
    }
    // Says that the reply looks like a redirect, not that it will be followed; settle decides
    // that. onBody drops the body in both cases.
    bool isFollowableRedirect() const { return isRedirectStatus(status) && !header("Location").empty(); }
    // Keeps the first reason and names the address first asked for, not the one a redirect led to.
    // The callback that calls it must also return a short count so that libcurl stops.
    void fail(int64_t code, const std::string& why) {
      if (!failure) failure = urlError(code, why, transfer.URL);
    }
    // The head of the final reply has arrived: its cookies go into the jar,
    // and a body promised longer than allowed is refused before a byte of it.
    bool endOfHead() {
      headComplete = true;
      bool known = true;
      decoder = ContentDecoder::forEncoding(header("Content-Encoding"), known);
      decodes = decoder != nullptr;
      if (!known && !isFollowableRedirect()) {
        fail(NSURLErrorCannotDecodeContentData, "bad reply: an unknown content coding");
        return false;
      }
      const std::string length = header("Content-Length");
      if (!length.empty()) expected = std::strtoll(length.c_str(), nullptr, 10);
      // Such a body has no end mark of its own, so a cut looks like a normal end; settle then asks
      // for a TLS close-notify. HTTP/2 is left out because its streams mark their own end.
      endsWithConnection = length.empty() && version < 2 && status != 204 && status != 304 &&
                           transfer.method != "HEAD" &&
                           lowerCase(header("Transfer-Encoding")).find("chunked") == std::string::npos;
      // For a coded body the length counts packed bytes, so the cap is left to deliver, which
      // counts unpacked ones.
      if (!decodes && transfer.method != "HEAD" && expected > 0 &&
          static_cast<uint64_t>(expected) > transfer.maxBodyLength) {
        fail(NSURLErrorDataLengthExceedsMaximum, "bad reply: the body is longer than allowed");
        return false;
      }
      std::vector<std::string> setCookies;
      // Values are gathered one by one because a cookie's date may hold a comma, which would make
      // a joined list ambiguous. This also runs for redirects, so send finds the new cookies for
      // the next hop.
      for (const auto& [name, value] : replyHeaders) {
        if (lowerCase(name) == "set-cookie") setCookies.push_back(value);
      }
      if (!setCookies.empty()) NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookiesFromResponse(setCookies, URL);
      return true;
    }
    // Decoded body bytes, counted against the cap, to the file or memory.
    bool deliver(const uint8_t* data, size_t length) {
      // Checked before writing, so neither the file nor memory receives a block that would pass
      // the cap.
      if (decoded + length > transfer.maxBodyLength) {
        fail(NSURLErrorDataLengthExceedsMaximum, "bad reply: the body is longer than allowed");
        return false;
      }
      if (fd >= 0) {
        size_t written = 0;
        // write may take less than asked: if 10000 of 16384 bytes go out, the next round offers
        // the remaining 6384. An interrupted call is repeated.
        while (written < length) {
          const ssize_t n = ::write(fd, data + written, length - written);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) {
            fail(NSURLErrorCannotWriteToFile, "cannot write to the file");
            return false;
          }
          written += static_cast<size_t>(n);
        }
      } else {
        body.insert(body.end(), data, data + length);
      }
      decoded += length;
      // For an unpacked body the total is -1, since the declared length would not match the
      // decoded count beside it.
      if (callbacks.progress) callbacks.progress(length, static_cast<int64_t>(decoded), decodes ? -1 : expected);
      return true;
    }
    // Clears what belongs to one reply. The failure and the redirect count stay, because they
    // belong to the transfer as a whole.
    void startReply() {
      status = 0;
      headComplete = false;
      replyHeaders.clear();
      expected = -1;
      decodes = false;
      decoder.reset();
      endsWithConnection = false;
      body.clear();
      decoded = 0;
      longerThanPromised = false;
    }
  };

  CURLM* multi = nullptr;
  CURLSH* share = nullptr;
  std::vector<std::string> trustedPems;
  // Owns the live transfers by id. An id missing here has ended, was refused or has not begun yet.
  std::unordered_map<uint64_t, std::unique_ptr<Running>> running;
  // These two counters are atomic because start and connectionsMade use them on the caller's
  // thread.
  std::atomic<uint64_t> nextId{1};
  std::atomic<uint64_t> connections{0};

  std::mutex mutex;  // guards commands
  std::deque<std::function<void()>> commands;
  int wakeFd = -1;  // an eventfd that wakes the thread for new commands
  QThread* thread = nullptr;

  // From any thread: the work runs on the network thread.
  void post(std::function<void()> work) {
    {
      std::lock_guard lock(mutex);
      commands.push_back(std::move(work));
    }
    const uint64_t one = 1;
    // Adds to the eventfd's counter. Several posts before the thread wakes merge into one wake-up,
    // which is enough because the loop takes the whole queue.
    [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
  }

  // A round runs queued work, lets libcurl move data, settles finished transfers and then sleeps
  // until a socket, a post or a timer wakes it, for at most a second.
  void loop() {
    while (true) {
      std::deque<std::function<void()>> due;
      {
        std::lock_guard lock(mutex);
        // Swapping keeps the lock short and leaves it free while the work runs, so a finished
        // callback can call start or cancel, which lock it again.
        due.swap(commands);
      }
      for (auto& work : due) work();
      int stillRunning = 0;
      curl_multi_perform(multi, &stillRunning);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Running* entry = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &entry);
        // The result is passed by value because settle removes the handle, and libcurl's message
        // does not survive that.
        if (entry) settle(*entry, message->data.result);
      }
      curl_waitfd wake{wakeFd, CURL_WAIT_POLLIN, 0};
      curl_multi_poll(multi, &wake, 1, 1000, nullptr);
      if (wake.revents) {
        uint64_t count = 0;
        // Sets the counter back to zero; left as it is, it would make the next poll return at once
        // and the loop spin.
        [[maybe_unused]] const auto read = ::read(wakeFd, &count, sizeof count);
      }
    }
  }

  // Called before the thread starts and again by abortAll on the thread. The share needs no lock
  // callbacks, since one thread at a time uses it.
  void makeMulti() {
    multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
    curl_multi_setopt(multi, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }

  // --- callbacks (network thread) ---

  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    // libcurl calls this with one header line at a time, not NUL-terminated. Returning a count
    // other than length makes it abort the transfer.
    auto& entry = *static_cast<Running*>(user);
    const size_t length = size * count;
    if (entry.callbacks.activity) entry.callbacks.activity();
    std::string line(data, length);
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) line.resize(line.size() - 2);
    else if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
      // A status line opens a new head, so what an interim reply such as 100 left behind must not
      // mix with the real one.
      entry.startReply();
      const auto space = line.find(' ');
      entry.status = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
      // "HTTP/2 200" gives version 2 and status 200; "HTTP/1.1 200 OK" gives version 1.
      entry.version = line.size() > 5 ? line[5] - '0' : 1;
      return length;
    }
    if (line.empty()) {
      if (entry.status >= 100 && entry.status < 200) return length;  // an interim reply: the real one follows
      return entry.endOfHead() ? length : 0;
    }
    // Written back into a later request or trusted by a reader further on.
    if (line.find_first_of(std::string("\r\0", 2)) != std::string::npos) {
      entry.fail(NSURLErrorCannotParseResponse, "bad reply: a header holds a bare CR or a NUL");
      return 0;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) return length;
    std::string value = line.substr(colon + 1);
    const auto first = value.find_first_not_of(" \t");
    const auto last = value.find_last_not_of(" \t");
    value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    entry.replyHeaders.emplace_back(line.substr(0, colon), std::move(value));
    return length;
  }

  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& entry = *static_cast<Running*>(user);
    const size_t length = size * count;
    if (entry.callbacks.activity) entry.callbacks.activity();
    // Dropping these bytes keeps a redirect's page out of the output file and out of the progress
    // counts.
    if (entry.isFollowableRedirect()) return length;  // what a followed redirect says is dropped
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    if (!entry.decoder) return entry.deliver(bytes, length) ? length : 0;
    const bool decoded = entry.decoder->feed(bytes, length, [&entry](const uint8_t* out, size_t n) {
      return entry.deliver(out, n);
    });
    // When deliver refused the bytes it has already recorded its own error, and fail keeps that
    // one; this message stands for real decoding damage.
    if (!decoded) entry.fail(NSURLErrorCannotDecodeContentData, "bad reply: the compressed body does not decode");
    return decoded ? length : 0;
  }

  // The request body, handed to libcurl as it sends: bytes going out count
  // as activity here, before the server can see them.
  static size_t onSend(char* buffer, size_t size, size_t count, void* user) {
    auto& entry = *static_cast<Running*>(user);
    const auto& body = entry.transfer.body;
    // For a body of 100000 bytes and room for 65536, the calls return 65536, then 34464, then 0,
    // which tells libcurl that the body is over. The inner min keeps the subtraction from
    // wrapping.
    const size_t length = std::min(size * count, body.size() - std::min(entry.sent, body.size()));
    if (length > 0) {
      std::memcpy(buffer, body.data() + entry.sent, length);
      entry.sent += length;
      if (entry.callbacks.activity) entry.callbacks.activity();
    }
    return length;
  }

  // libcurl sends a request again when a kept connection turned out closed.
  static int onRewind(void* user, curl_off_t offset, int origin) {
    auto& entry = *static_cast<Running*>(user);
    if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > entry.transfer.body.size()) {
      return CURL_SEEKFUNC_CANTSEEK;
    }
    // The next onSend goes on from this offset, so a request sent again carries its full body.
    entry.sent = static_cast<size_t>(offset);
    return CURL_SEEKFUNC_OK;
  }

  // libcurl takes bytes past a Content-Length for the end of the reply, and a
  // TLS stream that ends without close-notify for a clean end, and only says
  // so in its log: a reply that says less than it sends is lying, and a body
  // that ends with the stream may have been cut by anyone on the way.
  static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    // Only libcurl's own log text matters here; headers and payload come through the same
    // callback. The matches depend on libcurl's wording, so they need checking when the library
    // changes.
    if (type != CURLINFO_TEXT) return 0;
    const std::string_view text(data, size);
    auto& entry = *static_cast<Running*>(user);
    if (text.rfind("Excess found", 0) == 0 || text.rfind("Leftovers after chunking", 0) == 0) {
      entry.longerThanPromised = true;
    }
    if (text.find("(IN), TLS alert, close notify") != std::string_view::npos) entry.sawCloseNotify = true;
    return 0;
  }

  static CURLcode onSSLContext(CURL*, void* context, void* user) {
    auto* ssl = static_cast<SSL_CTX*>(context);
    X509_STORE* store = SSL_CTX_get_cert_store(ssl);
    // Adds to the context's existing store, so the usual roots keep working and verification stays
    // on. One PEM text may hold several certificates; the loop ends when no further one can be
    // read.
    for (const auto& pem : static_cast<Impl*>(user)->trustedPems) {
      BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
      while (X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, certificate);
        // The store takes its own reference, so ours has to be released.
        X509_free(certificate);
      }
      BIO_free(bio);
    }
    return CURLE_OK;
  }

  // --- transfers ---

  void begin(uint64_t id, Transfer transfer, TransferCallbacks callbacks) {
    // Checks a transfer before libcurl sees it. A refused one never enters the running table, and
    // its finished callback gets the error from here.
    auto entry = std::make_unique<Running>();
    entry->id = id;
    entry->engine = this;
    entry->callbacks = std::move(callbacks);
    entry->transfer = std::move(transfer);
    entry->URL = entry->transfer.URL;
    auto refuse = [&](int64_t code, const std::string& why) {
      auto finished = std::move(entry->callbacks.finished);
      if (finished) finished({}, {}, urlError(code, why, entry->transfer.URL));
    };
    const auto origin = originOf(entry->URL);
    if (!origin) return refuse(NSURLErrorBadURL, "unsupported URL");
    // Nothing but the stand-in server on this machine is spoken to in clear:
    // a password must never cross a network unencrypted.
    if (origin->scheme == "http" && !isLoopback(origin->host)) {
      return refuse(NSURLErrorAppTransportSecurityRequiresSecureConnection,
                    "plain HTTP is refused for anything but this machine; use HTTPS");
    }
    if (entry->transfer.method.empty() || hasLineBreak(entry->transfer.method)) return refuse(NSURLErrorBadURL, "a bad method");
    for (const auto& [name, value] : entry->transfer.headers) {
      // A value holding "\r\n" would end its header early and turn the rest into another header
      // line of the request.
      if (hasLineBreak(name) || hasLineBreak(value)) return refuse(NSURLErrorBadURL, "a header holds a line break");
    }
    if (!entry->transfer.outputPath.empty()) {
      // Appending keeps what the file already holds, as a resumed download needs; otherwise the
      // file starts empty.
      const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (entry->transfer.appendToOutput ? O_APPEND : O_TRUNC);
      entry->fd = ::open(entry->transfer.outputPath.c_str(), flags, 0644);
      if (entry->fd < 0) return refuse(NSURLErrorCannotCreateFile, "cannot create the file");
    }
    // The reference is taken before entry is moved into the table and left null; the object itself
    // stays where it is.
    Running& raw = *entry;
    running[id] = std::move(entry);
    send(raw);
  }

  // Builds a fresh easy handle for entry.URL, both for the first request and after a redirect. A
  // previous handle must be dropped first, or the pointer to it would be lost.
  void send(Running& entry) {
    entry.startReply();
    entry.easy = curl_easy_init();
    CURL* easy = entry.easy;
    const Transfer& t = entry.transfer;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &entry);
    curl_easy_setopt(easy, CURLOPT_SHARE, share);
    curl_easy_setopt(easy, CURLOPT_URL, entry.URL.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are left to settle, which applies its own rules on origin, method and count.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // The empty string also turns off proxies named in environment variables.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2TLS);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &Impl::onSSLContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
    // Bodies are unpacked here (ContentDecoder), so that one cut short fails.
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, entry.errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &entry);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &entry);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Impl::onSend);
    curl_easy_setopt(easy, CURLOPT_READDATA, &entry);
    curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &Impl::onRewind);
    curl_easy_setopt(easy, CURLOPT_SEEKDATA, &entry);
    // Must stay on: libcurl calls onDebug just in verbose mode. Without it sawCloseNotify would
    // stay false, and an https body that ends with its connection would fail in settle.
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Impl::onDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &entry);
    // Its time-outs are the operation's, on the Clock.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 0L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 0L);

    if (t.method == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (t.method == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
      if (t.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, t.method.c_str());
      // POST, PUT and PATCH announce a body even when it is empty, so a length of 0 goes out.
      // Another method, such as DELETE, does so when it has bytes to send.
      if (!t.body.empty() || t.method == "POST" || t.method == "PUT" || t.method == "PATCH") {
        entry.sent = 0;
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // Giving the size ahead lets libcurl send a Content-Length; the bytes themselves come from
        // onSend.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
      }
    }

    std::string cookieHeader;
    bool hasUserAgent = false;
    curl_slist_free_all(entry.headers);
    entry.headers = nullptr;
    for (const auto& [name, value] : t.headers) {
      const std::string key = lowerCase(name);
      if (key == "host" || key == "content-length" || key == "connection" || key == "accept-encoding" ||
          key == "transfer-encoding" || key == "expect") {
        continue;  // ours to say
      }
      if (key == "cookie") {
        cookieHeader = value;
        continue;
      }
      hasUserAgent |= key == "user-agent";
      // A header without a value needs libcurl's semicolon form: "X-Name;" sends an empty header,
      // while "X-Name:" would mean leaving it out.
      entry.headers = curl_slist_append(entry.headers, (name + (value.empty() ? ";" : ": " + value)).c_str());
    }
    const std::string stored = NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookieHeaderForURL(entry.URL);
    // The caller's cookies come first and the jar's follow in the same header: "a=1" and a stored
    // "b=2" give "a=1; b=2". The jar is asked for the current address, so a redirect gets the
    // cookies for its new path.
    if (!stored.empty()) cookieHeader += (cookieHeader.empty() ? "" : "; ") + stored;
    if (!cookieHeader.empty()) entry.headers = curl_slist_append(entry.headers, ("Cookie: " + cookieHeader).c_str());
    if (!hasUserAgent) entry.headers = curl_slist_append(entry.headers, "User-Agent: Zelvane");
    // Must name nothing that ContentDecoder cannot undo, since endOfHead fails a reply in an
    // unknown coding.
    entry.headers = curl_slist_append(entry.headers, "Accept-Encoding: gzip, deflate");
    entry.headers = curl_slist_append(entry.headers, "Expect:");  // no wait for a 100 before the body
    // libcurl keeps the pointer and does not copy the list, so entry.headers has to live until
    // dropHandle has freed the handle.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, entry.headers);
    curl_multi_add_handle(multi, easy);
  }

  Running* find(uint64_t id) {
    auto it = running.find(id);
    return it == running.end() ? nullptr : it->second.get();
  }

  // The transfer's easy handle is done: follow a redirect it allows, else end.
  void settle(Running& entry, CURLcode result) {
    // Read while the handle still exists. A request sent over a kept connection adds 0 here.
    long made = 0;
    curl_easy_getinfo(entry.easy, CURLINFO_NUM_CONNECTS, &made);
    connections += static_cast<uint64_t>(made);
    // A callback's own reason comes first: when one stops the transfer, libcurl reports just a
    // general write error. The checks that follow cover replies libcurl accepted but which were
    // cut or ran too long.
    std::optional<NSError> error = entry.failure;
    if (!error && result != CURLE_OK) error = errorFor(entry, result);
    if (!error && entry.decoder && !entry.decoder->isComplete() && !entry.isFollowableRedirect()) {
      error = urlError(NSURLErrorCannotDecodeContentData, "bad reply: the compressed body is cut short", entry.transfer.URL);
    }
    // Plain http has no close-notify to wait for. originOf has a value here, because begin and the
    // redirect check below let no other address through.
    if (!error && entry.endsWithConnection && !entry.sawCloseNotify && originOf(entry.URL)->scheme == "https") {
      error = urlError(NSURLErrorNetworkConnectionLost, "the TLS stream ended without close-notify", entry.transfer.URL);
    }
    if (!error && entry.longerThanPromised) {
      error = urlError(NSURLErrorCannotParseResponse, "bad reply: more bytes than its length said", entry.transfer.URL);
    }
    if (!error && entry.isFollowableRedirect()) {
      const std::string target = resolve(entry.URL, entry.header("Location"));
      // For the other redirect codes clients commonly turn a POST into a GET. Here such a redirect
      // is not followed, and its reply becomes the result.
      const bool keepsMethod = entry.status == 307 || entry.status == 308 || entry.transfer.method == "GET" ||
                               entry.transfer.method == "HEAD";
      const auto from = originOf(entry.URL);
      const auto to = originOf(target);
      // Scheme, host and port must all match, so the caller's headers and body are not carried to
      // another server or from https to http. After five hops the next redirect reply is itself
      // handed over, without an error.
      if (to && from == to && keepsMethod && entry.redirects < kMaxRedirects) {
        ++entry.redirects;
        dropHandle(entry);
        entry.URL = target;
        // A file opened for appending is left alone, since cutting it would lose bytes from before
        // this transfer.
        if (entry.fd >= 0 && !entry.transfer.appendToOutput && ::ftruncate(entry.fd, 0) == 0) {
          ::lseek(entry.fd, 0, SEEK_SET);
        }
        return send(entry);
      }
    }
    end(entry.id, std::move(error));
  }

  NSError errorFor(const Running& entry, CURLcode result) const {
    const std::string text = entry.errorText[0] ? entry.errorText : curl_easy_strerror(result);
    int64_t code = NSURLErrorUnknown;
    switch (result) {
      case CURLE_UNSUPPORTED_PROTOCOL:
      case CURLE_URL_MALFORMAT: code = NSURLErrorBadURL; break;
      case CURLE_COULDNT_RESOLVE_HOST: code = NSURLErrorCannotFindHost; break;
      case CURLE_COULDNT_CONNECT: code = NSURLErrorCannotConnectToHost; break;
      case CURLE_OPERATION_TIMEDOUT: code = NSURLErrorTimedOut; break;
      case CURLE_PEER_FAILED_VERIFICATION: code = NSURLErrorServerCertificateUntrusted; break;
      case CURLE_SSL_CONNECT_ERROR:
      case CURLE_SSL_CERTPROBLEM:
      case CURLE_SSL_CIPHER:
      case CURLE_SSL_CACERT_BADFILE: code = NSURLErrorSecureConnectionFailed; break;
      case CURLE_BAD_CONTENT_ENCODING: code = NSURLErrorCannotDecodeContentData; break;
      case CURLE_FILESIZE_EXCEEDED: code = NSURLErrorDataLengthExceedsMaximum; break;
      case CURLE_WEIRD_SERVER_REPLY: code = NSURLErrorCannotParseResponse; break;
      case CURLE_RECV_ERROR:
        // A chunked body that breaks its own framing is a bad reply, not a lost line.
        code = text.find("chunked-encoding") != std::string::npos ? NSURLErrorCannotParseResponse
                                                                  : NSURLErrorNetworkConnectionLost;
        break;
      case CURLE_SEND_ERROR:
      case CURLE_PARTIAL_FILE:
      case CURLE_GOT_NOTHING:
      case CURLE_HTTP2:
      case CURLE_HTTP2_STREAM: code = NSURLErrorNetworkConnectionLost; break;
      case CURLE_WRITE_ERROR: code = NSURLErrorCannotWriteToFile; break;
      default: break;
    }
    return urlError(code, text, entry.transfer.URL);
  }

  // Takes the handle out of the multi before freeing it, and frees the header list last because
  // the handle refers to it. A second call does nothing.
  void dropHandle(Running& entry) {
    if (!entry.easy) return;
    curl_multi_remove_handle(multi, entry.easy);
    curl_easy_cleanup(entry.easy);
    entry.easy = nullptr;
    curl_slist_free_all(entry.headers);
    entry.headers = nullptr;
  }

  NSHTTPURLResponse responseOf(const Running& entry) const {
    NSHTTPURLResponse response;
    response.URL = entry.URL;
    // A transfer that failed before its head was complete reports just its address and no
    // half-read headers.
    if (!entry.headComplete) return response;
    response.statusCode = entry.status;
    for (const auto& [name, value] : entry.replyHeaders) {
      auto& field = response.allHeaderFields[name];
      // Repeated headers are joined in order: "a" and then "b" under one name give "a, b".
      field = field.empty() ? value : field + ", " + value;
    }
    response.expectedContentLength = entry.decodes ? -1 : entry.expected;
    const std::string contentType = entry.header("Content-Type");
    const auto semicolon = contentType.find(';');
    response.MIMEType = lowerCase(contentType.substr(0, semicolon));
    while (!response.MIMEType.empty() && response.MIMEType.back() == ' ') response.MIMEType.pop_back();
    if (semicolon != std::string::npos) {
      // In "text/html; charset=UTF-8" the semicolon is at 9 and "charset=" at 11, so the name
      // starts at 19 and becomes "utf-8". Lower-casing keeps the length, so the position also fits
      // the original text.
      const auto charset = lowerCase(contentType).find("charset=", semicolon);
      if (charset != std::string::npos) response.textEncodingName = lowerCase(contentType.substr(charset + 8));
    }
    return response;
  }

  // Ends a begun transfer and reports it once: the entry leaves the table first, so a later cancel
  // for the same id finds nothing.
  void end(uint64_t id, std::optional<NSError> error) {
    auto it = running.find(id);
    if (it == running.end()) return;
    std::unique_ptr<Running> entry = std::move(it->second);
    running.erase(it);
    dropHandle(*entry);
    if (entry->fd >= 0) {
      // close can report a write that failed late, so a transfer that looked successful may still
      // turn into an error here.
      if (::close(entry->fd) != 0 && !error) {
        error = urlError(NSURLErrorCannotWriteToFile, "cannot write to the file", entry->transfer.URL);
      }
      entry->fd = -1;
    }
    NSHTTPURLResponse response = responseOf(*entry);
    auto finished = std::move(entry->callbacks.finished);
    // After an error the bytes received so far are not handed over, so a partial body cannot pass
    // for a whole one. What went to an output file stays there.
    std::vector<uint8_t> body = error ? std::vector<uint8_t>() : std::move(entry->body);
    entry.reset();  // releases what the progress block held
    if (finished) finished(std::move(response), std::move(body), std::move(error));
  }

  void abortAll() {
    for (auto& [id, entry] : running) {
      // Emptied first, so these transfers end in silence: their finished callbacks are not called.
      entry->callbacks = {};
      dropHandle(*entry);
      if (entry->fd >= 0) ::close(entry->fd);
    }
    running.clear();
    trustedPems.clear();
    // Forgets every kept connection and TLS session with it.
    curl_multi_cleanup(multi);
    // Comes after the handles are gone, because libcurl will not free a share that is still in
    // use.
    curl_share_cleanup(share);
    makeMulti();
  }
};

NetworkEngine& NetworkEngine::shared() {
  static NetworkEngine* engine = new NetworkEngine;  // its thread runs until the process ends
  return *engine;
}

NetworkEngine::NetworkEngine() : impl_(std::make_unique<Impl>()) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // Non-blocking, so reading an empty counter cannot stall the loop. It has to exist, like the
  // multi handle, before the thread starts, since loop uses both at once.
  impl_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  impl_->makeMulti();
  impl_->thread = QThread::create([impl = impl_.get()] { impl->loop(); });
  impl_->thread->setObjectName("zv.network");
  impl_->thread->start();
  ResetHooks::add([this] { reset(); });
}

// Returns before the transfer begins. The id is drawn here, and the queue keeps its order, so a
// cancel posted after start returns finds the transfer already begun, unless it has ended.
uint64_t NetworkEngine::start(Transfer transfer, TransferCallbacks callbacks) {
  const uint64_t id = impl_->nextId++;
  impl_->post([impl = impl_.get(), id, transfer = std::move(transfer), callbacks = std::move(callbacks)]() mutable {
    impl->begin(id, std::move(transfer), std::move(callbacks));
  });
  return id;
}

void NetworkEngine::cancel(uint64_t transferId) {
  impl_->post([impl = impl_.get(), transferId] {
    if (auto* entry = impl->find(transferId)) {
      // The error is built from the entry before end destroys it. finished then gets
      // NSURLErrorCancelled on the network thread, after cancel itself may have returned.
      impl->end(transferId, urlError(NSURLErrorCancelled, "cancelled", entry->transfer.URL));
    }
  });
}

// Applies to TLS contexts set up after the work has run, and lasts until reset clears the list.
void NetworkEngine::trustCertificate(const std::string& pem) {
  impl_->post([impl = impl_.get(), pem] { impl->trustedPems.push_back(pem); });
}

uint64_t NetworkEngine::connectionsMade() const { return impl_->connections; }

// Waits until the network thread has dropped its transfers, which also keeps done alive for the
// posted work. Calling it from a transfer callback would block that thread on itself.
void NetworkEngine::reset() {
  std::promise<void> done;
  impl_->post([impl = impl_.get(), &done] {
    impl->abortAll();
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace zv::detail
