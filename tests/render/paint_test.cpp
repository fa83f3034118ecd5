// Key painting: frames, pressed looks, colours, icons, characters, labels, the Fn-row
// shift, the calculator display and the log lines.
#include <QDir>
#include <QPainter>
#include <functional>

#include "calc/calculator.h"
#include "platform/gdi/gdi_qt.h"
#include "render/paint_resources.h"
#include "render/render.h"
#include "render/skin.h"
#include "render_fixture.h"
#include "settings/globals.h"

namespace {

using namespace render_test;

// A keyboard of our own under a temporary install folder, with its skin pictures.
class OwnKeyboard {
 public:
  explicit OwnKeyboard(const char* definition) {
    folder_ = QDir(dir_.path()).filePath("LAYOUT/VGA/Mine");
    QDir().mkpath(folder_ + "/Skin");
    QByteArray text(definition);
    text.replace("\n", "\r\n");
    WriteFile(folder_ + "/keyboard.def", text);
  }
  void Skin(const char* name, const QImage& image) {
    WriteFile(folder_ + "/Skin/" + name, Encode(image, "PNG"));
  }
  std::unique_ptr<CKeyboard> Make(bool skin = true, bool fnVisible = true) {
    KeyboardSetup s;
    s.keyboard = u"Mine";
    s.skin = skin ? u"Skin" : u"";
    s.installDir = dir_.path().toStdU16String();
    s.fnVisible = fnVisible;
    return MakeKeyboard(s);
  }

 private:
  QTemporaryDir dir_;
  QString folder_;
};

QImage Solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

QImage Gradient(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, qRgb(10, y, 10));
  }
  return image;
}

int Channel(QRgb c) {
  return qRed(c);
}

// Lowest and highest red value inside a rectangle.
std::pair<int, int> Range(const QImage& image, QRect r) {
  int low = 255, high = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      low = std::min(low, Channel(image.pixel(x, y)));
      high = std::max(high, Channel(image.pixel(x, y)));
    }
  }
  return {low, high};
}

bool HasInk(const QImage& image, QRect r, std::function<bool(QRgb)> ink) {
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if (ink(image.pixel(x, y)))
        return true;
    }
  }
  return false;
}

constexpr QRgb kGray = qRgb(128, 128, 128);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);

TEST(PaintKey, NoSkinGivesGrayWithOutlinedWhiteKeysAndAnInvertedHeldKey) {
  UseBuiltInResources();
  KeyboardSetup s;
  s.skin = u"";
  s.layout = 1;
  auto kb = MakeKeyboard(s);
  kb->GetKey(0x65).state |= KEY_SHOWN_DOWN;  // '5' on the numeric page
  const QImage picture = PaintAll(*kb);
  EXPECT_EQ(picture.pixel(36, 30), kGray);   // between the blocks
  EXPECT_EQ(picture.pixel(38, 20), kBlack);  // 0xA5's outline
  EXPECT_EQ(picture.pixel(75, 51), kBlack);
  EXPECT_EQ(picture.pixel(40, 22), kWhite);
  EXPECT_EQ(picture.pixel(232, 86), kWhite);  // held key: outline inverted
  EXPECT_EQ(picture.pixel(234, 88), kBlack);  // and its face
  // Enter, two rectangles under one outline: no line between the parts.
  EXPECT_EQ(picture.pixel(308, 150), kBlack);
  EXPECT_EQ(picture.pixel(345, 179), kBlack);
  EXPECT_EQ(picture.pixel(312, 148), kWhite);
  EXPECT_EQ(picture.pixel(312, 147), kWhite);
}

constexpr char kPressDefinition[] =
    "TYPE 2\nLAYOUT 0 0 DEFAULT 0 0 100 50 0 0 0\n0 0x41 0 10 10 40 40 0 0 0 0\n"
    "0 0x1B 0 50 0 100 50 0 0 0 0\n";

