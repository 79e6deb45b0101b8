// zelvane-sim-server: the stand-in API server as a process of its own.
//   zelvane-sim-server [--port N] [--fixtures DIR] [--data DIR]
// Listens on loopback until SIGINT or SIGTERM. With --data its database is
// DIR/server.sqlite, kept between runs; without, a fresh one in memory.
#include <QCoreApplication>

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/server/ApiServer.h"

int main(int argc, char** argv) {
  zv::sim::ApiServer::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--port" && i + 1 < argc) {
      char* end = nullptr;
      const long port = std::strtol(argv[++i], &end, 10);
      if (!end || *end != '\0' || port < 0 || port > 65535) {
        std::fprintf(stderr, "bad port: %s\n", argv[i]);
        return 2;
      }
      options.port = static_cast<uint16_t>(port);
    } else if (argument == "--fixtures" && i + 1 < argc) {
      options.fixturesDirectory = argv[++i];
    } else if (argument == "--data" && i + 1 < argc) {
      options.dataDirectory = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--port N] [--fixtures DIR] [--data DIR]\n", argv[0]);
      return 2;
    }
  }

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // before any thread starts

  QCoreApplication application(argc, argv);
  zv::sim::ApiServer server(options);
  if (!server.start()) {
    std::fprintf(stderr, "zelvane-sim-server: %s\n", server.startFailure().c_str());
    return 1;
  }
  std::printf("zelvane-sim-server listening on %s (fixtures %s)\n", server.baseAddress().c_str(),
              server.fixturesDirectory().c_str());
  std::fflush(stdout);
  int received = 0;
  sigwait(&stopSignals, &received);
  server.stop();
  return 0;
}
