// The graphics layer: exact pixel operations, object rules, fonts and text placement.
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QRawFont>
#include <cstring>
#include <string_view>

#include "platform/gdi/gdi_qt.h"

namespace {

// A memory device context with a w x h 32-bit bitmap selected.
struct Surface {
  // The bitmap that SelectObject displaces is kept in `old`, since the destructor needs it to free
  // the new one. Tests can rely on every pixel having the colour `fill` before they draw.
  Surface(int w, int h, COLORREF fill = RGB(10, 20, 30)) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, w, h);
    old = SelectObject(dc, bitmap);
    // FillRect takes the brush as an argument and never selects it, so it can be deleted straight
    // after the fill.
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  // The order matters: DeleteObject refuses a bitmap that is still selected (ObjectRules checks
  // this), so the old one goes back first.
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  QImage Image() const { return platform::ImageFromBitmap(bitmap); }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// A positive height asks for the height of the whole character cell, not of the letters alone. The
// face name is copied without a terminator; the zero-filled LOGFONTW supplies it, so `face` must
// be shorter than the lfFaceName array.
HFONT MakeFont(int height, bool bold = false, std::u16string_view face = u"Tahoma") {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfPitchAndFamily = FF_SWISS;
  std::memcpy(lf.lfFaceName, face.data(), face.size() * sizeof(char16_t));
  return CreateFontIndirectW(&lf);
}

// Bounding box of the pixels that differ from `background`.
QRect Ink(const QImage& image, QRgb background) {
  // The box starts as a null rectangle, which united() treats as nothing, so an image without ink
  // gives an empty result that callers can test. Its right() and bottom() are the last inked
  // column and row, not one past them.
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // The mask drops the alpha byte, so only the colour decides.
      if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) {
        box = box.united(QRect(x, y, 1, 1));
      }
    }
  }
  return box;
}

// Source and destination start in different colours, so each pixel read back tells whether it was
// copied, filled or left alone.
TEST(Gdi, BlitsFillsAndPixelsAreExact) {
  Surface src(8, 8, RGB(200, 100, 50));
  SetPixel(src.dc, 2, 3, RGB(1, 2, 3));
  Surface dst(8, 8, RGB(0, 0, 0));
  // Destination (4,4) takes source (1,2), so the marked source pixel (2,3) lands on (5,5). Of the
  // 10 x 10 asked for, the destination has room for 4 x 4 and the source could give 7 x 6, so 4 x
  // 4 pixels are copied.
  EXPECT_TRUE(BitBlt(dst.dc, 4, 4, 10, 10, src.dc, 1, 2, SRCCOPY));  // clipped to both
  EXPECT_EQ(GetPixel(dst.dc, 5, 5), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dst.dc, 4, 4), RGB(200, 100, 50));
  EXPECT_EQ(GetPixel(dst.dc, 3, 3), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dst.dc, 8, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(dst.dc, -1, 0), CLR_INVALID);

  // The right and bottom edges are outside the fill: only (1,1) and (2,1) change, and (3,1) stays
  // black.
  RECT r{1, 1, 3, 2};
  FillRect(dst.dc, &r, GetStockObject(GRAY_BRUSH));
  EXPECT_EQ(GetPixel(dst.dc, 2, 1), RGB(128, 128, 128));
  EXPECT_EQ(GetPixel(dst.dc, 3, 1), RGB(0, 0, 0));
  FillRect(dst.dc, &r, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetPixel(dst.dc, 1, 1), RGB(255, 255, 255));

  // Row 0 was touched by neither the blit nor the fills, so it is still black and inverts to
  // white. Inverting a second time must restore it.
  EXPECT_TRUE(PatBlt(dst.dc, 0, 0, 2, 1, DSTINVERT));
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(255, 255, 255));
  PatBlt(dst.dc, 0, 0, 2, 1, DSTINVERT);
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(0, 0, 0));
}