TEST(PaintKey, HeldKeyInvertsWithoutPressedImageAndCopiesItWithOne) {
  UseBuiltInResources();
  QImage skin = Solid(100, 150, qRgb(50, 50, 200));
  QPainter(&skin).fillRect(0, 100, 100, 50, QColor(200, 60, 60));
  for (bool withOffset : {false, true}) {
    SCOPED_TRACE(withOffset);
    OwnKeyboard own(withOffset ? (std::string(kPressDefinition) + "BMPOFFSET 0 0 0 100\n").c_str()
                               : kPressDefinition);
    own.Skin("DEFAULT.png", skin);
    auto kb = own.Make();
    EXPECT_EQ(kb->definitionType, 2);
    kb->GetKey(0x41).state |= KEY_SHOWN_DOWN;
    const QImage picture = PaintAll(*kb);
    EXPECT_EQ(picture.pixel(12, 12), withOffset ? qRgb(200, 60, 60) : qRgb(205, 205, 55));
    EXPECT_EQ(picture.pixel(5, 5), qRgb(50, 50, 200));
  }
}

TEST(PaintKey, TextColourFlipsBetweenAverage144And145) {
  UseBuiltInResources();
  OwnKeyboard own(
      "TYPE 2\nLAYOUT 0 0 DEFAULT 0 0 100 50 0 0 0\n0 0x41 0 0 0 50 50 0 0 0 0\n"
      "0 0x42 0 50 0 100 50 0 0 0 0\n");
  QImage skin = Solid(100, 50, qRgb(143, 144, 145));  // average 144: a dark key
  QPainter(&skin).fillRect(50, 0, 50, 50, QColor(145, 145, 145));
  own.Skin("DEFAULT.bmp", skin);
  auto kb = own.Make();
  const QImage picture = PaintAll(*kb);
  const auto dark = Range(picture, QRect(5, 5, 40, 40));
  const auto light = Range(picture, QRect(55, 5, 40, 40));
  EXPECT_GT(dark.second, 200);  // white letter
  EXPECT_GE(dark.first, 143);
  EXPECT_LT(light.first, 60);  // black letter
  EXPECT_LE(light.second, 145);
  EXPECT_EQ(kb->GetKey(0x41).backColor, 0x01000000u + RGB(143, 144, 145));
  EXPECT_EQ(kb->GetKey(0x42).backColor, 0x01000000u + RGB(145, 145, 145));
}

// Icon strips whose every pixel tells where it came from: red and green give the position in
// the cell, blue the strip (10: light, 200: dark) plus the cell number.
QByteArray CodedStrip(int tag) {
  QImage strip(1280, 32, QImage::Format_RGB32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 1280; ++x)
      strip.setPixel(x, y, qRgb(100 + x % 32 * 4, 100 + y * 4, tag + x / 32));
  }
  strip.setPixel(1, 1, qRgb(0, 0, 0));  // transparent colour of the strip
  return Encode(strip, "PNG");
}

