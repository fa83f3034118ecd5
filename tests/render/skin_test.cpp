// Skin loading: the extension order, the built-in rule, the log lines and the pictures.
#include "render/skin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/gdi_qt.h"
#include "render/paint_resources.h"
#include "render/render.h"
#include "render_fixture.h"
#include "settings/globals.h"

namespace {

using namespace render_test;

// A handle GetObjectW cannot describe gives the invalid QSize(), which the rule table below uses
// to mean that no skin was loaded.
QSize SizeOf(HBITMAP bitmap) {
  BITMAP info{};
  if (GetObjectW(bitmap, sizeof(info), &info) == 0)
    return QSize();
  return QSize(info.bmWidth, info.bmHeight);
}

// The picture is 480x180, half the height of the built-in 480x360 one, so a size check can tell
// which of the two was loaded.
QImage Solid(QRgb colour) {
  QImage image(480, 180, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// A temporary install folder holding one skin folder, for keyboard "Mine" and skin "Blue" at high
// resolution. A test has to pass dir.path() as the installDir of its setup for these files to be
// found. The folder is deleted with the object, so it must live until the skin has been loaded.
struct SkinFolder {
  SkinFolder() {
    folder = QDir(dir.path()).filePath("LAYOUT/VGA/Mine/Blue");
    QDir().mkpath(folder);
  }
  void Put(const char* name, const QByteArray& bytes) { WriteFile(folder + "/" + name, bytes); }
  std::u16string Path(const char* name) const { return (folder + "/" + name).toStdU16String(); }
  QTemporaryDir dir;
  QString folder;
};

TEST(Skin, ExtensionOrderAndLoggedPaths) {
  UseBuiltInResources();
  const struct {
    std::vector<const char*> files;
    const char* chosen;  // nullptr: none
    QRgb colour;
  } cases[] = {
      {{"DEFAULT.bmp", "DEFAULT.png"}, "DEFAULT.bmp", qRgb(10, 20, 30)},
      {{"DEFAULT.jpg", "DEFAULT.gif"}, "DEFAULT.jpg", qRgb(10, 20, 30)},
      {{"DEFAULT.png"}, "DEFAULT.png", qRgb(10, 20, 30)},
      {{}, nullptr, 0},
  };
  for (const auto& c : cases) {
    SkinFolder skin;
    for (const char* name : c.files) {
      const QString format = QString(name).section('.', 1).toUpper();
      // Qt has no GIF writer, so DEFAULT.gif comes out empty. That does not matter here: the
      // search ends at the .jpg before it gets there.
      skin.Put(name, Encode(Solid(c.colour), format == "JPG" ? "JPEG" : format.toLatin1().data()));
    }
    KeyboardSetup s;
    s.keyboard = u"Mine";
    s.skin = u"Blue";
    s.installDir = skin.dir.path().toStdU16String();
    auto kb = MakeKeyboard(s);
    // Started after the keyboard is made, so that the log holds only what loading the skin writes.
    StartLog();
    HBITMAP bitmap = GetSkinBitmap(*kb);
    std::vector<std::u16string> lines = LogLines();
    Globals.Debug = 0;
    std::vector<std::u16string> expected = {u"CKeyboard::LoadKeyboardBitmap - begin",
                                            u"0 - DEFAULT"};
    // Rebuilds the expected log, one line for each path tried. With a .jpg and a .gif present that
    // is .bmp false, then .jpg true, and nothing for .gif; with no files it is four false lines.
    for (const char* extension : {".bmp", ".jpg", ".gif", ".png"}) {
      const std::u16string path = skin.Path((std::string("DEFAULT") + extension).c_str());
      const bool found = c.chosen != nullptr && path == skin.Path(c.chosen);
      expected.push_back(u"Bitmap exists " + path + (found ? u" : true" : u" : false"));
      if (found)
        break;
    }
    expected.push_back(u"CKeyboard::LoadKeyboardBitmap - end");
    EXPECT_EQ(lines, expected);
    if (c.chosen == nullptr) {
      EXPECT_EQ(bitmap, nullptr);
    } else {
      ASSERT_NE(bitmap, nullptr);
      const QRgb got = platform::ImageFromBitmap(bitmap).pixel(5, 5);
      // JPEG is lossy, so the colour may be off by a few steps.
      EXPECT_NEAR(qBlue(got), 30, 4);
    }
    // The icons are loaded even when no skin picture was found, and skinLoaded records that the
    // search has been done, not that it succeeded.
    EXPECT_NE(PaintResourcesOf(*kb).lightIcons, nullptr);
    EXPECT_NE(PaintResourcesOf(*kb).darkIcons, nullptr);
    EXPECT_EQ(PaintResourcesOf(*kb).skinLoaded, 1);
  }
}

// The search picks a file because it exists, before decoding it, so a broken .bmp hides the good
// .png beside it. "Mine" then has no skin at all, while "Standard" with "Default" still gets the
// built-in picture.
TEST(Skin, CorruptFileStopsTheSearchAndOnlyTheBuiltInRuleRemains) {
  UseBuiltInResources();
  for (const char16_t* keyboard : {u"Mine", u"Standard"}) {
    SkinFolder skin;
    QDir().mkpath(QDir(skin.dir.path()).filePath("LAYOUT/VGA/Standard/Default"));
    for (const QString& folder :
         {skin.folder, QDir(skin.dir.path()).filePath("LAYOUT/VGA/Standard/Default")}) {
      WriteFile(folder + "/DEFAULT.bmp", QByteArray("BM broken"));
      WriteFile(folder + "/DEFAULT.png", Encode(Solid(qRgb(1, 2, 3)), "PNG"));
    }
    KeyboardSetup s;
    s.keyboard = keyboard;
    s.skin = std::u16string(keyboard) == u"Mine" ? u"Blue" : u"Default";
    s.installDir = skin.dir.path().toStdU16String();
    auto kb = MakeKeyboard(s);
    HBITMAP bitmap = GetSkinBitmap(*kb);
    if (std::u16string(keyboard) == u"Mine") {
      EXPECT_EQ(bitmap, nullptr);
    } else {
      ASSERT_NE(bitmap, nullptr);  // the built-in picture, not the PNG beside the broken file
      // The PNG would have been 180 high, so a height of 360 proves the built-in picture was
      // taken.
      EXPECT_EQ(SizeOf(bitmap), QSize(480, 360));
    }
  }
}

// "Other/../Mine" would lead to the existing skin folder if it were used as a path, so a null
// result shows that the name was refused rather than merely not found. None of these names matches
// the built-in rule, which could otherwise supply a picture.
TEST(Skin, NamesThatAreNotPlainPathPartsNameNoFile) {
  UseBuiltInResources();
  SkinFolder skin;
  skin.Put("DEFAULT.png", Encode(Solid(qRgb(1, 2, 3)), "PNG"));
  QDir().mkpath(QDir(skin.dir.path()).filePath("LAYOUT/VGA/Other"));  // so "Other/.." resolves
  for (const char16_t* keyboard : {u"Other/../Mine", u"..", u"Mine"}) {
    KeyboardSetup s;
    s.keyboard = keyboard;
    s.skin = u"Blue";
    s.installDir = skin.dir.path().toStdU16String();
    auto kb = MakeKeyboard(s);
    EXPECT_EQ(GetSkinBitmap(*kb) != nullptr, std::u16string(keyboard) == u"Mine");
  }
}

// Keyboard, skin and picture names of another case than the folders and files: found, and
// the log shows the path that was read.
TEST(Skin, NamesOfAnyCaseFindTheSkinFolderAndFile) {
  UseBuiltInResources();
  SkinFolder skin;
  skin.Put("default.PNG", Encode(Solid(qRgb(10, 20, 30)), "PNG"));
  KeyboardSetup s;
  s.keyboard = u"MINE";
  s.skin = u"blue";
  s.installDir = skin.dir.path().toStdU16String();
  auto kb = MakeKeyboard(s);
  StartLog();
  HBITMAP bitmap = GetSkinBitmap(*kb);
  const std::vector<std::u16string> lines = LogLines();
  Globals.Debug = 0;
  ASSERT_NE(bitmap, nullptr);
  EXPECT_NEAR(qBlue(platform::ImageFromBitmap(bitmap).pixel(5, 5)), 30, 4);
  // Only this one line is looked for; how the extensions tried before it are logged is left open.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      u"Bitmap exists " + skin.Path("default.PNG") + u" : true"),
            lines.end());
}

// Without an install folder no skin file is looked for (not at the root, not in the working
// folder); the built-in rule still applies.
TEST(Skin, WithoutAnInstallFolderOnlyTheBuiltInSkinsRemain) {
  UseBuiltInResources();
  KeyboardSetup s;
  s.keyboard = u"Standard";
  s.skin = u"Default";
  auto kb = MakeKeyboard(s);
  // Cleared only now, because MakeKeyboard replaces an empty installDir with a temporary folder.
  kb->installDir = WString();
  StartLog();
  HBITMAP bitmap = GetSkinBitmap(*kb);
  std::vector<std::u16string> lines = LogLines();
  Globals.Debug = 0;
  // Each of the four extensions is still tried and logged, but with an empty path, which leaves
  // two spaces before the colon.
  EXPECT_EQ(lines,
            (std::vector<std::u16string>{u"CKeyboard::LoadKeyboardBitmap - begin", u"0 - DEFAULT",
                                         u"Bitmap exists  : false", u"Bitmap exists  : false",
                                         u"Bitmap exists  : false", u"Bitmap exists  : false",
                                         u"CKeyboard::LoadKeyboardBitmap - end"}));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(SizeOf(bitmap), QSize(480, 360));
}

// The rows show that names match in any case, and that an empty keyboard name passes as the
// standard one while an empty skin name does not pass as the default. Layouts 0 and 1 use the tall
// picture, 2 and 3 the one half as high. Without hiRes both sides are halved: 480x360 becomes
// 240x180.
TEST(Skin, BuiltInRuleByKeyboardSkinAndLayoutName) {
  UseBuiltInResources();
  const struct {
    const char16_t* keyboard;
    const char16_t* skin;
    bool hiRes;
    int layout;
    QSize size;  // empty: no skin
  } cases[] = {
      {u"Standard", u"Default", true, 0, QSize(480, 360)},
      {u"STANDARD", u"default", true, 1, QSize(480, 360)},
      {u"", u"DEFAULT", true, 2, QSize(480, 180)},
      {u"standard", u"Default", true, 3, QSize(480, 180)},
      {u"Standard", u"Default", false, 0, QSize(240, 180)},
      {u"Standard", u"Default", false, 2, QSize(240, 90)},
      {u"Standard", u"Default", false, 3, QSize(240, 90)},
      {u"Standard", u"", true, 0, QSize()},
      {u"Other", u"Default", true, 0, QSize()},
  };
  for (const auto& c : cases) {
    KeyboardSetup s;
    s.keyboard = c.keyboard;
    s.skin = c.skin;
    s.hiRes = c.hiRes;
    s.layout = c.layout;
    auto kb = MakeKeyboard(s);
    HBITMAP bitmap = GetSkinBitmap(*kb);
    EXPECT_EQ(SizeOf(bitmap), c.size);
    // The same handle must come back; in the rows without a skin both calls give null.
    EXPECT_EQ(GetSkinBitmap(*kb), bitmap);  // loaded once
  }
}

// SetLayout drops the pictures only if the new layout goes by another picture name. It does not
// load the new one itself: skinLoaded falls to 0 and the next GetSkinBitmap does the work.
TEST(Skin, LayoutChangesKeepOrReloadThePictures) {
  UseBuiltInResources();
  KeyboardSetup s;
  auto kb = MakeKeyboard(s);
  HBITMAP standard = GetSkinBitmap(*kb);
  ASSERT_NE(standard, nullptr);
  kb->SetLayout(1);  // also named DEFAULT
  EXPECT_EQ(PaintResourcesOf(*kb).skinLoaded, 1);
  EXPECT_EQ(GetSkinBitmap(*kb), standard);
  kb->SetLayout(2);
  EXPECT_EQ(PaintResourcesOf(*kb).skinLoaded, 0);
  EXPECT_EQ(SizeOf(GetSkinBitmap(*kb)), QSize(480, 180));
  StartLog();
  FreeKeyboardBitmap(*kb);
  const std::vector<std::u16string> lines = LogLines();
  Globals.Debug = 0;
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"CKeyboard::FreeKeyboardBitmap - begin",
                                                u"CKeyboard::FreeKeyboardBitmap - end"}));
  // Freeing takes the icons along with the skin and resets skinLoaded, so a later GetSkinBitmap
  // searches again.
  EXPECT_EQ(PaintResourcesOf(*kb).skinBitmap, nullptr);
  EXPECT_EQ(PaintResourcesOf(*kb).lightIcons, nullptr);
  EXPECT_EQ(PaintResourcesOf(*kb).darkIcons, nullptr);
  EXPECT_EQ(PaintResourcesOf(*kb).skinLoaded, 0);
}

