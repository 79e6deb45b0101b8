// Frames of the desktop window built the way the window builds them, for the
// screens that long feeds, letters and shop grids make, each beside a plain
// QPainter drawing of the same in the same run:
//   BM_WindowFrameLargeLabels / BM_PlainQPainterLargeLabels
//     every pixel of a screen of 200 large labels (355 x 44 points, one line
//     of 17-point text each, stacked 3.25 points apart so all 200 show)
//   BM_WindowFrameScrollingList / BM_PlainQPainterScrollingList
//     a table of 1000 cells (title, subtitle, disclosure mark, separator)
//     scrolled by 13 points a frame, the frame drawn after each step
// The plain drawings lay each text out once (QStaticText), as a program that
// draws a list again and again would; the window keeps its drawn labels too.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <map>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/host/ScreenFrame.h"
#include "platform/quartz/detail/QtBridge.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/controls/UITableView.h"

namespace {

// The last label starts at 8 + 199 * 3.25 = 654.75 points, still above the screen's lower edge at
// 667.
constexpr int kLabels = 200;
constexpr int kCells = 1000;
constexpr double kCellHeight = 60;
// 13 and 60 share no factor, so the rows meet the top edge at 60 different offsets before the
// pattern repeats.
constexpr double kScrollStep = 13;

// 375 x 667 points at scale 2 make the 750 x 1334 pixels that the plain drawings use as their
// target, so both sides fill the same area.
void setUp() {
  Clock::useVirtualTime();
  UIScreen::mainScreen()->setBoundsAndScale({375, 667}, 2);
}

void savePicture(const QImage& image, const char* name) {
  // Without the variable nothing is written. The calls stand outside the timed loops, so saving
  // does not count in the results.
  if (const char* dir = std::getenv("ZV_SCREENSHOT_DIR")) image.save(QString(dir) + "/" + name);
}

// Used by the window's labels and by the plain drawings, so a change here moves both alike.
CGRect labelFrame(int i) { return CGRectMake(10, 8 + i * 3.25, 355, 44); }
std::string labelText(int i) { return "Letter " + std::to_string(i + 1) + ": the club ride leaves at nine"; }

struct Labels {
  std::shared_ptr<UIWindow> window;
  std::vector<std::shared_ptr<UILabel>> labels;
};

Labels largeLabels() {
  Labels s;
  s.window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
  s.window->setBackgroundColor(UIColor::whiteColor());
  for (int i = 0; i < kLabels; ++i) {
    auto label = std::make_shared<UILabel>(labelFrame(i));
    label->setFont(UIFont::systemFontOfSize(17));
    label->setText(labelText(i));
    // Neighbouring frames overlap by 40.75 points, so the order of adding decides which label lies
    // on top.
    s.window->addSubview(label);
    s.labels.push_back(label);
  }
  return s;
}

// Every pixel drawn again, the labels' texts as they were (a resize, an uncovered screen).
void BM_WindowFrameLargeLabels(benchmark::State& state) {
  setUp();
  auto [window, labels] = largeLabels();
  zv::ScreenFrame frame;
  // The first build, with its one-time work, is done before timing starts.
  frame.build(window, 2);
  savePicture(zv::detail::qimage(*frame.renderer().makeImage()), "large-labels-frame.png");
  for (auto _ : state) {
    // Nothing changes between turns, so this is what makes the next build draw the whole screen
    // again.
    frame.invalidate();
    benchmark::DoNotOptimize(frame.build(window, 2));
  }
  state.SetLabel("200 labels, 750x1334, every pixel");
}
// Counts the processor time of the whole process, so work on other threads is included. Five
// repetitions run, and only their summary figures are printed.
BENCHMARK(BM_WindowFrameLargeLabels)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every label's text new (a page of letters filled in), the frame that shows them.
void BM_WindowFrameNewLargeLabels(benchmark::State& state) {
  setUp();
  auto [window, labels] = largeLabels();
  zv::ScreenFrame frame;
  frame.build(window, 2);
  int turn = 0;
  for (auto _ : state) {
    ++turn;
    // turn % 2 switches each label between two texts: label 0 reads "Letter 2" on turn 1 and
    // "Letter 1" on turn 2. The first build used the unshifted texts, so even the first timed
    // frame changes them all.
    for (int i = 0; i < kLabels; ++i) labels[i]->setText(labelText(i + turn % 2));
    benchmark::DoNotOptimize(frame.build(window, 2));
  }
  state.SetLabel("200 labels, 750x1334, new texts");
}
BENCHMARK(BM_WindowFrameNewLargeLabels)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlainQPainterLargeLabels(benchmark::State& state) {
  setUp();
  zv::detail::ensureGuiApplication();
  QImage target(750, 1334, QImage::Format_ARGB32_Premultiplied);
  QFont font("DejaVu Sans");
  font.setPixelSize(17);
  std::vector<QStaticText> texts;
  for (int i = 0; i < kLabels; ++i) {
    texts.emplace_back(QString::fromStdString(labelText(i)));
    texts.back().setTextFormat(Qt::PlainText);
    // Prepared with the transform and font used for drawing; with others, the layout would be done
    // again inside the timed loop.
    texts.back().prepare(QTransform::fromScale(2, 2), font);
  }
  for (auto _ : state) {
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    p.fillRect(QRectF(0, 0, 375, 667), Qt::white);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < kLabels; ++i) {
      const CGRect r = labelFrame(i);
      // The point is the text's top left corner, so it is centred by hand: a text 20 high in the
      // 44 point frame starts 12 down.
      p.drawStaticText(QPointF(r.origin.x, r.origin.y + (r.size.height - texts[i].size().height()) / 2), texts[i]);
    }
    p.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  savePicture(target, "large-labels-plain.png");
  state.SetLabel("the same 200 texts, 750x1334");
}
BENCHMARK(BM_PlainQPainterLargeLabels)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// New texts: each laid out as it is drawn.
void BM_PlainQPainterNewLargeLabels(benchmark::State& state) {
  setUp();
  zv::detail::ensureGuiApplication();
  QImage target(750, 1334, QImage::Format_ARGB32_Premultiplied);
  QFont font("DejaVu Sans");
  font.setPixelSize(17);
  int turn = 0;
  for (auto _ : state) {
    // The same switching as in the window's version, so both draw equal texts on equal turns.
    ++turn;
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    p.fillRect(QRectF(0, 0, 375, 667), Qt::white);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < kLabels; ++i) {
      const CGRect r = labelFrame(i);
      // drawText keeps no layout between calls, so the cost of laying out each text falls inside
      // the loop.
      p.drawText(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), Qt::AlignLeft | Qt::AlignVCenter,
                 QString::fromStdString(labelText(i + turn % 2)));
    }
    p.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  state.SetLabel("the same 200 new texts, 750x1334");
}
BENCHMARK(BM_PlainQPainterNewLargeLabels)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