TEST(PaintKey, IconsComeFromTheStripOfTheKeysToneAndOversizedOnesAreCropped) {
  const QByteArray light = CodedStrip(10);
  const QByteArray dark = CodedStrip(200);
  UseResources(
      {{906, u"PNG", reinterpret_cast<const unsigned char*>(light.data()), size_t(light.size())},
       {907, u"PNG", reinterpret_cast<const unsigned char*>(dark.data()), size_t(dark.size())}});
  OwnKeyboard own(
      "TYPE 2\nLAYOUT 0 0 DEFAULT 0 0 100 50 0 0 0\n0 0x1B 0 0 0 50 50 0 0 0 0\n"
      "0 0x70 0 60 0 80 20 0 0 0 0\n");
  own.Skin("DEFAULT.png", Solid(100, 50, qRgb(20, 20, 20)));
  for (bool skin : {true, false}) {
    SCOPED_TRACE(skin);
    auto kb = own.Make(skin);
    const QImage picture = PaintAll(*kb);
    const int tag = skin ? 10 : 200;  // dark skin: light glyphs; plain white frame: dark ones
    // Esc, icon 0, centred in a 50 x 50 key: cell at (9, 9), its border left out.
    EXPECT_EQ(picture.pixel(11, 12), qRgb(100 + 2 * 4, 100 + 3 * 4, tag));
    EXPECT_NE(picture.pixel(10, 10), qRgb(100 + 1 * 4, 100 + 1 * 4, tag));  // transparent
    EXPECT_NE(picture.pixel(9, 9), qRgb(100, 100, tag));                    // border
    // F1, icon 1, in a 20 x 20 key: cropped by 6 on the left and the top.
    EXPECT_EQ(picture.pixel(61, 1), qRgb(100 + 7 * 4, 100 + 7 * 4, tag + 1));
    EXPECT_EQ(picture.pixel(78, 18), qRgb(100 + 24 * 4, 100 + 24 * 4, tag + 1));
  }
  UseBuiltInResources();
}

// The function row of the 240-pixel class shows only the middle of its 16-pixel icons:
// each built-in icon of that row lies wholly inside what painting shows, so the row
// carries every glyph pixel of its cells.
TEST(PaintKey, QvgaFunctionRowShowsItsWholeIcons) {
  UseBuiltInResources();
  KeyboardSetup s;
  s.hiRes = false;
  s.skin = u"";  // white keys: the dark strip, glyphs in black
  auto kb = MakeKeyboard(s);
  const QImage picture = PaintAll(*kb);
  const QImage strip = platform::ImageFromBitmap(PaintResourcesOf(*kb).darkIcons);
  ASSERT_EQ(strip.height(), 16);
  auto dark = [](const QImage& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x)
        count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return count;
  };
  int keys = 0;
  for (const KeyInfo& key : kb->keys[0]) {
    if (key.id == 0 || key.rect.top != 0 || key.rect.bottom != kb->fnRowHeight)
      continue;
    ++keys;
    const int icon = CKeyboard::GetKeySymbol(key);
    SCOPED_TRACE(testing::Message() << std::hex << key.id << " icon " << std::dec << icon);
    ASSERT_GE(icon, 0);
    const int inCell = dark(strip, icon * 16 + 1, 1, icon * 16 + 15, 15);
    EXPECT_GT(inCell, 4);
    EXPECT_EQ(dark(picture, key.rect.left + 1, 1, key.rect.right - 1, key.rect.bottom - 1), inCell);
  }
  EXPECT_EQ(keys, 17);
}

TEST(PaintKey, HiddenFnRowMovesKeysBackgroundAndPressedImageSource) {
  UseBuiltInResources();
  KeyboardSetup s;
  auto shown = MakeKeyboard(s);
  const QImage full = PaintAll(*shown);
  s.fnVisible = false;
  auto hidden = MakeKeyboard(s);
  const QImage cut = PaintAll(*hidden);
  ASSERT_EQ(cut.height(), 160);
  EXPECT_EQ(cut, full.copy(0, 20, 480, 160));

  OwnKeyboard own(
      "TYPE 2\nBMPOFFSET 0 0 0 100\nLAYOUT 0 0 DEFAULT 0 0 100 60 20 0 0\n"
      "0 0x41 0 10 30 40 50 0 0 0 0\n");
  own.Skin("DEFAULT.png", Gradient(100, 200));
  for (bool fnVisible : {true, false}) {
    SCOPED_TRACE(fnVisible);
    auto kb = own.Make(true, fnVisible);
    kb->GetKey(0x41).state |= KEY_SHOWN_DOWN;
    const QImage picture = PaintAll(*kb);
    const int shift = fnVisible ? 0 : 20;
    EXPECT_EQ(qGreen(picture.pixel(5, 5)), 5 + shift);              // background
    EXPECT_EQ(qGreen(picture.pixel(12, 32 - shift)), 132 - shift);  // pressed image
  }
}

