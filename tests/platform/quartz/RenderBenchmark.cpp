// Renders a phone screen's worth of layers (750 x 1334 pixels): cards with
// rounded corners, borders and shadows, gradients, arc gauges drawn by shape
// layers and by a custom layer, and labels drawn as text.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CAGradientLayer.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/quartz/detail/QtBridge.h"

namespace {

using std::numbers::pi;

// Draws one line of text through Qt into the layer's context, left aligned and centred vertically
// in the bounds.
class TextDelegate : public CALayerDelegate {
 public:
  explicit TextDelegate(std::string text) : text_(std::move(text)) {}
  void drawLayerInContext(CALayer* layer, CGContextRef ctx) override {
    // Set before the painter is made, because the pen further down takes its colour from the
    // painter's fill colour.
    CGContextSetRGBFillColor(ctx, 0.1, 0.1, 0.1, 1);
    zv::detail::NativePainter p(ctx);
    QFont font;
    font.setPixelSize(14);
    p->setFont(font);
    p->setPen(p.fillColor());
    const CGRect b = layer->bounds();
    p->drawText(QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height), Qt::AlignLeft | Qt::AlignVCenter,
                QString::fromStdString(text_));
  }

 private:
  std::string text_;
};

// A gauge that draws its arcs itself, as app gauges do.
class GaugeLayer : public CALayer {
 public:
  void drawInContext(CGContextRef ctx) override {
    const CGRect b = bounds();
    // The 8 point stroke reaches 4 points beyond its radius, so taking off 6 leaves a margin of 2.
    // A 100 point gauge gets a radius of 44 and paints out to 48.
    const double r = std::min(b.size.width, b.size.height) / 2 - 6;
    CGContextSetLineWidth(ctx, 8);
    CGContextSetLineCap(ctx, kCGLineCapRound);
    CGContextSetRGBStrokeColor(ctx, 0.85, 0.85, 0.85, 1);
    // The track covers 270 degrees and leaves a quarter open.
    CGContextAddArc(ctx, CGRectGetMidX(b), CGRectGetMidY(b), r, 0.75 * pi, 2.25 * pi, 0);
    CGContextStrokePath(ctx);
    // The clip set below stays in force until the state is restored.
    CGContextSaveGState(ctx);
    // Outlines the value band as a closed shape: out along r + 4, back along r - 4 in the other
    // direction, then closed. That matches the track's width of 8, and ending at 1.8 pi fills 1.05
    // of 1.5 pi, or 70% of it. A gradient can't be stroked directly here, so it is clipped to this
    // shape.
    CGContextAddArc(ctx, CGRectGetMidX(b), CGRectGetMidY(b), r + 4, 0.75 * pi, 1.8 * pi, 0);
    CGContextAddArc(ctx, CGRectGetMidX(b), CGRectGetMidY(b), r - 4, 1.8 * pi, 0.75 * pi, 1);
    CGContextClosePath(ctx);
    CGContextClip(ctx);
    auto g = CGGradientCreateWithColors(nullptr, {{0.23, 0.56, 0.75, 1}, {0.48, 0.71, 0.84, 1}});
    CGContextDrawLinearGradient(ctx, g, b.origin, {CGRectGetMaxX(b), CGRectGetMaxY(b)}, 3);
    CGContextRestoreGState(ctx);
  }
};

// Holds shared references to the delegates as well as the tree, so the delegates live as long as
// the screen does, whatever hold the layers themselves have on them.
struct Screen {
  std::shared_ptr<CALayer> root;
  std::vector<std::shared_ptr<CALayer>> drawn;  // layers that draw their contents
  std::vector<std::shared_ptr<CALayerDelegate>> delegates;
};

