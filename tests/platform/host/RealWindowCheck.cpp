// Runs the real app in a real window on an X server, as a rider would meet it:
// clicks and swipes through the first-start guide with synthetic X input
// (xdotool), and after each step grabs the window's pixels from the X server
// and compares them with the app's own picture of the same moment (F12). A
// window that stops repainting, or shows a state the app is not in, fails.
// Then the same after the window is resized: the screen is letterboxed, and a
// click on a control still hits it. Also counts how often the app wakes while
// nothing moves on its first screen. Then, started again with a signed-in
// rider (offline), it connects to the simulated Tessar and plays the first
// clip of its beginner tutorial: the clip's frames must move in the window
// and the app must live on.
//
// Usage: app_real_window_check <zelvane binary> [--probe]
#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include "tests/platform/host/RealWindowSupport.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace zv::realwindow;

namespace {

// Starts the app offline (no server answers) with its data in `data`, finds
// its window and gives it the keys (F12).
void launch(QProcess& app, const char* binary, const QString& data) {
  gApp = &app;
  app.setProcessEnvironment(appEnvironment(data, "http://127.0.0.1:9/"));
  app.start(QString::fromLocal8Bit(binary), {});
  if (!app.waitForStarted(10000)) fail("the app did not start");
  gWindow = xdotool({"search", "--sync", "--onlyvisible", "--pid", QString::number(app.processId())}, 20000).split('\n').front();
  if (gWindow.isEmpty()) fail("no window of the app");
  xdotool({"mousemove", "--window", gWindow, "1", "1"});
  xdotool({"windowfocus", "--sync", gWindow});
}

// The phone's screen as the window shows it now.
QImage phoneNow() { return windowPicture().copy(placement().phone); }

// A state checked once on the window's pixels (for screens that never rest).
void expect(const QImage& phone, const Probe& probe, const std::string& step) {
  const std::string wrong = probe(phone, placement().scale);
  if (!wrong.empty()) {
    const QString dump = QDir::tempPath() + "/zv-real-window-" + QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(dump);
    phone.save(dump + "/window.png");
    fail(step + ": " + wrong + " (picture in " + dump.toStdString() + ")");
  }
  std::printf("ok: %s\n", step.c_str());
  std::fflush(stdout);
}

// Waits (real time) while the app gets on, failing at once when it ended.
void alive(int ms, const std::string& step) {
  if (gApp->waitForFinished(ms)) fail("the app ended: " + step);
}

// A rider signed in on an earlier start, the upgrade question already asked
// today: the guide leads to the vehicle search. Offline, nothing answers, so
// no sign-in alert covers the screens. The Tessar (fourth in the list,
// strongest first) asks for its pairing code; its dashboard invites to
// change it; More, a swipe back from its left edge, More again, the menu
// scrolled, Beginner tutorial: the first clip plays. Its frames move in the
// window, and the app lives on. While the search runs, its list stays clear
// of the search button.
void tutorialVideo(const char* binary, const QString& data) {
  QDir().mkpath(data + "/Library/Preferences");
  QFile settings(data + "/Library/Preferences/standard.json");
  if (!settings.open(QIODevice::WriteOnly)) fail("cannot write the rider's settings");
  const qint64 sinceReference = QDateTime::currentSecsSinceEpoch() - 978307200;
  settings.write(QString(R"({"zv_uid":"17","currentTime":"%1.000000"})").arg(sinceReference).toUtf8());
  settings.close();

  QProcess app;
  launch(app, binary, data);
  settle("second start: the guide", guidePage(0));
  click(375 - 16 - 32, 43);  // Skip
  alive(2500, "the search screen came on");
  click(187, 623);  // Search for vehicles
  // While it searches, the list found so far ends above the search button.
  alive(4000, "the search found the vehicles");
  expect(phoneNow(), whiteIn(5, 603, 33, 643, false, "a row of the list beside the search button"),
         "the search list while searching");
  alive(7000, "the search ran to its end");
  click(100, 380);  // the Tessar
  alive(3000, "connecting to the Tessar");
  xdotool({"type", "--window", gWindow, "123456"});
  click(255, 276);  // OK
  alive(6000, "the dashboard's checks");
  click(120, 374);  // Cancel on the pairing-code invitation
  alive(1000, "the invitation closed");
  click(375 - 8 - 15, 42);  // More
  alive(1500, "the menu");
  // A drag from the left edge takes the menu back to the dashboard, and More opens it again.
  expect(phoneNow(), whiteIn(20, 590, 160, 615, true, "the menu's rows"), "the menu over the dashboard");
  drag(2, 400, 330, 400);
  alive(1500, "swiped back");
  expect(phoneNow(), whiteIn(20, 590, 160, 615, false, "the menu's rows"), "a swipe back from the menu");
  click(375 - 8 - 15, 42);  // More
  alive(1500, "the menu again");
  drag(187, 600, 187, 300);
  alive(1500, "the menu scrolled");
  click(150, 546);  // Beginner tutorial
  alive(1500, "the tutorial opened and its clip began");
  const QRect clip = QRect(windowPoint(0, 70), windowPoint(375, 230));
  const QImage first = windowPicture().copy(clip);
  alive(1000, "the clip plays");
  const QImage later = windowPicture().copy(clip);
  if (mismatch(first, later) < 0.01) fail("the tutorial's clip does not move");
  std::printf("ok: the Tessar tutorial's clip plays\n");
  alive(4000, "the clip played on");
  app.terminate();
  if (!app.waitForFinished(10000)) app.kill();
}

}  // namespace

