#pragma once

// What the real-window checks share (app_real_window, app_newcomer_road):
// synthetic X input through xdotool, the window's pixels beside the app's own
// F12 pictures of the same moment, and probes of what a state shows, in
// points of the phone's 375 x 667 screen.
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace zv::realwindow {

constexpr double kPointsW = 375, kPointsH = 667;

// The app's process, its window and the folder its F12 pictures go to.
extern QProcess* gApp;
extern QString gWindow;
extern QString gShots;

// Ends the check with the reason (and the app's stderr).
[[noreturn]] void fail(const std::string& why);
// Real time only to let the app (which runs on real time) get on.
void pause(int ms);
// The app's environment in the window: its data folder, the pictures' folder
// (gShots), the server's address, English.
QProcessEnvironment appEnvironment(const QString& data, const QString& address);
QString xdotool(const QStringList& args, int timeoutMs = 10000);
QSize windowSize();

// Where the phone's screen sits in the window.
struct Placement {
  double scale;
  QRect phone;
};
Placement placement();
QPoint windowPoint(double x, double y);
void click(double x, double y);
// A finger drawn from one point to another in 12 steps over about a quarter second.
void drag(double fromX, double fromY, double toX, double toY);
void swipe(double fromX, double toX, double y);
QImage appPicture();
QImage windowPicture();
double mismatch(const QImage& a, const QImage& b);

// A check of what a state shows: "" when it holds, else what is wrong.
using Probe = std::function<std::string(const QImage& picture, double scale)>;
QRgb at(const QImage& picture, double scale, double x, double y);
bool near(QRgb c, int r, int g, int b, int tolerance = 12);
std::string describe(QRgb c);
Probe colourAt(double x, double y, int r, int g, int b, const std::string& what);
Probe whiteIn(double x0, double y0, double x1, double y1, bool present, const std::string& what);
std::vector<Probe> guidePage(int page);
std::vector<Probe> loginScreen();
// Waits until the app is at rest, the window shows what the app says it
// shows, and the probes hold; fails the check after 15 s. A moving screen
// (the search screen's radar) never rests: its probes must hold on both the
// app's picture and the window's.
void settle(const std::string& step, const std::vector<Probe>& probes, bool moving = false);
long contextSwitches(qint64 pid);

}  // namespace zv::realwindow