std::string cellTitle(int64_t row) { return "Ride " + std::to_string(row + 1) + " along the river"; }
// Row 0 gives "3.4 km, 10 min" and row 20 gives "6.4 km, 30 min".
std::string cellDetail(int64_t row) { return std::to_string(3 + row % 17) + ".4 km, " + std::to_string(10 + row % 40) + " min"; }

class Rows : public UITableViewDataSource {
 public:
  int64_t tableViewNumberOfRowsInSection(UITableView*, int64_t) override { return kCells; }
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* table, NSIndexPath ip) override {
    auto cell = table->dequeueReusableCellWithIdentifier("row");
    // With no cell to reuse, one is made under the same identifier that the lookup asks for. A
    // reused cell still carries another row's content, so both texts are set below either way.
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, "row");
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    cell->textLabel()->setText(cellTitle(ip.row()));
    cell->detailTextLabel()->setText(cellDetail(ip.row()));
    return cell;
  }
};

// The offset of frame n: down the list and back up, never past its ends.
double scrollOffset(int64_t n) {
  // The largest offset, 60000 - 667 = 59333, puts the last row's lower edge at the bottom of the
  // screen.
  const double span = kCells * kCellHeight - 667;
  const double travel = std::fmod(n * kScrollStep, 2 * span);
  // Past the span the way is mirrored. Frame 4564 is at 59332, still going down; frame 4565 has
  // travelled 59345 and comes back to 118666 - 59345 = 59321.
  return travel <= span ? travel : 2 * span - travel;
}

