// Picture decoding: every supported format, the size limit, and clean failures.
#include <QDir>
#include <QPainter>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_qt.h"
#include "render/skin.h"
#include "render_fixture.h"

namespace {

using render_test::Encode;
using render_test::WriteFile;

// Three flat areas: red on the left half, blue at the lower right, light gray at the upper right.
// The tests probe well inside them, where lossy compression disturbs the colour least.
QImage Sample() {
  QImage image(24, 12, QImage::Format_RGB32);
  image.fill(qRgb(240, 240, 240));
  QPainter p(&image);
  p.fillRect(0, 0, 12, 12, QColor(200, 30, 30));
  p.fillRect(12, 6, 12, 6, QColor(20, 40, 220));
  return image;
}

QImage Solid(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(9, 9, 9));
  return image;
}

std::u16string Path(const QTemporaryDir& dir, const char* name) {
  return QDir(dir.path()).filePath(name).toStdU16String();
}

// Compares each colour channel on its own and ignores alpha.
bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(ImageDecoding, EveryFormatDecodesToItsPixels) {
  QTemporaryDir dir;
  // BMP and PNG are lossless and must match exactly. GIF gets some room for its colour table, and
  // JPEG more for its lossy compression.
  const struct {
    const char* format;
    int tolerance;
  } formats[] = {{"BMP", 0}, {"PNG", 0}, {"GIF", 8}, {"JPEG", 24}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format);
    const std::u16string path = Path(dir, (std::string("pic.") + f.format).c_str());
    // Qt reads GIF but does not write it, so the fixture has its own encoder.
    const QByteArray bytes = std::string(f.format) == "GIF" ? render_test::EncodeGif(Sample())
                                                            : Encode(Sample(), f.format);
    ASSERT_TRUE(WriteFile(QString::fromStdU16String(path), bytes));
    HBITMAP bitmap = LoadImageFile(path.c_str());
    ASSERT_NE(bitmap, nullptr);
    const QImage back = platform::ImageFromBitmap(bitmap);
    EXPECT_EQ(back.size(), QSize(24, 12));
    EXPECT_TRUE(Near(back.pixel(3, 3), qRgb(200, 30, 30), f.tolerance));
    EXPECT_TRUE(Near(back.pixel(20, 10), qRgb(20, 40, 220), f.tolerance));
    EXPECT_TRUE(Near(back.pixel(20, 2), qRgb(240, 240, 240), f.tolerance));
    // The caller owns the bitmap that LoadImageFile returns and must delete it.
    DeleteObject(bitmap);
  }
}

TEST(ImageDecoding, TransparencyShowsWhite) {
  QTemporaryDir dir;
  QImage clear(4, 4, QImage::Format_ARGB32);
  // Transparent pixels are stored as black with alpha 0. Merely dropping the alpha would show
  // black, so white proves that the picture was laid over a white ground.
  clear.fill(Qt::transparent);
  clear.setPixel(0, 0, qRgba(0, 0, 255, 255));
  const std::u16string path = Path(dir, "clear.png");
  WriteFile(QString::fromStdU16String(path), Encode(clear, "PNG"));
  HBITMAP bitmap = LoadImageFile(path.c_str());
  ASSERT_NE(bitmap, nullptr);
  const QImage back = platform::ImageFromBitmap(bitmap);
  // The mask removes the alpha byte, leaving only the colour to compare.
  EXPECT_EQ(back.pixel(3, 3) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(back.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
  DeleteObject(bitmap);
}

TEST(ImageDecoding, BadInputGivesNoPicture) {
  QTemporaryDir dir;
  const QByteArray png = Encode(Sample(), "PNG");
  const QByteArray bmp = Encode(Sample(), "BMP");
  const QByteArray jpeg = Encode(Sample(), "JPEG");
  QByteArray corrupt = bmp;
  // Byte 28 is the low byte of the bit count: 14 bytes of file header, then offset 14 in the info
  // header.
  corrupt[28] = 7;  // no such bit depth
  // The cases cover empty, foreign, truncated and damaged data. The 40 bytes of short.bmp end
  // inside its 54 bytes of headers. The 10001-pixel pictures are well formed but too large on one
  // side, and icon.ico holds the sample in a format that loading does not accept.
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty.png", QByteArray()},
      {"text.bmp", QByteArray("not a picture at all")},
      {"short.png", png.left(png.size() / 2)},
      {"short.bmp", bmp.left(40)},
      {"short.jpg", jpeg.left(20)},
      {"header.gif", QByteArray("GIF89a")},
      {"corrupt.bmp", corrupt},
      {"wide.png", Encode(QImage(10001, 1, QImage::Format_Mono), "PNG")},
      {"tall.gif", render_test::EncodeGif(Solid(1, 10001))},
      {"short.gif", render_test::EncodeGif(Sample()).left(30)},
      {"icon.ico", Encode(Sample(), "ICO")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = Path(dir, c.name);
    WriteFile(QString::fromStdU16String(path), c.bytes);
    EXPECT_EQ(LoadImageFile(path.c_str()), nullptr);
  }
  EXPECT_EQ(LoadImageFile(Path(dir, "missing.png").c_str()), nullptr);
  // The path exists but names a directory, which must give null just as a missing file does.
  EXPECT_EQ(LoadImageFile(dir.path().toStdU16String().c_str()), nullptr);  // a folder
}

TEST(ImageDecoding, ResourcesDecodeOnlyAsPng) {
  const QByteArray png = Encode(Sample(), "PNG");
  // Both entries hold the same PNG bytes, so only the type can explain why 4001 is refused. They
  // point into png, which must stay alive while this table is in use.
  render_test::UseResources(
      {{4000, u"PNG", reinterpret_cast<const unsigned char*>(png.data()), size_t(png.size())},
       {4001, u"BITMAP", reinterpret_cast<const unsigned char*>(png.data()), size_t(png.size())}});
  HBITMAP bitmap = LoadImageResource(render_test::TestModule(), 4000);
  ASSERT_NE(bitmap, nullptr);
  // 0xC81E1E is RGB (200, 30, 30), the red half of the sample.
  EXPECT_EQ(platform::ImageFromBitmap(bitmap).pixel(3, 3) & 0xFFFFFF, 0xC81E1Eu);
  DeleteObject(bitmap);
  EXPECT_EQ(LoadImageResource(render_test::TestModule(), 4001), nullptr);
  // No entry has this id, so the lookup itself must fail without a picture.
  EXPECT_EQ(LoadImageResource(render_test::TestModule(), 4002), nullptr);
  // Puts the built-in table back, both for the loop below and so that later tests do not see
  // entries pointing into a destroyed array.
  render_test::UseBuiltInResources();
  for (int id : {904, 905, 906, 907, 908, 911, 919, 920, 921, 922}) {
    HBITMAP picture = LoadImageResource(render_test::TestModule(), id);
    EXPECT_NE(picture, nullptr) << id;
    DeleteObject(picture);
  }
}

}  // namespace