TEST(PaintKey, CalculatorDisplayShowsMemoryMarkAndGroupedNumber) {
  UseBuiltInResources();
  KeyboardSetup s;
  s.layout = 2;
  auto kb = MakeKeyboard(s);
  for (char16_t ch : std::u16string(u"1234567"))
    HandleChar(kb->calculator, ch);
  HandleCommand(kb->calculator, ID_CALC_MS);
  ASSERT_EQ(std::u16string(MemoryText(kb->calculator)), u"M");
  const std::u16string number = PaintText(kb->calculator);
  EXPECT_NE(number.find(u' '), std::u16string::npos);
  const QImage picture = PaintAll(*kb);

  // The same texts drawn by hand over the skin, where PaintKey places them.
  HBITMAP skin = LoadImageResource(TestModule(), PICTURE_SKIN_CALC_VGA);
  QImage expected = platform::ImageFromBitmap(skin);
  DeleteObject(skin);
  HDC dc = platform::CreateImageDC(&expected);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  SelectObject(dc, GetKeyFont(*kb, 5));
  RECT mark{2 + 5, 22 + 3, 264, 82};
  DrawTextW(dc, u"M", 1, &mark, DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, GetKeyFont(*kb, 6));
  RECT value{2, 22, 264 - 5, 82 - 9};
  DrawTextW(dc, number.c_str(), -1, &value, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
  DeleteDC(dc);
  EXPECT_EQ(picture.copy(2, 22, 262, 60), expected.copy(2, 22, 262, 60));
}

TEST(PaintKey, LabelsLockMarksAndLanguageName) {
  UseBuiltInResources();
  auto isRed = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80; };
  for (bool hiRes : {true, false}) {
    SCOPED_TRACE(hiRes);
    KeyboardSetup s;
    s.hiRes = hiRes;
    auto kb = MakeKeyboard(s);
    const int k = hiRes ? 1 : 2;
    const QRect caps(0, 84 / k, 50 / k, 32 / k);
    const QRect shift(0, 116 / k, 64 / k, 32 / k);
    EXPECT_FALSE(HasInk(PaintAll(*kb), caps, isRed));
    kb->forceUpper = 1;
    kb->invertShift = 1;
    const QImage marked = PaintAll(*kb);
    EXPECT_TRUE(HasInk(marked, caps, isRed));
    EXPECT_EQ(HasInk(marked, shift, isRed), hiRes);  // the small keyboard keeps Shift plain
    // 'Caps is left-aligned without its apostrophe: its ink starts near the left margin.
    int left = -1;
    for (int x = caps.left(); x <= caps.right() && left < 0; ++x) {
      for (int y = caps.top(); y <= caps.bottom(); ++y) {
        if (isRed(marked.pixel(x, y)))
          left = x;
      }
    }
    EXPECT_GE(left, hiRes ? 5 : 3);
    EXPECT_LE(left, hiRes ? 8 : 5);
  }
  KeyboardSetup s;
  auto english = MakeKeyboard(s);
  english->currentLanguage = u"English";
  auto named = MakeKeyboard(s);
  std::u16string(u"EN").copy(named->languageMaps[0].displayName, 2);
  named->languageMaps[0].displayName[2] = 0;
  const QRect key(312, 148, 40, 32);
  EXPECT_EQ(PaintAll(*english).copy(key), PaintAll(*named).copy(key));
}