void BM_WindowFrameScrollingList(benchmark::State& state) {
  setUp();
  auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
  window->setBackgroundColor(UIColor::whiteColor());
  auto rows = std::make_shared<Rows>();
  auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 375, 667), UITableViewStyle::Plain);
  table->setRowHeight(kCellHeight);
  table->setDataSource(rows);
  window->addSubview(table);
  table->reloadData();
  zv::ScreenFrame frame;
  frame.build(window, 2);
  int64_t n = 0;
  for (auto _ : state) {
    // Counted up before use, so the first timed frame has already moved 13 points from the one
    // built above.
    table->setContentOffset(CGPointMake(0, scrollOffset(++n)));
    benchmark::DoNotOptimize(frame.build(window, 2));
  }
  // Shows the last frame of the run, so its scroll position depends on how many iterations were
  // made. It matches the plain picture only when both ran equally often.
  savePicture(zv::detail::qimage(*frame.renderer().makeImage()), "scrolling-list-frame.png");
  state.SetLabel("1000 cells, 750x1334, 13 points a frame");
}
BENCHMARK(BM_WindowFrameScrollingList)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlainQPainterScrollingList(benchmark::State& state) {
  setUp();
  zv::detail::ensureGuiApplication();
  QImage target(750, 1334, QImage::Format_ARGB32_Premultiplied);
  QFont title("DejaVu Sans"), detail("DejaVu Sans"), mark("DejaVu Sans");
  title.setPixelSize(17);
  detail.setPixelSize(12);
  mark.setPixelSize(22);
  const QColor line = QColor::fromRgbF(0.78f, 0.78f, 0.78f), grey = QColor::fromRgbF(0.7f, 0.7f, 0.7f);
  // Each row's texts laid out the first time the row shows.
  std::map<int64_t, std::pair<QStaticText, QStaticText>> laidOut;
  // A row's first showing pays for its layout inside the timed loop; later showings only look it
  // up. The map starts empty in each run and holds at most 1000 rows. References into a std::map
  // survive later insertions, so the result can be returned by reference.
  auto texts = [&](int64_t row) -> const std::pair<QStaticText, QStaticText>& {
    auto it = laidOut.find(row);
    if (it != laidOut.end()) return it->second;
    QStaticText t(QString::fromStdString(cellTitle(row))), d(QString::fromStdString(cellDetail(row)));
    t.setTextFormat(Qt::PlainText);
    d.setTextFormat(Qt::PlainText);
    t.prepare(QTransform::fromScale(2, 2), title);
    d.prepare(QTransform::fromScale(2, 2), detail);
    return laidOut.emplace(row, std::make_pair(t, d)).first->second;
  };
  QStaticText chevron(QString::fromUtf8("\u203A"));
  chevron.prepare(QTransform::fromScale(2, 2), mark);
  int64_t n = 0;
  for (auto _ : state) {
    const double offset = scrollOffset(++n);
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    p.fillRect(QRectF(0, 0, 375, 667), Qt::white);
    // The division cuts down to the row crossing the top edge. At offset 130 that is row 2, drawn
    // from y = -10, and the loop ends after row 13, whose top at 780 is still above 797.
    for (auto row = static_cast<int64_t>(offset / kCellHeight); row < kCells && row * kCellHeight < offset + 667; ++row) {
      const double y = row * kCellHeight - offset;
      const auto& [t, d] = texts(row);
      p.setPen(Qt::black);
      p.setFont(title);
      p.drawStaticText(QPointF(15, y + 10), t);
      p.setFont(detail);
      p.drawStaticText(QPointF(15, y + 32), d);
      p.setPen(grey);
      p.setFont(mark);
      p.drawStaticText(QPointF(342, y + (kCellHeight - chevron.size().height()) / 2), chevron);
      // Half a point is one pixel at scale 2, along the cell's lower edge.
      p.fillRect(QRectF(15, y + kCellHeight - 0.5, 360, 0.5), line);
    }
    p.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  savePicture(target, "scrolling-list-plain.png");
  state.SetLabel("the same visible rows, 750x1334");
}
BENCHMARK(BM_PlainQPainterScrollingList)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // The 0 keeps a platform the caller has already chosen. It must be set before the application
  // object is made, since Qt picks its platform then.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  zv::detail::ensureGuiApplication();
  // Takes the benchmark library's own flags out of argv, so filters and the like can be given on
  // the command line.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
