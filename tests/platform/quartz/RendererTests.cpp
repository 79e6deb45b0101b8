/*
 * Checks that a renderer which redraws only the damaged parts of a layer tree ends up with the
 * same picture as a full drawing of that tree. The fixture builds one small tree; frame() runs a
 * renderer frame and adds up the pixels it redrew, and fresh() draws the same tree into a new
 * bitmap for comparison. A typical test draws one frame to use up the initial damage, makes a
 * change, then checks both the redrawn area and the picture. The last test leaves the renderer out
 * and looks at when a layer's display() draws into its existing bitmap.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CARenderer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/quartz/CATransaction.h"
#include "platform/quartz/detail/QtBridge.h"
#include "tests/platform/quartz/QuartzTestSupport.h"

namespace {

using namespace zv::test;

std::shared_ptr<CALayer> makeLayer(CGRect frame, CGColor bg) {
  auto l = CALayer::layer();
  l->setFrame(frame);
  l->setBackgroundColor(bg);
  return l;
}

// Draws a colour chosen by the test into its contents, as a label redraws its text.
class Painted : public CALayerDelegate {
 public:
  // Changing this does not redraw anything by itself: the tests follow it with setNeedsDisplay()
  // or display() on the layer.
  CGColor color = kRed;
  void drawLayerInContext(CALayer* layer, CGContextRef ctx) override {
    CGContextSetFillColorWithColor(ctx, color);
    CGContextFillEllipseInRect(ctx, layer->bounds());
  }
};

// Largest difference of one channel between two images of one size (255 when sizes differ).
int maxDifference(const CGImageRef& a, const CGImageRef& b) {
  const QImage& x = zv::detail::qimage(*a);
  const QImage& y = zv::detail::qimage(*b);
  // The size check must come first, because the loops below use the size of x to index into both
  // images.
  if (x.size() != y.size()) return 255;
  int worst = 0;
  for (int row = 0; row < x.height(); ++row) {
    // Pixels are read as 32-bit QRgb values, so both images need a 32-bit format. The pointer is
    // fetched anew for each row because scan lines may be padded.
    const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) {
      worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                        std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
    }
  }
  return worst;
}

// A tree of 120 by 90 points drawn at scale 2, so 240 by 180 pixels. The card spans x 10 to 50 and
// y 10 to 40, the box x 35 to 75 and y 25 to 55, so they share a square of 15 by 15 points. That
// overlap is what makes a change of their order visible.
struct RendererTest : testing::Test {
  static constexpr double kW = 120, kH = 90, kScale = 2;
  std::shared_ptr<CALayer> root = makeLayer(CGRectMake(0, 0, kW, kH), kWhite);
  std::shared_ptr<CALayer> card = makeLayer(CGRectMake(10, 10, 40, 30), kRed);
  std::shared_ptr<CALayer> box = makeLayer(CGRectMake(35, 25, 40, 30), kBlue);
  std::shared_ptr<CALayer> inner = makeLayer(CGRectMake(5, 5, 10, 10), kGreen);
  std::shared_ptr<CALayer> label = CALayer::layer();
  std::shared_ptr<CAShapeLayer> ring = CAShapeLayer::layer();
  std::shared_ptr<Painted> painter = std::make_shared<Painted>();
  CARenderer renderer;
  double damagedArea = 0;

  void SetUp() override {
    card->setCornerRadius(6);
    card->setShadowOpacity(0.5);
    card->setShadowRadius(3);
    card->setShadowOffset({0, 2});
    card->setBorderWidth(1);
    card->setBorderColor(kBlack);
    box->addSublayer(inner);
    label->setFrame(CGRectMake(80, 60, 30, 20));
    label->setContentsScale(2);
    label->setDelegate(painter);
    label->setNeedsDisplay();
    ring->setFrame(CGRectMake(85, 5, 30, 30));
    ring->setPath(CGPathCreateWithEllipseInRect(CGRectMake(3, 3, 24, 24), nullptr));
    ring->setFillColor(kCGColorClear);
    ring->setStrokeColor(kGreen);
    ring->setLineWidth(4);
    // The order of the list puts the box above the card. The ring is cast because a braced list in
    // a for loop needs elements of one type.
    for (auto& l : {card, box, label, std::static_pointer_cast<CALayer>(ring)}) root->addSublayer(l);
    renderer.setLayer(root);
    renderer.setBounds(CGRectMake(0, 0, kW, kH));
    renderer.setScale(kScale);
  }

  // One frame as the window draws it: answers the redrawn picture.
  CGImageRef frame() {
    renderer.beginFrameAtTime(CACurrentMediaTime());
    // Holds the area of the latest frame only. The rects are read after beginFrameAtTime() and
    // before render(), and they are in pixels, so the sum compares directly with fullArea().
    damagedArea = 0;
    for (const CGRect& r : renderer.updateRects()) damagedArea += r.size.width * r.size.height;
    renderer.render();
    renderer.endFrame();
    return renderer.makeImage();
  }

  // The same tree drawn from nothing.
  CGImageRef fresh() {
    auto ctx = CGContext::createBitmap(CGSizeMake(kW, kH), kScale);
    CGContextSetFillColorWithColor(ctx.get(), kBlack);
    CGContextFillRect(ctx.get(), CGRectMake(0, 0, kW, kH));
    // Draws the presentation state rather than the model, so a layer in the middle of an animation
    // is compared where it currently appears. Tests move the clock before frame(), not between
    // frame() and fresh(), so both pictures belong to the same moment.
    root->renderPresentationInContext(ctx.get());
    return ctx->makeImage();
  }

  // In pixels: 120 * 90 * 2 * 2 = 43200.
  static double fullArea() { return kW * kH * kScale * kScale; }
};

TEST_F(RendererTest, DrawsEverythingFirstThenNothingWhileNothingChanges) {
  auto first = frame();
  EXPECT_EQ(damagedArea, fullArea());
  EXPECT_LE(maxDifference(first, fresh()), 2);
  EXPECT_TRUE(CGRectEqualToRect(renderer.updateBounds(), CGRectMake(0, 0, kW, kH)));
  // Nothing changed since the first frame, so this one must find no damage.
  frame();
  EXPECT_EQ(damagedArea, 0);
  EXPECT_TRUE(CGRectIsEmpty(renderer.updateBounds()));
}

// Each change redraws only part of the picture, and the picture kept from
// frame to frame stays the same as one drawn from nothing.
TEST_F(RendererTest, EachChangeRedrawsItsPartAndTheResultMatchesAFullDrawing) {
  // Uses up the damage of the first full drawing; otherwise the first case would measure the whole
  // picture.
  frame();
  std::shared_ptr<CALayer> added = makeLayer(CGRectMake(60, 40, 20, 20), kGreen);
  auto mask = CAShapeLayer::layer();
  mask->setFrame(CGRectMake(0, 0, 40, 30));
  mask->setPath(CGPathCreateWithEllipseInRect(CGRectMake(0, 0, 40, 30), nullptr));
  // The cases run in order on one tree and build on each other: "removed" needs "added" before it,
  // and "inside a translucent group" relies on the opacity set just before. Moving or dropping a
  // case can change what later ones measure.
  struct Case {
    std::string name;
    std::function<void()> change;
    // An upper limit, not the expected area. For "move", the box goes from centre (55, 40) to (70,
    // 50); the old and new places fit in 55 by 40 points, or 8800 pixels, about 0.2 of the picture
    // against a limit of 0.5.
    double mostArea;  // of the whole picture
  } cases[] = {
      {"background", [&] { card->setBackgroundColor(kGreen); }, 0.3},
      {"move", [&] { box->setPosition({70, 50}); }, 0.5},
      {"child moves with its parent", [&] { box->setPosition({60, 45}); }, 0.5},
      {"a fifth of a pixel", [&] { box->setPosition({60.1, 45}); }, 0.5},
      {"hidden", [&] { card->setHidden(true); }, 0.3},
      {"shown", [&] { card->setHidden(false); }, 0.3},
      {"corner radius", [&] { card->setCornerRadius(14); }, 0.3},
      {"border", [&] { card->setBorderWidth(3); }, 0.3},
      {"shadow", [&] { card->setShadowRadius(8); }, 0.4},
      {"redrawn contents", [&] { painter->color = kBlue; label->setNeedsDisplay(); }, 0.15},
      {"shape stroke", [&] { ring->setStrokeEnd(0.4); }, 0.3},
      {"added", [&] { root->addSublayer(added); }, 0.2},
      {"added below", [&] { root->insertSublayerAtIndex(makeLayer(CGRectMake(0, 70, 20, 20), kRed), 0); }, 0.2},
      {"reordered", [&] { root->insertSublayerAbove(card, box.get()); }, 0.75},
      {"z position", [&] { box->setZPosition(5); }, 0.75},
      {"removed", [&] { added->removeFromSuperlayer(); }, 0.2},
      {"group opacity", [&] { box->setOpacity(0.5); }, 0.5},
      {"inside a translucent group", [&] { inner->setBackgroundColor(kRed); }, 0.1},
      {"two places at once", [&] { card->setBorderColor(kGreen); ring->setStrokeColor(kRed); }, 0.6},
      {"clipped child", [&] { box->setMasksToBounds(true); inner->setPosition({0, 0}); }, 0.5},
      {"mask", [&] { card->setMask(mask); }, 0.4},
      {"turned", [&] { ring->setAffineTransform(CGAffineTransformMakeRotation(0.7)); }, 0.45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quietly(c.change);
    auto picture = frame();
    // The three checks cover different failures: no damage means the change went unnoticed, too
    // much means nearly everything was redrawn, and a picture unlike fresh() means that the damage
    // missed some pixels or they were drawn wrongly.
    EXPECT_GT(damagedArea, 0);
    EXPECT_LE(damagedArea, c.mostArea * fullArea());
    EXPECT_LE(maxDifference(picture, fresh()), 2);
  }
}

// Shapes and rounded fills are kept as pixels between frames: after any
// change the kept picture matches the same layers made anew (nothing kept).
TEST_F(RendererTest, KeptShapesAndRoundedFillsFollowEveryChange) {
  auto dial = makeLayer(CGRectMake(5, 40, 46, 46), kBlue);
  // Half the side of 46, so the dial starts as a full circle.
  dial->setCornerRadius(23);
  root->addSublayer(dial);
  ring->setLineDashPattern({2, 3});
  frame();
  // Copies just the ring properties that this test sets or changes; a moved position comes along
  // through the frame. A new case that changes another property, such as strokeEnd, must add it
  // here, or the twin will not match.
  auto twinOf = [](const CAShapeLayer& s) {
    auto t = CAShapeLayer::layer();
    t->setFrame(s.frame());
    t->setPath(s.path());
    t->setFillColor(s.fillColor());
    t->setStrokeColor(s.strokeColor());
    t->setLineWidth(s.lineWidth());
    t->setLineDashPattern(s.lineDashPattern());
    return t;
  };
  struct Case {
    std::string name;
    std::function<void()> change;
  } cases[] = {
      {"path", [&] { ring->setPath(CGPathCreateWithEllipseInRect(CGRectMake(6, 2, 18, 26), nullptr)); }},
      {"stroke colour", [&] { ring->setStrokeColor(kRed); }},
      {"line width", [&] { ring->setLineWidth(7); }},
      {"dashes", [&] { ring->setLineDashPattern({6, 1}); }},
      {"fill", [&] { ring->setFillColor(kBlue); }},
      {"a quarter of a pixel", [&] { ring->setPosition({ring->position().x + 0.25, ring->position().y}); }},
      {"dial colour", [&] { dial->setBackgroundColor(kGreen); }},
      {"dial radius", [&] { dial->setCornerRadius(10); }},
      {"dial moved", [&] { dial->setPosition({dial->position().x + 0.5, dial->position().y + 3}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quietly(c.change);
    auto picture = frame();
    EXPECT_GT(damagedArea, 0);
    auto twin = twinOf(*ring);
    auto dialTwin = makeLayer(dial->frame(), dial->backgroundColor());
    dialTwin->setCornerRadius(dial->cornerRadius());
    // The twins stand in only while fresh() draws, and the originals go back before the next
    // frame, so the renderer never draws a twin.
    root->replaceSublayer(ring.get(), twin);
    root->replaceSublayer(dial.get(), dialTwin);
    auto expected = fresh();
    root->replaceSublayer(twin.get(), ring);
    root->replaceSublayer(dialTwin.get(), dial);
    EXPECT_LE(maxDifference(picture, expected), 2);
    // Takes up any damage left by the swapping, so that the next case's damagedArea comes from its
    // own change.
    frame();
  }
}

TEST_F(RendererTest, AnAnimationRedrawsWhereItMovesAtTheFramesTime) {
  frame();
  auto move = CABasicAnimation::animationWithKeyPath("position");
  // This is also the card's model position, the centre of its frame, to which it returns once the
  // animation ends.
  move->fromValue = CGPointMake(30, 25);
  move->toValue = CGPointMake(90, 65);
  move->duration = 1;
  card->addAnimation(move, "move");
  for (int step = 0; step < 5; ++step) {
    SCOPED_TRACE(step);
    // At even speed each step carries the card 12 points right and 8 down, so both the place it
    // left and the place it reached need redrawing.
    Clock::advance(0.2);
    auto picture = frame();
    EXPECT_GT(damagedArea, 0);
    EXPECT_LT(damagedArea, 0.6 * fullArea());
    EXPECT_LE(maxDifference(picture, fresh()), 2);
  }
  Clock::advance(1);
  auto after = frame();  // back at the model value
  EXPECT_LE(maxDifference(after, fresh()), 2);
  // The previous frame already drew the card back in place, so with the animation over nothing is
  // left to redraw.
  frame();
  EXPECT_EQ(damagedArea, 0);
}

TEST_F(RendererTest, ANewScaleOrSizeRedrawsEverything) {
  frame();
  renderer.setScale(1.5);
  auto picture = frame();
  EXPECT_EQ(renderer.pixelWidth(), 180u);
  // 120 * 1.5 by 90 * 1.5 pixels, the whole picture at the new scale.
  EXPECT_EQ(damagedArea, 180.0 * 135.0);
  // fresh() draws at the fixed kScale, so the picture to compare with is drawn here at 1.5.
  auto ctx = CGContext::createBitmap(CGSizeMake(kW, kH), 1.5);
  CGContextSetFillColorWithColor(ctx.get(), kBlack);
  CGContextFillRect(ctx.get(), CGRectMake(0, 0, kW, kH));
  root->renderPresentationInContext(ctx.get());
  EXPECT_LE(maxDifference(picture, ctx->makeImage()), 2);
}

TEST_F(RendererTest, UpdateRectsAddToTheDamage) {
  frame();
  renderer.beginFrameAtTime(CACurrentMediaTime());
  renderer.addUpdateRect(CGRectMake(10, 10, 5, 5));
  // updateBounds() answers in points and updateRects() in pixels: the same 5 by 5 square at (10,
  // 10) becomes 10 by 10 at (20, 20) at scale 2.
  EXPECT_TRUE(CGRectEqualToRect(renderer.updateBounds(), CGRectMake(10, 10, 5, 5)));
  // Stops the test if the count is wrong, because the next line indexes the first rect.
  ASSERT_EQ(renderer.updateRects().size(), 1u);
  EXPECT_TRUE(CGRectEqualToRect(renderer.updateRects()[0], CGRectMake(20, 20, 10, 10)));
  renderer.render();
  renderer.endFrame();
}

// A layer that redraws draws over its last pixels when nobody else holds
// them, instead of a new bitmap each time.

// A bar as long as its drawn key "level".
class LevelBar : public CALayer {
 public:
  LevelBar() = default;
  LevelBar(const LevelBar&) = default;
  // The copy must be a LevelBar too, since a plain CALayer would lose the drawing and key
  // overrides. It takes the value of draws along and counts separately from then on.
  std::shared_ptr<CALayer> presentationCopy() const override { return std::make_shared<LevelBar>(*this); }
  bool needsDisplayForKey(const std::string& key) const override { return key == "level" || CALayer::needsDisplayForKey(key); }
  void drawInContext(CGContextRef ctx) override {
    ++draws;
    CGContextSetFillColorWithColor(ctx, kBlue);
    CGContextFillRect(ctx, CGRectMake(0, 0, valueForKey("level").toDouble(), bounds().size.height));
  }
  int draws = 0;
};

// A change of only what a layer draws redraws the pixels that differ, not the
// whole layer; an animation of it draws nothing new at its first frame (the
// picture is the one shown); anything else about the layer redraws all of it.
TEST_F(RendererTest, ADrawnKeyRedrawsOnlyThePixelsThatChanged) {
  auto bar = std::make_shared<LevelBar>();
  bar->setFrame(CGRectMake(10, 60, 100, 20));
  bar->setContentsScale(kScale);
  quietly([&] { bar->setValueForKey("level", 40.0); });
  root->addSublayer(bar);
  frame();
  // In pixels: 8000, so the limit of a quarter is 2000. Going from 40 to 44 changes a strip of 4
  // by 20 points, which is 320 pixels.
  const double barArea = 100 * 20 * kScale * kScale;

  quietly([&] { bar->setValueForKey("level", 44.0); });
  auto shown = frame();
  EXPECT_GT(damagedArea, 0);
  EXPECT_LT(damagedArea, barArea / 4) << "a strip of 4 points, not the bar";
  EXPECT_LE(maxDifference(shown, fresh()), 2);

  const int before = bar->draws;
  auto grow = CABasicAnimation::animationWithKeyPath("level");
  // Starts at the level already on screen. The model jumps to 60 below, but the first frame still
  // shows 44 and has nothing to redraw.
  grow->fromValue = 44.0;
  grow->toValue = 60.0;
  grow->duration = 0.2;
  quietly([&] { bar->setValueForKey("level", 60.0); });
  bar->addAnimation(grow, "level");
  frame();
  EXPECT_EQ(damagedArea, 0) << "the first frame shows what is on screen";
  EXPECT_EQ(bar->draws, before);
  // Halfway at even speed the level is 52, so the strip from 44 to 52 changes: 8 by 20 points, or
  // 640 pixels.
  Clock::advance(0.1);
  shown = frame();
  EXPECT_GT(damagedArea, 0);
  EXPECT_LT(damagedArea, barArea / 4);
  EXPECT_LE(maxDifference(shown, fresh()), 2);
  // Goes past the end of the animation, where the model's own level of 60 takes over.
  Clock::advance(0.2);
  shown = frame();
  EXPECT_LE(maxDifference(shown, fresh()), 2);

  quietly([&] { bar->setBackgroundColor(kGreen); });
  frame();
  EXPECT_GE(damagedArea, barArea);
}

TEST(LayerContents, ARedrawReusesTheBitmapNobodyElseHolds) {
  auto painter = std::make_shared<Painted>();
  auto layer = CALayer::layer();
  layer->setBounds(CGRectMake(0, 0, 20, 20));
  layer->setContentsScale(2);
  layer->setDelegate(painter);
  layer->display();
  // Keeps only the address of the pixels. Holding the image itself would make the test another
  // owner, and the next display() would then need a new bitmap. The address is compared later,
  // never read through.
  const uchar* first = zv::detail::qimage(*layer->contents()).constBits();
  painter->color = kBlue;
  layer->display();
  EXPECT_EQ(zv::detail::qimage(*layer->contents()).constBits(), first);
  // The bitmap is 40 by 40 pixels, so (20, 20) lies in the middle of the ellipse.
  EXPECT_TRUE(colorNear(layer->contents()->pixelAt(20, 20), kBlue));
  CGImageRef held = layer->contents();  // someone keeps the picture: the next one is new
  painter->color = kGreen;
  layer->display();
  EXPECT_NE(layer->contents(), held);
  // The held picture must keep its blue, which shows that the green was not drawn over its pixels.
  EXPECT_TRUE(colorNear(held->pixelAt(20, 20), kBlue));
  EXPECT_TRUE(colorNear(layer->contents()->pixelAt(20, 20), kGreen));
}

}  // namespace
