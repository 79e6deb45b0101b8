// What the real-window checks share: synthetic X input through xdotool, the
// window's pixels beside the app's own F12 pictures, and probes of what a
// state shows.
#include "tests/platform/host/RealWindowSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace zv::realwindow {

// Drives an app running in its own process through xdotool and judges it by comparing the window's
// pixels with the picture the app writes on F12. Callers give points of the 375 x 667 phone
// screen; placement() turns them into window pixels from the window's present size, so the same
// points work after a resize. settle() ties it together, taking pictures, comparing them and
// running probes until they agree or time runs out. gShots must be set before appEnvironment(),
// gWindow before clicks and grabs, and gApp lets fail() report on the app and stop it.
QProcess* gApp = nullptr;
QString gWindow;
QString gShots;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "FAILED: %s\n", why.c_str());
  // The 200 ms let a crash in progress finish, so that it is named as the cause. waitForFinished()
  // returns false for a process that had already ended, hence the look at the state as well.
  if (gApp && (gApp->waitForFinished(200) || gApp->state() != QProcess::Running))
    std::fprintf(stderr, "the app ended (%s, exit code %d)\n",
                 gApp->exitStatus() == QProcess::CrashExit ? "crashed" : "exited", gApp->exitCode());
  if (gApp) {
    std::fprintf(stderr, "--- app's stderr ---\n%s\n", gApp->readAllStandardError().constData());
    // std::exit() does not destroy the callers' local QProcess, so the app has to be killed here
    // or it would outlive the check.
    gApp->kill();
    gApp->waitForFinished(5000);
  }
  std::exit(1);
}

// Real time only to let the app (which runs on real time) get on.
QProcessEnvironment appEnvironment(const QString& data, const QString& address) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("ZV_DATA_DIR", data);
  env.insert("ZV_SCREENSHOT_DIR", gShots);
  env.insert("ZV_API_BASE_URL", address);
  env.insert("LANG", "en_US.UTF-8");
  // LANGUAGE and LC_ALL would win over the LANG set above and could bring up another language.
  env.remove("LANGUAGE");
  env.remove("LC_ALL");
  env.remove("ZV_SCREEN");
  return env;
}

// Blocks this process without handling its Qt events; the app is a process of its own and runs on
// meanwhile.
void pause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

QString xdotool(const QStringList& args, int timeoutMs) {
  QProcess p;
  p.start("xdotool", args);
  // Also false when xdotool could not be started, so a missing program ends in the same message.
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
  // A line that is not in the answer leaves its side at 0.
  int w = 0, h = 0;
  for (const QString& line : parts) {
    if (line.startsWith("WIDTH=")) w = line.mid(6).toInt();
    if (line.startsWith("HEIGHT=")) h = line.mid(7).toInt();
  }
  return {w, h};
}

// Where the phone's screen sits in the window: as large as fits, keeping its
// aspect, centred (as docs/architecture.md says).
Placement placement() {
  // Asks the X server each time instead of keeping the size. A 520 x 780 window gives s =
  // min(1.387, 1.169) = 1.169 and a phone of 439 x 780 at x = (520 - 439) / 2 = 40, y = 0.
  const QSize size = windowSize();
  const double s = std::min(size.width() / kPointsW, size.height() / kPointsH);
  // Part pixels round up, but the 1e-6 keeps a floating-point hair above a whole number, such as
  // 780.0000001, from becoming 781.
  const int pw = static_cast<int>(std::ceil(kPointsW * s - 1e-6)), ph = static_cast<int>(std::ceil(kPointsH * s - 1e-6));
  return {s, QRect((size.width() - pw) / 2, (size.height() - ph) / 2, pw, ph)};
}

QPoint windowPoint(double x, double y) {
  const Placement p = placement();
  // In the 520 x 780 window the point (187, 300) becomes (40 + 219, 351) = (259, 351).
  return {p.phone.x() + static_cast<int>(std::lround(x * p.scale)), p.phone.y() + static_cast<int>(std::lround(y * p.scale))};
}

