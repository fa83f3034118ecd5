// Picture decoding: the format comes from the picture's first bytes, so decoding a BMP or
// PNG (the keyboard's own pictures) loads none of Qt's image plugins.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cstring>
#include <fstream>
#include <string>

#include "byte_source.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image.h"

namespace {

QByteArray Encoded(const char* format) {
  QImage image(7, 5, QImage::Format_RGB32);
  image.fill(QColor(10, 200, 30));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// Decodes `bytes`; the picture's size, or 0x0 when refused.
QSize Decode(const QByteArray& bytes) {
  ByteSource source{bytes};
  platform::ImageDecodeRequest request;
  request.read = ReadByteSource;
  request.user = &source;
  int w = 0, h = 0;
  HBITMAP bitmap = platform::DecodeImage(request, &w, &h);
  if (bitmap != nullptr)
    DeleteObject(bitmap);
  return QSize(w, h);
}

std::string LoadedImagePlugins() {
  std::ifstream maps("/proc/self/maps");
  std::string line, found;
  while (std::getline(maps, line)) {
    if (line.find("/imageformats/") != std::string::npos)
      found += line.substr(line.find('/')) + "\n";
  }
  return found;
}

TEST(ImageFormat, FirstBytesNameTheFormat) {
  struct Case {
    const char* head;
    size_t size;
    const char* format;
  } cases[] = {
      {"BM\x36\x00", 4, "bmp"},
      {"\x89PNG\r\n\x1a\n", 8, "png"},
      {"\x89PNG\r\n\x1a", 7, nullptr},  // cut short
      {"GIF87a", 6, "gif"},
      {"GIF89a", 6, "gif"},
      {"GIF88a", 6, nullptr},
      {"\xff\xd8\xff\xe0", 4, "jpeg"},
      {"\xff\xd8", 2, nullptr},
      {"\x00\x00\x01\x00", 4, nullptr},  // an icon: not a picture we read
      {"", 0, nullptr},
  };
  for (const Case& c : cases) {
    const char* format =
        platform::ImageFormatOfBytes(reinterpret_cast<const uint8_t*>(c.head), c.size);
    EXPECT_STREQ(format, c.format) << "case of " << c.size << " bytes";
  }
  EXPECT_EQ(platform::ImageFormatOfBytes(nullptr, 4), nullptr);
}

// 3 x 2 pictures written by hand: encoding them with Qt would load its plugins.
const uint8_t kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x12,
    0x16, 0xF1, 0x4D, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xE0,
    0x3A, 0x21, 0x07, 0x41, 0x0C, 0x70, 0x16, 0x00, 0x37, 0xDC, 0x05, 0xA1, 0x7E, 0xC9, 0x58,
    0x45, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
const uint8_t kBmp[] = {
    0x42, 0x4D, 0x4E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00, 0x28, 0x00,
    0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x13, 0x0B, 0x00, 0x00, 0x13, 0x0B, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1E, 0xC8, 0x0A, 0x1E, 0xC8, 0x0A, 0x1E, 0xC8, 0x0A, 0x00,
    0x00, 0x00, 0x1E, 0xC8, 0x0A, 0x1E, 0xC8, 0x0A, 0x1E, 0xC8, 0x0A, 0x00, 0x00, 0x00};

QByteArray Bytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Runs in a process of its own (each test does), so no earlier test has loaded a plugin.
TEST(ImageDecode, BmpAndPngLoadNoImagePlugin) {
  EXPECT_EQ(Decode(Bytes(kBmp, sizeof kBmp)), QSize(3, 2));
  EXPECT_EQ(Decode(Bytes(kPng, sizeof kPng)), QSize(3, 2));
  EXPECT_EQ(LoadedImagePlugins(), "");
}

TEST(ImageDecode, EveryReadFormatAndNothingElse) {
  for (const char* format : {"BMP", "PNG", "JPEG", "GIF"}) {
    QByteArray bytes = Encoded(format);
    if (bytes.isEmpty())
      continue;  // no writer for it here
    EXPECT_EQ(Decode(bytes), QSize(7, 5)) << format;
  }
  EXPECT_EQ(Decode(QByteArray("BM garbage that is no bitmap at all")), QSize(0, 0));
  EXPECT_EQ(Decode(QByteArray("plain text")), QSize(0, 0));
  EXPECT_EQ(Decode(QByteArray()), QSize(0, 0));
}

}  // namespace
