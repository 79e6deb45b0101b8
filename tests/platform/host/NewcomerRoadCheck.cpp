// The newcomer's road in a real window on an X server, as scripts/run starts
// the app and the stand-in server: from fresh data folders the guide, the
// login screen, a sample account typed in, the search screen, a vehicle
// connected and its dashboard. Then the server is killed (SIGKILL) and the
// app closed, and both start again on the same folders: the app comes up
// signed in on the search screen with no alert, the session it was answered
// intact. Each step is compared with the app's own picture of that moment.
//
// Usage: app_newcomer_road_check <zelvane binary> <zelvane-sim-server binary> [--probe]
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <string>

#include "tests/platform/host/RealWindowSupport.h"

using namespace zv::realwindow;

namespace {

// Starts the stand-in server on a free port with its data folder; its address.
QString startServer(QProcess& server, const QString& binary, const QString& data) {
  server.setProcessChannelMode(QProcess::SeparateChannels);
  server.start(binary, {"--port", "0", "--data", data});
  if (!server.waitForStarted(10000)) fail("the stand-in server did not start");
  QString said;
  for (int i = 0; i < 200 && !said.contains("listening on"); ++i) {
    server.waitForReadyRead(100);
    said += QString::fromUtf8(server.readAllStandardOutput());
  }
  const auto match = QRegularExpression("listening on (\\S+)").match(said);
  if (!match.hasMatch()) fail("the stand-in server said no address: " + said.toStdString());
  return match.captured(1);
}

void startApp(QProcess& app, const QString& binary, const QString& data, const QString& address) {
  QProcessEnvironment env = appEnvironment(data, address);
  env.insert("ZV_CAMERA", "none");
  app.setProcessEnvironment(env);
  app.start(binary, {});
  if (!app.waitForStarted(10000)) fail("the app did not start");
  gApp = &app;
  gWindow = xdotool({"search", "--sync", "--onlyvisible", "--pid", QString::number(app.processId())}, 20000)
                .split('\n')
                .front();
  if (gWindow.isEmpty()) fail("no window of the app");
  xdotool({"mousemove", "--window", gWindow, "1", "1"});
  xdotool({"windowfocus", "--sync", gWindow});
}

void stopApp(QProcess& app) {
  app.terminate();
  if (!app.waitForFinished(10000)) app.kill();
  app.waitForFinished(5000);
  gApp = nullptr;
}

void type(const QString& text) { xdotool({"type", "--window", gWindow, "--delay", "40", text}); }

// The search screen of a signed-in rider: the bar with the user and More buttons.
std::vector<Probe> searchScreen() {
  return {colourAt(187, 8, 0, 120, 151, "the strip under the status bar"),
          whiteIn(8, 28, 44, 56, true, "the user button"), whiteIn(330, 28, 370, 56, true, "the More button")};
}

// No alert box over the middle of the screen.
Probe noAlert() { return whiteIn(100, 300, 275, 360, false, "an alert"); }

// Answers an alert a screen put up on its own (the points for a new version,
// a firmware offer) with its first button, as a rider does.
void closeAlertIfAny() {
  if (noAlert()(appPicture(), placement().scale).empty()) return;
  click(120, 362);
  pause(800);
}

}  // namespace

int main(int argc, char** argv) {
  const bool probe = argc > 1 && std::string(argv[argc - 1]) == "--probe";
  QGuiApplication qt(argc, argv);
  if (probe) return QGuiApplication::platformName() == "xcb" ? 0 : 1;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <zelvane binary> <zelvane-sim-server binary>\n", argv[0]);
    return 2;
  }
  const QString appBinary = QString::fromLocal8Bit(argv[1]);
  const QString serverBinary = QString::fromLocal8Bit(argv[2]);
  QTemporaryDir work;
  QDir(work.path()).mkpath("shots");
  gShots = work.path() + "/shots";
  const QString appData = work.path() + "/zelvane", serverData = work.path() + "/zelvane-sim-server";

  QProcess server;
  QString address = startServer(server, serverBinary, serverData);
  QProcess app;
  startApp(app, appBinary, appData, address);

  // The first run: the guide, Skip, the login screen.
  settle("the guide's first page", guidePage(0));
  click(375 - 16 - 32, 43);  // Skip
  settle("Skip ends the guide on the login screen", loginScreen());

  click(187, 64 + 160 + 22);  // the account field
  type("sample_rider");
  click(187, 64 + 216 + 22);  // the password field
  type("ride-along-1");
  settle("the sample account typed in", {colourAt(187, 64 + 290 + 6, 0, 120, 151, "the usable sign-in button")});
  click(187, 64 + 290 + 22);  // Sign in
  // A newcomer's first version report thanks with points: its OK closes it.
  pause(4000);
  closeAlertIfAny();
  settle("signed in: the search screen", searchScreen(), true);

  click(187, 642);  // Search for vehicles
  pause(3000);
  click(60, 470);   // the strongest vehicle listed
  pause(6000);
  closeAlertIfAny();
  settle("connected: the dashboard", {colourAt(187, 8, 0, 120, 151, "the strip under the status bar"),
                                      whiteIn(330, 28, 370, 56, true, "the More button"),
                                      colourAt(10, 400, 17, 51, 65, "the dashboard's ground")},
         true);

  // The server dies without a word; the app is closed.
  ::kill(static_cast<pid_t>(server.processId()), SIGKILL);
  server.waitForFinished(5000);
  stopApp(app);

  // The second run on the same folders: signed in, on the search screen, no alert.
  address = startServer(server, serverBinary, serverData);
  startApp(app, appBinary, appData, address);
  settle("the second run's guide", guidePage(0));
  click(375 - 16 - 32, 43);  // Skip
  auto signedIn = searchScreen();
  signedIn.push_back(noAlert());
  settle("the second run: signed in on the search screen, no alert", signedIn, true);
  // The search screen's first request acts for the session the killed server
  // answered: its reply is the counts, not "not signed in" (1003) or "signed
  // in elsewhere" (1004), whose alert would follow.
  QString log;
  QString unreadReply;
  for (int i = 0; i < 100 && unreadReply.isEmpty(); ++i) {
    app.waitForReadyRead(100);
    log += QString::fromUtf8(app.readAllStandardError());
    const auto at = log.indexOf("Home/News/unread");
    const auto result = at < 0 ? -1 : log.indexOf("result:", at);
    const auto end = result < 0 ? -1 : log.indexOf('\n', result);
    if (end > 0) unreadReply = log.mid(result, end - result);
  }
  if (unreadReply.isEmpty()) fail("the second run sent no unread request");
  if (!unreadReply.contains("\"code\":\"01\"")) fail("the second run is not signed in: " + unreadReply.toStdString());
  std::printf("ok: the second run's requests act for the session (%s)\n", unreadReply.left(40).toStdString().c_str());

  stopApp(app);
  server.terminate();
  server.waitForFinished(5000);
  std::printf("the newcomer's road held in the real window\n");
  return 0;
}
