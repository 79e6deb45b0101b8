// A frame of the desktop window built the way the window builds it (layout,
// contents that need drawing, the damage found, the damaged parts drawn into
// the kept picture) for a screen of 200 views at 750 x 1334 pixels: cards with
// rounded corners and shadows, labels, pictures, badges, separators and bars.
// Beside it, in the same run, a plain QPainter drawing of the same shapes, text
// and pictures (text drawn with drawText, the shadow blurred once beforehand).
// A frame that finds nothing changed is measured for 100 views on the screen
// and for the same with 4900 more below it.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/host/ScreenFrame.h"
#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {

constexpr int kRows = 20;
constexpr double kRowHeight = 32;

struct Row {
  CGRect card, icon, title, detail, value, badge, badgeText, separator, chevron, bar;
};

// Rows from `below` on lie under the bottom of the screen.
Row rowAt(int i, int below = kRows) {
  const double y = 20 + i * kRowHeight + (i >= below ? 700 : 0);
  Row r;
  r.card = CGRectMake(8, y + 1, 359, 29);
  // The rest inside the card.
  r.icon = CGRectMake(6, 3, 24, 24);
  r.title = CGRectMake(36, 3, 150, 13);
  r.detail = CGRectMake(36, 16, 150, 11);
  r.value = CGRectMake(200, 2, 96, 16);
  r.badge = CGRectMake(306, 8, 24, 13);
  r.badgeText = CGRectMake(0, 0, 24, 13);
  r.separator = CGRectMake(36, 28.5, 323, 0.5);
  r.chevron = CGRectMake(336, 7, 16, 16);
  r.bar = CGRectMake(200, 21, 96, 4);
  return r;
}

std::string valueText(int i, int turn) { return std::to_string(10 + i + turn) + ".5 km/h"; }

struct Screen {
  std::shared_ptr<UIWindow> window;
  std::vector<std::shared_ptr<UILabel>> values;
};

// rows of 10 views each; rows from `below` on lie under the screen.
Screen buildScreen(int rows = kRows, int below = kRows) {
  Screen s;
  s.window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
  s.window->setBackgroundColor(UIColor::colorWithRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1));
  auto teal = UIColor::colorWithRed(0, 120 / 255.0, 151 / 255.0, 1);
  auto icon = UIImage::imageNamed("guide_1");
  auto chevron = UIImage::imageNamed("back");
  int views = 0;
  for (int i = 0; i < rows; ++i) {
    const Row r = rowAt(i, below);
    auto card = std::make_shared<UIView>(r.card);
    card->setBackgroundColor(UIColor::whiteColor());
    card->layer()->setCornerRadius(8);
    if (i % 2 == 0) {
      card->layer()->setShadowOpacity(0.2f);
      card->layer()->setShadowRadius(3);
      card->layer()->setShadowOffset({0, 1});
    }
    auto iconView = std::make_shared<UIImageView>(r.icon);
    iconView->setImage(icon);
    iconView->layer()->setCornerRadius(6);
    iconView->setClipsToBounds(true);
    auto title = std::make_shared<UILabel>(r.title);
    title->setFont(UIFont::systemFontOfSize(11));
    title->setText("Vehicle " + std::to_string(i + 1));
    auto detail = std::make_shared<UILabel>(r.detail);
    detail->setFont(UIFont::systemFontOfSize(9));
    detail->setTextColor(UIColor::grayColor());
    detail->setText("battery 87%, 12.4 km left");
    auto value = std::make_shared<UILabel>(r.value);
    value->setFont(UIFont::systemFontOfSize(13));
    value->setTextAlignment(NSTextAlignmentRight);
    value->setText(valueText(i, 0));
    auto badge = std::make_shared<UIView>(r.badge);
    badge->setBackgroundColor(teal);
    badge->layer()->setCornerRadius(6.5);
    auto badgeText = std::make_shared<UILabel>(r.badgeText);
    badgeText->setFont(UIFont::systemFontOfSize(8));
    badgeText->setTextColor(UIColor::whiteColor());
    badgeText->setTextAlignment(NSTextAlignmentCenter);
    badgeText->setText(std::to_string(i % 9 + 1));
    badge->addSubview(badgeText);
    auto separator = std::make_shared<UIView>(r.separator);
    separator->setBackgroundColor(UIColor::colorWithRed(233 / 255.0, 233 / 255.0, 233 / 255.0, 1));
    auto chevronView = std::make_shared<UIImageView>(r.chevron);
    chevronView->setImage(chevron);
    chevronView->setBackgroundColor(teal);
    chevronView->layer()->setCornerRadius(8);
    auto bar = std::make_shared<UIView>(r.bar);
    bar->setBackgroundColor(UIColor::colorWithRed(43 / 255.0, 219 / 255.0, 47 / 255.0, 1));
    bar->layer()->setCornerRadius(2);
    for (const auto& v : std::vector<std::shared_ptr<UIView>>{iconView, title, detail, value, badge, separator, chevronView, bar})
      card->addSubview(v);
    s.window->addSubview(card);
    s.values.push_back(value);
    views += 10;
  }
  if (views != rows * 10) std::abort();
  return s;
}

void setUp() {
  Clock::useVirtualTime();
  UIScreen::mainScreen()->setBoundsAndScale({375, 667}, 2);
}

