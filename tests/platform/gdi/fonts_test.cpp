// The keyboard's faces: "Tahoma" from fonts-wine, for text drawing and the options dialog.
#include "platform/gdi/fonts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_qt.h"

namespace {

bool FontsWineInstalled() {
  return QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")) ||
         QFile::exists(QStringLiteral("/usr/share/fonts/truetype/wine/tahoma.ttf"));
}

TEST(KeyboardFonts, TahomaRegularAndBoldFromFontsWine) {
  if (!FontsWineInstalled()) {
    GTEST_SKIP() << "fonts-wine is not installed";
  }
  platform::EnsureKeyboardFonts();
  ASSERT_NE(QGuiApplication::instance(), nullptr) << "fonts need an application";
  const QString tahoma = QStringLiteral("Tahoma");
  EXPECT_TRUE(QFontDatabase::hasFamily(tahoma));
  EXPECT_TRUE(QFontDatabase::styles(tahoma).contains(QStringLiteral("Bold")))
      << QFontDatabase::styles(tahoma).join(QLatin1Char(',')).toStdString();
  const QStringList families = QFontDatabase::families();
  platform::EnsureKeyboardFonts();
  EXPECT_EQ(QFontDatabase::families(), families) << "the faces are added once";
}

// Key labels in the regular and the bold face at the key sizes of both classes, one line
// each, with a character Tahoma lacks (a fallback face draws it).
QImage DrawKeyLabels() {
  constexpr int kWidth = 200, kLine = 30;
  const int heights[] = {11, 13, 17};
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kLine * 6);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, kWidth, kLine * 6};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  int top = 0;
  for (bool bold : {false, true}) {
    for (int height : heights) {
      LOGFONTW lf{};
      lf.lfHeight = height;
      lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
      lf.lfPitchAndFamily = FF_SWISS;
      std::memcpy(lf.lfFaceName, u"Tahoma", sizeof(u"Tahoma"));
      HFONT font = CreateFontIndirectW(&lf);
      HGDIOBJ previous = SelectObject(dc, font);
      RECT line{0, top, kWidth, top + kLine};
      DrawTextW(dc, u"Caps ;' Tab \u00dc \u2702", -1, &line,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, previous);
      DeleteObject(font);
      top += kLine;
    }
  }
  QImage image = platform::ImageFromBitmap(bitmap);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return image;
}

std::string Pixels(const QImage& image) {
  return std::string(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

// The faces registered and measured on a thread while the process goes on starting give
// the same pixels as faces made when the first text is drawn (that one in a process of its
// own, since either way happens once a process).
TEST(KeyboardFonts, FacesMadeAheadDrawTheSamePixelsAsFacesMadeOnTheSpot) {
  const std::string file = testing::TempDir() + "labels-on-the-spot.raw";
  EXPECT_EXIT(
      {
        const std::string pixels = Pixels(DrawKeyLabels());
        FILE* out = std::fopen(file.c_str(), "wb");
        const bool written =
            out != nullptr && std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
        std::exit(out != nullptr && std::fclose(out) == 0 && written ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  platform::EnsureGuiApplication();
  platform::PrepareKeyboardFontsAhead();
  const QImage ahead = DrawKeyLabels();
  platform::FinishKeyboardFontsAhead();
  if (FontsWineInstalled()) {
    EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Tahoma")));
  }
  std::string spot;
  if (FILE* in = std::fopen(file.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
      spot.append(buffer, n);
    std::fclose(in);
  }
  std::remove(file.c_str());
  ASSERT_EQ(spot.size(), size_t(ahead.sizeInBytes()));
  EXPECT_TRUE(spot == Pixels(ahead)) << "the labels differ";
  EXPECT_NE(Pixels(ahead).find_first_not_of('\xff'), std::string::npos) << "nothing drawn";
}

}  // namespace