// Without reload a loaded skin is returned as it is; reload frees it and searches again.
TEST(Skin, LoadKeyboardBitmapKeepsOrReloadsThePictures) {
  UseBuiltInResources();
  KeyboardSetup s;
  auto kb = MakeKeyboard(s);
  HBITMAP first = LoadKeyboardBitmap(*kb, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(PaintResourcesOf(*kb).skinBitmap, first);
  StartLog();
  EXPECT_EQ(LoadKeyboardBitmap(*kb, false), first);
  std::vector<std::u16string> lines = LogLines();
  // The early return shows in the log as a begin line with no end line, and with no path tried.
  EXPECT_EQ(lines, std::vector<std::u16string>{u"CKeyboard::LoadKeyboardBitmap - begin"});
  // Deletes the log again, so the indexes below count from the reload's own first line.
  StartLog();
  HBITMAP reloaded = LoadKeyboardBitmap(*kb, true);
  lines = LogLines();
  Globals.Debug = 0;
  // Stops the test here if the log is too short for the indexing that follows.
  ASSERT_GE(lines.size(), 4u);
  // The free runs inside the load, after the load's begin line and before the search starts.
  EXPECT_EQ(lines[1], u"CKeyboard::FreeKeyboardBitmap - begin");
  EXPECT_EQ(lines[2], u"CKeyboard::FreeKeyboardBitmap - end");
  EXPECT_EQ(lines[3], u"0 - DEFAULT");
  EXPECT_EQ(lines.back(), u"CKeyboard::LoadKeyboardBitmap - end");
  EXPECT_EQ(SizeOf(reloaded), QSize(480, 360));
  EXPECT_EQ(PaintResourcesOf(*kb).skinBitmap, reloaded);
  EXPECT_EQ(PaintResourcesOf(*kb).skinLoaded, 1);
}

TEST(Skin, ReleaseFreesFontsAndPictures) {
  UseBuiltInResources();
  KeyboardSetup s;
  auto kb = MakeKeyboard(s);
  // Painting creates the fonts and loads the pictures. Both are checked to be there first, since
  // otherwise the nulls after Release would prove nothing.
  PaintAll(*kb);
  EXPECT_NE(PaintResourcesOf(*kb).fonts[0], nullptr);
  EXPECT_NE(PaintResourcesOf(*kb).skinBitmap, nullptr);
  // Release gives up the drawing resources, not the object: the unique_ptr still owns the
  // keyboard, so it can be read below.
  kb->Release();
  for (HFONT font : PaintResourcesOf(*kb).fonts)
    EXPECT_EQ(font, nullptr);
  EXPECT_EQ(PaintResourcesOf(*kb).skinBitmap, nullptr);
}

// Each strip is 40 square cells in a row, and the two strips of each size have their colours
// swapped. One pixel just inside each cell must show the background, and three on its border the
// glyph colour. In a 32-pixel strip cell 2 starts at x = 64, so the border is read at (64, 0),
// (95, 16) and (80, 31).
TEST(Skin, BuiltInIconStripsHaveFramesAndTransparentCorners) {
  UseBuiltInResources();
  const QRgb white = qRgb(255, 255, 255);
  const QRgb black = qRgb(0, 0, 0);
  const struct {
    int id;
    int cell;
    QRgb glyph;
    QRgb background;
  } strips[] = {{904, 16, white, black},
                {905, 16, black, white},
                {906, 32, white, black},
                {907, 32, black, white}};
  for (const auto& strip : strips) {
    SCOPED_TRACE(strip.id);
    HBITMAP bitmap = LoadImageResource(TestModule(), strip.id);
    const QImage image = platform::ImageFromBitmap(bitmap);
    // The image is read after this, so it must not depend on the bitmap's memory.
    DeleteObject(bitmap);
    ASSERT_EQ(image.size(), QSize(40 * strip.cell, strip.cell));
    for (int cell = 0; cell < 40; ++cell) {
      const int x = cell * strip.cell;
      EXPECT_EQ(image.pixel(x + 1, 1), strip.background);
      EXPECT_EQ(image.pixel(x, 0), strip.glyph);
      EXPECT_EQ(image.pixel(x + strip.cell - 1, strip.cell / 2), strip.glyph);
      EXPECT_EQ(image.pixel(x + strip.cell / 2, strip.cell - 1), strip.glyph);
    }
  }
}

// A skin picture of the user's ($XDG_DATA_HOME/tavorn/LAYOUT/...) is used in place of the
// installed picture of the same name; without one the installed picture is used.
TEST(Skin, TheUsersPictureTakesThePlaceOfTheInstalledOne) {
  UseBuiltInResources();
  SkinFolder installed;
  installed.Put("DEFAULT.png", Encode(Solid(qRgb(0, 0, 30)), "PNG"));
  QTemporaryDir dataHome;
  ASSERT_TRUE(dataHome.isValid());
  setenv("XDG_DATA_HOME", dataHome.path().toUtf8().constData(), 1);
  const QString own = dataHome.filePath("tavorn/LAYOUT/VGA/Mine/Blue/DEFAULT.png");
  QDir().mkpath(QFileInfo(own).path());
  WriteFile(own, Encode(Solid(qRgb(0, 0, 200)), "PNG"));
  // The first pass finds the user's picture with blue 200. It is then removed, and the second pass
  // falls back to the installed one with blue 30. Each pass makes a new keyboard because a loaded
  // skin is kept.
  for (int expectedBlue : {200, 30}) {
    KeyboardSetup s;
    s.keyboard = u"Mine";
    s.skin = u"Blue";
    s.installDir = installed.dir.path().toStdU16String();
    auto kb = MakeKeyboard(s);
    HBITMAP bitmap = GetSkinBitmap(*kb);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NEAR(qBlue(platform::ImageFromBitmap(bitmap).pixel(5, 5)), expectedBlue, 4);
    QFile::remove(own);
  }
  // The variable belongs to the whole process and would otherwise still point tests that run later
  // at this folder.
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
