// The HTTP engine as the app uses it, against the stand-in server over TLS on
// loopback: 50 small API requests one after another, and the 50 pictures of a
// feed loaded at once through the image loader (a fresh address each, so
// nothing comes from the cache). scripts/bench-http-engines builds the same
// file against an earlier commit's engine and runs both side by side; built
// that way ZV_BENCH_EARLIER_ENGINE is set and the certificate is trusted
// through Qt's default TLS settings, which that engine used.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSRunLoop.h"
#include "platform/network/AFHTTPRequestOperationManager.h"
#include "platform/network/WebImageCache.h"
#include "platform/network/WebImageManager.h"
#include "sim/server/ApiServer.h"

#ifdef ZV_BENCH_EARLIER_ENGINE
#include <QSslCertificate>
#include <QSslConfiguration>
#else
#include "platform/network/detail/NetworkEngine.h"
#endif

namespace {

void trust(const std::string& pem) {
#ifdef ZV_BENCH_EARLIER_ENGINE
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.addCaCertificate(QSslCertificate(QByteArray::fromStdString(pem)));
  QSslConfiguration::setDefaultConfiguration(configuration);
#else
  zv::detail::NetworkEngine::shared().trustCertificate(pem);
#endif
}

// One server for the whole run, its certificate trusted.
zv::sim::ApiServer& server() {
  static zv::sim::ApiServer* shared = [] {
    const auto folder = std::filesystem::temp_directory_path() / ("zv-http-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setenv("ZV_DATA_DIR", folder.c_str(), 1);
    zv::sim::ApiServer::Options options;
    options.selfSignedTLS = true;
    auto* made = new zv::sim::ApiServer(options);
    if (!made->start()) std::abort();
    trust(made->certificatePem());
    return made;
  }();
  return *shared;
}

bool wait(const std::function<bool()>& done) { return NSRunLoop::mainRunLoop()->runUntil(done, 60.0); }

void BM_FiftyAPIRequestsInARow(benchmark::State& state) {
  auto& api = server();
  auto manager = AFHTTPRequestOperationManager::manager();
  manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  const std::string address = api.baseAddress() + "newapp/index.php/Home/App/app";
  int failures = 0;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      bool done = false;
      manager->POST(
          address, {{"uid", "10001"}, {"n", i}}, [&](const auto&, const AFResponseObject&) { done = true; },
          [&](const auto&, const NSError&) {
            done = true;
            ++failures;
          });
      if (!wait([&] { return done; })) std::abort();
    }
  }
  if (failures > 0) state.SkipWithError("requests failed");
  state.counters["requests/s"] = benchmark::Counter(50.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FiftyAPIRequestsInARow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 50 pictures' bytes at once through the HTTP client alone, without
// the image loader's decoding and disk cache.
void BM_FiftyPictureDownloads(benchmark::State& state) {
  auto& api = server();
  auto manager = AFHTTPRequestOperationManager::manager();
  manager->setResponseSerializer(AFHTTPResponseSerializer::serializer());
  int failures = 0;
  for (auto _ : state) {
    int left = 50;
    for (int i = 0; i < 50; ++i) {
      manager->GET(
          api.baseAddress() + "files/ride_lake.png?picture=" + std::to_string(i), nullptr,
          [&](const auto&, const AFResponseObject&) { --left; },
          [&](const auto&, const NSError&) {
            ++failures;
            --left;
          });
    }
    if (!wait([&] { return left == 0; })) std::abort();
  }
  if (failures > 0) state.SkipWithError("downloads failed");
}
BENCHMARK(BM_FiftyPictureDownloads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FiftyFeedPictures(benchmark::State& state) {
  auto& api = server();
  auto images = WebImageManager::sharedManager();
  int round = 0;
  int failures = 0;
  for (auto _ : state) {
    ++round;
    int left = 50;
    for (int i = 0; i < 50; ++i) {
      const std::string address =
          api.baseAddress() + "files/ride_lake.png?round=" + std::to_string(round) + "&picture=" + std::to_string(i);
      images->requestImageWithURL(address, WebImageOptionNone, nullptr, nullptr,
                                  [&](const std::shared_ptr<UIImage>& image, const std::string&, WebImageFromType,
                                      const std::optional<NSError>&) {
                                    if (!image) ++failures;
                                    --left;
                                  });
    }
    if (!wait([&] { return left == 0; })) std::abort();
    state.PauseTiming();
    WebImageCache::sharedCache()->removeAllImages();
    state.ResumeTiming();
  }
  if (failures > 0) state.SkipWithError("pictures failed");
}
BENCHMARK(BM_FiftyFeedPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