// 24-bit sections (the built-in pictures) copied onto 32-bit surfaces: every pixel as
// stored, whatever the row padding, the row order and the clipping.
TEST(Gdi, TwentyFourBitSectionsBlitExactlyOntoThirtyTwoBitSurfaces) {
  struct Case {
    const char* what;
    int width;
    // CreateDIBSection takes the sign as the row order; `rows` below holds the height without it.
    int height;  // negative: top-down
    // Destination corner, source corner, then the size asked for, as BitBlt takes them.
    int x, y, sx, sy, w, h;
  };
  // The widths leave padding in every row: 5 pixels take 15 bytes stored as 16, 7 take 21 stored
  // as 24, and 6 take 18 stored as 20.
  const Case cases[] = {
      {"whole, top-down, padded rows", 5, -3, 0, 0, 0, 0, 5, 3},
      {"whole, bottom-up", 5, 3, 0, 0, 0, 0, 5, 3},
      {"clipped to both", 7, -4, 3, 2, 1, 1, 10, 10},
      {"offset source", 6, 5, 0, 1, 2, 1, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = c.width;
    info.bmiHeader.biHeight = c.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    HDC sdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(sdc, section);
    const int rows = c.height < 0 ? -c.height : c.height;
    // No two positions share a colour, so a pixel fetched from the wrong row or column shows up as
    // a mismatch.
    auto colour = [](int x, int y) { return RGB(10 + x, 100 + y, 200 + x + y); };
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // Filling through SetPixel rather than `bits` keeps y counted from the top for both row
        // orders.
        SetPixel(sdc, x, y, colour(x, y));
      }
    }
    Surface dst(8, 6, RGB(1, 1, 1));
    EXPECT_TRUE(BitBlt(dst.dc, c.x, c.y, c.w, c.h, sdc, c.sx, c.sy, SRCCOPY));
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Works back from a destination pixel to its source pixel. In the "clipped to both" case
        // (3,2) comes from (1,1) and (7,4) from (5,3); row 5 would need source row 4, which does
        // not exist, so it keeps the background.
        const int fx = x - c.x + c.sx;
        const int fy = y - c.y + c.sy;
        const bool copied = x >= c.x && y >= c.y && x < c.x + c.w && y < c.y + c.h && fx >= 0 &&
                            fy >= 0 && fx < c.width && fy < rows;
        EXPECT_EQ(GetPixel(dst.dc, x, y), copied ? colour(fx, fy) : RGB(1, 1, 1)) << x << "," << y;
      }
    }
    SelectObject(sdc, old);
    DeleteObject(section);
    DeleteDC(sdc);
  }
}