int main(int argc, char** argv) {
  const bool probe = argc > 2 && std::string(argv[2]) == "--probe";
  QGuiApplication qt(argc, argv);
  if (probe) return QGuiApplication::platformName() == "xcb" ? 0 : 1;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <zelvane binary>\n", argv[0]);
    return 2;
  }
  QTemporaryDir work;
  QDir(work.path()).mkpath("data");
  QDir(work.path()).mkpath("shots");
  gShots = work.path() + "/shots";

  QProcess app;
  launch(app, argv[1], work.path() + "/data");
  // The first page, fully faded in; then, at rest, how often the app wakes.
  settle("the guide's first page, faded in", guidePage(0));
  pause(500);
  const long before = contextSwitches(app.processId());
  pause(3000);
  const long wakes = contextSwitches(app.processId()) - before;
  std::printf("at rest on the first screen: %ld wake-ups in 3 s\n", wakes);
  if (wakes > 3 * 3) fail("the app wakes " + std::to_string(wakes) + " times in 3 s at rest");

  click(187, 300);
  settle("a click turns to page 2", guidePage(1));
  swipe(320, 60, 300);
  settle("a swipe turns to page 3", guidePage(2));
  swipe(60, 320, 300);
  settle("a swipe back shows page 2", guidePage(1));

  // Resized: letterboxed, drawn at the new size, and clicks still hit.
  xdotool({"windowsize", gWindow, "520", "780"});
  settle("page 2 in a resized window", guidePage(1));
  click(187, 300);
  settle("a click in the resized window turns to page 3", guidePage(2));
  click(375 - 16 - 32, 43);  // Skip
  settle("Skip ends the guide: the login screen", loginScreen());
  click(187, 64 + 160 + 22);  // the account field: the keyboard comes up
  settle("the keyboard under the login form", {colourAt(1, 667 - 2, 209, 214, 219, "the keyboard")});

  xdotool({"windowsize", gWindow, "375", "667"});
  settle("the login screen at the first size", {colourAt(187, 8, 0, 120, 151, "the strip under the status bar")});

  app.terminate();
  if (!app.waitForFinished(10000)) app.kill();
  tutorialVideo(argv[1], work.path() + "/rider");
  std::printf("the real window showed every step\n");
  return 0;
}
