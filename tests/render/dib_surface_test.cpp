// Screenshot surfaces and the 24-bit BMP file, byte for byte.
#include "render/dib_surface.h"

#include <QDir>
#include <QFile>

#include "platform/desktop/metrics.h"
#include "platform/system/host_services.h"
#include "render_fixture.h"

namespace {

// The screen's pixel at (x, y) is RGB(x % 256, y % 256, 7).
// A screen whose every pixel tells where it is.
struct CodedScreen final : platform::HostServices {
  // Codes a position into 0x00RRGGBB, with the rows packed at the given width. Position (10, 319)
  // gives red 10, green 319 % 256 = 63 and blue 7, so 0x0A3F07. A shifted, flipped or
  // channel-swapped copy shows up as a wrong byte.
  std::optional<bool> GrabScreen(int x, int y, int width, int height, uint32_t* pixels) override {
    for (int row = 0; row < height; ++row) {
      for (int col = 0; col < width; ++col) {
        pixels[row * width + col] =
            uint32_t((x + col) % 256) << 16 | uint32_t((y + row) % 256) << 8 | 7;
      }
    }
    return true;
  }
};

class DibSurfaceTest : public testing::Test {
 protected:
  // The metrics are set through a free function and would outlive the fixture, so they are cleared
  // after each test.
  void TearDown() override { platform::ClearMetricsForTest(); }
  QString PathOf(const char* name) const { return QDir(dir_.path()).filePath(name); }
  CodedScreen screen_;
  // Declared after screen_, so it is destroyed first and the installed services never outlast the
  // screen object they refer to.
  platform::HostServicesScope installed_{screen_};
  QTemporaryDir dir_;
};

// Each byte goes through uint8_t because a plain char may be signed and would extend its sign. The
// top byte is widened before the shift, which could otherwise reach the sign bit of int. Bytes 36
// 84 03 00 (hex) give 0x38436, or 230454.
uint32_t Le32(const QByteArray& b, int at) {
  return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(const QByteArray& b, int at) {
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(DibSurfaceTest, CaptureOf240By320GivesTheExactFile) {
  platform::SetScreenMetricsForTest(240, 320, 0);
  const QString path = PathOf("shot.bmp");
  {
    DibSurface surface;
    EXPECT_TRUE(surface.CaptureScreen());
    EXPECT_EQ(surface.stride, 240);
    ASSERT_NE(surface.pixels, nullptr);
    surface.SaveToFile(path.toStdU16String().c_str());
  }
  const QByteArray file = ReadAll(path);
  // 14 bytes of file header, 40 of info header and 240 * 320 * 3 = 230400 of pixels.
  ASSERT_EQ(file.size(), 230454);
  EXPECT_EQ(file.left(2), QByteArray("BM"));
  EXPECT_EQ(Le32(file, 2), 230454u);
  EXPECT_EQ(Le32(file, 6), 0u);
  EXPECT_EQ(Le32(file, 10), 54u);
  EXPECT_EQ(Le32(file, 14), 40u);
  EXPECT_EQ(Le32(file, 18), 240u);
  EXPECT_EQ(Le32(file, 22), 320u);
  EXPECT_EQ(Le16(file, 26), 1u);
  EXPECT_EQ(Le16(file, 28), 24u);
  EXPECT_EQ(Le32(file, 30), 0u);
  EXPECT_EQ(Le32(file, 34), 230400u);
  for (int at : {38, 42, 46, 50})
    EXPECT_EQ(Le32(file, at), 0u) << at;
  // First stored row: the bottom screen row (y 319), blue, green, red per pixel.
  EXPECT_EQ(uint8_t(file[54]), 7);
  EXPECT_EQ(uint8_t(file[55]), 319 % 256);
  EXPECT_EQ(uint8_t(file[56]), 0);
  // Red is the third byte of a pixel, and at column 10 it equals the column number.
  EXPECT_EQ(uint8_t(file[54 + 3 * 10 + 2]), 10);
  // Last stored row: the top one.
  const int top = 54 + 319 * 240 * 3;
  // 319 rows of 720 bytes lie before the top row, and its green byte is y, here 0.
  EXPECT_EQ(uint8_t(file[top + 1]), 0);
  EXPECT_EQ(uint8_t(file[top + 3 * 239 + 2]), 239);
}

TEST_F(DibSurfaceTest, OddWidthIsStoredPaddedWithUncopiedColumns) {
  const QString path = PathOf("odd.bmp");
  DibSurface surface;
  // The stride rounds 241 up to 244 pixels. A file row then takes 732 bytes, already a multiple of
  // four, so BMP needs no further row padding, and the header gives the width as 244.
  surface.Create(241, 2, true);
  EXPECT_EQ(surface.stride, 244);
  surface.SaveToFile(path.toStdU16String().c_str());
  const QByteArray file = ReadAll(path);
  ASSERT_EQ(file.size(), 54 + 244 * 3 * 2);
  EXPECT_EQ(Le32(file, 18), 244u);
  EXPECT_EQ(uint8_t(file[54 + 240 * 3 + 2]), 240);  // column 240 was copied
  for (int col = 241; col < 244; ++col) {
    EXPECT_EQ(uint8_t(file[54 + col * 3]), 0) << col;  // the padding columns were not
  }
}

TEST_F(DibSurfaceTest, OverwritesAndFailsCleanly) {
  const QString path = PathOf("shot.bmp");
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // Far longer than the 150 bytes that replace it, so a leftover tail would show in the size.
  old.write(QByteArray(1000000, 'x'));
  old.close();
  DibSurface surface;
  surface.Create(8, 4, true);
  surface.SaveToFile(path.toStdU16String().c_str());
  EXPECT_EQ(ReadAll(path).size(), 54 + 8 * 4 * 3);

  surface.SaveToFile(PathOf("missing/shot.bmp").toStdU16String().c_str());
  EXPECT_FALSE(QFile::exists(PathOf("missing/shot.bmp")));

  // A name that cannot be replaced keeps what it was, and no temporary file stays behind.
  QDir().mkpath(PathOf("busy.bmp/inside"));
  surface.SaveToFile(PathOf("busy.bmp").toStdU16String().c_str());
  EXPECT_TRUE(QFileInfo(PathOf("busy.bmp")).isDir());
  // Only files are listed, so the busy.bmp folder does not count and any other name would be a
  // leftover.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"shot.bmp"});

  // Without Create there are no pixels to write, and no file may appear.
  DibSurface empty;
  empty.SaveToFile(PathOf("empty.bmp").toStdU16String().c_str());
  EXPECT_FALSE(QFile::exists(PathOf("empty.bmp")));
}

TEST_F(DibSurfaceTest, SurfaceWithoutCopyStartsBlackAndHasAHeader) {
  DibSurface surface;
  surface.Create(5, 3, false);
  ASSERT_NE(surface.bitmap, nullptr);
  EXPECT_EQ(surface.pixels[0], 0);
  BITMAPINFOHEADER header{};
  ASSERT_TRUE(MakeBitmapHeader(surface.bitmap, &header));
  // Width 5 is rounded up to 8, and 8 * 3 pixels of 3 bytes give the 72 bytes of biSizeImage.
  EXPECT_EQ(header.biWidth, 8);
  EXPECT_EQ(header.biHeight, 3);
  EXPECT_EQ(header.biSizeImage, 72u);
  EXPECT_FALSE(MakeBitmapHeader(nullptr, &header));
  const BITMAPINFO info = MakeSurfaceInfo(8, 3);
  // 3780 pixels per metre is about 96 dots per inch.
  EXPECT_EQ(info.bmiHeader.biXPelsPerMeter, 3780);
  EXPECT_EQ(info.bmiHeader.biSizeImage, 72u);
  EXPECT_NE(surface.AcquireDC(nullptr), nullptr);
  // The surface keeps its device context, so a second call returns the same one until
  // ReleaseSurfaceDC resets the field to null.
  EXPECT_EQ(surface.AcquireDC(nullptr), surface.deviceContext);
  surface.ReleaseSurfaceDC();
  EXPECT_EQ(surface.deviceContext, nullptr);
}

}  // namespace
