// The stand-in server under load, on loopback only: many riders at once, each
// on a connection of its own, sign up and then read the feed, post, write a
// letter to the next rider and read their letters, for a bounded time and a
// bounded number of requests. Every answer is checked. Half way through the
// server is stopped and started again on the same database; afterwards every
// post and letter a rider was told was kept must still be there.
//
//   sim_server_load_test --server PATH [--riders N] [--seconds S] [--max-requests N]
//
// Prints requests per second, latency percentiles, the server's peak memory
// and its memory over the run, and exits non-zero on any wrong answer or loss.
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include <netinet/in.h>
#include <sys/socket.h>

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// The run ends at whichever comes first, the seconds or the request limit. main clamps values
// given on the command line, for example riders to 1 to 512.
struct Settings {
  std::string server;
  int riders = 48;
  int seconds = 60;
  long maxRequests = 200000;
};

// The server as a child process on a fixed port and data folder.
class ServerProcess {
 public:
  ServerProcess(std::string binary, uint16_t port, std::string data)
      : binary_(std::move(binary)), port_(port), data_(std::move(data)) {}
  ~ServerProcess() { stop(); }

  // Usable again after stop(), with the same port and data folder, which is what the restart
  // relies on. Success means that the port accepts a connection.
  bool start() {
    pid_ = fork();
    if (pid_ == 0) {
      const std::string port = std::to_string(port_);
      freopen("/dev/null", "w", stdout);
      execl(binary_.c_str(), binary_.c_str(), "--port", port.c_str(), "--data", data_.c_str(), nullptr);
      // Reached only when execl fails. _exit leaves the parent's buffered output and exit handlers
      // alone; the parent notices the failure by the port never opening.
      _exit(127);
    }
    for (int i = 0; i < 200; ++i) {  // up to 10 s for it to listen
      if (listening()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void stop() {
    // Makes a second stop() harmless, as the destructor calls it again. It also keeps -1 away from
    // kill(), where it would signal every process the user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Waiting for the exit means that the old process has let go of the port and the database
    // before start() launches the next one.
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  // Resident and peak resident memory in KiB (/proc/PID/status).
  std::pair<long, long> memory() const {
    // With no such process the file doesn't open and both values stay 0, so main has to read the
    // memory before it stops the server.
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    long rss = 0, peak = 0;
    while (std::getline(in, line)) {
      // Both labels are six characters long; strtol skips the blanks after them and stops before
      // the unit.
      if (line.rfind("VmRSS:", 0) == 0) rss = std::strtol(line.c_str() + 6, nullptr, 10);
      if (line.rfind("VmHWM:", 0) == 0) peak = std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return {rss, peak};
  }

 private:
  bool listening() const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
  }

  std::string binary_;
  uint16_t port_;
  std::string data_;
  pid_t pid_ = -1;
};

// Binding with port 0 lets the kernel pick an unused port, and getsockname reads back which. The
// socket is closed before returning so that the server can bind the number itself.
uint16_t freePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// libcurl treats a return value other than the number of bytes handed over as a write error and
// aborts the transfer. `user` is the reply string that Rider::call sets for each attempt.
size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Rider threads and main share this object. The mutex guards latencies and faults while the
// threads run, the counters and the flag are atomic, and base and maxRequests are set before the
// first thread starts.
struct Shared {
  std::string base;
  std::atomic<bool> restarting{false};
  std::atomic<long> requests{0};
  std::atomic<long> retries{0};
  std::mutex mutex;
  std::vector<double> latencies;  // milliseconds, answered requests
  std::vector<std::string> faults;
  long maxRequests = 0;

  void fault(const std::string& what) {
    std::lock_guard lock(mutex);
    // The cap bounds the output of a run that goes wrong throughout. The verdict only asks whether
    // the list is empty, so dropped entries don't change it.
    if (faults.size() < 50) faults.push_back(what);
  }
};

// One rider: a connection and a session of its own.
class Rider {
 public:
  // A curl handle may be used by one thread at a time. This one passes from main at sign-up to the
  // rider's own thread, and back to main for verify() after the join.
  Rider(Shared& shared, int index) : shared_(shared), index_(index), curl_(curl_easy_init()) {
    curl_easy_setopt(curl_, CURLOPT_COOKIEFILE, "");  // a cookie jar of its own
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 30L);
  }
  ~Rider() { curl_easy_cleanup(curl_); }

  // Posts the form and answers the reply's envelope; through a restart of the
  // server it tries again until the server is back (not counted as load).
  std::optional<json> call(const std::string& action, const json& fields) {
    std::string body;
    for (const auto& [key, value] : fields.items()) {
      // Values must be JSON strings, as get<std::string> throws on a number; hence "1" for a page.
      // Keys come out sorted, so type 2 and page 1 become "page=1&type=2".
      char* escaped = curl_easy_escape(curl_, value.get<std::string>().c_str(), 0);
      body += (body.empty() ? "" : "&") + key + "=" + escaped;
      curl_free(escaped);
    }
    // 400 attempts with 50 ms between them wait at least 20 s for the server to return.
    for (int attempt = 0; attempt < 400; ++attempt) {
      std::string reply;
      curl_easy_setopt(curl_, CURLOPT_URL, (shared_.base + "newapp/index.php/Home/" + action).c_str());
      // libcurl keeps only the pointer to the form, so body has to outlive the transfer; it does,
      // being declared outside the loop.
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
      curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply);
      const auto started = Clock::now();
      const CURLcode result = curl_easy_perform(curl_);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
      long status = 0;
      curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
      if (result != CURLE_OK) {
        // Only a transport error during the announced restart is retried. If the server had stored
        // a post before the connection broke, the retry may store it twice; that does no harm
        // here, as verify() looks only for ids that were answered.
        if (shared_.restarting) {  // the server is away on purpose
          ++shared_.retries;
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          continue;
        }
        shared_.fault(action + ": " + curl_easy_strerror(result));
        return std::nullopt;
      }
      // Failed attempts are neither counted nor timed, and the clock starts anew for each attempt,
      // so the time away doesn't show up in the latencies.
      ++shared_.requests;
      {
        std::lock_guard lock(shared_.mutex);
        shared_.latencies.push_back(ms);
      }
      json envelope = json::parse(reply, nullptr, false);
      // A reply that isn't JSON parses to a discarded value, which is_object() turns away before
      // the "code" lookup could throw on it.
      if (status != 200 || !envelope.is_object() || !envelope["code"].is_string()) {
        shared_.fault(action + ": status " + std::to_string(status) + " " + reply.substr(0, 120));
        return std::nullopt;
      }
      return envelope;
    }
    shared_.fault(action + ": the server never came back");
    return std::nullopt;
  }

  bool expect(const std::optional<json>& reply, const std::string& code, const std::string& action) {
    // call() has already recorded the fault for an empty reply, so it isn't reported twice.
    if (!reply) return false;
    if ((*reply)["code"] == code) return true;
    shared_.fault(action + ": code " + (*reply)["code"].dump() + " instead of " + code);
    return false;
  }

  bool signUp(const std::string& run) {
    // Process 12345 passes run "2345", so rider 7 becomes "ld23451007". Adding 1000 keeps the
    // index at four digits for up to 512 riders.
    const std::string name = "ld" + run + std::to_string(1000 + index_);
    const auto reply = call("Member/register", {{"username", name},
                                                {"email", name + "@load.example"},
                                                {"password", "load-pass-1"},
                                                {"password2", "load-pass-1"}});
    if (!expect(reply, "09", "Member/register")) return false;
    uid_ = (*reply).value("uid", json()).is_string() ? (*reply)["uid"].get<std::string>() : (*reply).value("uid", json()).dump();
    return !uid_.empty();
  }

  void ride(const std::string& nextUid, Clock::time_point until) {
    // Time and limit are checked between rounds only, so each rider may still send up to four
    // requests after the limit is reached.
    for (int round = 0; Clock::now() < until && shared_.requests < shared_.maxRequests; ++round) {
      expect(call("Circle/Newslstpage", {{"type", "2"}, {"page", "1"}}), "01", "Circle/Newslstpage");
      const std::string text = "rider " + std::to_string(index_) + " round " + std::to_string(round);
      // A post or letter is remembered only once the server has confirmed it, so a refused one
      // can't count as lost later. The text is unique to rider and round, which lets verify()
      // compare the content as well.
      if (auto posted = call("Circle/publish", {{"content", text}, {"language", "en"}});
          expect(posted, "01", "Circle/publish")) {
        posts_.emplace_back((*posted)["data"]["p_id"].is_string() ? (*posted)["data"]["p_id"].get<std::string>()
                                                                   : (*posted)["data"]["p_id"].dump(),
                            text);
      }
      if (auto sent = call("Letter/send_letter", {{"receive_uid", nextUid}, {"content", text}});
          expect(sent, "01", "Letter/send_letter")) {
        letters_.push_back((*sent)["data"]["id"].get<std::string>());
      }
      expect(call("Letter/pagelst", {{"receive_uid", nextUid}, {"page", "1"}}), "01", "Letter/pagelst");
    }
  }

  // Everything the server said it kept is there: each post, each letter.
  int verify(const std::string& nextUid) {
    int lost = 0;
    for (const auto& [id, text] : posts_) {
      const auto reply = call("Circle/view_one", {{"p_id", id}});
      // A failed call counts as a loss too: what can't be read back isn't taken as kept.
      if (!reply || (*reply)["code"] != "01" || (*reply)["data"]["content"] != text) {
        shared_.fault("post " + id + " of rider " + std::to_string(index_) + " lost");
        ++lost;
      }
    }
    std::vector<std::string> seen;
    for (int page = 1; page < 10000; ++page) {
      const auto reply = call("Letter/pagelst", {{"receive_uid", nextUid}, {"page", std::to_string(page)}});
      if (!reply || (*reply)["code"] != "01") break;
      for (const auto& letter : (*reply)["lst"]) seen.push_back(letter["id"].get<std::string>());
      // A "page" of 1 in the reply means going on to the next page; another value ends the walk.
      // The bound in the loop stops a server that keeps answering 1.
      if ((*reply)["page"] != 1) break;
    }
    std::sort(seen.begin(), seen.end());
    for (const auto& id : letters_) {
      if (!std::binary_search(seen.begin(), seen.end(), id)) {
        shared_.fault("letter " + id + " of rider " + std::to_string(index_) + " lost");
        ++lost;
      }
    }
    return lost;
  }

  const std::string& uid() const { return uid_; }
  size_t kept() const { return posts_.size() + letters_.size(); }

 private:
  Shared& shared_;
  int index_;
  CURL* curl_;
  std::string uid_;
  std::vector<std::pair<std::string, std::string>> posts_;
  std::vector<std::string> letters_;
};

// Takes a copy because it sorts. With 200 values p = 0.5 picks index 100, and p = 1.0 would give
// 200, which is clamped to 199, the largest.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  // Options are read in pairs. Unknown ones are skipped with their value, and text that isn't a
  // number reads as 0 and is clamped to 1.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--server") settings.server = argv[i + 1];
    else if (option == "--riders") settings.riders = std::clamp(std::atoi(argv[i + 1]), 1, 512);
    else if (option == "--seconds") settings.seconds = std::clamp(std::atoi(argv[i + 1]), 1, 600);
    else if (option == "--max-requests") settings.maxRequests = std::clamp(std::atol(argv[i + 1]), 1L, 10000000L);
  }
  if (settings.server.empty()) {
    std::fprintf(stderr, "usage: %s --server PATH [--riders N] [--seconds S] [--max-requests N]\n", argv[0]);
    return 2;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const auto data = std::filesystem::temp_directory_path() / ("zv-load-" + std::to_string(getpid()));
  std::filesystem::create_directories(data);
  const uint16_t port = freePort();
  ServerProcess server(settings.server, port, data.string());
  if (!server.start()) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  Shared shared;
  shared.base = "http://127.0.0.1:" + std::to_string(port) + "/";
  shared.maxRequests = settings.maxRequests;
  const std::string run = std::to_string(getpid() % 10000);

  std::vector<std::unique_ptr<Rider>> riders;
  for (int i = 0; i < settings.riders; ++i) riders.push_back(std::make_unique<Rider>(shared, i));
  // All riders sign up before a thread starts, since ride() reads the uid of the next rider
  // without a lock.
  for (auto& rider : riders) {
    if (!rider->signUp(run)) {
      std::fprintf(stderr, "sign-up failed\n");
      return 1;
    }
  }

  const auto started = Clock::now();
  const auto until = started + std::chrono::seconds(settings.seconds);
  std::vector<std::thread> threads;
  for (int i = 0; i < settings.riders; ++i) {
    // The riders form a ring: of 48, rider 47 writes to rider 0, and a single rider writes to
    // itself. i is copied because the loop goes on changing it.
    threads.emplace_back([&, i] { riders[i]->ride(riders[(i + 1) % settings.riders]->uid(), until); });
  }
  // Memory every half second; the restart half way.
  std::vector<std::pair<double, long>> memory;
  long peak = 0;
  bool restarted = false;
  double away = 0;
  while (Clock::now() < until && shared.requests < settings.maxRequests) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double at = std::chrono::duration<double>(Clock::now() - started).count();
    const auto [rss, hwm] = server.memory();
    memory.emplace_back(at, rss);
    // The kernel counts the peak per process and the restart begins a new one, so the highest
    // value is carried over here.
    peak = std::max(peak, hwm);
    if (!restarted && at >= settings.seconds / 2.0) {
      restarted = true;
      // The flag goes up before the server stops and comes down half a second after it listens
      // again, so that riders whose connection broke still see it and retry instead of recording a
      // fault.
      shared.restarting = true;
      const auto stopped = Clock::now();
      server.stop();
      if (!server.start()) {
        std::fprintf(stderr, "the server did not start again\n");
        return 1;
      }
      away = std::chrono::duration<double>(Clock::now() - stopped).count();
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      shared.restarting = false;
    }
  }
  for (auto& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  // Read before verify(), whose calls raise the same counter.
  const long load = shared.requests;

  int lost = 0;
  size_t kept = 0;
  for (int i = 0; i < settings.riders; ++i) {
    lost += riders[i]->verify(riders[(i + 1) % settings.riders]->uid());
    kept += riders[i]->kept();
  }
  const auto [rss, hwm] = server.memory();
  peak = std::max(peak, hwm);
  // Closes the riders' connections before the server is asked to stop; the data folder goes last,
  // when no process uses it.
  riders.clear();
  server.stop();
  std::filesystem::remove_all(data);

  // Memory over the run, each half on its own (the restart starts afresh).
  auto average = [&](double from, double to) {
    double sum = 0;
    int n = 0;
    for (const auto& [at, kib] : memory) {
      // Each window leaves out its end, so neighbouring windows don't share a sample. A window
      // without samples gives 0.
      if (at >= from && at < to) {
        sum += static_cast<double>(kib);
        ++n;
      }
    }
    return n ? sum / n / 1024 : 0.0;
  };
  // For 60 s the windows are 6 to 15, 15 to 30, 31 to 45 and 45 to 61 s; the second after half way
  // is left out while the new process starts.
  const double half = settings.seconds / 2.0;
  std::printf("riders %d, %.1f s, %ld requests answered, %.0f requests/s\n", settings.riders, seconds, load,
              static_cast<double>(load) / seconds);
  std::printf("latency ms: p50 %.2f, p90 %.2f, p99 %.2f, max %.2f\n", percentile(shared.latencies, 0.5),
              percentile(shared.latencies, 0.9), percentile(shared.latencies, 0.99), percentile(shared.latencies, 1.0));
  std::printf("server memory MiB: peak %.1f; first half %.1f (at 10-25 %%) -> %.1f (at 25-50 %%); second half %.1f -> %.1f\n",
              static_cast<double>(peak) / 1024, average(0.1 * settings.seconds, half / 2), average(half / 2, half),
              average(half + 1, half * 1.5), average(half * 1.5, settings.seconds + 1));
  std::printf("restart: away %.2f s, %ld requests retried meanwhile; %zu posts and letters kept, %d lost\n", away,
              shared.retries.load(), kept, lost);
  for (const auto& fault : shared.faults) std::printf("FAULT %s\n", fault.c_str());
  const bool passed = shared.faults.empty() && lost == 0;
  std::printf("%s\n", passed ? "1 passed, 0 failed" : "0 passed, 1 failed");
  return passed ? 0 : 1;
}