Screen buildScreen() {
  Screen s;
  s.root = CALayer::layer();
  s.root->setFrame(CGRectMake(0, 0, 375, 667));
  s.root->setBackgroundColor({0.95, 0.95, 0.97, 1});
  auto header = CAGradientLayer::layer();
  header->setFrame(CGRectMake(0, 0, 375, 120));
  header->setColors({{0.0, 0.47, 0.6, 1}, {0.1, 0.2, 0.4, 1}});
  s.root->addSublayer(header);
  for (int i = 0; i < 8; ++i) {
    // A 58 point card every 66 points leaves gaps of 8. The last one ends at 130 + 7 * 66 + 58 =
    // 650, within the 667 point screen.
    const double y = 130 + i * 66;
    auto card = CALayer::layer();
    card->setFrame(CGRectMake(12, y, 351, 58));
    card->setBackgroundColor({1, 1, 1, 1});
    card->setCornerRadius(10);
    card->setBorderWidth(0.5);
    card->setBorderColor({0.8, 0.8, 0.8, 1});
    // Every other card has a shadow, so the frame mixes both drawing costs.
    if (i % 2 == 0) {
      card->setShadowOpacity(0.2);
      card->setShadowRadius(4);
      card->setShadowOffset({0, 2});
    }
    s.root->addSublayer(card);
    auto ring = CAShapeLayer::layer();
    ring->setFrame(CGRectMake(8, 5, 48, 48));
    ring->setPath(CGPathCreateWithEllipseInRect(CGRectMake(4, 4, 40, 40), nullptr));
    ring->setFillColor(kCGColorClear);
    ring->setStrokeColor({0.0, 0.47, 0.6, 1});
    ring->setLineWidth(5);
    ring->setLineCap(kCALineCapRound);
    // The rings run from 15% for the first card to 85% for the last, so the stroke is cut at a
    // different place in each.
    ring->setStrokeEnd(0.15 + 0.1 * i);
    card->addSublayer(ring);
    auto bar = CAGradientLayer::layer();
    bar->setFrame(CGRectMake(64, 40, 270, 8));
    // Half the bar's height, which gives round ends; masking cuts the gradient to that outline.
    bar->setCornerRadius(4);
    bar->setMasksToBounds(true);
    bar->setColors({{0.2, 0.8, 0.4, 1}, {0.9, 0.8, 0.1, 1}, {0.9, 0.2, 0.1, 1}});
    bar->setStartPoint({0, 0.5});
    bar->setEndPoint({1, 0.5});
    card->addSublayer(bar);
    auto label = CALayer::layer();
    label->setFrame(CGRectMake(64, 8, 270, 26));
    // Matches the scale 2 bitmap used by the benchmarks, so the cached text, 540 x 52 pixels,
    // needs no resizing.
    label->setContentsScale(2);
    auto d = std::make_shared<TextDelegate>("Row " + std::to_string(i) + ": 12.5 km/h  battery 87%");
    label->setDelegate(d);
    label->setNeedsDisplay();
    s.delegates.push_back(d);
    s.drawn.push_back(label);
    card->addSublayer(label);
  }
  for (int i = 0; i < 2; ++i) {
    auto gauge = std::make_shared<GaugeLayer>();
    // Added after the header and lying within its 120 points, so the gauges are drawn on top of
    // it.
    gauge->setFrame(CGRectMake(20 + i * 180, 10, 100, 100));
    gauge->setContentsScale(2);
    gauge->setNeedsDisplay();
    s.drawn.push_back(gauge);
    s.root->addSublayer(gauge);
  }
  return s;
}

// Compositing a screen whose layers have their contents already.
void BM_RenderScreen(benchmark::State& state) {
  // Must come before any text is drawn, since Qt fonts need a running application object.
  zv::detail::ensureGuiApplication();
  Clock::useVirtualTime();
  Screen s = buildScreen();
  auto ctx = CGContext::createBitmap(CGSizeMake(375, 667), 2);
  // The first pass draws the contents of the layers marked in buildScreen. Done outside the timed
  // loop, it leaves only compositing to be measured.
  s.root->renderPresentationInContext(ctx.get());
  // An optional picture of the screen for checking by eye, also written before timing starts.
  if (const char* dir = std::getenv("ZV_SCREENSHOT_DIR")) ctx->makeImage()->writePNG(std::string(dir) + "/quartz-benchmark-screen.png");
  for (auto _ : state) {
    s.root->renderPresentationInContext(ctx.get());
    benchmark::DoNotOptimize(ctx.get());
  }
  state.SetLabel("750x1334");
}
BENCHMARK(BM_RenderScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same with every custom layer redrawn (text and gauges) each frame.
void BM_RenderScreenRedrawingContents(benchmark::State& state) {
  zv::detail::ensureGuiApplication();
  Clock::useVirtualTime();
  Screen s = buildScreen();
  auto ctx = CGContext::createBitmap(CGSizeMake(375, 667), 2);
  for (auto _ : state) {
    // Marks all eight labels and both gauges again, so each pass draws ten contents as well as
    // compositing. No warm-up pass is needed because nothing is meant to be cached.
    for (auto& l : s.drawn) l->setNeedsDisplay();
    s.root->renderPresentationInContext(ctx.get());
    benchmark::DoNotOptimize(ctx.get());
  }
  state.SetLabel("750x1334");
}
BENCHMARK(BM_RenderScreenRedrawingContents)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Many small layers, as a long table of cells has: the cost of walking the tree.
void BM_RenderManyLayers(benchmark::State& state) {
  Clock::useVirtualTime();
  auto root = CALayer::layer();
  root->setFrame(CGRectMake(0, 0, 375, 667));
  root->setBackgroundColor({1, 1, 1, 1});
  // Makes 400 direct children of root with no contents to draw. Steps of 37 and 16.5 points keep
  // the 33 x 13 cells apart, and the last one ends at (370, 660.5), so all of them are on screen.
  for (int row = 0; row < 40; ++row)
    for (int col = 0; col < 10; ++col) {
      auto l = CALayer::layer();
      l->setFrame(CGRectMake(4 + col * 37, 4 + row * 16.5, 33, 13));
      l->setBackgroundColor({0.2, 0.5, 0.8, 1});
      l->setCornerRadius(3);
      l->setBorderWidth(0.5);
      l->setBorderColor({0, 0, 0, 1});
      root->addSublayer(l);
    }
  auto ctx = CGContext::createBitmap(CGSizeMake(375, 667), 2);
  for (auto _ : state) {
    root->renderPresentationInContext(ctx.get());
    benchmark::DoNotOptimize(ctx.get());
  }
  state.SetLabel("400 layers, 750x1334");
}
// Runs the whole measurement five times and reports only the summary figures, such as mean and
// deviation.
BENCHMARK(BM_RenderManyLayers)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

// Supplies the main function that runs the benchmarks registered above.
BENCHMARK_MAIN();
