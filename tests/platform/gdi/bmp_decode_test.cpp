// Uncompressed BMP files read without Qt's image reader: the same pixels as the reader gives,
// for the keyboard's icon strips and every depth, and refusal of damaged or other files.
#include "platform/gdi/bmp_decode.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <cstring>
#include <string>
#include <vector>

#include "byte_source.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_qt.h"
#include "platform/gdi/image.h"

namespace {

constexpr int kLimit = 10000;

// The picture as Qt's reader gives it (through DecodeImage), or a null image.
QImage ThroughReader(const QByteArray& bytes) {
  ByteSource source{bytes};
  platform::ImageDecodeRequest request;
  request.read = ReadByteSource;
  request.user = &source;
  HBITMAP bitmap = platform::DecodeImage(request, nullptr, nullptr);
  QImage image = platform::ImageFromBitmap(bitmap);
  if (bitmap != nullptr)
    DeleteObject(bitmap);
  return image;
}

// The picture read directly, or a null image when refused.
QImage Direct(const QByteArray& bytes, QSize* size = nullptr) {
  int w = -1, h = -1;
  HBITMAP bitmap = platform::DecodeUncompressedBmp(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                   size_t(bytes.size()), kLimit, kLimit, &w, &h);
  QImage image = platform::ImageFromBitmap(bitmap);
  if (bitmap != nullptr)
    DeleteObject(bitmap);
  if (size != nullptr)
    *size = QSize(w, h);
  return image;
}

QByteArray Written(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}

// Pixels that differ from their neighbours, at a width that pads every row.
QImage Pattern(QImage::Format format) {
  QImage image(13, 5, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb(x * 19, y * 50, (x * y * 7) & 0xFF));
  }
  return format == QImage::Format_RGB32 ? image : image.convertToFormat(format);
}

void Put32(QByteArray& bytes, int at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

void Put16(QByteArray& bytes, int at, uint16_t value) {
  bytes[at] = char(value & 0xFF);
  bytes[at + 1] = char(value >> 8);
}

// A 4-bit 3 x 2 picture by hand: Qt writes no such files. Palette: black, red, green, blue.
QByteArray FourBit() {
  QByteArray bytes(14 + 40 + 16 + 8, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(bytes, 2, uint32_t(bytes.size()));
  Put32(bytes, 10, 14 + 40 + 16);
  Put32(bytes, 14, 40);
  Put32(bytes, 18, 3);
  Put32(bytes, 22, 2);
  Put16(bytes, 26, 1);
  Put16(bytes, 28, 4);
  Put32(bytes, 46, 4);
  const uint32_t palette[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  for (int i = 0; i < 4; ++i)
    Put32(bytes, 54 + 4 * i, palette[i]);
  bytes[70] = char(0x12);  // bottom row: red, green, blue
  bytes[71] = char(0x30);
  bytes[74] = char(0x32);  // top row: blue, green, index 9 (past the palette: black)
  bytes[75] = char(0x90);
  return bytes;
}

TEST(BmpDecode, IconStripsGiveTheReadersPixels) {
  const char* strips[] = {"icon_101_narrow_16x16.bmp", "icon_102_wide_32x16.bmp",
                          "icon_103_narrow_32x32.bmp", "icon_104_wide_64x32.bmp"};
  for (const char* name : strips) {
    QFile file(QStringLiteral(TAVORN_ICON_DIR "/") + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray bytes = file.readAll();
    const QImage direct = Direct(bytes);
    ASSERT_FALSE(direct.isNull()) << name;
    EXPECT_EQ(direct, ThroughReader(bytes)) << name;
  }
}

TEST(BmpDecode, EveryDepthGivesTheReadersPixels) {
  for (QImage::Format format :
       {QImage::Format_Mono, QImage::Format_Indexed8, QImage::Format_RGB32}) {
    const QByteArray bytes = Written(Pattern(format));
    ASSERT_FALSE(bytes.isEmpty()) << int(format);
    QSize size;
    const QImage direct = Direct(bytes, &size);
    EXPECT_EQ(size, QSize(13, 5)) << int(format);
    EXPECT_EQ(direct, ThroughReader(bytes)) << int(format);
  }
  // 32 bits a pixel, the fourth byte ignored as the reader does.
  QByteArray wide = Written(Pattern(QImage::Format_RGB32));
  const int rowBytes = 13 * 3 + 1;
  const int pixelsAt = int(uint8_t(wide[10]));
  QByteArray deep = wide.left(pixelsAt);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 13; ++x)
      deep += wide.mid(pixelsAt + y * rowBytes + x * 3, 3) + char(0x7F);
  }
  Put16(deep, 28, 32);
  Put32(deep, 2, uint32_t(deep.size()));
  EXPECT_EQ(Direct(deep), ThroughReader(wide));
}

TEST(BmpDecode, FourBitsAndTopDownRows) {
  const QImage four = Direct(FourBit());
  ASSERT_EQ(four.size(), QSize(3, 2));
  EXPECT_EQ(four.pixel(0, 1), qRgb(255, 0, 0));
  EXPECT_EQ(four.pixel(2, 1), qRgb(0, 0, 255));
  EXPECT_EQ(four.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(four.pixel(2, 0), qRgb(0, 0, 0));
  // The same rows stored top row first under a negative height.
  QByteArray topDown = FourBit();
  Put32(topDown, 22, uint32_t(-2));
  std::swap(topDown[70], topDown[74]);
  std::swap(topDown[71], topDown[75]);
  EXPECT_EQ(Direct(topDown), four);
}

TEST(BmpDecode, DamagedAndOtherFilesAreRefused) {
  const QByteArray good = Written(Pattern(QImage::Format_Indexed8));
  ASSERT_FALSE(Direct(good).isNull());
  for (qsizetype cut = 0; cut < good.size(); cut += 7)
    EXPECT_TRUE(Direct(good.left(cut)).isNull()) << "cut to " << cut;
  EXPECT_TRUE(Direct(good.left(good.size() - 1)).isNull());
  struct Change {
    const char* what;
    int at;
    int bytes;
    uint32_t value;
  } changes[] = {
      {"not BM", 0, 2, 0x4142},
      {"core header", 14, 4, 12},
      {"header past the end", 14, 4, 0x7FFFFFFF},
      {"no width", 18, 4, 0},
      {"negative width", 18, 4, uint32_t(-13)},
      {"too wide", 18, 4, kLimit + 1},
      {"no height", 22, 4, 0},
      {"lowest height", 22, 4, 0x80000000u},
      {"two planes", 26, 2, 2},
      {"16 bits", 28, 2, 16},
      {"RLE8", 30, 4, 1},
      {"bit fields", 30, 4, 3},
      {"pixels past the end", 10, 4, 0x7FFFFFF0},
      {"pixels inside the header", 10, 4, 20},
  };
  for (const Change& c : changes) {
    QByteArray bytes = good;
    if (c.bytes == 2)
      Put16(bytes, c.at, uint16_t(c.value));
    else
      Put32(bytes, c.at, c.value);
    EXPECT_TRUE(Direct(bytes).isNull()) << c.what;
  }
  EXPECT_EQ(platform::DecodeUncompressedBmp(nullptr, 100, kLimit, kLimit, nullptr, nullptr),
            nullptr);
}

}  // namespace
