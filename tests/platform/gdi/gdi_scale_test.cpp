// Drawing on a scaled surface: callers speak units, the pixels land at the scale, reads
// keep unit meaning, pictures of another scale are resampled once.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_qt.h"

namespace {

QImage Target(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Rows of the first column that hold `color`, as [first, last + 1).
std::pair<int, int> Span(const QImage& image, int x, QRgb color) {
  int first = -1, last = -1;
  for (int y = 0; y < image.height(); ++y) {
    if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) {
      first = first < 0 ? y : first;
      last = y;
    }
  }
  return {first, last + 1};
}

TEST(GdiScale, FillsLandOnTheScaledPixelsAndTileWithoutGaps) {
  struct Case {
    int scale;
    int top, bottom;  // device rows of units 1..3
  };
  // 2.25: unit 1 starts at pixel 2 (2.25 rounded), unit 3 at 7 (6.75).
  const Case cases[] = {{100, 1, 3}, {150, 2, 5}, {200, 2, 6}, {225, 2, 7}};
  for (const Case& c : cases) {
    QImage image = Target(40, 40);
    HDC dc = platform::CreateImageDC(&image, c.scale);
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT a{0, 1, 5, 3}, b{0, 3, 5, 4};
    FillRect(dc, &a, red);
    FillRect(dc, &b, blue);
    EXPECT_EQ(Span(image, 0, qRgb(255, 0, 0)), std::make_pair(c.top, c.bottom)) << c.scale;
    // The next unit starts right where the first ended: no gap, no overlap.
    EXPECT_EQ(Span(image, 0, qRgb(0, 0, 255)).first, c.bottom) << c.scale;
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(255, 0, 0)) << "reads are in units";
    EXPECT_EQ(GetPixel(dc, 2, 3), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(255, 255, 255));
    DeleteDC(dc);
    DeleteObject(red);
    DeleteObject(blue);
  }
}

TEST(GdiScale, CompatibleBitmapsAndDeviceContextsShareTheScaleAndReportUnits) {
  QImage image = Target(90, 45);
  HDC window = platform::CreateImageDC(&image, 225);
  EXPECT_EQ(GetDeviceCaps(window, HORZRES), 40);
  EXPECT_EQ(GetDeviceCaps(window, VERTRES), 20);
  HDC memory = CreateCompatibleDC(window);
  HBITMAP canvas = CreateCompatibleBitmap(window, 40, 20);
  ASSERT_NE(canvas, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(canvas, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 40);
  EXPECT_EQ(info.bmHeight, 20);
  HGDIOBJ old = SelectObject(memory, canvas);
  PatBlt(memory, 0, 0, 40, 20, BLACKNESS);
  PatBlt(memory, 10, 5, 10, 5, WHITENESS);
  BitBlt(window, 0, 0, 40, 20, memory, 0, 0, SRCCOPY);
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0u);
  EXPECT_EQ(image.pixel(23, 12) & 0xFFFFFF, 0xFFFFFFu) << "unit (10, 5) starts at pixel 23";
  EXPECT_EQ(image.pixel(22, 12) & 0xFFFFFF, 0u);
  EXPECT_EQ(image.pixel(89, 44) & 0xFFFFFF, 0u) << "the copy covers the whole window";
  SelectObject(memory, old);
  DeleteObject(canvas);
  DeleteDC(memory);
  DeleteDC(window);
}

// A picture made at one pixel per unit (a skin) copied onto a surface of scale 3: resampled
// smoothly, so a hard edge in the picture becomes a short ramp, and once only.
TEST(GdiScale, UnscaledPicturesAreResampledSmoothlyOntoAScaledSurface) {
  QImage picture(8, 1, QImage::Format_RGB32);
  for (int x = 0; x < 8; ++x)
    picture.setPixel(x, 0, x < 4 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  HBITMAP skin = platform::CreateBitmapFromImage(picture);
  HDC skinDc = CreateCompatibleDC(nullptr);
  SelectObject(skinDc, skin);
  QImage image = Target(24, 3);
  HDC dc = platform::CreateImageDC(&image, 300);
  ASSERT_TRUE(BitBlt(dc, 0, 0, 8, 1, skinDc, 0, 0, SRCCOPY));
  EXPECT_EQ(qRed(image.pixel(0, 1)), 0);
  EXPECT_EQ(qRed(image.pixel(23, 1)), 255);
  const int middle = qRed(image.pixel(12, 1));
  EXPECT_GT(middle, 0) << "the edge is blended, not a stretched block";
  EXPECT_LT(middle, 255);
  EXPECT_EQ(GetPixel(skinDc, 5, 0), RGB(255, 255, 255)) << "the picture itself is untouched";
  DeleteDC(dc);
  DeleteDC(skinDc);
  DeleteObject(skin);
}

// Text at scale 2 is drawn with a face made at twice the pixel size: its ink is about four
// times the area, and DT_CALCRECT still measures in units.
TEST(GdiScale, TextIsDrawnWithAFaceAtTheScaledPixelSize) {
  LOGFONTW lf{};
  lf.lfHeight = 16;
  lf.lfWeight = FW_BOLD;
  const char16_t face[] = u"Tahoma";
  std::copy(face, face + 7, lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  auto ink = [&](int scale, RECT* measured) {
    QImage image = Target(80 * scale / 100, 30 * scale / 100);
    HDC dc = platform::CreateImageDC(&image, scale);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    RECT r{0, 0, 80, 30};
    DrawTextW(dc, u"Hx", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    RECT calc{0, 0, 0, 0};
    DrawTextW(dc, u"Hx", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    *measured = calc;
    DeleteDC(dc);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return count;
  };
  RECT at1{}, at2{};
  const int one = ink(100, &at1);
  const int two = ink(200, &at2);
  ASSERT_GT(one, 0);
  EXPECT_NEAR(double(two) / one, 4.0, 1.0) << one << " " << two;
  EXPECT_EQ(at1.right, at2.right) << "measuring is the same at every scale";
  EXPECT_EQ(at1.bottom, at2.bottom);
  DeleteObject(font);
}

}  // namespace
