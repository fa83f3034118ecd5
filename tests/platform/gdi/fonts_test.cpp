// The keyboard's faces: "Tahoma" from fonts-wine, for text drawing and the options dialog.
#include "platform/gdi/fonts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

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

}  // namespace