TEST(PaintKey, CustomTextTwoLinesOnVgaOneLineOnQvga) {
  UseBuiltInResources();
  for (bool hiRes : {true, false}) {
    SCOPED_TRACE(hiRes);
    KeyboardSetup s;
    s.hiRes = hiRes;
    s.layout = 3;
    auto kb = MakeKeyboard(s);
    kb->customText[1] = u"Hello\r\nWorld";  // set in memory: nothing is saved
    const int k = hiRes ? 1 : 2;
    const QRect key(38 / k, 20 / k, 220 / k, 32 / k);
    const QImage picture = PaintAll(*kb);
    int top = 999, bottom = -1;
    for (int y = key.top(); y <= key.bottom(); ++y) {
      for (int x = key.left() + 4; x <= key.right() - 4; ++x) {
        if (qRed(picture.pixel(x, y)) < 100) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    const int lineHeight = hiRes ? 13 : 8;
    ASSERT_GE(bottom, top);
    if (hiRes) {
      EXPECT_GT(bottom - top, lineHeight + 4);
    } else {
      EXPECT_LE(bottom - top, lineHeight + 1);
    }
  }
}

TEST(PaintKey, ShiftAndAltCharactersOnVgaDefault) {
  UseBuiltInResources();
  KeyboardSetup s;
  s.skin = u"";
  s.shiftChar = true;
  s.altChar = true;
  auto kb = MakeKeyboard(s);
  const QImage picture = PaintAll(*kb);
  // Digit 1 (x 32-64, y 20-52) on a white key: '1' black at the bottom left, '!' in the
  // second colour (each channel less 128: 127) at the top right.
  const auto bottomLeft = Range(picture, QRect(34, 36, 14, 14));
  const auto topRight = Range(picture, QRect(50, 22, 12, 14));
  EXPECT_LT(bottomLeft.first, 40);
  EXPECT_GE(topRight.first, 120);
  EXPECT_LT(topRight.first, 140);
}

TEST(PaintKey, WritesBothLogLines) {
  UseBuiltInResources();
  KeyboardSetup s;
  auto kb = MakeKeyboard(s);
  PaintAll(*kb);  // loads the skin first
  StartLog();
  const RECT area{50, 84, 84, 116};
  Paint(*kb, area, 480, 180);
  const std::vector<std::u16string> lines = LogLines();
  Globals.Debug = 0;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], u"DrawBitmap     : 34 32 50 84");
  EXPECT_EQ(lines[1],
            u"PaintKey       : 0041 ref:0041 rsh:0000 flag:0000 keyrect:(  0,  0, 34, 32) "
            u"rect:( 50, 84, 84,116)");
}

TEST(PaintKey, BackColourIsSampledOnceUntilTheTableIsRebuilt) {
  UseBuiltInResources();
  KeyboardSetup s;
  auto kb = MakeKeyboard(s);
  kb->GetKey(0x41).state |= KEY_SHOWN_DOWN;  // first paint while held: the colour is the skin's
  PaintAll(*kb);
  const uint32_t sampled = kb->GetKey(0x41).backColor;
  EXPECT_EQ(sampled & 0xFF000000u, 0x01000000u);
  kb->GetKey(0x41).state &= ~KEY_SHOWN_DOWN;
  PaintAll(*kb);
  EXPECT_EQ(kb->GetKey(0x41).backColor, sampled);
  kb->ChangeLanguage();
  EXPECT_EQ(kb->GetKey(0x41).backColor, 0u);
}

TEST(PaintKey, AreaWithoutTheKeysCentreTakesTheSkinColourWithoutCachingIt) {
  UseBuiltInResources();
  KeyboardSetup s;
  auto kb = MakeKeyboard(s);
  // The space bar (x 152-270, y 148-180) painted only on its left part: its centre lies
  // outside the composed area.
  Paint(*kb, RECT{152, 148, 200, 180}, 480, 180);
  EXPECT_EQ(kb->GetKey(0x20).backColor, 0u);
  const QImage whole = PaintAll(*kb);
  EXPECT_EQ(kb->GetKey(0x20).backColor,
            0x01000000u + RGB(qRed(whole.pixel(211, 164)), qGreen(whole.pixel(211, 164)),
                              qBlue(whole.pixel(211, 164))));
}

}  // namespace
