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

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPointsW = 375, kPointsH = 667;

QProcess* gApp = nullptr;
QString gWindow;
QString gShots;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "FAILED: %s\n", why.c_str());
  if (gApp && (gApp->waitForFinished(200) || gApp->state() != QProcess::Running))
    std::fprintf(stderr, "the app ended (%s, exit code %d)\n",
                 gApp->exitStatus() == QProcess::CrashExit ? "crashed" : "exited", gApp->exitCode());
  if (gApp) {
    std::fprintf(stderr, "--- app's stderr ---\n%s\n", gApp->readAllStandardError().constData());
    gApp->kill();
    gApp->waitForFinished(5000);
  }
  std::exit(1);
}

// Real time only to let the app (which runs on real time) get on.
void pause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

QString xdotool(const QStringList& args, int timeoutMs = 10000) {
  QProcess p;
  p.start("xdotool", args);
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    fail("xdotool " + args.join(' ').toStdString() + " did not finish");
  }
  if (p.exitCode() != 0) fail("xdotool " + args.join(' ').toStdString() + ": " + p.readAllStandardError().toStdString());
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QSize windowSize() {
  const QStringList parts = xdotool({"getwindowgeometry", "--shell", gWindow}).split('\n');
  int w = 0, h = 0;
  for (const QString& line : parts) {
    if (line.startsWith("WIDTH=")) w = line.mid(6).toInt();
    if (line.startsWith("HEIGHT=")) h = line.mid(7).toInt();
  }
  return {w, h};
}

// Where the phone's screen sits in the window: as large as fits, keeping its
// aspect, centred (as docs/architecture.md says).
struct Placement {
  double scale;
  QRect phone;
};

Placement placement() {
  const QSize size = windowSize();
  const double s = std::min(size.width() / kPointsW, size.height() / kPointsH);
  const int pw = static_cast<int>(std::ceil(kPointsW * s - 1e-6)), ph = static_cast<int>(std::ceil(kPointsH * s - 1e-6));
  return {s, QRect((size.width() - pw) / 2, (size.height() - ph) / 2, pw, ph)};
}

QPoint windowPoint(double x, double y) {
  const Placement p = placement();
  return {p.phone.x() + static_cast<int>(std::lround(x * p.scale)), p.phone.y() + static_cast<int>(std::lround(y * p.scale))};
}

