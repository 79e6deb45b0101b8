/*
 * Checks how images are looked up by name, decoded, encoded, animated, stretched and turned. Input
 * is made on the spot, as PNG or GIF bytes or as a drawing in an image context, then judged by its
 * size in points, its scale and single pixels read as 0xRRGGBBAA. The named-image tests share a
 * fixture that fills a resource folder and points ZV_RESOURCE_DIR at it. Screen scale and Clock
 * are shared state, so a test that depends on them sets or advances them first.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/foundation/Clock.h"
#include "platform/quartz/CALayer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "tests/harness/TestSupport.h"

namespace {

// The size is in pixels, so a 20 x 20 file stands for 10 x 10 points when it is read at scale 2.
NSData png(QColor color, int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return NSData(bytes.begin(), bytes.end());
}

void write(const std::filesystem::path& path, const NSData& data) {
  // An output stream does not create missing folders, and folders that already exist are no error
  // here.
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the bytes are written out before a
  // test reads the file.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), static_cast<long>(data.size()));
}

void write(const std::filesystem::path& path, const std::string& text) { write(path, NSData(text.begin(), text.end())); }

// Gives each variant of the logo its own colour, so one pixel tells which file the lookup chose.
struct ResourceTest : testing::Test {
  std::filesystem::path root = zv::test::dataFolder() / "resources";
  std::string saved;
  void SetUp() override {
    // The old value is copied first, because setenv may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv("ZV_RESOURCE_DIR")) saved = old;
    setenv("ZV_RESOURCE_DIR", root.c_str(), 1);
    // The three logos measure 10, 20 and 30 pixels, which is 10 points for each at its own scale.
    write(root / "images" / "logo.png", png(Qt::red, 10, 10));
    write(root / "images" / "logo@2x.png", png(Qt::green, 20, 20));
    write(root / "images" / "logo@3x.png", png(Qt::blue, 30, 30));
    write(root / "icons" / "only1x.png", png(Qt::red, 8, 4));
    write(root / "vector.svg",
          std::string("<svg xmlns='http://www.w3.org/2000/svg' width='12' height='6'>"
                      "<rect width='12' height='6' fill='#0000ff'/></svg>"));
  }
  void TearDown() override { setenv("ZV_RESOURCE_DIR", saved.c_str(), 1); }
};

TEST_F(ResourceTest, NamedImagesPickTheScaleOfTheScreen) {
  // The scale has to be set before the lookup, since it decides which variant is picked.
  UIScreen::mainScreen()->setBoundsAndScale({375, 667}, 2);
  auto two = UIImage::imageNamed("logo");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->scale(), 2);
  // 20 pixels at scale 2 make 10 points; the green pixel below proves that the @2x file was used.
  EXPECT_EQ(two->size(), CGSizeMake(10, 10));
  EXPECT_EQ(two->pixelRGBA(0, 0), 0x00FF00FFu);
  EXPECT_EQ(UIImage::imageNamed("logo"), two);  // cached
  EXPECT_EQ(UIImage::imageNamed("logo.png"), UIImage::imageNamed("logo.png"));

  // With no @2x file the plain one is taken and keeps scale 1 even on this screen, so its 8 x 4
  // pixels stay 8 x 4 points.
  auto fallback = UIImage::imageNamed("only1x");
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->scale(), 1);
  EXPECT_EQ(fallback->size(), CGSizeMake(8, 4));

  auto svg = UIImage::imageNamed("vector");
  ASSERT_NE(svg, nullptr);
  EXPECT_EQ(svg->size(), CGSizeMake(12, 6));
  // A vector picture is drawn at the screen's scale: 12 points x 2 = 24 pixels, while its size in
  // points stays as the file declares it.
  EXPECT_EQ(svg->pixelWidth(), 24);
  EXPECT_EQ(svg->pixelRGBA(5, 5), 0x0000FFFFu);

  // An unknown name, an empty one and one that climbs out of the folder must each give null, not
  // some other picture.
  EXPECT_EQ(UIImage::imageNamed("missing"), nullptr);
  EXPECT_EQ(UIImage::imageNamed(""), nullptr);
  EXPECT_EQ(UIImage::imageNamed("../etc/passwd"), nullptr);
}

TEST_F(ResourceTest, ThreeTimesScreensGetTheThreeTimesPicture) {
  UIScreen::mainScreen()->setBoundsAndScale({320, 480}, 3);
  auto three = UIImage::imageNamed("logo");
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->scale(), 3);
  // 30 pixels / 3 = 10 points, so layout sees the same size as on a 2x screen.
  EXPECT_EQ(three->size(), CGSizeMake(10, 10));
}

TEST(UIImage, EncodesAndDecodes) {
  // The second argument is the scale: 16 x 8 pixels at 2 become 8 x 4 points.
  auto image = UIImage::imageWithData(png(QColor(10, 200, 30), 16, 8), 2);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), CGSizeMake(8, 4));
  const NSData encoded = UIImagePNGRepresentation(image);
  auto again = UIImage::imageWithData(encoded);
  ASSERT_NE(again, nullptr);
  // PNG is lossless, so the pixel has to survive the round trip exactly.
  EXPECT_EQ(again->pixelRGBA(3, 3), image->pixelRGBA(3, 3));

  const NSData high = UIImageJPEGRepresentation(image, 1.0);
  const NSData low = UIImageJPEGRepresentation(image, 0.0);
  ASSERT_FALSE(high.empty());
  // A flat colour compresses well at either quality, so equal sizes are accepted too.
  ASSERT_GE(high.size(), low.size());
  // A JPEG stream starts with the marker bytes FF D8.
  EXPECT_EQ(high[0], 0xFF);
  EXPECT_EQ(high[1], 0xD8);
  auto jpeg = UIImage::imageWithData(high);
  ASSERT_NE(jpeg, nullptr);
  // Shifting by 16 leaves green in the low byte of 0xRRGGBBAA. JPEG is lossy, so 192 to 208 passes
  // for the original 200.
  EXPECT_NEAR(int((jpeg->pixelRGBA(3, 3) >> 16) & 0xFF), 200, 8);

  // Bytes that are no picture and empty data both decode to null; in the other direction a null
  // image encodes to empty data.
  EXPECT_EQ(UIImage::imageWithData(NSData{1, 2, 3}), nullptr);
  EXPECT_EQ(UIImage::imageWithData(NSData{}), nullptr);
  EXPECT_TRUE(UIImageJPEGRepresentation(nullptr, 0.5).empty());
}

TEST(UIImage, FilesKnowTheirScaleFromTheName) {
  const auto path = zv::test::dataFolder() / "photo@2x.png";
  write(path, png(Qt::red, 20, 10));
  auto image = UIImage::imageWithContentsOfFile(path.string());
  ASSERT_NE(image, nullptr);
  // The scale comes from the @2x in the file name alone, as no scale is passed; 20 x 10 pixels
  // then read as 10 x 5 points.
  EXPECT_EQ(image->scale(), 2);
  EXPECT_EQ(image->size(), CGSizeMake(10, 5));
  EXPECT_EQ(UIImage::imageWithContentsOfFile((zv::test::dataFolder() / "none.png").string()), nullptr);
}

TEST(UIImage, AnimatedGifBecomesFramesThatPlay) {
  // 1 x 1 pixel, two frames of 100 ms: red, then blue.
  const NSData gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
                      0xFF, 0, 0, 0, 0, 0xFF,
                      0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0,
                      0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0,
                      0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0,
                      0x3B};
  auto animated = UIImage::animatedImageWithGIFData(gif);
  ASSERT_NE(animated, nullptr);
  ASSERT_EQ(animated->images().size(), 2u);
  // The duration covers the whole round, 2 x 0.1 s, not a single frame.
  EXPECT_NEAR(animated->duration(), 0.2, 1e-9);
  EXPECT_EQ(animated->images()[0]->pixelRGBA(0, 0), 0xFF0000FFu);
  EXPECT_EQ(animated->images()[1]->pixelRGBA(0, 0), 0x0000FFFFu);

  // Handing an animated image to the constructor is enough to start playing; nothing here calls a
  // start method.
  auto view = std::make_shared<UIImageView>(animated);
  EXPECT_TRUE(view->isAnimating());
  EXPECT_EQ(view->layer()->contents(), animated->images()[0]->CGImage());
  // 0.15 s lies in the second frame's span, from 0.1 to 0.2 s.
  Clock::advance(0.15);
  EXPECT_EQ(view->layer()->contents(), animated->images()[1]->CGImage());
  // Now 0.25 s in total, which is 0.05 s into the second round, so the first frame shows again.
  Clock::advance(0.1);
  EXPECT_EQ(view->layer()->contents(), animated->images()[0]->CGImage());  // loops

  EXPECT_EQ(UIImage::animatedImageWithGIFData(NSData{'G', 'I', 'F'}), nullptr);
}

TEST(UIImage, StretchableCapsKeepTheCorners) {
  // Builds a black 10 x 10 square with a white 4 x 4 middle, which leaves a black border 3 wide on
  // each side. Scale 1 keeps points and pixels the same.
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(10, 10), false, 1);
  UIColor::blackColor()->setFill();
  UIRectFill(CGRectMake(0, 0, 10, 10));
  UIColor::whiteColor()->setFill();
  UIRectFill(CGRectMake(3, 3, 4, 4));
  auto source = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  // The caps match the border exactly, so only the white middle may stretch: at 40 x 20 it becomes
  // 34 x 14.
  auto caps = source->resizableImageWithCapInsets(UIEdgeInsetsMake(3, 3, 3, 3));
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(40, 20), false, 1);
  caps->drawInRect(CGRectMake(0, 0, 40, 20));
  auto drawn = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  EXPECT_EQ(drawn->pixelRGBA(1, 1), 0x000000FFu);    // corner
  EXPECT_EQ(drawn->pixelRGBA(38, 18), 0x000000FFu);  // corner
  EXPECT_EQ(drawn->pixelRGBA(20, 10), 0xFFFFFFFFu);  // stretched middle
  // Plain scaling would widen the left border to 3 x 4 = 12 pixels and leave this one black.
  EXPECT_EQ(drawn->pixelRGBA(4, 10), 0xFFFFFFFFu);   // the border stays 3 wide
}

}  // namespace

TEST(UIImage, OrientationTurnsTheShownSizeAndTheImageView) {
  // Stored 4 x 2: red on the left half, blue on the right.
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 2), false, 1);
  UIColor::redColor()->setFill();
  UIRectFill(CGRectMake(0, 0, 2, 2));
  UIColor::blueColor()->setFill();
  UIRectFill(CGRectMake(2, 0, 2, 2));
  auto stored = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  // Orientation is applied on top of the stored pixels: the same 4 x 2 data reports 2 x 4 when
  // turned right and 4 x 2 when up.
  auto turned = UIImage::imageWithCGImage(stored->CGImage(), 1, UIImageOrientation::Right);
  EXPECT_EQ(turned->imageOrientation(), UIImageOrientation::Right);
  EXPECT_EQ(turned->size(), CGSizeMake(2, 4));
  EXPECT_EQ(UIImage::imageWithCGImage(stored->CGImage(), 1, UIImageOrientation::Up)->size(), CGSizeMake(4, 2));
  // A quarter turn clockwise: the stored left half shows on top.
  auto view = std::make_shared<UIImageView>(turned);
  const CGImageRef& shown = view->layer()->contents();
  ASSERT_TRUE(shown);
  // The layer receives pixels that are already turned, so the red half fills the upper two rows
  // and the blue half the lower two.
  EXPECT_EQ(shown->width(), 2u);
  EXPECT_EQ(shown->height(), 4u);
  EXPECT_EQ(shown->pixelAt(0, 0), (CGColor{1, 0, 0, 1}));
  EXPECT_EQ(shown->pixelAt(1, 3), (CGColor{0, 0, 1, 1}));
}