// Every pixel drawn again, as after a resize or the first frame.
void BM_WindowFrameFull(benchmark::State& state) {
  setUp();
  Screen s = buildScreen();
  zv::ScreenFrame frame;
  frame.build(s.window, 2);
  if (const char* dir = std::getenv("ZV_SCREENSHOT_DIR"))
    frame.renderer().makeImage()->writePNG(std::string(dir) + "/frame-benchmark.png");
  for (auto _ : state) {
    frame.invalidate();
    benchmark::DoNotOptimize(frame.build(s.window, 2));
  }
  state.SetLabel("200 views, 750x1334");
}
BENCHMARK(BM_WindowFrameFull)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One label's text changes each frame: it is laid out and drawn again, and only its place on the screen.
void BM_WindowFrameOneLabel(benchmark::State& state) {
  setUp();
  Screen s = buildScreen();
  zv::ScreenFrame frame;
  frame.build(s.window, 2);
  int turn = 0;
  for (auto _ : state) {
    s.values[7]->setText(valueText(7, ++turn % 50));
    benchmark::DoNotOptimize(frame.build(s.window, 2));
  }
  state.SetLabel("200 views, 750x1334");
}
BENCHMARK(BM_WindowFrameOneLabel)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Nothing changed: what a frame costs that finds nothing to draw, for 100
// views on the screen alone and with 4900 more below it (argument: views).
void BM_WindowFrameNothingChanged(benchmark::State& state) {
  setUp();
  const auto views = static_cast<int>(state.range(0));
  Screen s = buildScreen(views / 10, 10);
  zv::ScreenFrame frame;
  frame.build(s.window, 2);
  for (auto _ : state) benchmark::DoNotOptimize(frame.build(s.window, 2));
  state.SetLabel(std::to_string(views) + " views, 750x1334");
}
BENCHMARK(BM_WindowFrameNothingChanged)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same screen drawn with QPainter alone into one kept image.
void BM_PlainQPainter(benchmark::State& state) {
  setUp();
  QImage target(750, 1334, QImage::Format_ARGB32_Premultiplied);
  const QImage icon = zv::detail::qimage(*UIImage::imageNamed("guide_1")->CGImage());
  const QImage chevron = zv::detail::qimage(*UIImage::imageNamed("back")->CGImage());
  // The card's shadow, blurred once as a plain program would keep it.
  QImage shadow(375 * 2 - 20, 29 * 2 + 16, QImage::Format_ARGB32_Premultiplied);
  {
    shadow.fill(Qt::transparent);
    QPainter p(&shadow);
    p.setRenderHint(QPainter::Antialiasing);
    for (int k = 6; k >= 1; --k) {
      p.setBrush(QColor(0, 0, 0, 10));
      p.setPen(Qt::NoPen);
      p.drawRoundedRect(QRectF(8 - k, 8 - k + 2, 718 + 2 * k, 58 + 2 * k), 16 + k, 16 + k);
    }
  }
  QFont f11("DejaVu Sans"), f9("DejaVu Sans"), f13("DejaVu Sans"), f8("DejaVu Sans");
  f11.setPixelSize(11);
  f9.setPixelSize(9);
  f13.setPixelSize(13);
  f8.setPixelSize(8);
  const QColor teal(0, 120, 151), page(246, 246, 246), line(233, 233, 233), green(43, 219, 47);
  auto q = [](CGRect r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); };
  for (auto _ : state) {
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(2, 2);
    p.fillRect(QRectF(0, 0, 375, 667), page);
    for (int i = 0; i < kRows; ++i) {
      const Row r = rowAt(i);
      if (i % 2 == 0) p.drawImage(QRectF(r.card.origin.x - 4, r.card.origin.y - 4, shadow.width() / 2.0, shadow.height() / 2.0), shadow);
      p.save();
      p.translate(r.card.origin.x, r.card.origin.y);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawRoundedRect(QRectF(0, 0, r.card.size.width, r.card.size.height), 8, 8);
      QPainterPath rounded;
      rounded.addRoundedRect(q(r.icon), 6, 6);
      p.save();
      p.setClipPath(rounded);
      p.drawImage(q(r.icon), icon);
      p.restore();
      p.setPen(Qt::black);
      p.setFont(f11);
      p.drawText(q(r.title), Qt::AlignLeft | Qt::AlignVCenter, QString("Vehicle %1").arg(i + 1));
      p.setPen(Qt::gray);
      p.setFont(f9);
      p.drawText(q(r.detail), Qt::AlignLeft | Qt::AlignVCenter, "battery 87%, 12.4 km left");
      p.setPen(Qt::black);
      p.setFont(f13);
      p.drawText(q(r.value), Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(valueText(i, 0)));
      p.setPen(Qt::NoPen);
      p.setBrush(teal);
      p.drawRoundedRect(q(r.badge), 6.5, 6.5);
      p.setPen(Qt::white);
      p.setFont(f8);
      p.drawText(q(r.badge), Qt::AlignCenter, QString::number(i % 9 + 1));
      p.fillRect(q(r.separator), line);
      p.setPen(Qt::NoPen);
      p.setBrush(teal);
      p.drawRoundedRect(q(r.chevron), 8, 8);
      p.drawImage(q(r.chevron), chevron);
      p.setBrush(green);
      p.drawRoundedRect(q(r.bar), 2, 2);
      p.restore();
    }
    p.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  if (const char* dir = std::getenv("ZV_SCREENSHOT_DIR")) target.save(QString(dir) + "/plain-benchmark.png");
  state.SetLabel("the same 200 shapes, 750x1334");
}
BENCHMARK(BM_PlainQPainter)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  zv::detail::ensureGuiApplication();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