void click(double x, double y) {
  const QPoint at = windowPoint(x, y);
  xdotool({"mousemove", "--window", gWindow, QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// A finger drawn from one point to another in 12 steps over about a quarter second.
void drag(double fromX, double fromY, double toX, double toY) {
  QStringList args;
  const QPoint a = windowPoint(fromX, fromY);
  args << "mousemove" << "--window" << gWindow << QString::number(a.x()) << QString::number(a.y()) << "mousedown" << "1";
  for (int i = 1; i <= 12; ++i) {
    const QPoint p = windowPoint(fromX + (toX - fromX) * i / 12, fromY + (toY - fromY) * i / 12);
    args << "sleep" << "0.02" << "mousemove" << "--window" << gWindow << QString::number(p.x()) << QString::number(p.y());
  }
  args << "mouseup" << "1";
  xdotool(args);
}

void swipe(double fromX, double toX, double y) { drag(fromX, y, toX, y); }

// The app's own picture of this moment: F12, then the file it wrote (a new
// one, or one written over).
QImage appPicture() {
  auto newest = [] {
    const QFileInfoList files = QDir(gShots).entryInfoList({"*.png"}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QFileInfo() : files.front();
  };
  const QFileInfo before = newest();
  const QDateTime stamp = before.exists() ? before.fileTime(QFileDevice::FileModificationTime) : QDateTime();
  xdotool({"key", "--clearmodifiers", "F12"});
  for (int i = 0; i < 100; ++i) {
    const QFileInfo now = newest();
    if (now.exists() && (now.fileName() != before.fileName() || now.fileTime(QFileDevice::FileModificationTime) != stamp)) {
      for (int j = 0; j < 20; ++j) {
        QImage image(now.filePath());
        if (!image.isNull()) return image.convertToFormat(QImage::Format_RGB32);
        pause(20);
      }
    }
    pause(30);
  }
  fail("F12 wrote no picture in " + gShots.toStdString());
}

QImage windowPicture() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen->grabWindow(gWindow.toULongLong()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Share of pixels that differ by more than a little in some channel.
double mismatch(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 1;
  long bad = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if (std::abs(qRed(p[x]) - qRed(q[x])) > 6 || std::abs(qGreen(p[x]) - qGreen(q[x])) > 6 ||
          std::abs(qBlue(p[x]) - qBlue(q[x])) > 6)
        ++bad;
    }
  }
  return static_cast<double>(bad) / (a.width() * a.height());
}

// A check of what a state shows, in points of the phone's screen.
using Probe = std::function<std::string(const QImage& picture, double scale)>;

QRgb at(const QImage& picture, double scale, double x, double y) {
  return picture.pixel(std::min(picture.width() - 1, static_cast<int>(x * scale)),
                       std::min(picture.height() - 1, static_cast<int>(y * scale)));
}

bool near(QRgb c, int r, int g, int b, int tolerance = 12) {
  return std::abs(qRed(c) - r) <= tolerance && std::abs(qGreen(c) - g) <= tolerance && std::abs(qBlue(c) - b) <= tolerance;
}

std::string describe(QRgb c) {
  return "(" + std::to_string(qRed(c)) + ", " + std::to_string(qGreen(c)) + ", " + std::to_string(qBlue(c)) + ")";
}

Probe colourAt(double x, double y, int r, int g, int b, const std::string& what) {
  return [=](const QImage& picture, double scale) -> std::string {
    const QRgb c = at(picture, scale, x, y);
    return near(c, r, g, b) ? "" : what + " is " + describe(c);
  };
}

Probe whiteIn(double x0, double y0, double x1, double y1, bool present, const std::string& what) {
  return [=](const QImage& picture, double scale) -> std::string {
    bool seen = false;
    for (double y = y0; y < y1 && !seen; y += 0.5)
      for (double x = x0; x < x1 && !seen; x += 0.5) seen = near(at(picture, scale, x, y), 255, 255, 255, 20);
    if (seen == present) return "";
    return what + (present ? " is not to be seen" : " is still there");
  };
}

// The guide's page dots: the current one in the brand colour.
std::vector<Probe> guidePage(int page) {
  std::vector<Probe> probes = {colourAt(10, 300, 255, 255, 255, "the guide's page")};
  for (int i = 0; i < 3; ++i) {
    const double x = (kPointsW - 39) / 2 + 3.5 + 16 * i, y = kPointsH - 60 + 18.5;
    probes.push_back(i == page ? colourAt(x, y, 0, 120, 151, "the dot of page " + std::to_string(i + 1))
                               : colourAt(x, y, 204, 204, 204, "the dot of page " + std::to_string(i + 1)));
  }
  return probes;
}

// The login screen: the bar with no user or More button while nobody is signed in.
std::vector<Probe> loginScreen() {
  return {colourAt(187, 8, 0, 120, 151, "the strip under the status bar"),
          colourAt(120, 30, 0, 120, 151, "the bar"),
          colourAt(10, 420, 246, 246, 246, "the page"),
          whiteIn(8, 28, 44, 56, false, "a user button"),
          whiteIn(330, 28, 370, 56, false, "a More button")};
}

// Waits until the app is at rest (two of its pictures alike), the window shows
// what the app says it shows, and that is the expected state.
void settle(const std::string& step, const std::vector<Probe>& probes) {
  QElapsedTimer timer;
  timer.start();
  std::string last = "nothing compared";
  QImage before;
  while (timer.elapsed() < 15000) {
    pause(150);
    const QImage own = appPicture();
    const bool still = mismatch(own, before) == 0;
    before = own;
    if (!still) {
      last = "the app's picture still changes";
      continue;
    }
    const Placement p = placement();
    const QImage shown = windowPicture();
    if (own.size() != p.phone.size()) {
      last = "the app's picture is " + std::to_string(own.width()) + "x" + std::to_string(own.height()) + ", the screen's place " +
             std::to_string(p.phone.width()) + "x" + std::to_string(p.phone.height());
      continue;
    }
    const double off = mismatch(own, shown.copy(p.phone));
    if (off > 0.002) {
      last = "the window differs from the app's picture in " + std::to_string(off * 100) + "% of the pixels";
      continue;
    }
    std::string wrong;
    for (const auto& probe : probes)
      if (wrong.empty()) wrong = probe(own, p.scale);
    if (!wrong.empty()) {
      last = wrong;
      continue;
    }
    std::printf("ok: %s\n", step.c_str());
    std::fflush(stdout);
    return;
  }
  const QString dump = QDir::tempPath() + "/zv-real-window-" + QString::fromStdString(std::to_string(QCoreApplication::applicationPid()));
  QDir().mkpath(dump);
  windowPicture().save(dump + "/window.png");
  appPicture().save(dump + "/app.png");
  fail(step + ": " + last + " (pictures in " + dump.toStdString() + ")");
}

long contextSwitches(qint64 pid) {
  long total = 0;
  const QString tasks = QString("/proc/%1/task").arg(pid);
  for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile status(tasks + "/" + task + "/status");
    if (!status.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
        total += line.mid(line.indexOf(':') + 1).trimmed().toLong();
    }
  }
  return total;
}

// Starts the app offline (no server answers) with its data in `data`, finds
// its window and gives it the keys (F12).
void launch(QProcess& app, const char* binary, const QString& data) {
  gApp = &app;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("ZV_DATA_DIR", data);
  env.insert("ZV_SCREENSHOT_DIR", gShots);
  env.insert("ZV_API_BASE_URL", "http://127.0.0.1:9/");
  env.insert("LANG", "en_US.UTF-8");
  env.remove("LANGUAGE");
  env.remove("LC_ALL");
  env.remove("ZV_SCREEN");
  app.setProcessEnvironment(env);
  app.start(QString::fromLocal8Bit(binary), {});
  if (!app.waitForStarted(10000)) fail("the app did not start");
  gWindow = xdotool({"search", "--sync", "--onlyvisible", "--pid", QString::number(app.processId())}, 20000).split('\n').front();
  if (gWindow.isEmpty()) fail("no window of the app");
  xdotool({"mousemove", "--window", gWindow, "1", "1"});
  xdotool({"windowfocus", "--sync", gWindow});
}

// Waits (real time) while the app gets on, failing at once when it ended.
void alive(int ms, const std::string& step) {
  if (gApp->waitForFinished(ms)) fail("the app ended: " + step);
}

// A rider signed in on an earlier start, the upgrade question already asked
// today: the guide leads to the vehicle search. Offline, nothing answers, so
// no sign-in alert covers the screens. The Tessar (fourth in the list,
// strongest first) asks for its pairing code; its dashboard invites to
// change it; More, the menu scrolled, Beginner tutorial: the first clip
// plays. Its frames move in the window, and the app lives on.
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
  click(187, 642);  // Search for vehicles
  alive(11000, "the search ran to its end");
  click(100, 380);  // the Tessar
  alive(3000, "connecting to the Tessar");
  xdotool({"type", "--window", gWindow, "123456"});
  click(255, 276);  // OK
  alive(6000, "the dashboard's checks");
  click(120, 374);  // Cancel on the pairing-code invitation
  alive(1000, "the invitation closed");
  click(375 - 8 - 15, 42);  // More
  alive(1500, "the menu");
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