void click(double x, double y) {
  const QPoint at = windowPoint(x, y);
  xdotool({"mousemove", "--window", gWindow, QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// A finger drawn from one point to another in 12 steps over about a quarter second.
void drag(double fromX, double fromY, double toX, double toY) {
  // The whole gesture goes into one xdotool call: the points are worked out first, and no process
  // start or size query falls between press and release to stretch its timing.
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
  // The file last modified, or an empty QFileInfo while the folder has no picture yet.
  auto newest = [] {
    const QFileInfoList files = QDir(gShots).entryInfoList({"*.png"}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QFileInfo() : files.front();
  };
  const QFileInfo before = newest();
  // Name and time are noted before the key is sent; taken afterwards, they could already be those
  // of the new picture, and the loop would wait for a change that has happened.
  const QDateTime stamp = before.exists() ? before.fileTime(QFileDevice::FileModificationTime) : QDateTime();
  // Sent without a window, so it goes to the one that has the keyboard focus; the app's window
  // must hold it.
  xdotool({"key", "--clearmodifiers", "F12"});
  for (int i = 0; i < 100; ++i) {
    const QFileInfo now = newest();
    if (now.exists() && (now.fileName() != before.fileName() || now.fileTime(QFileDevice::FileModificationTime) != stamp)) {
      // The file can show up before it is fully written. A picture that does not load is tried
      // again every 20 ms, and after 20 tries the outer loop looks for the newest file afresh.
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
  // mismatch() reads the lines as QRgb, so both kinds of picture are brought to the same 32-bit
  // format.
  return screen->grabWindow(gWindow.toULongLong()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Share of pixels that differ by more than a little in some channel.
double mismatch(const QImage& a, const QImage& b) {
  // Different sizes count as wholly different, which also covers comparing with a null image, as
  // settle() does in its first round.
  if (a.size() != b.size()) return 1;
  long bad = 0;
  for (int y = 0; y < a.height(); ++y) {
    const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      // A pixel counts once, however many channels are off; a difference of exactly 6 still
      // passes.
      if (std::abs(qRed(p[x]) - qRed(q[x])) > 6 || std::abs(qGreen(p[x]) - qGreen(q[x])) > 6 ||
          std::abs(qBlue(p[x]) - qBlue(q[x])) > 6)
        ++bad;
    }
  }
  return static_cast<double>(bad) / (a.width() * a.height());
}

QRgb at(const QImage& picture, double scale, double x, double y) {
  // Rounds down and holds the result inside the right and bottom edges: at scale 1, x = 375 reads
  // column 374. Negative points are not caught.
  return picture.pixel(std::min(picture.width() - 1, static_cast<int>(x * scale)),
                       std::min(picture.height() - 1, static_cast<int>(y * scale)));
}

bool near(QRgb c, int r, int g, int b, int tolerance) {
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
    // Steps of half a point find thin strokes; the far edges x1 and y1 are left out. The first
    // white point ends both loops, and white means each channel is at least 235.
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
    // The dots' centres come out at x = 171.5, 187.5 and 203.5, y = 625.5. Pages count from 0 here
    // but from 1 in the messages.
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
void settle(const std::string& step, const std::vector<Probe>& probes, bool moving) {
  QElapsedTimer timer;
  timer.start();
  std::string last = "nothing compared";
  QImage before;
  while (timer.elapsed() < 15000) {
    pause(150);
    const QImage own = appPicture();
    // The first round compares with a null image, so a resting screen needs at least two pictures.
    // Each picture replaces the last even when the round fails, so only neighbours are compared.
    const bool still = mismatch(own, before) == 0;
    before = own;
    if (!still && !moving) {
      last = "the app's picture still changes";
      continue;
    }
    const Placement p = placement();
    const QImage shown = windowPicture();
    // Right after a resize the app may still draw at the old size; that is waited out, not failed
    // at once.
    if (own.size() != p.phone.size()) {
      last = "the app's picture is " + std::to_string(own.width()) + "x" + std::to_string(own.height()) + ", the screen's place " +
             std::to_string(p.phone.width()) + "x" + std::to_string(p.phone.height());
      continue;
    }
    const double off = moving ? 0 : mismatch(own, shown.copy(p.phone));
    // At 375 x 667 this lets 500 of the 250125 pixels differ.
    if (off > 0.002) {
      last = "the window differs from the app's picture in " + std::to_string(off * 100) + "% of the pixels";
      continue;
    }
    // A screen that never rests: the window must show what the probes see too.
    std::string wrong;
    for (const auto& probe : probes)
      if (wrong.empty()) wrong = probe(own, p.scale);
    // A moving screen skipped the comparison above, as its two pictures are from different
    // moments; the probes on the window's own pixels take its place.
    for (const auto& probe : probes)
      if (wrong.empty() && moving) {
        const std::string onWindow = probe(shown.copy(p.phone), p.scale);
        if (!onWindow.empty()) wrong = "in the window: " + onWindow;
      }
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
  // The window is saved first, because appPicture() can itself end the check when F12 brings
  // nothing.
  windowPicture().save(dump + "/window.png");
  appPicture().save(dump + "/app.png");
  fail(step + ": " + last + " (pictures in " + dump.toStdString() + ")");
}

long contextSwitches(qint64 pid) {
  // Adds up both kinds of switches over all threads of the process since each began, so callers
  // take the difference of two readings. A thread that ends in between takes its count with it.
  long total = 0;
  const QString tasks = QString("/proc/%1/task").arg(pid);
  for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile status(tasks + "/" + task + "/status");
    // A thread may end between the listing and the opening; it is left out.
    if (!status.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
        total += line.mid(line.indexOf(':') + 1).trimmed().toLong();
    }
  }
  return total;
}


}  // namespace zv::realwindow