// An 8-bit section: its pixels are indices into the colour table that follows the header.
// Reading gives the table's colours, writing takes the nearest one, and copies onto a 32-bit
// surface show the colours (each row padded to four bytes).
TEST(Gdi, EightBitSectionsShowTheirColourTable) {
  // BITMAPINFO itself declares a single colour entry, so this struct lays the full table of 256
  // directly behind the header and is passed through a cast.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = 5;
  // Negative for top-down rows, so that rows[0] is the top left pixel and y can index the bytes
  // directly.
  info.header.biHeight = -3;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  info.header.biClrUsed = 3;
  info.colours[0] = RGBQUAD{0, 0, 0, 0};
  // RGBQUAD stores blue first, then green and red, the reverse of the arguments of RGB.
  info.colours[1] = RGBQUAD{30, 20, 10, 0};     // RGB(10, 20, 30)
  info.colours[2] = RGBQUAD{255, 255, 250, 0};  // RGB(250, 255, 255)
  const auto* header = reinterpret_cast<const BITMAPINFO*>(&info);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, header, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  auto* rows = static_cast<uint8_t*>(bits);
  for (int y = 0; y < 3; ++y) {
    // Five one-byte pixels are padded to eight, hence the step of 8 between rows.
    for (int x = 0; x < 5; ++x)
      rows[y * 8 + x] = uint8_t((x + y) % 3);
  }
  HDC sdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(sdc, section);
  const COLORREF table[3] = {RGB(0, 0, 0), RGB(10, 20, 30), RGB(250, 255, 255)};
  // The pattern gives (4 + 2) % 3 = 0 here and (1 + 0) % 3 = 1 for the next pixel.
  EXPECT_EQ(GetPixel(sdc, 4, 2), table[0]);
  EXPECT_EQ(GetPixel(sdc, 1, 0), table[1]);
  // This colour is not in the table. It is 10 off in red and 5 in green from entry 2 and far from
  // the others, so index 2 is stored and reading gives the table's colour, not the one written.
  SetPixel(sdc, 0, 0, RGB(240, 250, 255));
  EXPECT_EQ(GetPixel(sdc, 0, 0), table[2]);
  EXPECT_EQ(rows[0], 2);

  Surface dst(6, 4, RGB(1, 1, 1));
  EXPECT_TRUE(BitBlt(dst.dc, 1, 1, 5, 3, sdc, 0, 0, SRCCOPY));
  for (int y = 0; y < 3; ++y) {
    // The expected colour is looked up from the bytes as they are now, so it includes the index
    // SetPixel changed.
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(GetPixel(dst.dc, x + 1, y + 1), table[rows[y * 8 + x]]) << x << "," << y;
  }
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(1, 1, 1));
  SelectObject(sdc, old);
  DeleteObject(section);
  DeleteDC(sdc);

  // One more entry than an 8-bit index can reach. `bits` still holds the earlier section's
  // address, so finding it null shows that the failed call cleared it.
  info.header.biClrUsed = 257;
  EXPECT_EQ(CreateDIBSection(nullptr, header, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
}

// Nothing is selected into the context beforehand, so the black outline and white inside are the
// defaults of a new one.
TEST(Gdi, RectangleAndPolylineUseTheDefaultPenAndBrush) {
  Surface s(10, 10, RGB(128, 128, 128));
  // The given right and bottom lie outside the shape: it covers columns 1 to 4 and rows 1 to 3,
  // which is why (5,2) and (2,4) keep the grey.
  EXPECT_TRUE(Rectangle(s.dc, 1, 1, 5, 4));
  EXPECT_EQ(GetPixel(s.dc, 1, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(s.dc, 4, 3), RGB(0, 0, 0));  // right and bottom edges inside
  EXPECT_EQ(GetPixel(s.dc, 2, 2), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(s.dc, 5, 2), RGB(128, 128, 128));
  EXPECT_EQ(GetPixel(s.dc, 2, 4), RGB(128, 128, 128));

  // Runs right along row 8, then up column 6. The corner (6,8) is drawn because the second segment
  // starts there; only the end of the whole line is left out.
  const POINT line[3] = {{0, 8}, {6, 8}, {6, 6}};
  EXPECT_TRUE(Polyline(s.dc, line, 3));
  EXPECT_EQ(GetPixel(s.dc, 0, 8), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(s.dc, 6, 8), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(s.dc, 6, 7), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(s.dc, 6, 6), RGB(128, 128, 128));  // the last point is not drawn
}

TEST(Gdi, TransparentImageAndStretchBlt) {
  Surface strip(4, 2, RGB(0, 0, 0));
  SetPixel(strip.dc, 1, 0, RGB(250, 0, 0));
  SetPixel(strip.dc, 2, 1, RGB(0, 250, 0));
  Surface dst(4, 2, RGB(9, 9, 9));
  // Black is the transparent colour, so the strip's black pixels leave the destination as it was
  // and just the two coloured ones arrive.
  EXPECT_TRUE(TransparentImage(dst.dc, 0, 0, 4, 2, strip.dc, 0, 0, 4, 2, RGB(0, 0, 0)));
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(9, 9, 9));
  EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(250, 0, 0));
  EXPECT_EQ(GetPixel(dst.dc, 2, 1), RGB(0, 250, 0));

  Surface big(8, 4, RGB(0, 0, 0));
  // Doubling turns source pixel (1,0) into columns 2 to 3 of rows 0 to 1, and (2,1) into columns 4
  // to 5 of rows 2 to 3. The exact colours at the block corners show that nothing is blended.
  EXPECT_TRUE(StretchBlt(big.dc, 0, 0, 8, 4, strip.dc, 0, 0, 4, 2, SRCCOPY));
  EXPECT_EQ(GetPixel(big.dc, 2, 0), RGB(250, 0, 0));
  EXPECT_EQ(GetPixel(big.dc, 3, 1), RGB(250, 0, 0));
  EXPECT_EQ(GetPixel(big.dc, 5, 3), RGB(0, 250, 0));
}

TEST(Gdi, ObjectRules) {
  Surface a(2, 2);
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, a.bitmap), nullptr);  // already selected elsewhere
  EXPECT_FALSE(DeleteObject(a.bitmap));               // still selected
  // Stock objects are shared and cannot be deleted by a caller.
  EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  BITMAP info{};
  // Success is reported as the number of bytes written, so the whole structure must have been
  // filled.
  ASSERT_EQ(GetObjectW(a.bitmap, sizeof(info), &info), int(sizeof(info)));
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_EQ(GetDeviceCaps(other, BITSPIXEL), 32);
  DeleteDC(other);
  // A bitmap without width is refused with null.
  EXPECT_EQ(CreateCompatibleBitmap(a.dc, 0, 5), nullptr);
}

