// What each key shows, following the keyboard window's painting step by step.
#include "key_painter.h"

#include <algorithm>
#include <cstdio>

#include "platform/system/resources.h"
#include "platform/system/text.h"
#include "settings/globals.h"

namespace {

constexpr int kLargestSide = 10000;
constexpr int kLightThreshold = 144;
// A bit above the 24 colour bits that marks KeyInfo::backColor as holding a sample. Without it a
// kept black, 0x000000, would look the same as no sample yet.
constexpr uint32_t kBackColorValid = 0x01000000;
constexpr uint32_t kLockMark = 0xFF0000;  // red, 0x00RRGGBB
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

constexpr unsigned kCentred = kTextCentre | kTextVCentre | kTextSingleLine;
constexpr unsigned kLeft = kTextVCentre | kTextSingleLine;
constexpr unsigned kTopLeft = kTextSingleLine;
constexpr unsigned kBottomLeft = kTextBottom | kTextSingleLine;
constexpr unsigned kTopRight = kTextRight | kTextSingleLine;
constexpr unsigned kBottomRight = kTextRight | kTextBottom | kTextSingleLine;

constexpr int kFontPlain = 0;
constexpr int kFontLetter = 1;
constexpr int kFontShifted = 2;
constexpr int kFontAlt = 3;
constexpr int kFontLabel = 5;
constexpr int kFontText = 7;

// Built-in pictures of the 480-pixel class.
constexpr int kLightIconsVga = 906;
constexpr int kDarkIconsVga = 907;
constexpr int kLightIconsQvga = 904;
constexpr int kDarkIconsQvga = 905;
constexpr int kSkinDefaultVga = 911;
constexpr int kSkinDefaultQvga = 908;

// The keyboard keeps colours as 0x00BBGGRR; the canvas holds 0x00RRGGBB.
uint32_t SwapRedBlue(uint32_t colour) {
  // 0x112233 becomes 0x332211. The swap is its own inverse, so PaintKey uses it both to keep a
  // sampled colour and to read it back.
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

bool Printable(char16_t ch, uint16_t flags) {
  return ch >= 0x20 && (flags & CHAR_SHOWN) != 0;
}

bool IsTextKeyCode(uint16_t code) {
  return code >= ID_TEXT_FIRST && code <= ID_TEXT_LAST;
}

bool Adopt(HMODULE module, int id, Canvas& out) {
  size_t size = 0;
  const unsigned char* runs = FindResourceData(module, id, u"PIXELS", &size);
  if (runs == nullptr || !DecodeRuns(runs, size, kLargestSide, out)) {
    std::fprintf(stderr, "qt_free_panel: built-in picture %d missing\n", id);
    return false;
  }
  return true;
}

// The cell height and weight of each key font on the full keyboard's layouts (the
// keyboard and text pages share the table; numbers and the calculator have their own).
struct FontChoice {
  int size;
  bool bold;
};

// The numeric layout has one font for everything but labels, and the calculator layout one for
// labels too. Only the other layouts look at the number, where the shifted and Alt characters
// share a choice.
FontChoice ChoiceFor(int16_t layout, int number) {
  const FontChoice plain{Globals.DispFontSize, Globals.DispFontBold != 0};
  const FontChoice num{Globals.DispNumFontSize, Globals.DispNumFontBold != 0};
  const FontChoice calc{Globals.DispCalcFontSize, Globals.DispCalcFontBold != 0};
  const FontChoice label{Globals.DispLabelFontSize, Globals.DispLabelFontBold != 0};
  if (layout == LAYOUT_NUMERIC)
    return number == kFontLabel ? label : num;
  if (layout == LAYOUT_CALC)
    return calc;
  switch (number) {
    case kFontLetter:
      return {Globals.DispAlphaFontSize, Globals.DispAlphaFontBold != 0};
    case kFontShifted:
    case kFontAlt:
      return {Globals.DispAltFontSize, Globals.DispAltFontBold != 0};
    case kFontLabel:
      return label;
    case kFontText:
      return {Globals.DispTxtFontSize, Globals.DispTxtFontBold != 0};
    default:
      return plain;
  }
}

}  // namespace

// Everything one key's painting shares.
struct KeyPainter::Key {
  Canvas& canvas;
  KeyInfo& info;
  const RECT& area;
  int shift;  // the Fn-row shift
  RECT u;     // the key's union rectangle, canvas coordinates
  // Text margins at the sides (mx) and at top and bottom (my): 5 and 3 pixels in high resolution,
  // 3 and 2 otherwise.
  int mx;
  int my;
  uint32_t text = kBlack;
  // The colour of the shifted and Alt characters, which PaintKey sets 128 per channel away from
  // the background.
  uint32_t second = kBlack;
};

// Must succeed before Paint, which reads the skin and icon strips without checking that they were
// loaded.
bool KeyPainter::Prepare() {
  if (!text_.Open())
    return false;
  const bool hiRes = keyboard_.hiRes != 0;
  if (!Adopt(keyboard_.instance, hiRes ? kLightIconsVga : kLightIconsQvga, lightIcons_) ||
      !Adopt(keyboard_.instance, hiRes ? kDarkIconsVga : kDarkIconsQvga, darkIcons_)) {
    return false;
  }
  const WString layoutName(keyboard_.definition.layouts[keyboard_.layoutIndex].name);
  if (!layoutName.Equals(u"DEFAULT")) {
    std::fprintf(stderr, "qt_free_panel: only the full keyboard's skin is built in here\n");
    return false;
  }
  hasSkin_ = Adopt(keyboard_.instance, hiRes ? kSkinDefaultVga : kSkinDefaultQvga, skin_);
  return hasSkin_;
}

int KeyPainter::FontFor(int number) {
  // -1 means not asked for yet. A failed KeyText::Font also returns -1, so it is tried again at
  // the next use, while Draw ignores the negative number.
  if (fonts_[number] < 0) {
    const FontChoice choice = ChoiceFor(keyboard_.layoutIndex, number);
    // Low resolution uses two thirds of the size. Multiplying first keeps the precision: 25 gives
    // 50 / 3 = 16, whereas 25 / 3 * 2 would give 16 only by luck and 26 would lose a pixel (17
    // against 16).
    fonts_[number] = text_.Font(keyboard_.hiRes ? choice.size : choice.size * 2 / 3, choice.bold);
  }
  return fonts_[number];
}

void KeyPainter::DrawChar(Key& k, char16_t ch, int font, const RECT& r, unsigned format,
                          uint32_t colour) {
  text_.Draw(k.canvas, FontFor(font), &ch, 1, r, format, colour);
}

// Works on a canvas just as large as the area and copies it over in one go, so the window picture
// never holds a half-painted key. Keys that reach past the area are painted whole and cut off by
// the canvas edges.
void KeyPainter::Paint(Canvas& window, const RECT& area) {
  const int w = area.right - area.left;
  const int h = area.bottom - area.top;
  Canvas offscreen;
  if (w <= 0 || h <= 0 || !offscreen.Create(w, h))
    return;
  // Key rectangles and the skin count rows with the Fn row included. With that row hidden, window
  // row 0 is row fnRowHeight there: for a height of 40, an area starting at window row 10 reads
  // the skin from row 50, plus the bitmap offset.
  const int shift = keyboard_.fnRowVisible ? 0 : keyboard_.fnRowHeight;
  CopyArea(skin_, area.left + keyboard_.bitmapOffset[0],
           area.top + shift + keyboard_.bitmapOffset[1], offscreen, 0, 0, w, h);
  // Slot 0 is no key. Where keys overlap, the higher slot is painted over the lower.
  for (int id = 1; id < KEYBOARD_SLOTS; ++id)
    PaintKey(offscreen, uint16_t(id), area);
  CopyArea(offscreen, 0, 0, window, area.left, area.top, w, h);
}

RECT KeyPainter::ToOffscreen(const Key& k, const RECT& r) {
  RECT out = r;
  // With a hidden Fn row of 40 and an area starting at row 50, a key top of 100 lands on canvas
  // row 100 - 50 - 40 = 10.
  OffsetRect(out, -k.area.left, -k.area.top - k.shift);
  return out;
}

void KeyPainter::PaintKey(Canvas& canvas, uint16_t id, const RECT& area) {
  KeyInfo& info = keyboard_.GetKey(id);
  if (id == 0 || info.id == 0 || (info.state & KEY_HIDDEN))
    return;
  // A key may consist of two rectangles. Text is placed in their union, while the icon and the
  // inversion go by the single rectangles.
  RECT u = info.rect;
  if (!IsRectEmpty(info.rect2))
    UnionRect(u, info.rect, info.rect2);
  const int shift = keyboard_.fnRowVisible ? 0 : keyboard_.fnRowHeight;
  RECT onWindow = u;
  // The overlap test needs window coordinates like those of the area, so it uses a shifted copy; u
  // itself moves to canvas coordinates only after the test.
  OffsetRect(onWindow, 0, -shift);
  RECT overlap;
  if (IsRectEmpty(u) || !IntersectRect(overlap, onWindow, area))
    return;
  OffsetRect(u, -area.left, -area.top - shift);
  const bool hiRes = keyboard_.hiRes != 0;
  // Filled by position, so the values must stay in the order of Key's members. The two text
  // colours keep their defaults until the background is known.
  Key k{canvas, info, area, shift, u, hiRes ? 5 : 3, hiRes ? 3 : 2};
  // The key's background: kept, or read at its centre; a centre outside the composed area
  // is read from the skin instead, uncached.
  uint32_t back = kWhite;
  // The sample has to be taken before PaintContent, or the key's own character or icon could be
  // read as its background.
  const int cx = (u.left + u.right) / 2;
  const int cy = (u.top + u.bottom) / 2;
  if (info.backColor & kBackColorValid) {
    back = SwapRedBlue(info.backColor & 0xFFFFFF);
  } else if (int64_t sampled = canvas.Pixel(cx, cy); sampled >= 0) {
    back = uint32_t(sampled);
    // Kept in the key itself, so later paints choose the same text colours without sampling again.
    info.backColor = kBackColorValid | SwapRedBlue(back);
  } else if (int64_t fromSkin = skin_.Pixel(cx + area.left + keyboard_.bitmapOffset[0],
                                            cy + area.top + shift + keyboard_.bitmapOffset[1]);
             fromSkin >= 0) {
    back = uint32_t(fromSkin);
  }
  const int r = int(back >> 16), g = int((back >> 8) & 0xFF), b = int(back & 0xFF);
  // Bright backgrounds get black text and a second colour 128 darker: 0xC0C0C0 averages 192 and
  // gives 0x404040. An average of exactly 144 still counts as dark.
  if ((r + g + b) / 3 > kLightThreshold) {
    k.text = kBlack;
    k.second = (uint32_t(r >= 128 ? r - 128 : 0) << 16) | (uint32_t(g >= 128 ? g - 128 : 0) << 8) |
               uint32_t(b >= 128 ? b - 128 : 0);
  } else {
    k.text = kWhite;
    // Dark backgrounds get white text and a second colour 128 brighter: 0x202020 gives 0xA0A0A0.
    // Channels above 127 stop at 255, since the sum would spill into the neighbouring channel.
    k.second = (uint32_t(r > 127 ? 255 : r + 128) << 16) |
               (uint32_t(g > 127 ? 255 : g + 128) << 8) | uint32_t(b > 127 ? 255 : b + 128);
  }
  PaintContent(k);
  if (info.state & KEY_SHOWN_DOWN) {
    // Comes after the content so that text and background flip together. Each rectangle is
    // inverted by itself, because the union can cover pixels that belong to neither; pixels in
    // both would flip back.
    for (const RECT* part : {&info.rect, &info.rect2}) {
      if (!IsRectEmpty(*part))
        InvertArea(canvas, ToOffscreen(k, *part));
    }
  }
}

void KeyPainter::PaintContent(Key& k) {
  const KeyInfo& key = k.info;
  // The first case that applies wins: a label, then an icon, then the held key's single character,
  // then several planes at once, and last the plane 1 character alone.
  if (key.label[0] != 0 || key.code == ID_LANGUAGE || IsTextKeyCode(key.code)) {
    PaintLabel(k);
    return;
  }
  const int icon = CKeyboard::GetKeySymbol(key);
  // Adding the area's origin back gives window coordinates. An icon needs more than one visible
  // pixel each way; otherwise the key falls through to its characters.
  RECT onWindow = k.u;
  OffsetRect(onWindow, k.area.left, k.area.top);
  RECT visible;
  const bool iconFits = IntersectRect(visible, onWindow, k.area) &&
                        visible.right - visible.left > 1 && visible.bottom - visible.top > 1;
  if (keyboard_.definitionType >= 2 && icon >= 0 && iconFits) {
    PaintIcon(k, icon);
    return;
  }
  uint16_t flags = 0;
  // A held key shows the one character from GetChar, centred, in place of the characters of the
  // separate planes.
  if (key.state & KEY_SHOWN_DOWN) {
    const char16_t ch = keyboard_.GetChar(k.info, &flags);
    if (Printable(ch, flags))
      DrawChar(k, ch, kFontLetter, k.u, kCentred, k.text);
    return;
  }
  if (keyboard_.hiRes && keyboard_.layoutIndex == LAYOUT_DEFAULT &&
      (Globals.DispShiftChar || Globals.DispAltChar)) {
    PaintSeveralChars(k);
    return;
  }
  const char16_t ch = keyboard_.GetPlaneChar(1, k.info, &flags);
  if (Printable(ch, flags))
    DrawChar(k, ch, (flags & CHAR_LETTER) ? kFontLetter : kFontPlain, k.u, kCentred, k.text);
}

void KeyPainter::PaintLabel(Key& k) {
  const KeyInfo& key = k.info;
  const int font = FontFor(IsTextKeyCode(key.code) ? kFontText : kFontLabel);
  // Red marks an active lock: forced capitals, inverted Shift (high resolution only) or ANSI mode
  // on the language key.
  const bool locked = (key.id == VK_CAPITAL && keyboard_.forceUpper) ||
                      (key.id == VK_SHIFT && keyboard_.invertShift && keyboard_.hiRes) ||
                      (key.id == ID_LANGUAGE && keyboard_.ansiMode);
  const uint32_t colour = locked ? kLockMark : k.text;
  if (key.id == ID_LANGUAGE) {
    // The map's display name comes first, then the first two units of the current language in
    // upper case, so "de" shows as "DE", and "EN" when both are empty.
    const char16_t* display =
        keyboard_.languageMaps[keyboard_.languageIndex > 0 ? 1 : 0].displayName;
    char16_t shortName[3] = {u'E', u'N', 0};
    if (display[0] == 0 && !keyboard_.currentLanguage.IsEmpty()) {
      shortName[0] = CharUpperUnit(keyboard_.currentLanguage.CharAt(0));
      shortName[1] = CharUpperUnit(keyboard_.currentLanguage.CharAt(1));
    }
    const char16_t* shown = display[0] != 0 ? display : shortName;
    text_.Draw(k.canvas, font, shown, int(std::char_traits<char16_t>::length(shown)), k.u, kCentred,
               colour);
  } else if (IsTextKeyCode(key.code)) {
    // Each text page holds 16 entries: the fourth text key (offset 3) on page 2 shows text 3 + 32
    // = 35.
    const int number = key.code - ID_TEXT_FIRST + 16 * keyboard_.textPage;
    const char16_t* custom = keyboard_.GetCustomText(uint16_t(number));
    const std::u16string shown(custom != nullptr ? custom : u"");
    const RECT r{k.u.left + k.mx, k.u.top + k.my, k.u.right - k.mx, k.u.bottom - k.my};
    // Format 0 leaves out kTextSingleLine, so line ends in a custom text start new lines from the
    // top left. A missing text draws as an empty one.
    text_.Draw(k.canvas, font, shown.data(), int(shown.size()), r, 0, colour);
  } else if (key.label[0] == u'\'') {
    const RECT r{k.u.left + k.mx, k.u.top, k.u.right - k.mx, k.u.bottom};
    text_.Draw(k.canvas, font, key.label + 1,
               int(std::char_traits<char16_t>::length(key.label + 1)), r, kLeft, colour);
  } else {
    text_.Draw(k.canvas, font, key.label, int(std::char_traits<char16_t>::length(key.label)), k.u,
               kCentred, colour);
  }
}

void KeyPainter::PaintSeveralChars(Key& k) {
  const RECT& u = k.u;
  uint16_t f1 = 0;
  const char16_t c1 = keyboard_.GetPlaneChar(1, k.info, &f1);
  if (Globals.DispShiftChar) {
    uint16_t f2 = 0;
    const char16_t c2 = keyboard_.GetPlaneChar(2, k.info, &f2);
    if (Printable(c1, f1)) {
      // A letter, or a character equal in both planes, goes to the top left in the letter font.
      // Others go to the bottom left, leaving the top right to the shifted one: '1' below, '!'
      // above.
      if ((f1 & CHAR_LETTER) || c1 == c2) {
        DrawChar(k, c1, kFontLetter, RECT{u.left + k.mx, u.top + k.my, u.right, u.bottom}, kTopLeft,
                 k.text);
      } else {
        DrawChar(k, c1, kFontPlain, RECT{u.left + k.mx, u.top, u.right, u.bottom - k.my},
                 kBottomLeft, k.text);
      }
    }
    // Skipped when equal to the plane 1 character, which would otherwise appear twice on the key.
    if (c2 != c1 && Printable(c2, f2)) {
      DrawChar(k, c2, kFontShifted, RECT{u.left, u.top + k.my, u.right - k.mx, u.bottom}, kTopRight,
               k.second);
    }
  } else if (Printable(c1, f1)) {
    DrawChar(k, c1, kFontLetter, RECT{u.left + k.mx, u.top + k.my, u.right, u.bottom}, kTopLeft,
             k.text);
  }
  if (Globals.DispAltChar) {
    uint16_t f3 = 0;
    const char16_t c3 = keyboard_.GetPlaneChar(3, k.info, &f3);
    if (Printable(c3, f3)) {
      DrawChar(k, c3, kFontAlt, RECT{u.left, u.top, u.right - k.mx, u.bottom - k.my}, kBottomRight,
               k.second);
    }
  }
}

void KeyPainter::PaintIcon(Key& k, int icon) {
  // White text means a dark key, which takes the light icons.
  const Canvas& strip = k.text == kWhite ? lightIcons_ : darkIcons_;
  const int s = keyboard_.hiRes ? 32 : 16;
  const RECT r = ToOffscreen(k, k.info.rect);
  int x = r.left + (r.right - s - r.left) / 2;
  int y = r.top + (r.bottom - s - r.top) / 2;
  // The strip is one row of square cells, so icon 5 in high resolution starts at column 160.
  int sourceX = icon * s;
  int sourceY = 0;
  // A key smaller than the cell shows the icon's middle. For a key 20 wide at 100 and a 32-pixel
  // cell, x is 94, so the source moves 6 columns in, x becomes 100 and w 20.
  if (x < r.left) {
    sourceX += r.left - x;
    x = r.left;
  }
  if (y < r.top) {
    sourceY = r.top - y;
    y = r.top;
  }
  const int w = std::min(int(r.right) - x, s);
  const int h = std::min(int(r.bottom) - y, s);
  // The pixel at (1, 1) of the first cell gives the see-through colour for the whole strip.
  const int64_t transparent = strip.Pixel(1, 1);
  // The cell's outermost pixels are left out on each side, so a full 32-pixel cell copies 30 x 30.
  CopyTransparent(strip, sourceX + 1, sourceY + 1, k.canvas, x + 1, y + 1, w - 2, h - 2,
                  uint32_t(transparent));
}