TEST(Gdi, TahomaResolvesAndCellHeightIsHonoured) {
  HFONT font = MakeFont(17);
  ASSERT_NE(font, nullptr);
  LOGFONTW back{};
  GetObjectW(font, sizeof(back), &back);
  EXPECT_EQ(back.lfHeight, 17);
  Surface s(200, 40, RGB(255, 255, 255));
  SelectObject(s.dc, font);
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT measures without drawing, so the empty rectangle does no harm; -1 means the text
  // ends at its NUL.
  const int height = DrawTextW(s.dc, u"Hg", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_NEAR(height, 17, 1);
  // The family name is checked only where this font file is installed; elsewhere the height check
  // still runs.
  if (QFile::exists("/usr/share/wine/fonts/tahoma.ttf")) {
    QFont probe("Tahoma");
    EXPECT_EQ(QFontInfo(probe).family(), QString("Tahoma"));
  }
  // The font must be out of the context before it is deleted, so the stock font takes its place.
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(Gdi, AccentsAboveCapitalsStayInsideTheCell) {
  // Drawn top-left in a clipping rectangle, the diaeresis of a capital must not be cut
  // off: the cell's ascent holds it, as it does for the handheld's own text drawing.
  HFONT font = MakeFont(16);
  for (const char16_t* text : {u"\u00dc", u"\u00c9", u"\u00c5"}) {
    SCOPED_TRACE(testing::Message() << int(text[0]));
    // Index 0 holds the ink drawn with clipping, index 1 the ink drawn with DT_NOCLIP.
    QRect ink[2];
    for (UINT noClip : {0u, UINT(DT_NOCLIP)}) {
      Surface s(40, 40, RGB(255, 255, 255));
      SelectObject(s.dc, font);
      SetBkMode(s.dc, TRANSPARENT);
      // The rectangle leaves ten white pixels on every side, so ink that strays above the cell is
      // still on the surface and can be seen.
      RECT r{10, 10, 30, 30};
      DrawTextW(s.dc, text, -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | noClip);
      ink[noClip != 0] = Ink(s.Image(), qRgb(255, 255, 255));
      SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    }
    ASSERT_FALSE(ink[1].isEmpty());
    // Unclipped ink must not start above the rectangle, and the clipped drawing must start on the
    // same row, so the clip has cut nothing from the accent.
    EXPECT_GE(ink[1].top(), 10);
    EXPECT_EQ(ink[0].top(), ink[1].top());
  }
  DeleteObject(font);
}

// Pixels at least half-way from white to black.
int DarkPixels(const QImage& image) {
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
  }
  return dark;
}

// Text, surface and rectangle are the same in every call, so two results differ only through the
// font. Faint edge pixels are not counted.
int LabelInk(int height, bool bold, std::u16string_view face) {
  HFONT font = MakeFont(height, bold, face);
  Surface s(160, 40, RGB(255, 255, 255));
  SelectObject(s.dc, font);
  SetBkMode(s.dc, TRANSPARENT);
  RECT r{0, 0, 160, 40};
  DrawTextW(s.dc, u"Caps ;' Tab", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  const int dark = DarkPixels(s.Image());
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
  return dark;
}

// Weight 700 reaches the glyphs: a bold label carries clearly more ink than a regular one,
// in Tahoma and in the face a missing name falls back to, at the key sizes of both classes.
TEST(Gdi, BoldFontsDrawBoldGlyphs) {
  for (std::u16string_view face :
       {std::u16string_view(u"Tahoma"), std::u16string_view(u"NoSuchFace")}) {
    for (int height : {11, 13, 17}) {
      SCOPED_TRACE(testing::Message()
                   << QString::fromUtf16(face.data(), face.size()).toStdString() << " " << height);
      const int regular = LabelInk(height, false, face);
      const int bold = LabelInk(height, true, face);
      // Without this check a label that drew nothing would pass the next line as 0 >= 0.
      ASSERT_GT(regular, 0);
      // Asks for a quarter more ink in whole numbers: 100 dark pixels in the regular label need at
      // least 125 in the bold one.
      EXPECT_GE(bold * 4, regular * 5) << "regular " << regular << ", bold " << bold;
    }
  }
}

TEST(Gdi, MissingCharactersComeFromFallbackFaces) {
  HFONT font = MakeFont(24);
  Surface a(60, 40, RGB(255, 255, 255));
  Surface b(60, 40, RGB(255, 255, 255));
  SelectObject(a.dc, font);
  SelectObject(b.dc, font);
  RECT r{0, 0, 60, 40};
  // Two symbols Tahoma lacks: drawn as empty boxes they would look the same.
  DrawTextW(a.dc, u"\u2702", 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  DrawTextW(b.dc, u"\u2709", 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_FALSE(Ink(a.Image(), qRgb(255, 255, 255)).isEmpty());
  // Size, font and rectangle are equal on both surfaces, so different images mean different
  // glyphs.
  EXPECT_NE(a.Image(), b.Image());
  SelectObject(a.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(b.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

// A DrawTextW format and the edges or centres its ink must be near. A false flag means that side
// is not checked, not that the ink must be away from it.
struct Placement {
  UINT format;
  bool left, right, top, bottom, centreX, centreY;
};

TEST(Gdi, DrawTextPlacesEachFormat) {
  const Placement cases[] = {
      {0x825, false, false, false, false, true, true},  // centred
      {0x824, true, false, false, false, false, true},  // left
      {0x820, true, false, true, false, false, false},  // top-left
      {0x828, true, false, false, true, false, false},  // bottom-left
      {0x822, false, true, true, false, false, false},  // top-right
      {0x82A, false, true, false, true, false, false},  // bottom-right
      {0x840, true, false, true, false, false, false},  // multi-line
      {0x844, true, false, true, false, false, false},  // multi-line, centre flag ignored
  };
  HFONT font = MakeFont(14);
  for (const Placement& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.format);
    Surface s(120, 60, RGB(255, 255, 255));
    SelectObject(s.dc, font);
    SetBkMode(s.dc, TRANSPARENT);
    // Right and bottom are exclusive, so the text area is columns 10 to 109 and rows 10 to 49.
    // This gives the 109, 49 and the centres 59.5 and 29.5 used below.
    RECT r{10, 10, 110, 50};
    DrawTextW(s.dc, u"Wa", -1, &r, c.format);
    const QRect ink = Ink(s.Image(), qRgb(255, 255, 255));
    ASSERT_FALSE(ink.isEmpty());
    if (c.left) {
      EXPECT_LE(ink.left() - 10, 3);
    }
    if (c.right) {
      EXPECT_LE(109 - ink.right(), 3);
    }
    if (c.top) {
      // The ink is measured, not the cell, so the limit leaves room for the blank rows above the
      // letters; the sides need less.
      EXPECT_LE(ink.top() - 10, 6);
    }
    if (c.bottom) {
      EXPECT_LE(49 - ink.bottom(), 6);
    }
    if (c.centreX) {
      EXPECT_NEAR((ink.left() + ink.right()) / 2.0, 59.5, 3);
    }
    if (c.centreY) {
      EXPECT_NEAR((ink.top() + ink.bottom()) / 2.0, 29.5, 4);
    }
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  }
  DeleteObject(font);
}

TEST(Gdi, DrawTextLinesAmpersandsAndClipping) {
  HFONT font = MakeFont(14);
  Surface s(200, 80, RGB(255, 255, 255));
  SelectObject(s.dc, font);
  RECT calc{0, 0, 0, 0};
  // On a single line the newline starts no new one, so this is the height of one line. In the next
  // call "\r\n" must count as one break, giving exactly two.
  const int one = DrawTextW(s.dc, u"a\nb", -1, &calc, DT_CALCRECT | 0x820);
  const int two = DrawTextW(s.dc, u"a\r\nb", -1, &calc, DT_CALCRECT | 0x840);
  EXPECT_EQ(two, 2 * one);
  // Both rectangles start at 0, so after measuring `right` is the width of the text.
  RECT amp{0, 0, 0, 0};
  RECT plain{0, 0, 0, 0};
  DrawTextW(s.dc, u"&&", -1, &amp, DT_CALCRECT | 0x820);
  DrawTextW(s.dc, u"&", -1, &plain, DT_CALCRECT | 0x820);
  EXPECT_EQ(amp.right, 2 * plain.right);  // NOPREFIX draws '&' as it is
  RECT stripped{0, 0, 0, 0};
  DrawTextW(s.dc, u"&&", -1, &stripped, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(stripped.right, plain.right);  // without it "&&" shows one '&'

  // Far smaller than the text in both directions. The calls before only measured, so all ink found
  // comes from this drawing.
  RECT clip{20, 20, 30, 30};
  SetBkMode(s.dc, TRANSPARENT);
  DrawTextW(s.dc, u"WWWWWWWW", -1, &clip, 0x824);
  const QRect ink = Ink(s.Image(), qRgb(255, 255, 255));
  // QRect::contains is false for a null rectangle, so drawing nothing at all would fail here too.
  EXPECT_TRUE(QRect(20, 20, 10, 10).contains(ink));
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

}  // namespace
